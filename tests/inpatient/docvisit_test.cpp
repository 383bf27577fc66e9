// The doctors' visits bill driven as a clerk would: the patient loaded by
// number, lines added from the doctor list, the grid's cells typed key by
// key, visit types chosen, lines removed, the form cleared, the bill saved,
// and what lands in the journal, the header and the lines, and what prints.
#include "docvisit_fixture.h"
#include "support/printed.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "inpatient/docvisit.h"
#include "registration/admission.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidgetItem>
#include <QTest>

using inpatient::DocVisit;
using tst::exec;
using tst::itemsOf;
using tst::rowsOf;
using tst::scalar;

namespace {

class DocVisitForm : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<DocVisit>(QStringLiteral("DocVisit"));
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("IP Doctor Visit")});
        docvisittest::site();
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    DocVisit* open()
    {
        auto* f = dynamic_cast<DocVisit*>(ui::forms().show(QStringLiteral("DocVisit")));
        QApplication::setActiveWindow(f);
        return f;
    }
    static void load(DocVisit* f, const QString& number)
    {
        f->FRFICode->setFocus();
        f->FRFICode->clear();
        QTest::keyClicks(f->FRFICode, number);
        QTest::keyClick(f->FRFICode, Qt::Key_Return);
    }
    static void addDoctor(DocVisit* f, const QString& doctor)
    {
        f->LDoctor->setFocus();
        f->LDoctor->setCurrentItem(f->LDoctor->findItems(doctor, Qt::MatchExactly).value(0));
        QTest::keyClick(f->LDoctor, Qt::Key_Return);
    }
    static void at(DocVisit* f, int row, int col)
    {
        f->Fgrid->setFocus();
        f->Fgrid->setRow(row);
        f->Fgrid->setCol(col);
    }
    static void type(DocVisit* f, int row, int col, const QString& keys)
    {
        at(f, row, col);
        QTest::keyClicks(f->Fgrid, keys);
    }
    // A key in the "Visit Type" column opens the list; Enter there chooses.
    static void chooseVisit(DocVisit* f, int row, const QString& visit)
    {
        at(f, row, 3);
        QTest::keyClick(f->Fgrid, Qt::Key_Space);
        f->LVisitType->setCurrentItem(f->LVisitType->findItems(visit, Qt::MatchExactly).value(0));
        QTest::keyClick(f->LVisitType, Qt::Key_Return);
    }
    // A user's double-click: the first click, then the second.
    static void doubleClick(QListWidget* list, QListWidgetItem* item)
    {
        QApplication::processEvents();  // a list just shown lays out its entries
        const QPoint p = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    }
    static QStringList line(const DocVisit* f, int row)
    {
        QStringList out;
        for (int c = 0; c < 9; ++c)
            out << f->Fgrid->textMatrix(row, c);
        return out;
    }
    // Patient 1002 loaded and Dr Rao's line of 2 first visits.
    static void raoTwoFirstVisits(DocVisit* f)
    {
        load(f, QStringLiteral("1002"));
        addDoctor(f, QStringLiteral("Dr Rao"));
        chooseVisit(f, 1, QStringLiteral("First Visit"));
        type(f, 1, 2, QStringLiteral("2"));
    }
    static int count(const char* sql) { return scalar(QString::fromLatin1(sql)).toInt(); }
    static int billRows()
    {
        return count("select count(*) from LedgerM where Code = 'DOCVISIT'") + count("select count(*) from DoctorVisitM") +
               count("select count(*) from DoctorVisitD");
    }

    // Each visit printed, with what the patient box holds at that moment:
    // the form is emptied first.
    QStringList prints;
    tst::PrintedDocuments recorder{[this](const QString& name, const QString& key) {
        auto* f = dynamic_cast<DocVisit*>(ui::forms().find(QStringLiteral("DocVisit")));
        prints << name + QLatin1Char('|') + key + QLatin1Char('|') + (f ? f->FRFICode->text() : QString());
    }};
};

TEST_F(DocVisitForm, LoadsItsControlsListsAndGrid)
{
    DocVisit* f = open();
    EXPECT_EQ(f->windowTitle(), "Doctor Visit");
    EXPECT_EQ(f->size(), QSize(ui::px(11880), ui::px(8490)));
    EXPECT_TRUE(f->FCredit->isChecked());
    EXPECT_EQ(f->FCredit->text(), "&Credit");
    EXPECT_EQ(f->FTotalAmount->text(), "0.0");
    EXPECT_TRUE(f->FTotalAmount->alignment() & Qt::AlignRight);
    EXPECT_TRUE(f->FRDICode->isHidden());
    EXPECT_TRUE(f->LRDICode->isHidden());
    EXPECT_TRUE(f->LVisitType->isHidden());
    EXPECT_EQ(f->BRemove->text(), "&Remove Item");
    EXPECT_EQ(f->BClear->text(), "Clear");
    EXPECT_EQ(f->BSave->text(), "&Save");
    EXPECT_EQ(f->BExit->text(), "E&xit");
    EXPECT_TRUE(f->FRFICode->hasFocus());
    // Current doctors and visit types, each by name.
    EXPECT_EQ(itemsOf(f->LDoctor), (QStringList{"Dr Bose", "Dr Iyer", "Dr Rao"}));
    EXPECT_EQ(itemsOf(f->LVisitType),
              (QStringList{"Emergency Visit", "First Visit", "Night Visit", "OT Visit", "Second Visit"}));
    EXPECT_EQ(f->Fgrid->rows(), 8);
    EXPECT_EQ(f->Fgrid->cols(), 9);
    EXPECT_EQ(line(f, 0), (QStringList{"Slno", "Doctor", "No. Visits", "Visit Type", "Rate", "Amount", "Doc Type",
                                       "Doc Share", "Doc Amount"}));
    const int widths[] = {500, 3000, 1000, 2000, 1000, 1000, 0};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(f->Fgrid->colWidth(c), ui::twips(ui::px(widths[c]))) << c;
    EXPECT_GT(f->Fgrid->colWidth(7), 0);
    EXPECT_EQ(f->NextVisitLine, 1);
    // Every heading shown is whole at its column's width: nothing elided.
    const int margin = f->Fgrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f->Fgrid) + 1;
    for (int c = 0; c < 9; ++c) {
        if (c == 6)
            continue;  // "Doc Type" is hidden
        const QTableWidgetItem* h = f->Fgrid->item(0, c);
        ASSERT_TRUE(h) << c;
        const QFont font = h->data(Qt::FontRole).isValid() ? h->font() : f->Fgrid->font();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(h->text()) + 2 * margin, f->Fgrid->columnWidth(c))
            << h->text().toStdString();
    }

    // The tab order, hidden controls included.
    const QStringList expected{"FRFICode", "FName",   "FWard",        "FCategory", "FRDICode",   "LDoctor", "Fgrid",
                               "BClear",   "BSave",   "BExit",        "FTotalAmount", "BRemove", "LVisitType", "FCredit"};
    QStringList chain;
    for (QWidget* w = f->FRFICode; chain.size() < expected.size();) {
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
        if (w == f->FRFICode)
            break;
    }
    EXPECT_EQ(chain, expected);
}

TEST_F(DocVisitForm, PatientLoadTakesTheCurrentStayOrSaysNotAdmitted)
{
    DocVisit* f = open();
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FRDICode->text(), "1");
    EXPECT_EQ(f->FName->text(), "P1002");
    EXPECT_EQ(f->FCategory->text(), "GENERAL");
    EXPECT_EQ(f->FWard->text(), "Ward A");
    EXPECT_TRUE(f->LDoctor->hasFocus());
    EXPECT_EQ(f->LDoctor->currentRow(), 0);
    EXPECT_TRUE(f->LDoctor->currentItem()->isSelected());
    EXPECT_EQ(f->FTotalAmount->text(), "0.0");  // the load leaves the total box alone
    EXPECT_EQ(f->loadedPatient(), 1002);
    EXPECT_TRUE(ui::script::shown().isEmpty());

    // Registered only, discharged, unknown, not a number, empty: the box is
    // emptied, the rest already is, and the loaded patient is forgotten.
    tst::stay({.icode = 9, .patient = 1007, .episode = 7, .name = QStringLiteral("P1007"),
               .company = QStringLiteral("GENERAL"), .ward = QStringLiteral("Ward A"), .bed = QStringLiteral("3"),
               .status = QStringLiteral("DISCHARGE")});
    for (const char* typed : {"1003", "1007", "4711", "abc", "", "1002.5"}) {
        load(f, QStringLiteral("1002"));
        addDoctor(f, QStringLiteral("Dr Rao"));
        ui::script::clearShown();
        load(f, QString::fromLatin1(typed));
        EXPECT_EQ(ui::script::shown(), QStringList{"Patient Not Admitted"}) << typed;
        EXPECT_EQ(f->FRFICode->text(), "") << typed;
        for (QLineEdit* b : {f->FName, f->FWard, f->FCategory, f->FRDICode})
            EXPECT_EQ(b->text(), "") << typed << " " << b->objectName().toStdString();
        EXPECT_EQ(f->NextVisitLine, 1) << typed;
        EXPECT_EQ(line(f, 1), QStringList(9, QString())) << typed;
        EXPECT_EQ(f->loadedPatient(), 0) << typed;
    }

    // A transferred patient: ward and category of the current stay.
    exec(QStringLiteral("update IPPatientD set Status = 'TRANSFER' where RFIcode = 1002"));
    tst::stay({.icode = 10, .patient = 1002, .episode = 1, .name = QStringLiteral("P1002"),
               .company = QStringLiteral("GENERAL"), .ward = QStringLiteral("Ward B"), .bed = QStringLiteral("5"),
               .status = QStringLiteral("ADMITTED")});
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FWard->text(), "Ward B");
    addDoctor(f, QStringLiteral("Dr Rao"));
    chooseVisit(f, 1, QStringLiteral("First Visit"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 4), "200");
    EXPECT_EQ(f->Fgrid->textMatrix(1, 7), "80");
}

TEST_F(DocVisitForm, GridKeysTypeVisitsRateAndShareAndComputeTheAmounts)
{
    DocVisit* f = open();
    raoTwoFirstVisits(f);
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "2", "First Visit", "150", "300", "Consultant", "50", "100"}));
    EXPECT_EQ(f->FTotalAmount->text(), "300");
    type(f, 1, 2, QStringLiteral("0"));
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "20", "First Visit", "150", "3000", "Consultant", "50", "1000"}));
    EXPECT_EQ(f->FTotalAmount->text(), "3000");

    // One key on a cell of "No. Visits" holding `before` (rate 150, share 50).
    struct Case {
        const char* before;
        QChar key;
        const char* after;
        const char* amount;
        const char* docAmount;
    };
    const Case cases[] = {
        {"2", QChar(u'B'), "2", "300", "100"},        {"2", QChar(u'a'), "2", "300", "100"},
        {"2", QChar(u'~'), "2", "300", "100"},        {"2", QChar(u'A'), "2A", "300", "100"},
        {"2A", QChar(u'5'), "2A5", "300", "100"},    {"2", QChar(u' '), "2 ", "300", "100"},
        {" ", QChar(u'3'), " 3", "450", "150"},       {"2", QChar(u'.'), "2.", "300", "100"},
        {"2.", QChar(u'5'), "2.5", "375", "125"},     {"", QChar(u'-'), "-", "0", "0"},
        {"-", QChar(u'1'), "-1", "-150", "-50"},      {"12", QChar(8), "1", "150", "50"},
        {"", QChar(8), "", "0", "0"},                 {"12", QChar(27), "12", "1800", "600"},
        // 1234567890123 x 150 cannot be counted in cents: the key is refused.
        {"123456789012", QChar(u'3'), "123456789012", "18518518351800", "6172839450600"},
    };
    for (const Case& c : cases) {
        f->Fgrid->setTextMatrix(1, 2, QString::fromLatin1(c.before));
        at(f, 1, 2);
        if (c.key == QChar(8))
            QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
        else if (c.key == QChar(27))
            QTest::keyClick(f->Fgrid, Qt::Key_Escape);
        else
            QTest::keyClicks(f->Fgrid, QString(c.key));
        EXPECT_EQ(f->Fgrid->textMatrix(1, 2), c.after) << c.before << " + " << int(c.key.unicode());
        EXPECT_EQ(f->Fgrid->textMatrix(1, 5), c.amount) << c.before << " + " << int(c.key.unicode());
        EXPECT_EQ(f->Fgrid->textMatrix(1, 8), c.docAmount) << c.before << " + " << int(c.key.unicode());
        EXPECT_EQ(f->FTotalAmount->text(), c.amount) << c.before << " + " << int(c.key.unicode());
    }

    // Rate and share are typed the same way: 3 visits at 37.5 and 12.5.
    f->Fgrid->setTextMatrix(1, 2, QStringLiteral("3"));
    f->Fgrid->setTextMatrix(1, 4, QString());
    f->Fgrid->setTextMatrix(1, 7, QString());
    type(f, 1, 4, QStringLiteral("37.5"));
    type(f, 1, 7, QStringLiteral("12.5"));
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "3", "First Visit", "37.5", "112.5", "Consultant", "12.5", "37.5"}));
    EXPECT_EQ(f->FTotalAmount->text(), "112.5");

    // Keys in Doctor, Amount, Doc Type and Doc Amount write nothing.
    for (int col : {1, 5, 6, 8}) {
        const QStringList before = line(f, 1);
        type(f, 1, col, QStringLiteral("9"));
        EXPECT_EQ(line(f, 1), before) << col;
    }
    // Enter outside the visit-type column goes back to the doctors.
    at(f, 1, 2);
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    EXPECT_TRUE(f->LDoctor->hasFocus());
    EXPECT_EQ(f->Fgrid->textMatrix(1, 2), "3");
    // The empty row below the lines takes keys but counts for nothing.
    type(f, 2, 2, QStringLiteral("4"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 2), "4");
    EXPECT_EQ(f->FTotalAmount->text(), "112.5");
    // The total box follows the lines again at the next key, whatever was typed in it.
    f->FTotalAmount->setText(QStringLiteral("5"));
    type(f, 1, 2, QStringLiteral("0"));
    EXPECT_EQ(f->FTotalAmount->text(), "1125");
}

TEST_F(DocVisitForm, VisitTypeListPricesALineFromTheFees)
{
    DocVisit* f = open();
    load(f, QStringLiteral("1002"));
    addDoctor(f, QStringLiteral("Dr Rao"));
    addDoctor(f, QStringLiteral("Dr Bose"));
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "", "", "", "", "Consultant", "", ""}));
    EXPECT_EQ(line(f, 2), (QStringList{"2", "Dr Bose", "", "", "", "", "", "", ""}));
    EXPECT_EQ(f->FTotalAmount->text(), "0");
    // Any key in the visit-type column shows the list with the focus.
    at(f, 1, 3);
    QTest::keyClicks(f->Fgrid, QStringLiteral("x"));
    EXPECT_FALSE(f->LVisitType->isHidden());
    EXPECT_TRUE(f->LVisitType->hasFocus());
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), "");
    f->LVisitType->setCurrentItem(f->LVisitType->findItems(QStringLiteral("Second Visit"), Qt::MatchExactly).value(0));
    QTest::keyClick(f->LVisitType, Qt::Key_Space);  // Space chooses as Enter does
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "", "Second Visit", "37.5", "0", "Consultant", "12.5", "0"}));
    EXPECT_TRUE(f->LVisitType->isHidden());
    EXPECT_TRUE(f->Fgrid->hasFocus());

    // No current fee row (an old fee is not current): rate and share "0".
    type(f, 1, 2, QStringLiteral("2"));
    chooseVisit(f, 1, QStringLiteral("Night Visit"));
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "2", "Night Visit", "0", "0", "Consultant", "0", "0"}));
    EXPECT_EQ(f->FTotalAmount->text(), "0");
    chooseVisit(f, 1, QStringLiteral("First Visit"));
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "2", "First Visit", "150", "300", "Consultant", "50", "100"}));
    EXPECT_EQ(f->FTotalAmount->text(), "300");
    // A doctor without a type finds no fee.
    chooseVisit(f, 2, QStringLiteral("First Visit"));
    EXPECT_EQ(line(f, 2), (QStringList{"2", "Dr Bose", "", "First Visit", "0", "0", "", "0", "0"}));

    // A double-click on the visit-type column shows the list; a double-click
    // on an entry chooses it.
    at(f, 1, 1);
    const QRect cell = f->Fgrid->visualRect(f->Fgrid->model()->index(1, 3));
    QTest::mouseDClick(f->Fgrid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f->Fgrid->col(), 3);
    EXPECT_FALSE(f->LVisitType->isHidden());
    QListWidgetItem* second = f->LVisitType->findItems(QStringLiteral("Second Visit"), Qt::MatchExactly).value(0);
    doubleClick(f->LVisitType, second);
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "2", "Second Visit", "37.5", "75", "Consultant", "12.5", "25"}));
    EXPECT_EQ(f->FTotalAmount->text(), "75");
    EXPECT_TRUE(f->LVisitType->isHidden());

    // On the empty row below the lines nothing is written and the list stays.
    chooseVisit(f, 3, QStringLiteral("First Visit"));
    EXPECT_EQ(line(f, 3), QStringList(9, QString()));
    EXPECT_FALSE(f->LVisitType->isHidden());
    // It stays shown when the focus moves elsewhere, until a choice on a line.
    f->FRFICode->setFocus();
    EXPECT_FALSE(f->LVisitType->isHidden());

    // Another category prices from its own fees.
    exec(QStringLiteral("update IPPatientD set Company = 'INSURANCE' where RFIcode = 1002"));
    load(f, QStringLiteral("1002"));
    addDoctor(f, QStringLiteral("Dr Rao"));
    type(f, 1, 2, QStringLiteral("1"));
    chooseVisit(f, 1, QStringLiteral("First Visit"));
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "1", "First Visit", "400", "400", "Consultant", "100", "100"}));
}

TEST_F(DocVisitForm, LinesGrowTheGridAndRemoveRenumbers)
{
    DocVisit* f = open();
    load(f, QStringLiteral("1002"));
    for (int i = 1; i <= 6; ++i)
        addDoctor(f, QStringLiteral("Dr Rao"));
    EXPECT_EQ(f->Fgrid->rows(), 8);
    EXPECT_TRUE(f->Fgrid->hasFocus());
    // The 7th line, by a double-click, appends a row.
    doubleClick(f->LDoctor, f->LDoctor->findItems(QStringLiteral("Dr Iyer"), Qt::MatchExactly).value(0));
    EXPECT_EQ(f->Fgrid->rows(), 9);
    EXPECT_EQ(f->Fgrid->textMatrix(7, 1), "Dr Iyer");
    EXPECT_EQ(f->Fgrid->textMatrix(7, 0), "7");
    for (int i = 8; i <= 10; ++i)
        addDoctor(f, QStringLiteral("Dr Rao"));
    EXPECT_EQ(f->Fgrid->rows(), 12);  // heading, 10 lines, one empty row
    EXPECT_EQ(f->NextVisitLine, 11);

    // Remove on a fixed or an empty row does nothing.
    at(f, 11, 2);
    f->BRemove->click();
    EXPECT_EQ(f->NextVisitLine, 11);
    EXPECT_EQ(f->Fgrid->rows(), 12);

    // A fresh patient, three priced lines; removing line 2 moves line 3 up.
    load(f, QStringLiteral("1002"));
    EXPECT_EQ(f->Fgrid->rows(), 8);
    EXPECT_EQ(f->NextVisitLine, 1);
    addDoctor(f, QStringLiteral("Dr Rao"));
    addDoctor(f, QStringLiteral("Dr Iyer"));
    addDoctor(f, QStringLiteral("Dr Rao"));
    chooseVisit(f, 1, QStringLiteral("First Visit"));
    type(f, 1, 2, QStringLiteral("1"));
    chooseVisit(f, 2, QStringLiteral("First Visit"));
    type(f, 2, 2, QStringLiteral("2"));
    chooseVisit(f, 3, QStringLiteral("Second Visit"));
    type(f, 3, 2, QStringLiteral("3"));
    EXPECT_EQ(f->FTotalAmount->text(), "1262.5");
    at(f, 2, 1);
    f->BRemove->click();
    EXPECT_EQ(f->NextVisitLine, 3);
    EXPECT_EQ(f->Fgrid->rows(), 8);  // an empty row appended
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "1", "First Visit", "150", "150", "Consultant", "50", "50"}));
    EXPECT_EQ(line(f, 2),
              (QStringList{"2", "Dr Rao", "3", "Second Visit", "37.5", "112.5", "Consultant", "12.5", "37.5"}));
    EXPECT_EQ(line(f, 3), QStringList(9, QString()));
    EXPECT_EQ(f->FTotalAmount->text(), "262.5");
    EXPECT_TRUE(f->Fgrid->hasFocus());
    at(f, 1, 1);
    f->BRemove->click();
    at(f, 1, 1);
    f->BRemove->click();
    EXPECT_EQ(f->NextVisitLine, 1);
    EXPECT_EQ(f->FTotalAmount->text(), "    0.00");
    EXPECT_EQ(f->Fgrid->rows(), 8);  // each removal appends a row in place of the one removed

    // With no doctor highlighted Enter adds no line.
    f->BClear->click();
    f->LDoctor->setCurrentItem(nullptr);
    f->LDoctor->clearSelection();
    f->LDoctor->setFocus();
    QTest::keyClick(f->LDoctor, Qt::Key_Return);
    EXPECT_EQ(f->NextVisitLine, 1);
    EXPECT_EQ(line(f, 1), QStringList(9, QString()));
}

// The lists start with no entry current: the first Down highlights the
// first entry, so Down and Enter take the first doctor and the first visit
// type, not the second.
TEST_F(DocVisitForm, FirstDownInAListTakesItsFirstEntry)
{
    DocVisit* f = open();
    // No patient loaded: the doctor list reached by Tab from the category.
    f->FCategory->setFocus();
    QTest::keyClick(f->FCategory, Qt::Key_Tab);
    ASSERT_TRUE(f->LDoctor->hasFocus());
    QTest::keyClick(f->LDoctor, Qt::Key_Down);
    QTest::keyClick(f->LDoctor, Qt::Key_Return);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 1), "Dr Bose");

    load(f, QStringLiteral("1002"));
    addDoctor(f, QStringLiteral("Dr Rao"));
    at(f, 1, 3);
    QTest::keyClick(f->Fgrid, Qt::Key_Return);  // a key in "Visit Type" opens the list
    ASSERT_TRUE(f->LVisitType->hasFocus());
    QTest::keyClick(f->LVisitType, Qt::Key_Escape);  // any other key leaves it shown
    EXPECT_FALSE(f->LVisitType->isHidden());
    QTest::keyClick(f->LVisitType, Qt::Key_Down);
    QTest::keyClick(f->LVisitType, Qt::Key_Return);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), "Emergency Visit");
    EXPECT_TRUE(f->LVisitType->isHidden());
}

// Enter on the credit box moves on like Enter in any field; only Space or a
// click changes the tick.
TEST_F(DocVisitForm, EnterOnTheCreditBoxMovesOnAndKeepsTheTick)
{
    DocVisit* f = open();
    raoTwoFirstVisits(f);
    f->FCredit->setFocus();
    QTest::keyClick(f->FCredit, Qt::Key_Return);
    EXPECT_TRUE(f->FCredit->isChecked());
    EXPECT_FALSE(f->FCredit->hasFocus());
    EXPECT_TRUE(f->FRFICode->hasFocus());  // the credit box is last in the tab order
    f->FCredit->setFocus();
    QTest::keyClick(f->FCredit, Qt::Key_Space);
    EXPECT_FALSE(f->FCredit->isChecked());
    QTest::keyClick(f->FCredit, Qt::Key_Enter);
    EXPECT_FALSE(f->FCredit->isChecked());
    // The bill saved is the one the tick shows: cash.
    f->BSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, GLedger from LedgerM where Code = 'DOCVISIT' and DrCr = 'Dr'")),
              QStringList{"2|CASH"});
}

TEST_F(DocVisitForm, ClearEmptiesTheFormButKeepsTheCreditTick)
{
    DocVisit* f = open();
    raoTwoFirstVisits(f);
    f->FCredit->setChecked(false);
    at(f, 1, 3);
    QTest::keyClick(f->Fgrid, Qt::Key_Space);  // list shown
    f->BClear->click();
    for (QLineEdit* b : {f->FRFICode, f->FName, f->FWard, f->FCategory, f->FRDICode})
        EXPECT_EQ(b->text(), "") << b->objectName().toStdString();
    EXPECT_EQ(f->FTotalAmount->text(), "    0.00");
    EXPECT_FALSE(f->FCredit->isChecked());
    EXPECT_EQ(f->Fgrid->rows(), 8);
    EXPECT_EQ(f->NextVisitLine, 1);
    EXPECT_EQ(line(f, 1), QStringList(9, QString()));
    EXPECT_EQ(line(f, 0).value(1), "Doctor");
    EXPECT_TRUE(f->FRFICode->hasFocus());
    EXPECT_TRUE(f->LVisitType->isHidden());
    EXPECT_EQ(f->loadedPatient(), 0);

    // Exit unloads: the next opening is fresh and ticked.
    f->BExit->click();
    QApplication::processEvents();
    EXPECT_EQ(ui::forms().find(QStringLiteral("DocVisit")), nullptr);
    f = open();
    EXPECT_TRUE(f->FCredit->isChecked());
    EXPECT_EQ(f->FTotalAmount->text(), "0.0");
}

TEST_F(DocVisitForm, SavePostsDrRaosTwoFirstVisitsEmptiesTheFormAndPrints)
{
    DocVisit* f = open();
    raoTwoFirstVisits(f);
    f->FTotalAmount->setText(QStringLiteral("1.00"));  // typed over: never posted
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(prints, QStringList{"Doctor Visit| 10002|"});  // printed after the form was emptied
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, "
                                    "'[' || Narration, DrAmount, CrAmount, ReceiptNo, Company, Type, UserID, Dateup, "
                                    "TimeUp from LedgerM where Code = 'DOCVISIT' order by Icode")),
              (QStringList{"T|DOCVISIT|1|1002|Dr|P1002|Sundary Debtors|DocVisit|[Being Amt received for Doctor Visit|"
                           "300|0|10002|GENERAL|R|clerk1|14/12/2026|09:15:30",
                           "T|DOCVISIT|3|1002|Cr|P1002|DOCVISIT|DocVisit|[ Being Amt received for Doctor Visit|0|300|"
                           "10002|GENERAL|R|clerk1|14/12/2026|09:15:30"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from DoctorVisitM")),
              QStringList{"T|INS|10002|10002|1002|1|P1002|GENERAL|Ward A|300|1|clerk1|14/12/2026|09:15:30"});
    EXPECT_EQ(rowsOf(QStringLiteral("select * from DoctorVisitD")),
              QStringList{"T|INS|10002|10002|1002|1|Dr Rao|2|First Visit|150|300|Consultant|50|100|clerk1|14/12/2026|"
                          "09:15:30"});
    for (QLineEdit* b : {f->FRFICode, f->FName, f->FWard, f->FCategory, f->FRDICode})
        EXPECT_EQ(b->text(), "") << b->objectName().toStdString();
    EXPECT_EQ(f->FTotalAmount->text(), "    0.00");
    EXPECT_EQ(f->NextVisitLine, 1);
    EXPECT_TRUE(f->FCredit->isChecked());
    EXPECT_TRUE(f->FRFICode->hasFocus());

    // Unticked: a cash bill of three lines, one without a visit type and one
    // without visits written too; amounts in cents from the lines.
    prints.clear();
    f->FCredit->setChecked(false);
    load(f, QStringLiteral("1002"));
    addDoctor(f, QStringLiteral("Dr Rao"));
    addDoctor(f, QStringLiteral("Dr Iyer"));
    addDoctor(f, QStringLiteral("Dr Bose"));
    chooseVisit(f, 1, QStringLiteral("First Visit"));
    f->Fgrid->setTextMatrix(1, 4, QStringLiteral("33.333"));  // over the fee: 3 x 33.333 = 99.999
    type(f, 1, 2, QStringLiteral("3"));
    chooseVisit(f, 2, QStringLiteral("First Visit"));
    type(f, 3, 2, QStringLiteral("1"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 5), "100");  // to the cent the journal holds
    EXPECT_EQ(f->FTotalAmount->text(), "100");
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(prints, QStringList{"Doctor Visit| 10003|"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrCr, GLedger, '[' || Narration, DrAmount, CrAmount from LedgerM "
                                    "where ReceiptNo = 10003 order by Icode")),
              (QStringList{"2|Dr|CASH|[ Being Amt received for Doctor Visit|100|0",
                           "3|Cr|DOCVISIT|[ Being Amt received for Doctor Visit|0|100"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select TotalAmount, Credit from DoctorVisitM where ReceiptNo = 10003")),
              QStringList{"100|0"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Slno, Doctor, NoVisits, VisitType, Rate, Amount, DoctorType, DocShare, "
                                    "DocAmount from DoctorVisitD where ReceiptNo = 10003 order by Slno")),
              (QStringList{"1|Dr Rao|3|First Visit|33.333|100|Consultant|50|150",
                           "2|Dr Iyer|0|First Visit|500|0|Surgeon|300|0", "3|Dr Bose|1||0|0||0|0"}));
    EXPECT_FALSE(f->FCredit->isChecked());
}

// The total shows the sum of the lines, which is what Save posts: a clerk
// who clicks into it and types another figure changes nothing, so the bill
// never says one amount and posts another.
TEST_F(DocVisitForm, TheTotalCannotBeTypedOverAndTheBillPostsItsLines)
{
    DocVisit* f = open();
    raoTwoFirstVisits(f);
    ASSERT_EQ(f->FTotalAmount->text(), "300");
    QTest::mouseClick(f->FTotalAmount, Qt::LeftButton);
    QTest::keyClick(f->FTotalAmount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f->FTotalAmount, Qt::Key_Delete);
    QTest::keyClick(f->FTotalAmount, Qt::Key_End);
    QTest::keyClick(f->FTotalAmount, Qt::Key_Backspace);
    QTest::keyClicks(f->FTotalAmount, QStringLiteral("250"));
    EXPECT_EQ(f->FTotalAmount->text(), "300");
    EXPECT_TRUE(f->FTotalAmount->isVisible());

    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select TotalAmount from DoctorVisitM")), QStringList{"300"});
    EXPECT_EQ(rowsOf(QStringLiteral("select sum(Amount) from DoctorVisitD")), QStringList{"300"});
    EXPECT_EQ(rowsOf(QStringLiteral("select sum(DrAmount), sum(CrAmount) from LedgerM where Code = 'DOCVISIT'")),
              QStringList{"300|300"});
}

TEST_F(DocVisitForm, AReceiptNumberAbove32767IsWrittenAndPrintedUnchanged)
{
    exec(QStringLiteral("update LedgerM set ReceiptNo = 40000 where Code = 'SETUP'"));
    DocVisit* f = open();
    raoTwoFirstVisits(f);
    f->BSave->click();
    EXPECT_EQ(prints, QStringList{"Doctor Visit| 40001|"});
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, ReceiptNo from DoctorVisitM")), QStringList{"40001|40001"});
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct ReceiptNo from LedgerM where Code = 'DOCVISIT'")),
              QStringList{"40001"});
}

TEST_F(DocVisitForm, SaveRefusesWritingAndPrintingNothing)
{
    DocVisit* f = open();
    f->BSave->click();  // nothing loaded
    EXPECT_EQ(ui::script::shown(), QStringList{"Press Enter in the patient number to load the patient"});
    load(f, QStringLiteral("1002"));
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"No Doctor Visit to Save"});
    addDoctor(f, QStringLiteral("Dr Rao"));
    chooseVisit(f, 1, QStringLiteral("First Visit"));
    type(f, 1, 2, QStringLiteral("2"));
    // Another number typed but not loaded, or the box emptied: each click
    // shows the one message and writes nothing.
    for (const char* typed : {"1005", ""}) {
        f->FRFICode->setText(QString::fromLatin1(typed));
        ui::script::clearShown();
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), QStringList{"Press Enter in the patient number to load the patient"}) << typed;
        EXPECT_EQ(billRows(), 0) << typed;
        EXPECT_TRUE(prints.isEmpty()) << typed;
    }
    f->FRFICode->setText(QStringLiteral("1002"));
    // A later login without the right.
    tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login")});
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"Right Not Assigned: IP Doctor Visit"});
    tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("IP Doctor Visit")});
    // Discharged since the load: refused inside the save.
    exec(QStringLiteral("update IPPatientD set Status = 'DISCHARGE' where RFIcode = 1002"));
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(), QStringList{registration::admissionChangedMessage()});
    exec(QStringLiteral("update IPPatientD set Status = 'ADMITTED' where RFIcode = 1002"));
    // A user name longer than its column: refused before any statement.
    tst::logIn(QString(21, QLatin1Char('u')), {QStringLiteral("Login"), QStringLiteral("IP Doctor Visit")});
    ui::script::clearShown();
    f->BSave->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("UserID"))) << ui::script::last().toStdString();
    tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("IP Doctor Visit")});
    EXPECT_EQ(billRows(), 0);
    EXPECT_TRUE(prints.isEmpty());
    // The form kept everything.
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Dr Rao", "2", "First Visit", "150", "300", "Consultant", "50", "100"}));
    EXPECT_EQ(f->FName->text(), "P1002");

    // A statement failing after the first journal line: rolled back, the
    // message shown, the form kept, nothing printed.
    docvisittest::refuseDocVisitCreditLine(false);
    ui::script::clearShown();
    f->BSave->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("refused by test")));
    EXPECT_EQ(billRows(), 0);
    EXPECT_TRUE(prints.isEmpty());
    EXPECT_EQ(f->FRFICode->text(), "1002");
    EXPECT_EQ(f->NextVisitLine, 2);
    exec(QStringLiteral("drop trigger refuse_docvisit"));

    // Saved once; a second press on the emptied form posts nothing.
    f->BSave->click();
    EXPECT_EQ(prints, QStringList{"Doctor Visit| 10002|"});
    EXPECT_EQ(billRows(), 4);
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"Press Enter in the patient number to load the patient"});
    EXPECT_EQ(billRows(), 4);
    EXPECT_EQ(prints.size(), 1);
}

// The number cells take any key from the blank to "A", a minus sign among
// them; what Save stores is the number typed, and never a negative one: a
// bill charges visits made. Each refusal writes and prints nothing and
// leaves the bill on the screen.
TEST_F(DocVisitForm, SaveTakesTheNumbersAsTypedAndNoNegativeVisitsOrRates)
{
    struct Case {
        int col;
        const char* keys;
        const char* message;  // empty: saved
    } const cases[] = {
        {2, "-2", "No. Visits of line 1 cannot be negative. Nothing was saved."},
        {4, "-150", "Rate of line 1 cannot be negative. Nothing was saved."},
        {7, "-50", "Doc Share of line 1 cannot be negative. Nothing was saved."},
        {2, "2A", "No. Visits of line 1 must be a number as typed: \"2A\""},
        {4, "1,500", "Rate of line 1 must be a number as typed: \"1,500\""},
        {7, "5 0", "Doc Share of line 1 must be a number as typed: \"5 0\""},
        {2, "3", ""},
    };
    DocVisit* f = open();
    for (const Case& c : cases) {
        raoTwoFirstVisits(f);  // 2 visits at 150, share 50
        f->Fgrid->setTextMatrix(1, c.col, QString());
        type(f, 1, c.col, QString::fromLatin1(c.keys));
        ui::script::clearShown();
        f->BSave->click();
        if (!*c.message) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
            EXPECT_EQ(rowsOf(QStringLiteral("select NoVisits, Rate, Amount, DocShare, DocAmount from DoctorVisitD")),
                      QStringList{"3|150|450|50|150"});
            EXPECT_EQ(prints, QStringList{"Doctor Visit| 10002|"});
            continue;
        }
        EXPECT_EQ(ui::script::shown(), QStringList{QString::fromLatin1(c.message)}) << c.keys;
        EXPECT_EQ(billRows(), 0) << c.keys;
        EXPECT_TRUE(prints.isEmpty()) << c.keys;
        EXPECT_EQ(f->Fgrid->textMatrix(1, c.col), QString::fromLatin1(c.keys));
        EXPECT_EQ(f->FRFICode->text(), "1002");
    }
}

TEST_F(DocVisitForm, OpenForPatientLoadsWhateverHasTheFocus)
{
    // Not open yet: the load runs, then the patient's.
    DocVisit* f = DocVisit::openForPatient(1002);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->FRFICode->text(), "1002");
    EXPECT_EQ(f->FName->text(), "P1002");
    EXPECT_EQ(f->FRDICode->text(), "1");
    EXPECT_EQ(itemsOf(f->LDoctor).size(), 3);
    EXPECT_EQ(f->LDoctor->currentRow(), 0);
    EXPECT_EQ(f->NextVisitLine, 1);

    // Open with a line and the grid focused: 1005 is loaded and no line added.
    QApplication::setActiveWindow(f);
    addDoctor(f, QStringLiteral("Dr Rao"));
    at(f, 1, 2);
    ASSERT_TRUE(f->Fgrid->hasFocus());
    EXPECT_EQ(DocVisit::openForPatient(1005), f);
    EXPECT_EQ(f->FRFICode->text(), "1005");
    EXPECT_EQ(f->FName->text(), "P1005");
    EXPECT_EQ(f->FRDICode->text(), "2");
    EXPECT_EQ(f->NextVisitLine, 1);
    EXPECT_EQ(line(f, 1), QStringList(9, QString()));
    EXPECT_EQ(f->loadedPatient(), 1005);
    EXPECT_TRUE(ui::script::shown().isEmpty());

    // A patient not admitted: the message, the box emptied.
    DocVisit::openForPatient(1003);
    EXPECT_EQ(ui::script::last(), "Patient Not Admitted");
    EXPECT_EQ(f->FRFICode->text(), "");
}

}  // namespace
