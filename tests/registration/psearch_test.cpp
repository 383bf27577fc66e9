// The patient search driven as a clerk would: its defaults, the filters
// typed and ticked, the grid it fills, and the number handed back to the
// form that opened it.
#include "opreg_fixture.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/form.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "registration/opreg.h"
#include "registration/psearch.h"
#include "registration/searchcallers.h"
#include "support/busy.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tst::exec;
using tst::scalar;

namespace {

// A caller that has nothing but its patient-number box (the forms built
// later keep theirs under the same names).
class Caller : public ui::Form {
public:
    Caller(const QString& form, const QString& box) : ui::Form(form)
    {
        number = control<QLineEdit>(box);
        other = control<QLineEdit>(QStringLiteral("Other"));
    }
    QLineEdit* number;
    QLineEdit* other;
};

// The search with its callers registered, on one engine (Base
// tst::SchemaTest) or on both (tst::SchemaDbTest).
template <class Base>
class PatientSearchOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        regtest::registerForms();
        const std::pair<const char*, const char*> callers[] = {
            {"RegNew", "TICode"}, {"DocMod", "FRegno"}, {"PharmacyBilling", "FRFCode"}, {"SerNlab", "FRFCode"}};
        for (const auto& [form, box] : callers) {
            const QString f = QString::fromLatin1(form), b = QString::fromLatin1(box);
            ui::forms().add(f, [f, b] { return new Caller(f, b); });
        }
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("OP Registration")});
    }
    void TearDown() override
    {
        Session::logout();
        Base::TearDown();
    }

    registration::PSearch* search() { return dynamic_cast<registration::PSearch*>(ui::forms().find(QStringLiteral("PSearch"))); }
    registration::PSearch* openFromMenu()
    {
        auto* s = dynamic_cast<registration::PSearch*>(ui::forms().show(QStringLiteral("PSearch")));
        QApplication::setActiveWindow(s);
        return s;
    }
    Caller* caller(const char* form)
    {
        auto* c = static_cast<Caller*>(ui::forms().show(QString::fromLatin1(form)));
        return c;
    }

    static QStringList column(const registration::PSearch* s, int col)
    {
        QStringList out;
        for (int r = 1; r < s->LDetails->rows(); ++r)
            out << s->LDetails->textMatrix(r, col);
        return out;
    }
    static QStringList filled(const registration::PSearch* s, int col)
    {
        QStringList out = column(s, col);
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    static void clickRow(registration::PSearch* s, int row)
    {
        ui::FlexGrid* g = s->LDetails;
        const QRect cell = g->visualRect(g->model()->index(row, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void typeInto(QLineEdit* box, const QString& text, bool enter = true)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
        if (enter)
            QTest::keyClick(box, Qt::Key_Return);
    }
};

class PatientSearch : public PatientSearchOn<tst::SchemaTest> {};
class PatientSearchOnEngines : public PatientSearchOn<tst::SchemaDbTest> {};

TEST_F(PatientSearch, OpensWithTheDefaultRangeAndAnEmptyGrid)
{
    const struct {
        std::vector<int> patients;
        const char* from;
        const char* to;
    } cases[] = {{{1001, 1200, 1500}, "1300", "1500"}, {{150}, "0", "150"}, {{200}, "0", "200"}, {{}, "0", ""}};
    for (const auto& c : cases) {
        exec(QStringLiteral("delete from RegM where Active = 'T'"));
        for (int n : c.patients)
            regtest::patient(n, QStringLiteral("P%1").arg(n), QStringLiteral("General"), QStringLiteral("OPD-A"));
        exec(QStringLiteral("insert into RegM (Active, Icode, Name) values ('F', 9000, 'old version')"));
        ui::forms().unloadAll();
        auto* s = openFromMenu();
        EXPECT_EQ(s->FromReg->text(), QString::fromLatin1(c.from));
        EXPECT_EQ(s->ToReg->text(), QString::fromLatin1(c.to));
    }
    auto* s = search();
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Patient Search "));
    EXPECT_TRUE(s->CVisit->isChecked());
    for (QCheckBox* b : {s->CName, s->CPhone, s->CAddress, s->CCompany})
        EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(tst::itemsOf(s->FOrderBy), (QStringList{"ICode", "name", "DOB", "add1", "City", "Company", "DoA", "Phone"}));
    EXPECT_EQ(s->FOrderBy->currentText(), QStringLiteral("ICode"));
    EXPECT_EQ(s->LDetails->rows(), 15);
    EXPECT_EQ(s->LDetails->cols(), 9);
    EXPECT_TRUE(s->LDetails->textMatrix(0, 0).isEmpty());
    EXPECT_NEAR(s->LDetails->colWidth(2), 2500, 15);  // whole pixels
    EXPECT_NEAR(s->LDetails->colWidth(7), 1200, 15);
    EXPECT_TRUE(s->FRFCode->isHidden());
    EXPECT_TRUE(s->CallingProgram->text().isEmpty());
}

TEST_F(PatientSearch, ListsTheRangeWithAgesStarsAndTrimmedPhones)
{
    regtest::patient(1299, QStringLiteral("Below"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    regtest::patient(1300, QStringLiteral("Ravi"), QStringLiteral("General"), QStringLiteral("OPD-A"), QStringLiteral("A"),
                     QDate(1990, 6, 15), QStringLiteral("M"), QStringLiteral("12 Hill Rd"), QStringLiteral("Kochi"),
                     QStringLiteral("0484 22  "));
    regtest::patient(1400, QStringLiteral("Meera"), QStringLiteral("Staff"), QStringLiteral("OPD-A"), QStringLiteral("D"),
                     QVariant());
    regtest::patient(1500, QStringLiteral("Anil"), QStringLiteral("General"), QStringLiteral("OPD-A"), QStringLiteral("A"));
    exec(QStringLiteral("update RegM set DOA = ? where Icode = 1300"), {QDate(2026, 12, 1)});
    auto* s = openFromMenu();
    s->BSearch->click();
    EXPECT_EQ(s->LDetails->rows(), 13);  // the heading and 12 data rows
    EXPECT_EQ(filled(s, 0), (QStringList{"1*", "2", "3*"}));
    EXPECT_EQ(filled(s, 1), (QStringList{"1300", "1400", "1500"}));
    EXPECT_EQ(filled(s, 2), (QStringList{"Ravi", "Meera", "Anil"}));
    EXPECT_EQ(column(s, 3).mid(0, 3), (QStringList{"37", "", "37"}));  // no date of birth, no age
    EXPECT_EQ(s->LDetails->textMatrix(1, 4), QStringLiteral("12 Hill Rd"));
    EXPECT_EQ(s->LDetails->textMatrix(1, 5), QStringLiteral("Kochi"));
    EXPECT_EQ(s->LDetails->textMatrix(2, 6), QStringLiteral("Staff"));
    EXPECT_EQ(s->LDetails->textMatrix(1, 7), QStringLiteral("01/12/2026"));
    EXPECT_EQ(s->LDetails->textMatrix(1, 8), QStringLiteral("0484 22"));
    const QStringList headings{"Sl.", "ID", "Name", "Age", "Address", "City", "Company", "Admission", "Phone"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(s->LDetails->textMatrix(0, c), headings[c]);

    // Ordered by name, the order choice alone does not search again.
    s->FOrderBy->setCurrentText(QStringLiteral("name"));
    EXPECT_EQ(filled(s, 2), (QStringList{"Ravi", "Meera", "Anil"}));
    s->BSearch->click();
    EXPECT_EQ(filled(s, 2), (QStringList{"Anil", "Meera", "Ravi"}));

    // A non-numeric lower bound and an empty upper one: 0 to 0.
    s->FromReg->setText(QStringLiteral("abc"));
    s->ToReg->clear();
    s->BSearch->click();
    EXPECT_TRUE(filled(s, 1).isEmpty());
}

TEST_F(PatientSearch, GridGrowsForMoreThanTwelveAndIsCutBackAfter)
{
    for (int n = 1; n <= 20; ++n)
        regtest::patient(1000 + n, QStringLiteral("P%1").arg(n), QStringLiteral("General"), QStringLiteral("OPD-A"));
    auto* s = openFromMenu();
    s->BSearch->click();
    EXPECT_EQ(s->LDetails->rows(), 21);
    EXPECT_EQ(s->LDetails->textMatrix(20, 1), QStringLiteral("1020"));
    s->FromReg->setText(QStringLiteral("1018"));
    s->BSearch->click();
    EXPECT_EQ(s->LDetails->rows(), 13);
    EXPECT_EQ(filled(s, 1), (QStringList{"1018", "1019", "1020"}));
    EXPECT_EQ(column(s, 0).mid(3), QStringList(9, QString()));
}

TEST_F(PatientSearch, TypingTicksTheFilterAndEnterSearches)
{
    const QString tricky = QStringLiteral("O'Brien -- ; ' or '1'='1");
    regtest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"),
                     QStringLiteral("T"), QDate(1990, 6, 15), QStringLiteral("F"), QStringLiteral("5 Beach Rd"),
                     QStringLiteral("Kochi"), QStringLiteral("98470"));
    regtest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("Staff"), QStringLiteral("OPD-A"),
                     QStringLiteral("T"), QDate(1980, 1, 1), QStringLiteral("M"), QStringLiteral("Hill View"),
                     QStringLiteral("Pala"), QStringLiteral("0482"));
    regtest::patient(1004, tricky, QStringLiteral("General"), QStringLiteral("OPD-A"));
    regtest::patient(1005, QStringLiteral("Anu_100%"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    auto* s = openFromMenu();
    s->CVisit->click();  // off; the focus goes to the lower bound, the bounds stay
    EXPECT_FALSE(s->CVisit->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), s->FromReg);
    EXPECT_EQ(s->FromReg->text(), QStringLiteral("805"));

    typeInto(s->FName, QStringLiteral("  Rao "));
    EXPECT_TRUE(s->CName->isChecked());
    EXPECT_EQ(filled(s, 1), (QStringList{"1002", "1003"}));
    EXPECT_EQ(QApplication::focusWidget(), s->FName);

    typeInto(s->FCompany, QStringLiteral("Sta"));
    EXPECT_EQ(filled(s, 1), QStringList{"1003"});
    s->CCompany->click();  // unticked: the box is emptied
    EXPECT_TRUE(s->FCompany->text().isEmpty());
    s->CName->click();
    EXPECT_TRUE(s->FName->text().isEmpty());

    typeInto(s->FPhone, QStringLiteral("847"));
    EXPECT_EQ(filled(s, 1), QStringList{"1002"});
    s->CPhone->click();
    typeInto(s->FAddress, QStringLiteral("Hill"));
    EXPECT_EQ(filled(s, 1), QStringList{"1003"});
    s->CAddress->click();

    // Quotes are ordinary characters of a bound pattern; nothing else changes.
    typeInto(s->FName, tricky);
    EXPECT_EQ(filled(s, 1), QStringList{"1004"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegM where Active = 'T'")).toInt(), 4);
    // An empty name with the filter ticked lists every named patient.
    s->FName->clear();
    s->BSearch->click();
    EXPECT_EQ(filled(s, 1), (QStringList{"1002", "1003", "1004", "1005"}));

    // With the range off, the first key in the upper bound ticks it and moves to the lower bound.
    s->CVisit->setChecked(false);
    s->ToReg->setFocus();
    QTest::keyClick(s->ToReg, Qt::Key_1);
    EXPECT_TRUE(s->CVisit->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), s->FromReg);
}

TEST_F(PatientSearch, PickedNumberGoesBackToTheOutPatientFormAndLoadsOnEnter)
{
    regtest::workedExample();
    auto* op = dynamic_cast<registration::OPReg*>(ui::forms().show(QStringLiteral("OPReg")));
    QApplication::setActiveWindow(op);
    op->BSearch->click();
    auto* s = search();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->CallingProgram->text(), QStringLiteral("OPReg"));
    EXPECT_EQ(op->focusWidget(), op->FICode);
    QApplication::setActiveWindow(s);
    s->FromReg->setText(QStringLiteral("0"));
    s->BSearch->click();
    clickRow(s, 1);
    EXPECT_EQ(s->FRFCode->text(), QStringLiteral("1002"));
    s->OK->click();
    EXPECT_EQ(search(), nullptr);  // closed
    EXPECT_EQ(op->FICode->text(), QStringLiteral("1002"));
    EXPECT_TRUE(op->FName->text().isEmpty());  // nothing ran on the caller
    QApplication::setActiveWindow(op);
    op->FICode->setFocus();
    QTest::keyClick(op->FICode, Qt::Key_Return);
    EXPECT_EQ(op->FName->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(op->loadedPatient(), 1002);
}

TEST_F(PatientSearch, TheLastCallerWithAKeyGetsTheNumber)
{
    regtest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    regtest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    Caller* reg = caller("RegNew");
    Caller* doc = caller("DocMod");
    Caller* pha = caller("PharmacyBilling");
    Caller* lab = caller("SerNlab");
    for (Caller* c : {reg, doc, pha, lab}) {
        c->number->setText(QStringLiteral("old"));
        c->other->setText(QStringLiteral("other"));
    }
    auto pickAndOk = [&](int row) {
        auto* s = search();
        s->BSearch->click();
        clickRow(s, row);
        s->OK->click();
    };

    // Registration, then the doctor's module before OK: the doctor's module alone.
    registration::openPatientSearch(QStringLiteral("RegNew"));
    registration::openPatientSearch(QStringLiteral("DocMod"));
    pickAndOk(2);
    EXPECT_EQ(doc->number->text(), QStringLiteral("1003"));
    EXPECT_EQ(reg->number->text(), QStringLiteral("old"));
    EXPECT_EQ(doc->other->text(), QStringLiteral("other"));

    // Registration's "<P": the pick lands in its TICode only.
    registration::openPatientSearch(QStringLiteral("RegNew"));
    pickAndOk(1);
    EXPECT_EQ(reg->number->text(), QStringLiteral("1002"));
    EXPECT_EQ(reg->other->text(), QStringLiteral("other"));
    EXPECT_EQ(pha->number->text(), QStringLiteral("old"));

    // A keyless opener while open keeps the key; from the menu alone OK writes nowhere.
    registration::openPatientSearch(QStringLiteral("PharmacyBilling"));
    openFromMenu();
    registration::openPatientSearch(QString());
    EXPECT_EQ(search()->CallingProgram->text(), QStringLiteral("PharmacyBilling"));
    pickAndOk(2);
    EXPECT_EQ(pha->number->text(), QStringLiteral("1003"));

    for (Caller* c : {reg, doc, pha, lab})
        c->number->setText(QStringLiteral("old"));
    openFromMenu();
    EXPECT_TRUE(search()->CallingProgram->text().isEmpty());
    pickAndOk(1);
    // The services and laboratory bill answers "SerNLab" only, in that letter case.
    registration::openPatientSearch(QStringLiteral("SerNlab"));
    pickAndOk(1);
    for (Caller* c : {reg, doc, pha, lab})
        EXPECT_EQ(c->number->text(), QStringLiteral("old"));
    registration::openPatientSearch(QStringLiteral("SerNLab"));
    pickAndOk(1);
    EXPECT_EQ(lab->number->text(), QStringLiteral("1002"));

    // OK with no row picked empties the caller's box; a new search keeps the old pick.
    registration::openPatientSearch(QStringLiteral("DocMod"));
    search()->OK->click();
    EXPECT_TRUE(doc->number->text().isEmpty());
    registration::openPatientSearch(QStringLiteral("DocMod"));
    auto* s = search();
    s->BSearch->click();
    clickRow(s, 2);
    s->BSearch->click();
    s->OK->click();
    EXPECT_EQ(doc->number->text(), QStringLiteral("1003"));

    // A caller closed meanwhile is not opened by the answer.
    registration::openPatientSearch(QStringLiteral("RegNew"));
    reg->close();
    pickAndOk(1);
    EXPECT_EQ(ui::forms().find(QStringLiteral("RegNew")), nullptr);
}

TEST_F(PatientSearch, KeysInTheGridPickAndADoubleClickAnswers)
{
    regtest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    regtest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    Caller* doc = caller("DocMod");
    registration::openPatientSearch(QStringLiteral("DocMod"));
    auto* s = search();
    QApplication::setActiveWindow(s);
    s->BSearch->click();
    s->LDetails->setFocus();
    s->LDetails->setCurrentCell(2, 1);
    EXPECT_TRUE(s->FRFCode->text().isEmpty());  // moving alone picks nothing
    QTest::keyClick(s->LDetails, Qt::Key_Return);
    EXPECT_EQ(s->FRFCode->text(), QStringLiteral("1003"));
    EXPECT_NE(search(), nullptr);  // still open
    s->LDetails->setCurrentCell(5, 1);
    QTest::keyClick(s->LDetails, Qt::Key_A);
    EXPECT_TRUE(s->FRFCode->text().isEmpty());  // a row without a result

    const QRect cell = s->LDetails->visualRect(s->LDetails->model()->index(1, 2));
    QTest::mouseClick(s->LDetails->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(s->LDetails->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(doc->number->text(), QStringLiteral("1002"));
    EXPECT_EQ(search(), nullptr);
}

TEST_F(PatientSearch, ASearchListsAtMost32767AndSaysSo)
{
    exec(QStringLiteral("insert into RegM (Active, Code, Icode, Name) with recursive n(x) as (select 1 union all "
                        "select x + 1 from n where x < 32768) select 'T', 'REG', x, 'P' || x from n"));
    auto* s = openFromMenu();
    s->CVisit->setChecked(false);
    s->BSearch->click();
    EXPECT_EQ(s->LDetails->rows(), 32768);
    EXPECT_EQ(s->LDetails->textMatrix(32767, 0), QStringLiteral("32767"));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("More than 32767 patients match")));
    // The long list's line numbers, an in-patient's star and all, are not cut.
    EXPECT_GT(s->LDetails->columnWidth(0), s->LDetails->fontMetrics().horizontalAdvance(QStringLiteral("32767*")) + 4);

    // A screen reader hears every row of the long list: a cell far down,
    // its column's heading, and the cell the keys move to.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(s->LDetails);
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 32768);
    EXPECT_EQ(table->cellAt(30000, 2)->text(QAccessible::Name), QStringLiteral("P30000"));
    EXPECT_EQ(table->cellAt(30000, 0)->text(QAccessible::Name), QStringLiteral("30000"));
    EXPECT_EQ(table->columnDescription(2), QStringLiteral("Name"));
    EXPECT_EQ(table->cellAt(30000, 2)->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name),
              QStringLiteral("Name"));
    const QRect cell = s->LDetails->visualRect(s->LDetails->model()->index(1, 2));
    QTest::mouseClick(s->LDetails->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClick(s->LDetails, Qt::Key_End, Qt::ControlModifier);  // the last row's last column
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(s->LDetails, Qt::Key_Left);
    ASSERT_NE(grid->focusChild(), nullptr);
    EXPECT_EQ(grid->focusChild()->text(QAccessible::Name), QStringLiteral("P32767"));
    ASSERT_EQ(table->selectedCellCount(), 1);
    EXPECT_EQ(table->selectedCells().value(0)->text(QAccessible::Name), QStringLiteral("P32767"));
    // Numbered as the view numbers its cells: after a heading row and a
    // heading column, shown or not.
    EXPECT_EQ(grid->indexOfChild(grid->focusChild()), (32767 + 1) * (9 + 1) + 2 + 1);
}

// A click on the heading row picks nobody: no heading cell becomes the
// current cell, and OK hands the caller no heading text. A patient picked
// before stays picked.
TEST_P(PatientSearchOnEngines, AClickOnTheHeadingsPicksNobody)
{
    regtest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    regtest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    Caller* doc = caller("DocMod");
    auto clickHeading = [](registration::PSearch* s) {
        ui::FlexGrid* g = s->LDetails;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
    };

    doc->number->setText(QStringLiteral("old"));
    registration::openPatientSearch(QStringLiteral("DocMod"));
    auto* s = search();
    QApplication::setActiveWindow(s);
    s->BSearch->click();
    ASSERT_EQ(s->LDetails->textMatrix(0, 1), QStringLiteral("ID"));
    clickHeading(s);
    EXPECT_EQ(s->LDetails->currentRow(), -1);
    EXPECT_TRUE(s->FRFCode->text().isEmpty());
    s->OK->click();
    EXPECT_TRUE(doc->number->text().isEmpty());  // an empty pick, never "ID"

    registration::openPatientSearch(QStringLiteral("DocMod"));
    s = search();
    QApplication::setActiveWindow(s);
    s->BSearch->click();
    clickRow(s, 2);
    clickHeading(s);
    EXPECT_EQ(s->LDetails->currentRow(), 2);
    EXPECT_EQ(s->FRFCode->text(), QStringLiteral("1003"));
    // Up from the first line stays on it, and a key there picks its patient.
    clickRow(s, 1);
    QTest::keyClick(s->LDetails, Qt::Key_Up);
    QTest::keyClick(s->LDetails, Qt::Key_Return);
    EXPECT_EQ(s->FRFCode->text(), QStringLiteral("1002"));
    s->OK->click();
    EXPECT_EQ(doc->number->text(), QStringLiteral("1002"));
}

// Ordered by a column that a patient may have no value in (no date of birth,
// no phone), the patients without one come after those with one, on either
// engine; a phone stored blank is a value, the empty text, and comes first.
TEST_P(PatientSearchOnEngines, PatientsWithoutTheOrdersValueComeLastOnEitherEngine)
{
    const QString g = QStringLiteral("General"), w = QStringLiteral("OPD-A"), t = QStringLiteral("T"), f = QStringLiteral("F");
    regtest::patient(1300, QStringLiteral("Asha"), g, w, t, QDate(1990, 6, 15), f, {}, {}, QStringLiteral("0484 2"));
    regtest::patient(1301, QStringLiteral("Bina"), g, w, t, QVariant(), f, {}, {}, QStringLiteral("0484 1"));
    regtest::patient(1302, QStringLiteral("Chitra"), g, w, t, QDate(1985, 1, 2), f, {}, {}, QString());
    regtest::patient(1303, QStringLiteral("Devi"), g, w, t, QVariant(), f, {}, {}, QStringLiteral("0484 3"));
    exec(QStringLiteral("update RegM set phone = null where Icode = 1303"));
    const struct {
        const char* order;
        QStringList listed;
    } cases[] = {
        {"DOB", {"1302", "1300", "1301", "1303"}},
        {"Phone", {"1302", "1301", "1300", "1303"}},
    };
    auto* s = openFromMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        s->FOrderBy->setFocus();
        QTest::keyClick(s->FOrderBy, Qt::Key_Home);
        for (int i = 0; i < s->FOrderBy->findText(QString::fromLatin1(c.order)); ++i)
            QTest::keyClick(s->FOrderBy, Qt::Key_Down);
        ASSERT_EQ(s->FOrderBy->currentText(), QString::fromLatin1(c.order));
        QTest::mouseClick(s->BSearch, Qt::LeftButton);
        EXPECT_EQ(filled(s, 1), c.listed);
    }
}

// A search kept waiting (here behind another workstation's lock on the
// patients) shows the busy indicator; Cancel stops it, says so, and the
// next search lists the patients at once.
TEST_P(PatientSearchOnEngines, CancelStopsASearchThatWaits)
{
    if (engine() == tst::Engine::SQLite)
        GTEST_SKIP() << "a test database cannot keep SQLite's search busy; its statements stop as the report's do";
    regtest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
    registration::openPatientSearch(QString());
    auto* s = search();
    QApplication::setActiveWindow(s);

    db::Connection other(QStringLiteral("other"));
    other.setDataSource(connectionString());
    {
        db::OpenScope o(other);
        o->beginTransaction();
        o->execute(QStringLiteral("lock table RegM in access exclusive mode"));
        ui::script::clearShown();
        tst::CancelWhenBusy cancel;
        QTest::mouseClick(s->BSearch, Qt::LeftButton);
        EXPECT_TRUE(cancel.clicked());
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("The search was cancelled.")});
        EXPECT_EQ(filled(s, 1), QStringList());
        o->rollback();
    }
    ui::script::clearShown();
    QTest::mouseClick(s->BSearch, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(), QStringList());
    EXPECT_EQ(filled(s, 1), QStringList{QStringLiteral("1002")});
}

TEST_ON_BOTH_ENGINES(PatientSearchOnEngines);

}  // namespace
