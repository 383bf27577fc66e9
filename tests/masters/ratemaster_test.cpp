// The service and laboratory rate masters driven as an administrator would:
// one name across every (category, ward) pair, the all-names matrix, the
// cell editors, the rates review and both saves.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "masters/ratemaster.h"
#include "masters/raterules.h"
#include "masters/tariffs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// Inserts by position, so the values follow the column order of WardM. The defaults make an active
// ward without beds, and a test passes the active flag only to get a retired one.
void ward(const QString& company, const QString& name, int beds = 0, const char* active = "T", const char* deptWard = "W")
{
    exec(QStringLiteral("insert into WardM values (?, 'Zem', 0, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, ?, 'su')"),
         {QString::fromLatin1(active), company, QString::fromLatin1(deptWard), name, beds, QDate(2026, 11, 2)});
}

// A table name cannot be bound as a parameter, so it is put into the text, while the values are
// bound. The user su and the date 2 November 2026 tell these rows from those a test saves, which
// carry admin and 14 December.
void tariff(const QString& table, const QString& name, const QString& company, const QString& wardName,
            const QString& printName, double rate, const char* active = "T")
{
    exec(QStringLiteral("insert into %1 values (?, 'INS', 1, ?, ?, ?, ?, ?, 'su', ?)").arg(table),
         {QString::fromLatin1(active), company, wardName, name, printName, rate, QDate(2026, 11, 2)});
}

// The grid's rows from `from`, cells joined by "|".
QStringList gridRows(const ui::FlexGrid* g, int from)
{
    // Fixed columns are included and an empty cell leaves an empty field, so a pair without print
    // name and rate reads "GENERAL|OPD||". Pass 0 for from to compare the headings as well.
    QStringList out;
    for (int r = from; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->textMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The default start skips one heading row, which fits the single-name grid; the matrix has two.
QStringList column(const ui::FlexGrid* g, int col, int from = 1)
{
    QStringList out;
    for (int r = from; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// Sets every entry one way or the other, so an empty list of entries unticks them all. It does not
// go through the Select All buttons and leaves their captions alone.
void tickAll(QListWidget* list, const QStringList& entries)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(entries.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

// The fixture of the checks: three pairs and three service rows.
class RateMaster : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        // The forms are registered by name before any test opens one, since open() asks the
        // registry for them by that name.
        ui::forms().add<masters::ServiceM>(QStringLiteral("ServiceM"));
        ui::forms().add<masters::LabM1>(QStringLiteral("LabM1"));
        // The user holds the rights of both forms; one test logs in again with fewer to see the
        // save refuse.
        tst::logIn(QStringLiteral("admin"),
                       {QStringLiteral("Login"), QStringLiteral("Services Master"), QStringLiteral("Lab Master")});
        // Three active wards make the three pairs of nearly every expected grid. OLD WARD is
        // inactive and must not appear anywhere, and OPD lies in both categories, so a ward name
        // alone does not identify a pair.
        ward(QStringLiteral("GENERAL"), QStringLiteral("OPD"));
        ward(QStringLiteral("GENERAL"), QStringLiteral("WARD A"), 10);
        ward(QStringLiteral("PRIVATE"), QStringLiteral("OPD"));
        ward(QStringLiteral("PRIVATE"), QStringLiteral("OLD WARD"), 4, "F");
        // ECG has rows for two of the three pairs and X-Ray for one. The gaps are deliberate:
        // lookups must fill them with defaults and matrix saves must write them.
        tariff(QStringLiteral("ServiceM"), QStringLiteral("ECG"), QStringLiteral("GENERAL"), QStringLiteral("OPD"),
               QStringLiteral("ECG Charges"), 150);
        tariff(QStringLiteral("ServiceM"), QStringLiteral("ECG"), QStringLiteral("PRIVATE"), QStringLiteral("OPD"),
               QStringLiteral("ECG"), 200);
        tariff(QStringLiteral("ServiceM"), QStringLiteral("X-Ray"), QStringLiteral("GENERAL"), QStringLiteral("WARD A"),
               QStringLiteral("XR"), 12.5);
    }
    void TearDown() override
    {
        // Ends the login before the base class takes the database down, so the next test does not
        // inherit the user.
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Returns the editor class common to both forms, so the tests can drive either through the
    // same members. The window is made active because QApplication reports a focus widget only for
    // an active one, and many checks depend on focus.
    masters::RateMasterEditor* open(const char* form = "ServiceM")
    {
        auto* f = dynamic_cast<masters::RateMasterEditor*>(ui::forms().show(QString::fromLatin1(form)));
        QApplication::setActiveWindow(f);
        return f;
    }

    // Goes through the keyboard because Return is what starts the lookup. The text is cleared
    // first, or the keys would be added to the name already there.
    void lookUp(masters::RateMasterEditor* f, const QString& name)
    {
        f->FName->setFocus();
        f->FName->clearEditText();
        QTest::keyClicks(f->FName, name);
        QTest::keyClick(f->FName, Qt::Key_Return);
    }

    // The old text is selected so that the keys replace it, and Return hands the value over as a
    // user would.
    void typeInto(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Leaves out retired rows and fixes the order by name, category and ward, so whole results can
    // be compared as lists.
    QStringList current(const QString& table = QStringLiteral("ServiceM"))
    {
        return rowsOf(QStringLiteral("select Active, Code, ICode, Company, Ward, Name, PrintName, Rate, UserID, DateUp from %1 "
                                     "where Active = 'T' order by Name, Company, Ward")
                          .arg(table));
    }
};

TEST_F(RateMaster, OpensInSingleNameModeWithAGridRowPerPair)
{
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Services Master"));
    EXPECT_EQ(f->Label1->text(), QStringLiteral("Service Name"));
    EXPECT_FALSE(f->allNamesMode());
    EXPECT_TRUE(f->FName->isVisible());
    EXPECT_FALSE(f->FServiceAdd->isVisible());
    EXPECT_EQ(f->FServiceAdd->toolTip(), QStringLiteral("Press Enter Key to Update Grid"));
    const ui::FlexGrid* g = f->Fgrid;
    EXPECT_EQ(g->cols(), 4);
    EXPECT_EQ(g->fixedRows(), 1);
    EXPECT_EQ(g->fixedCols(), 2);
    // Before a name is chosen the pairs are already laid out, with print name and amount empty
    // rather than 0.
    EXPECT_EQ(gridRows(g, 0), (QStringList{"Category(Company)|Name(Ward)|Print Name|Amount", "GENERAL|OPD||",
                                           "GENERAL|WARD A||", "PRIVATE|OPD||"}));
    EXPECT_EQ(g->colWidth(1), ui::twips(ui::px(2500)));
    // ECG is stored for two pairs and offered once. The ward list below likewise shows OPD once
    // although two categories have it.
    EXPECT_EQ(tst::itemsOf(f->FName), (QStringList{"ECG", "X-Ray"}));
    EXPECT_TRUE(f->FName->currentText().isEmpty());
    EXPECT_EQ(tst::itemsOf(f->FSortOn), (QStringList{"Company,Name", "Name,Company"}));
    EXPECT_EQ(f->FSortOn->currentRow(), 0);
    EXPECT_EQ(tst::itemsOf(f->FWhat), (QStringList{"By Percent", "By Amount"}));
    EXPECT_EQ(f->FWhat->currentRow(), 0);
    EXPECT_EQ(tst::itemsOf(f->FCategory), (QStringList{"GENERAL", "PRIVATE"}));
    EXPECT_EQ(tst::itemsOf(f->FWard), (QStringList{"OPD", "WARD A"}));
    EXPECT_EQ(f->fchangeamt->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FBy->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FRound->text(), QStringLiteral("2"));
    EXPECT_EQ(f->FBy->maxLength(), 15);
    EXPECT_EQ(f->FRound->maxLength(), 3);
    EXPECT_TRUE(f->BSave->isEnabled());
    // PairCount describes the matrix only: it is 0 here although three pairs are shown.
    EXPECT_EQ(f->PairCount, 0);
}

TEST_F(RateMaster, TheTwoFormsDifferOnlyAsTheirTablesSay)
{
    tariff(QStringLiteral("LabM1"), QStringLiteral("CBC"), QStringLiteral("GENERAL"), QStringLiteral("OPD"),
           QStringLiteral("Blood Count"), 90);
    auto* lab = open("LabM1");
    EXPECT_EQ(lab->objectName(), QStringLiteral("LabM1"));
    EXPECT_EQ(lab->windowTitle(), QStringLiteral("Lab Master"));
    EXPECT_EQ(lab->Label1->text(), QStringLiteral("Lab Test Name"));
    EXPECT_EQ(lab->BOneService->text(), QStringLiteral("Single Test"));
    EXPECT_EQ(lab->BAllCommand->text(), QStringLiteral("All Tests"));
    EXPECT_EQ(tst::itemsOf(lab->FName), QStringList{"CBC"});
    lab->BAllCommand->click();
    EXPECT_EQ(lab->Label1->text(), QStringLiteral("Add Lab Test"));
    EXPECT_TRUE(lab->allNamesMode());
    // The heading of the name column is Service on the laboratory form too, while its buttons and
    // labels speak of tests.
    EXPECT_EQ(lab->Fgrid->textMatrix(1, 1), QStringLiteral("Service"));
    // Number, name, three rates and three print names, pair by pair. The pairs without a row show
    // 0 and no print name, and the last row is the blank one that takes the next name.
    EXPECT_EQ(gridRows(lab->Fgrid, 2), (QStringList{"1|CBC|90|0|0|Blood Count||", "|||||||"}));

    auto* services = open("ServiceM");
    EXPECT_EQ(services->BOneService->text(), QStringLiteral("Single Service"));
    EXPECT_EQ(services->BAllCommand->text(), QStringLiteral("All Services"));
    services->BAllCommand->click();
    EXPECT_EQ(services->Label1->text(), QStringLiteral("Add Service Name"));
    // Both forms are open and the service form stays in its matrix, so switching the laboratory
    // form back shows that the mode belongs to the form and is not shared.
    lab->BOneService->click();
    EXPECT_EQ(lab->Label1->text(), QStringLiteral("Lab Test Name"));
    EXPECT_FALSE(lab->allNamesMode());
}

TEST_F(RateMaster, LookupShowsEachPairsPrintNameAndRate)
{
    auto* f = open();
    lookUp(f, QStringLiteral("ECG"));
    // WARD A has no ECG row, so it is offered the name itself as print name and a rate of 0. The
    // other two show what is stored.
    EXPECT_EQ(gridRows(f->Fgrid, 1),
              (QStringList{"GENERAL|OPD|ECG Charges|150", "GENERAL|WARD A|ECG|0", "PRIVATE|OPD|ECG|200"}));
    EXPECT_EQ(f->Fgrid->row(), 1);
    EXPECT_EQ(f->Fgrid->col(), 3);
    EXPECT_EQ(f->fchangeamt->text(), QStringLiteral("0"));
    // The amount is selected as well as focused, so the next key replaces the 0 instead of being
    // added to it.
    EXPECT_EQ(f->fchangeamt->selectedText(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), f->fchangeamt);

    // A stored rate shows without trailing zeros; a list choice looks up at once.
    f->FName->setFocus();
    // Puts the list on its first entry, so that the Down key has a known place to step from and
    // lands on X-Ray.
    f->FName->setCurrentIndex(0);
    QTest::keyClick(f->FName, Qt::Key_Down);  // steps the list to the next name
    EXPECT_EQ(f->FName->currentText(), QStringLiteral("X-Ray"));
    EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"0", "12.5", "0"}));
    EXPECT_EQ(column(f->Fgrid, 2), (QStringList{"X-Ray", "XR", "X-Ray"}));
}

TEST_F(RateMaster, AnEditedRateSavesEveryPairOfTheName)
{
    auto* f = open();
    lookUp(f, QStringLiteral("ECG"));
    f->Fgrid->setFocus();
    // Row 2, column 3 is the rate of GENERAL / WARD A, the pair that has no stored row yet, so the
    // save has to add one.
    f->Fgrid->setRow(2);
    f->Fgrid->setCol(3);
    // Escape empties the cell. Without it the keys would be added to the 0 and leave "075".
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    QTest::keyClicks(f->Fgrid, QStringLiteral("75"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 3), QStringLiteral("75"));
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // A save of one name writes all its pairs again, also the two whose rate was not touched: all
    // three rows carry admin and the new date. X-Ray keeps its old user and date.
    EXPECT_EQ(current(), (QStringList{"T|INS|1|GENERAL|OPD|ECG|ECG Charges|150|admin|14/12/2026",
                                      "T|INS|1|GENERAL|WARD A|ECG|ECG|75|admin|14/12/2026",
                                      "T|INS|1|PRIVATE|OPD|ECG|ECG|200|admin|14/12/2026",
                                      "T|INS|1|GENERAL|WARD A|X-Ray|XR|12.5|su|02/11/2026"}));
    // The two rows replaced stay in the table as inactive, with their old rates. WARD A had no
    // earlier row and so leaves none behind.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Company, Rate from ServiceM where Name = 'ECG' and Active <> 'T' "
                                    "order by Company")),
              (QStringList{"F|GENERAL|150", "F|PRIVATE|200"}));
    // No row may be left marked M once the save is over.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active = 'M'")).toInt(), 0);
    EXPECT_FALSE(f->BSave->isEnabled());
    // The screen is cleared for the next name, the pair rows kept.
    EXPECT_TRUE(f->FName->currentText().isEmpty());
    EXPECT_EQ(gridRows(f->Fgrid, 1), (QStringList{"GENERAL|OPD||", "GENERAL|WARD A||", "PRIVATE|OPD||"}));
    EXPECT_EQ(QApplication::focusWidget(), f->FName);

    // The next key typed enables Save again.
    QTest::keyClick(f->FName, Qt::Key_E);
    // Save was disabled by the save itself, and a single key in the name box is enough to bring it
    // back.
    EXPECT_TRUE(f->BSave->isEnabled());
}

TEST_F(RateMaster, AnEmptyNameIsRefusedAndNothingIsWritten)
{
    auto* f = open();
    const QStringList before = rowsOf(QStringLiteral("select * from ServiceM"));
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(), QStringList{"Service Name cannot be blank"});
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ServiceM")), before);
    // After this refusal Save is disabled, unlike the refusals for length or rate, which leave it
    // enabled.
    EXPECT_FALSE(f->BSave->isEnabled());

    auto* lab = open("LabM1");
    ui::script::clearShown();
    // Calls save() directly, so the check is shown to sit in the save and not in the button. The
    // laboratory form gives the same wording, with Service in it.
    lab->save();
    EXPECT_EQ(ui::script::shown(), QStringList{"Service Name cannot be blank"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabM1")).toInt(), 0);
}

TEST_F(RateMaster, ANewNameTypedIsSetUpWithItsOwnNameAsPrintName)
{
    auto* f = open();
    // Blanks around the name are no part of it, on either engine.
    lookUp(f, QStringLiteral(" Holter "));
    // The name was typed with a blank on either side, and the print names taken from it have none.
    EXPECT_EQ(column(f->Fgrid, 2), (QStringList{"Holter", "Holter", "Holter"}));
    EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"0", "0", "0"}));
    typeInto(f->fchangeamt, QStringLiteral("12.5"));
    // One amount goes to all pairs at once, and focus moves on to the grid, where single cells can
    // then be corrected.
    EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"12.5", "12.5", "12.5"}));
    EXPECT_EQ(QApplication::focusWidget(), f->Fgrid);
    // A text that is no number as typed changes no rate, and says so.
    for (const char* typed : {"abc", "1,500", "Rs200"}) {
        // The script keeps the messages shown so far, so it is emptied before each text to compare
        // exactly one message.
        ui::script::clearShown();
        typeInto(f->fchangeamt, QString::fromLatin1(typed));
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Change Amt must be a number as typed: \"") +
                                                   QString::fromLatin1(typed) + QStringLiteral("\". No rate was changed.")});
        // The refused text stays in the box to be corrected, and the rates keep the 12.5 set
        // before.
        EXPECT_EQ(f->fchangeamt->text(), QString::fromLatin1(typed));
        EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"12.5", "12.5", "12.5"}));
    }
    typeInto(f->fchangeamt, QStringLiteral("300"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, PrintName, Rate from ServiceM where Active = 'T' and Name = ?"),
                     {QStringLiteral("Holter")}),
              (QStringList{"Holter|Holter|300", "Holter|Holter|300", "Holter|Holter|300"}));
}

TEST_F(RateMaster, TheSortOrderTakesEffectAtTheNextLookup)
{
    auto* f = open();
    f->FSortOn->setCurrentRow(1);
    // Choosing an order moves nothing by itself; the rows stay sorted by category until the next
    // lookup.
    EXPECT_EQ(column(f->Fgrid, 1), (QStringList{"OPD", "WARD A", "OPD"}));
    lookUp(f, QStringLiteral("ECG"));
    // By ward name first, the two OPD rows come together, GENERAL before PRIVATE, and WARD A goes
    // last.
    EXPECT_EQ(gridRows(f->Fgrid, 1),
              (QStringList{"GENERAL|OPD|ECG Charges|150", "PRIVATE|OPD|ECG|200", "GENERAL|WARD A|ECG|0"}));
    // Clear empties the values but keeps the chosen order; going back to a single name, tried
    // next, resets it to the first entry and lays the rows out again.
    f->BClear->click();
    EXPECT_EQ(f->FSortOn->currentRow(), 1);
    EXPECT_EQ(gridRows(f->Fgrid, 1), (QStringList{"GENERAL|OPD||", "PRIVATE|OPD||", "GENERAL|WARD A||"}));
    f->BOneService->click();
    EXPECT_EQ(f->FSortOn->currentRow(), 0);
    EXPECT_EQ(tst::itemsOf(f->FCategory), (QStringList{"GENERAL", "PRIVATE"}));
    EXPECT_EQ(gridRows(f->Fgrid, 1), (QStringList{"GENERAL|OPD||", "GENERAL|WARD A||", "PRIVATE|OPD||"}));
}

TEST_F(RateMaster, ANameOrPrintNameLongerThanItsColumnIsRefusedBeforeAnyStatement)
{
    auto* f = open();
    // One character more than the 40 a name may have.
    const QString longName(41, QLatin1Char('N'));
    lookUp(f, longName);
    ui::script::clearShown();
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("A name can hold at most 40 characters. Nothing was saved."));
    EXPECT_TRUE(f->BSave->isEnabled());
    // All rows of the fixture are active, so an inactive one would mean the save had begun to
    // retire rows before it checked the length.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active <> 'T'")).toInt(), 0);

    lookUp(f, QStringLiteral("ECG"));
    // Sets the cell directly because the key editor stops at 40 characters and could not produce a
    // longer print name.
    f->Fgrid->setTextMatrix(1, 2, QString(41, QLatin1Char('P')));
    EXPECT_FALSE(f->save());
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("A print name can hold at most 40 characters")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active <> 'T'")).toInt(), 0);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 2), QString(41, QLatin1Char('P')));
}

TEST_F(RateMaster, TheMatrixShowsEveryNameAcrossEveryPair)
{
    auto* f = open();
    f->BAllCommand->click();
    const ui::FlexGrid* g = f->Fgrid;
    EXPECT_FALSE(f->FName->isVisible());
    EXPECT_TRUE(f->FServiceAdd->isVisible());
    EXPECT_EQ(f->PairCount, 3);
    // Two heading rows, two names and the blank row make 5. Two leading columns, a rate per pair
    // and a print name per pair make 2 + 3 + 3 = 8.
    ASSERT_EQ(g->rows(), 5);
    ASSERT_EQ(g->cols(), 8);
    EXPECT_EQ(g->fixedRows(), 2);
    // Rates stand in columns 2 to 4 and print names in 5 to 7, in the same order of pairs, so the
    // print name of a rate lies PairCount columns to its right. A pair without a row has an empty
    // print name here, where the lookup of one name would offer the name.
    EXPECT_EQ(gridRows(g, 0), (QStringList{"||GENERAL|GENERAL|PRIVATE|GENERAL|GENERAL|PRIVATE",
                                           "Sl.|Service|OPD|WARD A|OPD|OPD|WARD A|OPD",
                                           "1|ECG|150|0|200|ECG Charges||ECG", "2|X-Ray|0|12.5|0||XR|", "|||||||"}));
    EXPECT_EQ(g->colWidth(0), ui::twips(ui::px(500)));
    EXPECT_EQ(g->colWidth(2), ui::twips(ui::px(1000)));
    EXPECT_EQ(g->colWidth(5), ui::twips(ui::px(1500)));

    // Back to one name: the four columns and one heading row again.
    f->BOneService->click();
    // Columns and heading rows must both be set back, since the matrix uses the same grid object
    // with a different shape.
    EXPECT_EQ(g->cols(), 4);
    EXPECT_EQ(g->fixedRows(), 1);
    EXPECT_EQ(gridRows(g, 0), (QStringList{"Category(Company)|Name(Ward)|Print Name|Amount", "GENERAL|OPD||",
                                           "GENERAL|WARD A||", "PRIVATE|OPD||"}));
}

TEST_F(RateMaster, AnUnchangedMatrixSaveWritesOnlyThePairsWithoutARow)
{
    auto* f = open();
    f->BAllCommand->click();
    // Typed without Enter, so it is not a name of the matrix: the save must not store it, and
    // clears it from the box.
    f->FServiceAdd->setText(QStringLiteral("typed"));
    EXPECT_TRUE(f->save());
    // Two names by three pairs make 6 places, of which 3 have rows. The other 3 are written with
    // the new date, an empty print name and a rate of 0, although no cell was edited.
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Company, Ward, PrintName, Rate from ServiceM where DateUp = ? "
                                    "order by Name, Company, Ward"),
                     {QDate(2026, 12, 14)}),
              (QStringList{"ECG|GENERAL|WARD A||0", "X-Ray|GENERAL|OPD||0", "X-Ray|PRIVATE|OPD||0"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active <> 'T'")).toInt(), 0);
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_TRUE(f->FServiceAdd->text().isEmpty());
    EXPECT_EQ(f->fchangeamt->text(), QStringLiteral("0"));
    EXPECT_TRUE(f->allNamesMode());
    // The matrix is shown again after the save, still with two names and the blank row.
    EXPECT_EQ(f->Fgrid->rows(), 5);

    const QStringList after = rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward"));
    // Now every place has a row and nothing differs, so a second save must leave the table exactly
    // as it is, dates included.
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward")), after);
}

TEST_F(RateMaster, AChangedCellReplacesOnlyItsOwnRow)
{
    // A stored print name with no value reads as empty, so one typed there is saved.
    exec(QStringLiteral("insert into ServiceM values ('T', 'INSM', 1, 'PRIVATE', 'OPD', 'X-Ray', null, null, 'su', null)"));
    auto* f = open();
    f->BAllCommand->click();
    // The Null rate shows as 0 and the Null print name as empty, just as if the pair had no row at
    // all.
    EXPECT_EQ(gridRows(f->Fgrid, 3), (QStringList{"2|X-Ray|0|12.5|0||XR|", "|||||||"}));
    f->Fgrid->setFocus();
    // Row 3 is X-Ray and column 7 the print name of the third pair, PRIVATE / OPD, the one with
    // the Null values.
    f->Fgrid->setRow(3);
    f->Fgrid->setCol(7);
    QTest::keyClicks(f->Fgrid, QStringLiteral("XR-P"));
    f->Fgrid->setRow(2);
    f->Fgrid->setCol(2);
    QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
    QTest::keyClick(f->Fgrid, Qt::Key_Backspace);  // 150 -> 1
    EXPECT_TRUE(f->save());
    // Exactly the two edited places have a retired row, and the retired copy keeps the old values,
    // Nulls included.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Name, Company, Ward, PrintName, Rate from ServiceM "
                                    "where Active = 'F' order by Name")),
              (QStringList{"F|INS|ECG|GENERAL|OPD|ECG Charges|150", "F|INSM|X-Ray|PRIVATE|OPD|<null>|<null>"}));
    // The save also writes the pairs that had no row, with empty print names; the condition on
    // PrintName leaves those out so that only the two edits are compared. The Null rate has become
    // 0 in the new X-Ray row.
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Company, Ward, PrintName, Rate from ServiceM where DateUp = ? "
                                    "and PrintName <> '' order by Name, Company, Ward"),
                     {QDate(2026, 12, 14)}),
              (QStringList{"ECG|GENERAL|OPD|ECG Charges|1", "X-Ray|PRIVATE|OPD|XR-P|0"}));
    EXPECT_EQ(gridRows(f->Fgrid, 2), (QStringList{"1|ECG|1|0|200|ECG Charges||ECG", "2|X-Ray|0|12.5|0||XR|XR-P", "|||||||"}));
}

TEST_F(RateMaster, ANameAddedToTheMatrixTakesOneAmountForEveryPair)
{
    auto* f = open();
    f->BAllCommand->click();
    typeInto(f->FServiceAdd, QStringLiteral("MRI"));
    // The name fills the blank row and a new blank row is added below. The print names start as
    // the name, but the rates stay empty until an amount is given.
    EXPECT_EQ(gridRows(f->Fgrid, 4), (QStringList{"3|MRI||||MRI|MRI|MRI", "|||||||"}));
    EXPECT_EQ(QApplication::focusWidget(), f->fchangeamt);
    EXPECT_EQ(f->fchangeamt->selectedText(), QStringLiteral("0"));
    QTest::keyClicks(f->fchangeamt, QStringLiteral("2500"));
    QTest::keyClick(f->fchangeamt, Qt::Key_Return);
    // The amount goes into all three rates of the row just added. Focus then returns to the name
    // box with its text selected, so names can be entered one after another.
    EXPECT_EQ(gridRows(f->Fgrid, 4), (QStringList{"3|MRI|2500|2500|2500|MRI|MRI|MRI", "|||||||"}));
    EXPECT_EQ(QApplication::focusWidget(), f->FServiceAdd);
    EXPECT_EQ(f->FServiceAdd->selectedText(), QStringLiteral("MRI"));

    // Service is the heading of the name column and the empty text matches the blank last row, so
    // both count as already present, like MRI itself.
    for (const char* duplicate : {"MRI", "Service", ""}) {
        ui::script::clearShown();
        f->FServiceAdd->setText(QString::fromLatin1(duplicate));
        QTest::keyClick(f->FServiceAdd, Qt::Key_Return);
        EXPECT_EQ(ui::script::shown(), QStringList{"Cannot Add Duplicate"}) << duplicate;
        // Still 6 rows: two headings, three names and the blank one.
        EXPECT_EQ(f->Fgrid->rows(), 6) << duplicate;
    }
    // Names are compared with regard to case, so mri is a fourth name beside MRI and gets rows of
    // its own.
    typeInto(f->FServiceAdd, QStringLiteral("mri"));
    EXPECT_EQ(f->Fgrid->rows(), 7);
    EXPECT_EQ(f->Fgrid->textMatrix(5, 1), QStringLiteral("mri"));
    EXPECT_EQ(f->Fgrid->textMatrix(5, 0), QStringLiteral("4"));

    // No amount was given for mri, so its empty rates are stored as 0 for each pair.
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Company, Ward, PrintName, Rate from ServiceM where Active = 'T' "
                                    "and Name in ('MRI', 'mri') order by Name, Company, Ward")),
              (QStringList{"MRI|GENERAL|OPD|MRI|2500", "MRI|GENERAL|WARD A|MRI|2500", "MRI|PRIVATE|OPD|MRI|2500",
                           "mri|GENERAL|OPD|mri|0", "mri|GENERAL|WARD A|mri|0", "mri|PRIVATE|OPD|mri|0"}));
}

// A rate cell that is not a number as typed ("1.2.", a lone "-"), which the
// cell editor lets through, is refused at Save naming the name and the
// pair, in either mode, and nothing is stored: never the number the text
// begins with. The grid keeps what was typed.
TEST_F(RateMaster, ARateThatIsNotANumberAsTypedIsRefusedNamingItsCell)
{
    auto* f = open();
    // Reads retired rows too, and orders by Active last so that a retired row next to its
    // replacement would have a fixed place.
    const QString all = QStringLiteral("select * from ServiceM order by Name, Company, Ward, Active");
    const QStringList before = rowsOf(all);
    // Types into the cell and saves: refused naming the name and the pair.
    const auto refused = [&](int row, int col, const QString& name, const QString& pair, const QString& typed) {
        // Serves both modes, so row and column are passed in and the expected name and pair with
        // them. The save goes through the button, as the enabled state afterwards is part of the
        // check.
        f->Fgrid->setFocus();
        f->Fgrid->setRow(row);
        f->Fgrid->setCol(col);
        QTest::keyClick(f->Fgrid, Qt::Key_Escape);
        QTest::keyClicks(f->Fgrid, typed);
        // Makes sure the editor really let the text through, or the refusal would prove nothing.
        // An ASSERT leaves only this lambda, so the remaining texts are still tried.
        ASSERT_EQ(f->Fgrid->textMatrix(row, col), typed);
        ui::script::clearShown();
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(),
                  QStringList{QStringLiteral("The rate of %1 for %2 must be a number as typed: \"%3\". Nothing was saved.")
                                  .arg(name, pair, typed)});
        EXPECT_EQ(rowsOf(all), before) << typed.toStdString();
        EXPECT_EQ(f->Fgrid->textMatrix(row, col), typed);
        EXPECT_TRUE(f->BSave->isEnabled());  // ready to be saved again once put right
    };
    // A minus is taken in an empty cell and a point anywhere, so these texts can be typed although
    // none of them is a number.
    for (const char* typed : {"-", "1.2.", "-.", "1..5"}) {
        // One name: a row per pair, its rate in column 3.
        lookUp(f, QStringLiteral("ECG"));
        // The lookup before each text loads the stored rates again, which clears what the round
        // before left in the cell.
        refused(2, 3, QStringLiteral("ECG"), QStringLiteral("GENERAL / WARD A"), QString::fromLatin1(typed));
    }
    // The matrix: a row per name, a rate column per pair.
    f->BAllCommand->click();
    ASSERT_EQ(f->Fgrid->textMatrix(3, 1), QStringLiteral("X-Ray"));
    // The matrix has no pair columns, so the pair is read from the two headings above the rate:
    // category in row 0 and ward in row 1, here GENERAL / OPD.
    refused(3, 2, QStringLiteral("X-Ray"), f->Fgrid->textMatrix(0, 2) + QStringLiteral(" / ") + f->Fgrid->textMatrix(1, 2),
            QStringLiteral("2.5."));
}

TEST_F(RateMaster, CellEditorsFollowTheirKeyRules)
{
    using masters::rates::typeIntoPrintName;
    using masters::rates::typeIntoRate;
    // Runs the same text and key through both editors to show where they part. QChar 8 is
    // Backspace and 27 is Escape, which empties the cell in either.
    const struct {
        const char* text;
        QChar key;
        const char* rate;
        const char* printName;
    } cases[] = {
        {"", QLatin1Char('-'), "-", "-"},
        {"5", QLatin1Char('-'), "5", "5-"},
        {"12345678", QLatin1Char('9'), "12345678", "123456789"},
        {"12345678", QLatin1Char('.'), "12345678.", "12345678."},
        {"1.5", QLatin1Char('.'), "1.5.", "1.5."},
        {"0", QLatin1Char('5'), "05", "05"},
        {"150", QChar(8), "15", "15"},
        {"", QChar(8), "", ""},
        {"150", QChar(27), "", ""},
        {"150", QLatin1Char('a'), "150", "150a"},
    };
    for (const auto& c : cases) {
        // A rate takes a minus only as its first character, no letters and no ninth digit, but
        // still a point after eight digits. A print name takes all of these.
        EXPECT_EQ(typeIntoRate(QString::fromLatin1(c.text), c.key), QString::fromLatin1(c.rate)) << c.text << "+" << int(c.key.unicode());
        EXPECT_EQ(typeIntoPrintName(QString::fromLatin1(c.text), c.key), QString::fromLatin1(c.printName))
            << c.text << "+" << int(c.key.unicode());
    }
    // At 40 characters a further key is dropped and the text stays whole.
    EXPECT_EQ(typeIntoPrintName(QString(40, QLatin1Char('x')), QLatin1Char('y')), QString(40, QLatin1Char('x')));

    auto* f = open();
    lookUp(f, QStringLiteral("ECG"));
    f->Fgrid->setFocus();
    // Heading and pair columns are not edited; Enter moves down and, on the last row, to Save.
    f->Fgrid->setRow(1);
    f->Fgrid->setCol(2);
    QTest::keyClicks(f->Fgrid, QStringLiteral("!"));
    // Keys are added to the end of the stored text; they do not replace it.
    EXPECT_EQ(f->Fgrid->textMatrix(1, 2), QStringLiteral("ECG Charges!"));
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    EXPECT_EQ(f->Fgrid->row(), 2);
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    EXPECT_EQ(f->Fgrid->row(), 3);
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    // Row 3 is the last pair, so the third Enter has no row to move to and goes to Save.
    EXPECT_EQ(QApplication::focusWidget(), f->BSave);

    // In the matrix, keys in the blank row change nothing.
    f->BAllCommand->click();
    f->Fgrid->setFocus();
    // With two names, row 4 is the blank row. A rate typed there would belong to no name.
    f->Fgrid->setRow(4);
    f->Fgrid->setCol(2);
    QTest::keyClicks(f->Fgrid, QStringLiteral("9"));
    EXPECT_EQ(f->Fgrid->textMatrix(4, 2), QString());
    f->Fgrid->setRow(3);
    f->Fgrid->setCol(6);
    QTest::keyClicks(f->Fgrid, QStringLiteral("-1"));
    // A print-name cell of the same matrix takes the minus after "XR", which shows that the column
    // decides which editor's rules apply.
    EXPECT_EQ(f->Fgrid->textMatrix(3, 6), QStringLiteral("XR-1"));
}

TEST_F(RateMaster, HeadingClicksHideAColumnAndShowEveryHiddenOne)
{
    auto* f = open();
    f->BAllCommand->click();
    ui::FlexGrid* g = f->Fgrid;
    // Clicks at the middle of the cell as drawn, through the viewport, so the grid's own mouse
    // handling decides what was hit.
    auto clickCell = [&](int row, int col) {
        const QRect cell = g->visualRect(g->model()->index(row, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The answer is set before the click because the question is asked while the click is being
    // handled.
    ui::script::answer(ui::Answer::No);
    clickCell(0, 3);
    EXPECT_EQ(ui::script::last(), QStringLiteral("Hide This Column"));
    // No leaves the column in view. A width below 10 is what this test takes as hidden.
    EXPECT_GE(g->colWidth(3), 10);
    ui::script::answer(ui::Answer::Yes);
    clickCell(0, 3);
    EXPECT_LT(g->colWidth(3), 10);
    ui::script::clearShown();
    // Only the top heading row asks the question; neither the ward headings below it nor a cell of
    // the body may do so.
    clickCell(1, 4);  // the ward heading row does nothing
    clickCell(2, 4);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    ui::script::answer(ui::Answer::Yes);
    // The top left cell is the one that brings hidden columns back, so a click there does not
    // offer to hide it.
    clickCell(0, 0);
    EXPECT_EQ(ui::script::last(), QStringLiteral("Display all Hidden Columns"));
    // The column comes back 2000 wide and not with the 1000 of a matrix rate column, while column
    // 2, which was never hidden, keeps its 1000.
    EXPECT_EQ(g->colWidth(3), ui::twips(ui::px(2000)));
    EXPECT_EQ(g->colWidth(2), ui::twips(ui::px(1000)));
}

TEST_F(RateMaster, ReviewChangesTheRatesOfTheTickedPairsOnly)
{
    auto* f = open();
    lookUp(f, QStringLiteral("ECG"));
    // Changes the cell without saving, so a review that started from the stored 150 would give 165
    // and not the 275 expected.
    f->Fgrid->setTextMatrix(1, 3, QStringLiteral("250"));
    tickAll(f->FCategory, {QStringLiteral("GENERAL")});
    tickAll(f->FWard, {QStringLiteral("OPD")});
    // A pair counts only when both its category and its ward are ticked: PRIVATE / OPD has the
    // ward but not the category.
    EXPECT_TRUE(f->isPairSelected(QStringLiteral("GENERAL"), QStringLiteral("OPD")));
    EXPECT_FALSE(f->isPairSelected(QStringLiteral("PRIVATE"), QStringLiteral("OPD")));
    f->FBy->setText(QStringLiteral("10"));
    f->FRound->setText(QStringLiteral("2"));
    // Disabled by hand, to see that a review enables it again.
    f->BSave->setEnabled(false);
    f->BIncrease->click();
    EXPECT_TRUE(f->BSave->isEnabled());
    // 250 plus 10 percent is 275. WARD A and PRIVATE are not ticked and keep 0 and 200.
    EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"275", "0", "200"}));
    f->BDecrease->click();
    // The decrease works on the new rate: 10 percent of 275 is 27.5, which leaves 247.5 and not
    // the 250 of before.
    EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"247.5", "0", "200"}));
    f->FBy->setText(QStringLiteral("12.345"));
    f->BFixedAmt->click();
    // A fixed amount is put in as typed, with three decimals, although the rounding box still says
    // 2.
    EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"12.345", "0", "200"}));
    EXPECT_EQ(column(f->Fgrid, 2), (QStringList{"ECG Charges", "ECG", "ECG"}));

    // By amount, rounding halves to even, and Enter in the amount box.
    f->FWhat->setCurrentRow(1);
    f->FBy->setText(QStringLiteral("15"));
    f->Fgrid->setTextMatrix(1, 3, QStringLiteral("10"));
    f->BDecrease->click();
    // 10 less 15 gives -5; a review does not stop at 0.
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QStringLiteral("-5"));
    f->FBy->setText(QStringLiteral("0"));
    f->FRound->setText(QStringLiteral("0"));
    f->Fgrid->setTextMatrix(1, 3, QStringLiteral("12.5"));
    f->BIncrease->click();
    // Adding 0 with no decimals leaves only the rounding to see: 12.5 lies halfway and goes to the
    // even 12, not to 13.
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QStringLiteral("12"));
    f->BSave->setEnabled(false);
    typeInto(f->FBy, QStringLiteral("0012.50"));
    // Enter puts the amount into the ticked rate as a number, without its leading and closing
    // zeros.
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QStringLiteral("12.5"));
    EXPECT_FALSE(f->BSave->isEnabled());  // Enter there is not an edit of its own
}

TEST_F(RateMaster, AReviewThatCannotBeWorkedOutChangesNoCell)
{
    auto* f = open();
    lookUp(f, QStringLiteral("ECG"));
    f->BSelectALLCategory->click();
    f->BSelectAllWard->click();
    // Element 0 is the rate of the first row, 150, which must still stand after every refusal
    // below.
    const QStringList before = column(f->Fgrid, 3);
    // Covers a negative number of digits, texts that are no usable number, and a result too large
    // to hold. The last amount is 15 characters long, the most the box lets a user type.
    const struct {
        const char* by;
        const char* round;
        bool percent;
        const char* message;
    } refused[] = {
        {"10", "-1", false, "Round to digits must be 0 or more. No rate was changed."},
        {"1e999", "2", false, "The review amount must be a number as typed: \"1e999\". No rate was changed."},
        {"1,500", "2", false, "The review amount must be a number as typed: \"1,500\". No rate was changed."},
        {"Rs20", "2", true, "The review amount must be a number as typed: \"Rs20\". No rate was changed."},
        {"999999999999999", "2", true, "A reviewed rate is too large to be a number. No rate was changed."},
    };
    for (const auto& r : refused) {
        f->FWhat->setCurrentRow(r.percent ? 0 : 1);
        f->FBy->setText(QString::fromLatin1(r.by));
        f->FRound->setText(QString::fromLatin1(r.round));
        // The last row is set close to the largest double, about 1.8e308. Raised by
        // 999999999999999 percent, it is multiplied by about ten million million and overflows.
        f->Fgrid->setTextMatrix(3, 3, QStringLiteral("1e308"));
        ui::script::clearShown();
        f->BIncrease->click();
        EXPECT_EQ(ui::script::last(), QString::fromLatin1(r.message)) << r.by << " " << r.round;
        // The first row could be worked out without trouble even when the last one overflows, so
        // finding it unchanged shows that a review changes either all its cells or none.
        EXPECT_EQ(f->Fgrid->textMatrix(1, 3), before[0]);
    }

    ui::script::clearShown();
    // The box for one amount follows the same rule: 1e999 is beyond a double and is refused as no
    // number.
    typeInto(f->fchangeamt, QStringLiteral("1e999"));
    EXPECT_EQ(ui::script::last(), QStringLiteral("Change Amt must be a number as typed: \"1e999\". No rate was changed."));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), before[0]);

    // Enter in the amount box while the matrix is shown changes nothing.
    f->BAllCommand->click();
    const QStringList matrix = gridRows(f->Fgrid, 0);
    // In one-name mode this Enter would set the ticked rates; in the matrix the whole grid,
    // headings included, must stay the same.
    typeInto(f->FBy, QStringLiteral("99"));
    EXPECT_EQ(gridRows(f->Fgrid, 0), matrix);
}

TEST_F(RateMaster, MatrixReviewSkipsEmptyCellsAndPrintNames)
{
    auto* f = open();
    f->BAllCommand->click();
    // Adds a name and gives it no amount, so its three rates are empty and not 0.
    typeInto(f->FServiceAdd, QStringLiteral("MRI"));
    tickAll(f->FCategory, {QStringLiteral("GENERAL"), QStringLiteral("PRIVATE")});
    tickAll(f->FWard, {QStringLiteral("OPD")});
    f->FWhat->setCurrentRow(1);
    f->FBy->setText(QStringLiteral("5"));
    f->BIncrease->click();
    // Empty and 0 are treated differently: the 0 rates of X-Ray become 5, while the empty ones of
    // MRI stay empty. WARD A is not ticked and keeps 12.5, and the print names are never touched.
    EXPECT_EQ(gridRows(f->Fgrid, 2), (QStringList{"1|ECG|155|0|205|ECG Charges||ECG", "2|X-Ray|5|12.5|5||XR|",
                                                  "3|MRI||||MRI|MRI|MRI", "|||||||"}));
    f->FBy->setText(QStringLiteral("40"));
    f->BFixedAmt->click();
    // The fixed amount skips the empty cells in the same way, although it needs no old rate to
    // start from.
    EXPECT_EQ(gridRows(f->Fgrid, 2), (QStringList{"1|ECG|40|0|40|ECG Charges||ECG", "2|X-Ray|40|12.5|40||XR|",
                                                  "3|MRI||||MRI|MRI|MRI", "|||||||"}));
}

TEST_F(RateMaster, SelectAllTogglesByItsCaptionAlone)
{
    auto* f = open();
    EXPECT_EQ(f->BSelectALLCategory->text(), QStringLiteral("Select All"));
    f->BSelectALLCategory->click();
    EXPECT_EQ(f->BSelectALLCategory->text(), QStringLiteral("UnSelect All"));
    for (int i = 0; i < f->FCategory->count(); ++i)
        EXPECT_EQ(f->FCategory->item(i)->checkState(), Qt::Checked);
    // Unticking by hand does not change the caption, so the button still says UnSelect All with
    // nothing ticked.
    tickAll(f->FCategory, {});
    // The caption decides, not the ticks: this click unticks again and only turns the caption
    // back.
    f->BSelectALLCategory->click();
    EXPECT_EQ(f->BSelectALLCategory->text(), QStringLiteral("Select All"));
    EXPECT_EQ(f->FCategory->item(0)->checkState(), Qt::Unchecked);

    // Going back to one name refills the lists unticked but keeps the caption.
    f->BSelectAllWard->click();
    f->BOneService->click();
    // The lists are filled anew but the caption is not reset, so the two disagree from here on.
    EXPECT_EQ(f->BSelectAllWard->text(), QStringLiteral("UnSelect All"));
    EXPECT_EQ(tst::itemsOf(f->FWard), (QStringList{"OPD", "WARD A"}));
    EXPECT_EQ(f->FWard->item(0)->checkState(), Qt::Unchecked);
    // Because of the kept caption, the first click unticks an unticked list and the second is the
    // one that ticks it.
    f->BSelectAllWard->click();
    EXPECT_EQ(f->FWard->item(0)->checkState(), Qt::Unchecked);
    f->BSelectAllWard->click();
    EXPECT_EQ(f->FWard->item(1)->checkState(), Qt::Checked);
}

// A statement that fails in the middle of a save: SQLite refuses the insert of one pair.
TEST_F(RateMaster, ASaveThatFailsMidwayLeavesTheTableAndTheScreenAsTheyWere)
{
    // The condition names PRIVATE, so the GENERAL pairs are written first and the failure comes
    // with part of the work already done. Raising abort undoes only the failing statement; the
    // rest has to be undone by the save.
    exec(QStringLiteral("create trigger refuse_private before insert on ServiceM when new.Company = 'PRIVATE' "
                        "begin select raise(abort, 'private pairs are closed'); end"));
    const QStringList before = rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward"));
    auto* f = open();
    lookUp(f, QStringLiteral("ECG"));
    f->Fgrid->setTextMatrix(2, 3, QStringLiteral("75"));
    EXPECT_FALSE(f->save());
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: ")));
    // The text raised by the trigger has to reach the user inside the error message.
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("private pairs are closed")));
    // The old rows are active again or never changed, and the GENERAL rows already inserted are
    // gone.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward")), before);
    EXPECT_EQ(f->FName->currentText(), QStringLiteral("ECG"));
    // The grid keeps the unsaved 75, so the user can try again without typing it a second time.
    EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"150", "75", "200"}));
    EXPECT_TRUE(f->BSave->isEnabled());

    f->BAllCommand->click();
    f->Fgrid->setTextMatrix(2, 2, QStringLiteral("160"));  // GENERAL, written first
    f->Fgrid->setTextMatrix(2, 4, QStringLiteral("210"));  // PRIVATE, refused
    ui::script::clearShown();
    EXPECT_FALSE(f->save());
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("private pairs are closed")));
    // The matrix save, which writes only what changed, must undo its first pair in the same way.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward")), before);
    EXPECT_EQ(f->Fgrid->textMatrix(2, 2), QStringLiteral("160"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 4), QStringLiteral("210"));
    EXPECT_TRUE(f->BSave->isEnabled());
}

TEST_F(RateMaster, ASaveChecksTheRightOfItsFormAgain)
{
    const QStringList before = rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward"));
    const struct {
        const char* form;
        const char* right;
    } forms[] = {{"ServiceM", "Services Master"}, {"LabM1", "Lab Master"}};
    for (const auto& c : forms) {
        auto* f = open(c.form);
        // The name is looked up with the right still held. LabM1 has no ECG, but a new name is
        // accepted just as well and gives the save something to write.
        lookUp(f, QStringLiteral("ECG"));
        // A later login holds the other form's right only.
        tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QString::fromLatin1(c.right) == QLatin1String("Lab Master")
                                                                               ? QStringLiteral("Services Master")
                                                                               : QStringLiteral("Lab Master")});
        ui::script::clearShown();
        EXPECT_FALSE(f->save()) << c.form;
        // Exactly one message, naming the missing right; holding the right of the other form does
        // not help.
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Right Not Assigned: ") + QString::fromLatin1(c.right)});
        EXPECT_EQ(f->FName->currentText(), QStringLiteral("ECG"));
        // The name and the Save button stay as they were, so the work is not lost with the
        // refusal.
        EXPECT_TRUE(f->BSave->isEnabled());
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select * from ServiceM order by Name, Company, Ward")), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LabM1")).toInt(), 0);
}

TEST_F(RateMaster, WithoutPairsTheGridHasItsHeadingsOnly)
{
    // Retires every ward while the tariff rows stay, so there are names but no pair to show them
    // for.
    exec(QStringLiteral("update WardM set Active = 'F'"));
    auto* f = open();
    EXPECT_EQ(f->Fgrid->rows(), 1);
    lookUp(f, QStringLiteral("ECG"));
    EXPECT_EQ(f->Fgrid->rows(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f->fchangeamt);
    f->BAllCommand->click();
    EXPECT_EQ(f->PairCount, 0);
    // Without pairs only the number and name columns remain. Both names are still listed and the
    // blank row is still there.
    EXPECT_EQ(gridRows(f->Fgrid, 0), (QStringList{"|", "Sl.|Service", "1|ECG", "2|X-Ray", "|"}));
    // Saving the name with no pair shown leaves it no current row.
    f->BOneService->click();
    lookUp(f, QStringLiteral("ECG"));
    // The save succeeds: it retires the two current ECG rows and has no pair to write new ones
    // for.
    EXPECT_TRUE(f->save());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ServiceM where Active = 'T' and Name = 'ECG'")).toInt(), 0);
}

TEST_F(RateMaster, APairHeldTwiceShowsTwiceAndAHiddenColumnOutlastsClear)
{
    // A second active row for a pair the fixture already has; the grid follows the ward rows and
    // so shows the pair twice.
    ward(QStringLiteral("GENERAL"), QStringLiteral("OPD"));
    auto* f = open();
    lookUp(f, QStringLiteral("ECG"));
    EXPECT_EQ(gridRows(f->Fgrid, 1), (QStringList{"GENERAL|OPD|ECG Charges|150", "GENERAL|OPD|ECG Charges|150",
                                                  "GENERAL|WARD A|ECG|0", "PRIVATE|OPD|ECG|200"}));
    // Remembers the width as the screen first drew it, to compare after the column was hidden and
    // brought back.
    const int printNameWidth = f->Fgrid->colWidth(2);

    ui::script::answer(ui::Answer::Yes);
    const QRect heading = f->Fgrid->visualRect(f->Fgrid->model()->index(0, 2));
    QTest::mouseClick(f->Fgrid->viewport(), Qt::LeftButton, {}, heading.center());
    EXPECT_LT(f->Fgrid->colWidth(2), 10);
    // Clear does not lay the columns out again, so a hidden one stays hidden; only going back to
    // one name restores the width.
    f->BClear->click();
    EXPECT_LT(f->Fgrid->colWidth(2), 10);
    EXPECT_TRUE(f->FName->currentText().isEmpty());
    f->BOneService->click();
    EXPECT_EQ(f->Fgrid->colWidth(2), printNameWidth);

    // Saved, the pair keeps one current row.
    lookUp(f, QStringLiteral("ECG"));
    EXPECT_TRUE(f->save());
    // Two grid rows stand for GENERAL / OPD, but only one current tariff row may remain, or later
    // lookups would have two rates to choose from.
    EXPECT_EQ(rowsOf(QStringLiteral("select Company, Ward, count(*) from ServiceM where Active = 'T' and Name = 'ECG' "
                                    "group by Company, Ward order by Company, Ward")),
              (QStringList{"GENERAL|OPD|1", "GENERAL|WARD A|1", "PRIVATE|OPD|1"}));

    // A tariff with no names: the two heading rows and one blank row.
    auto* lab = open("LabM1");
    lab->BAllCommand->click();
    EXPECT_EQ(lab->Fgrid->rows(), 3);
    // The repeated ward makes 4 pairs, hence 2 + 4 + 4 = 10 columns.
    EXPECT_EQ(lab->Fgrid->cols(), 10);
    EXPECT_EQ(gridRows(lab->Fgrid, 2), QStringList{"|||||||||"});

    // Exit closes without a question.
    ui::script::clearShown();
    lab->BExit->click();
    // The closed form is deleted by a posted event, which is delivered here by hand; the registry
    // is expected to have let go of it after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::forms().find(QStringLiteral("LabM1")), nullptr);
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

// The four columns of one name side by side: the rate column ends inside
// the grid as the screen opens, made larger or as small as it goes, with
// more pairs than the grid has rows for, and after hidden columns are
// shown again. The print names give up the room; the pair columns keep
// theirs. The all-names matrix scrolls across its pairs as drawn.
TEST_F(RateMaster, TheRateColumnStaysInsideTheGridAtEverySize)
{
    // Thirty more pairs than the fixture's three, so the rows do not fit and the vertical scroll
    // bar takes part of the width the columns have to share.
    for (int i = 0; i < 30; ++i)
        ward(QStringLiteral("STAFF"), QStringLiteral("BLOCK %1").arg(i, 2, 10, QLatin1Char('0')));
    for (const char* form : {"ServiceM", "LabM1"}) {
        SCOPED_TRACE(form);
        auto* f = open(form);
        ui::FlexGrid* g = f->Fgrid;
        // Called after each change of size or content, with a word to tell which step failed.
        const auto expectInside = [g](const char* when) {
            // Lets pending layout and resize events run first; otherwise the positions measured
            // could be those from before the change.
            QApplication::processEvents();
            // The right edge of the rate column as drawn, which must not pass the viewport. The
            // scroll bar maximum of 0 says the same from the other side: there is nothing to
            // scroll to.
            const int end = g->columnViewportPosition(3) + g->columnWidth(3);
            EXPECT_LE(end, g->viewport()->width()) << when;
            EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << when;
            EXPECT_TRUE(g->verticalScrollBar()->isVisible()) << when;
            // The other three columns have fixed widths, so any lack of room must have been taken
            // from the print names.
            EXPECT_EQ(g->colWidth(0), ui::twips(ui::px(2000))) << when;
            EXPECT_EQ(g->colWidth(1), ui::twips(ui::px(2500))) << when;
            EXPECT_EQ(g->colWidth(3), ui::twips(ui::px(1500))) << when;
            const QStringList faults = ui::captionFaults(g->parentWidget()).filter(QStringLiteral("Fgrid"));
            EXPECT_TRUE(faults.isEmpty()) << when << ": " << faults.join(QLatin1Char('\n')).toStdString();
        };
        expectInside("opened");
        // Kept so that the window can be brought back to its first size after the two extremes.
        const QSize design = f->designSize();
        f->resize(design * 3 / 2);
        expectInside("made larger");
        // Far below what the window allows, so it ends at its minimum size.
        f->resize(10, 10);
        expectInside("as small as it goes");
        f->resize(design);
        lookUp(f, QStringLiteral("ECG"));
        expectInside("a name looked up");

        // A hidden print-name column shown again comes back inside the grid.
        ui::script::answer(ui::Answer::Yes);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 2)).center());
        // Stops here if the column was not hidden, since showing it again would then prove
        // nothing.
        ASSERT_LT(g->colWidth(2), 10);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
        expectInside("hidden columns shown again");

        f->BAllCommand->click();
        QApplication::processEvents();
        // 33 pairs need 68 columns, so the matrix is meant to scroll sideways and is not squeezed
        // into the view.
        EXPECT_GT(g->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(g->colWidth(3), ui::twips(ui::px(1000)));
        f->BOneService->click();
        expectInside("back to one name");
        f->close();
    }
}

// Names that look like SQL are only ever values.
TEST_F(RateMaster, NamesThatLookLikeSqlAreStoredAndFoundLiterally)
{
    // Holds a quote, a comment mark, a semicolon and a condition that is true for every row. At 24
    // characters it stays within the limit of 40, so the save is not refused for its length.
    const QString name = QStringLiteral("O'Neil -- x; ' or '1'='1");
    for (const char* form : {"ServiceM", "LabM1"}) {
        auto* f = open(form);
        lookUp(f, name);
        typeInto(f->fchangeamt, QStringLiteral("40"));
        EXPECT_TRUE(f->save()) << form;
        // The name has to be offered after the save, and unchanged, or it could not be picked
        // again.
        EXPECT_TRUE(tst::itemsOf(f->FName).contains(name)) << form;
        // A second lookup reads the rows back by that name; had it been cut or altered on the way,
        // the rates would show as 0.
        lookUp(f, name);
        EXPECT_EQ(column(f->Fgrid, 2), (QStringList{name, name, name})) << form;
        EXPECT_EQ(column(f->Fgrid, 3), (QStringList{"40", "40", "40"})) << form;
        const QString table = QString::fromLatin1(form);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where Active = 'T' and Name = ?").arg(table), {name}).toInt(), 3);
        // Counts all rows, active or not: the service table had 3 and gains 3, the laboratory
        // table starts empty. Any other total would mean the name had reached rows that are not
        // its own.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), table == QLatin1String("ServiceM") ? 6 : 3);
        f->close();
    }
    db::OpenScope r(db::D().R());
    // The names offered for a pair must contain it too, read here through the tariff functions
    // without a form.
    EXPECT_TRUE(masters::tariffs::offeredNames(*r, masters::tariffs::Tariff::Lab, QStringLiteral("GENERAL"), QStringLiteral("OPD"))
                    .contains(name));
}

}  // namespace
