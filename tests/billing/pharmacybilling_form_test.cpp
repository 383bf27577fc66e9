// The pharmacy bill driven as a clerk would: the patient looked up, items
// added from the list, quantities typed into the grid, the totals, Save,
// Clear and the status board's credit opening; and what lands in the
// database and on the printout.
#include "pharmacybilling_fixture.h"
#include "support/anotherdesk.h"
#include "support/printed.h"

#include "billing/pharmacybilling.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "registration/psearch.h"
#include "reports/engine/reportengine.h"
#include "reports/store/reportdefinition.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using billing::PharmacyBilling;
using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// Each test opens the form on a newly seeded database, works it with keys and clicks, and checks
// three places: the widgets, the tables, and the print calls recorded in printed. Messages the
// form shows are read through ui::script, so an empty list there means that nothing was refused.
class PharmacyForm : public tst::SchemaTest {
protected:
    // The seeds go in before a test calls open(), because the form fills its item, company and
    // doctor lists from the database. The login carries the "Pharmacy Billing" right, without
    // which a save is refused. PSearch is registered for the test that presses the search button.
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<PharmacyBilling>(QStringLiteral("PharmacyBilling"));
        ui::forms().add<registration::PSearch>(QStringLiteral("PSearch"));
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Pharmacy Billing")});
        phatest::workedExample();
    }
    // The session is reached through static calls and is not part of the fixture object, so it is
    // ended here and the next test does not inherit the login.
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Calling this again within a test gives back the bill as it was left, lines included; the
    // tests that loop over cases depend on that and press Clear themselves. The window is made
    // active because QApplication::focusWidget() and the focus checks need an active window.
    PharmacyBilling* open()
    {
        auto* f = dynamic_cast<PharmacyBilling*>(ui::forms().show(QStringLiteral("PharmacyBilling")));
        QApplication::setActiveWindow(f);
        return f;
    }

    // Enter is what loads the patient; text in the number box alone loads nothing. The box is
    // cleared first because keyClicks() adds to the text already there.
    static void lookup(PharmacyBilling* f, const QString& number)
    {
        f->FRFCode->setFocus();
        f->FRFCode->clear();
        QTest::keyClicks(f->FRFCode, number);
        QTest::keyClick(f->FRFCode, Qt::Key_Return);
    }

    // Picks the item in the list, presses Enter and types the quantity.
    static void addItem(PharmacyBilling* f, const QString& name, const QString& qty)
    {
        const auto found = f->LItems->findItems(name, Qt::MatchExactly);
        // A fatal assertion leaves only this helper, not the test that called it, so a missing
        // item shows up as this failure followed by others in the caller.
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        f->LItems->setFocus();
        f->LItems->setCurrentItem(found.first());
        QTest::keyClick(f->LItems, Qt::Key_Return);
        // Enter in the list adds the line and moves the focus to its quantity cell. The check
        // comes before the typing, since otherwise the digits could land in another widget. An
        // empty qty adds the line and leaves the cell blank.
        ASSERT_EQ(QApplication::focusWidget(), f->Fgrid);
        QTest::keyClicks(f->Fgrid, qty);
    }

    static QString cell(PharmacyBilling* f, int row, int col) { return f->Fgrid->textMatrix(row, col); }
    static QString totals(PharmacyBilling* f)
    {
        return f->FTotal->text() + QLatin1Char('/') + f->FConcess->text() + QLatin1Char('/') + f->FNetAmt->text();
    }
    // Starts below the heading row and keeps blank rows as empty entries, so the commas show how
    // many rows the grid has: five blank rows give ",,,,".
    static QString column(PharmacyBilling* f, int col)
    {
        QStringList out;
        for (int r = 1; r < f->Fgrid->rows(); ++r)
            out << cell(f, r, col);
        return out.join(QLatin1Char(','));
    }

    // As a member it exists before SetUp() runs and until after TearDown(), and since gtest builds
    // a new fixture object per test, the recorded calls belong to one test.
    tst::PrintedDocuments printed;
};

// Pins the state the other tests start from: one heading row and five blank ones, the next line
// going to row 1, number mode with the focus in the number box, and totals of zero. The total and
// net boxes are disabled because they are worked out; the concession can be typed.
TEST_F(PharmacyForm, OpensWithItsControlsListsAndGrid)
{
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Pharmacy Billing"));
    EXPECT_EQ(tst::itemsOf(f->FSex), (QStringList{"M", "F", " "}));
    EXPECT_EQ(tst::itemsOf(f->FCompany), (QStringList{" ", "General"}));
    EXPECT_EQ(tst::itemsOf(f->FDoctor), QStringList{"Dr. Menon"});
    EXPECT_EQ(tst::itemsOf(f->LItems), (QStringList{"ORS Sachet", "Paracetamol 500"}));
    EXPECT_EQ(f->Fgrid->rows(), 6);
    EXPECT_EQ(f->Fgrid->cols(), 7);
    EXPECT_EQ(column(f, 0), QStringLiteral(",,,,"));
    QStringList headings;
    for (int c = 0; c < 7; ++c)
        headings << cell(f, 0, c);
    EXPECT_EQ(headings, (QStringList{"SL", "Item Name", "Qty", "Rate", "Amount", "Batch", "Expiry"}));
    EXPECT_EQ(f->Fgrid->colWidth(1), 3000);
    EXPECT_EQ(f->NextLineRow, 1);
    EXPECT_EQ(totals(f), QStringLiteral("0.00/0.00/0.00"));
    EXPECT_FALSE(f->FTotal->isEnabled());
    EXPECT_FALSE(f->FNetAmt->isEnabled());
    EXPECT_TRUE(f->FConcess->isEnabled());
    EXPECT_EQ(f->FRFCode->maxLength(), 20);
    EXPECT_EQ(f->FName->maxLength(), 40);
    EXPECT_EQ(f->FAge->maxLength(), 3);
    EXPECT_EQ(f->FAuthorised->maxLength(), 40);
    EXPECT_EQ(f->FOUT->text(), QStringLiteral("&P"));
    EXPECT_EQ(f->FCredit->text(), QStringLiteral("&e"));
    EXPECT_EQ(f->Label15->text(), QStringLiteral("Outside Patient"));
    EXPECT_EQ(f->BremoveItem->text(), QStringLiteral("&Remove Item"));
    EXPECT_TRUE(f->FRFCode->isEnabled());
    EXPECT_TRUE(f->FIPOP->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->FRFCode);
    // Tab order from the number box.
    QStringList order;
    QWidget* w = f->FRFCode;
    // The focus chain also holds widgets that take no focus and the unnamed inner parts of others,
    // so the inner loop steps past them. A disabled box would not be skipped, as neither condition
    // looks at that.
    for (int i = 0; i < 8; ++i) {
        order << w->objectName();
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || w->objectName().isEmpty())  // a combo's own edit box
            w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, (QStringList{"FRFCode", "FName", "FAge", "FSex", "FDoctor", "LItems", "Fgrid", "FConcess"}));
}

// Takes one bill the whole way: lookup, two lines, save, journal, stock, and the printed page. The
// figures are those of the save tests without a window, 13.50 less -0.50 giving 14.00, so a
// difference here points to how the form gathers the bill.
TEST_F(PharmacyForm, WorkedExampleCashBillIsSavedPostedIssuedAndPrinted)
{
    auto* f = open();
    lookup(f, QStringLiteral("1002"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(f->FName->text(), QStringLiteral("Anita Rao"));
    EXPECT_EQ(f->FAge->text(), QStringLiteral("37"));  // 36.5 years: days / 365, rounded
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("F"));
    EXPECT_EQ(f->FCompany->currentText(), QStringLiteral("General"));
    EXPECT_EQ(f->FIPOP->text(), QStringLiteral("OUT Patient"));
    EXPECT_EQ(QApplication::focusWidget(), f->FName);

    addItem(f, QStringLiteral("Paracetamol 500"), QStringLiteral("2"));
    // Enter in the quantity cell returns to the item list, ready for the next item. Tests that
    // call addItem() twice in a row do without this step, because the helper sets the focus
    // itself.
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->LItems);
    addItem(f, QStringLiteral("ORS Sachet"), QStringLiteral("7"));
    EXPECT_EQ(cell(f, 1, 1) + '|' + cell(f, 1, 2) + '|' + cell(f, 1, 3) + '|' + cell(f, 1, 4) + '|' + cell(f, 1, 5) + '|' +
                  cell(f, 1, 6),
              QStringLiteral("Paracetamol 500|2|3.25|6.50|PB12|31/12/2026"));
    // The expiry date, like every cell, is shown whole.
    EXPECT_TRUE(ui::captionFaults(f).filter(QStringLiteral("Fgrid ")).isEmpty())
        << ui::captionFaults(f).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cell(f, 2, 4), QStringLiteral("7.00"));
    // 6.50 + 7.00 = 13.50 lies halfway between two whole amounts and goes to the even one, 14.00,
    // so the concession comes out as -0.50.
    EXPECT_EQ(totals(f), QStringLiteral("13.50/-0.50/14.00"));
    EXPECT_FALSE(f->FTotal->isEnabled());
    EXPECT_FALSE(f->FNetAmt->isEnabled());

    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // The key handed to the printout is the receipt number with a blank in front, which is why it
    // is trimmed before it is turned into a number further down.
    EXPECT_EQ(printed.calls(), QStringList{"Pharmacy Bill| 10002"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrCr, GLedger, DrAmount, CrAmount, ReceiptNo, RFCode from LedgerM "
                                    "where Code = 'PHA' order by Icode")),
              (QStringList{"3|Dr|CONCESSION|-0.5|0|10002|1002", "4|Dr|CASH|14|0|10002|1002",
                           "5|Cr|PHARMACY|0|13.5|10002|1002"}));
    // Code holds the time of the save, so this row matches only while the clock the form reads
    // stands at 09:15:30.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, FromStore, ReceiptNo, OUT, IPOP, RFICode, RDICode, "
                                    "TAmount, concess, Authorised, netamt from PharmacyM")),
              QStringList{"T|09:15:30|1|Pharmacy|10002|0|OUT Patient|1002|0|13.5|-0.5||14"});
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, itemname from PharmacyD order by slno")),
              (QStringList{"1|Paracetamol 500", "2|ORS Sachet"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Issue from ItemsM order by Name")),
              (QStringList{"ORS Sachet|12", "Paracetamol 500|2"}));

    // One press, one receipt: the bill stays on the form, Save waits for a change.
    EXPECT_FALSE(f->BSave->isEnabled());
    EXPECT_EQ(f->FName->text(), QStringLiteral("Anita Rao"));
    EXPECT_EQ(totals(f), QStringLiteral("13.50/-0.50/14.00"));
    f->Fgrid->setFocus();
    f->Fgrid->setRow(2);
    // Backspace empties the quantity of the second line, and that change is what enables Save
    // again. It touches the form alone; the report below still reads both saved lines from the
    // database.
    QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
    EXPECT_TRUE(f->BSave->isEnabled());

    // The printout: a definition of the site listing the bill's lines by its key.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.prn"));
    reports::ReportDefinition def;
    def.Q1 = QStringLiteral("select itemname as \"Item\", qty as \"Qty\" from PharmacyD where ReceiptNo = %1 order by slno")
                 .arg(printed.keys().first().trimmed().toInt());
    // f1 and the lists that follow run in parallel, one entry for each of the two selected
    // columns, so a column added to the query needs an entry in every one of them.
    def.f1 = QStringList{QStringLiteral("Item"), QStringLiteral("Qty")};
    def.LGroup = QStringList{QStringLiteral("N"), QStringLiteral("N")};
    def.LTotal = QStringList{QStringLiteral("N"), QStringLiteral("N")};
    def.LWidth = QStringList{QStringLiteral("20"), QStringLiteral("5")};
    def.LSpace = QStringList{QStringLiteral("1"), QStringLiteral("1")};
    def.LFormat = QStringList{QString(), QString()};
    reports::RunState state;
    reports::FooterState footer;
    reports::StatementSpans spans;
    reports::ConnectionSql sql(db::D().C());
    EXPECT_TRUE(reports::RunReportEngine({.definition = def, .reportName = QStringLiteral("Pharmacy Bill"),
                                          .outputPath = path, .sql = sql, .state = state, .footer = footer,
                                          .spans = spans, .sinks = {}})
                    .outputWritten);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Paracetamol 500"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ORS Sachet"))) << text.toStdString();
}

TEST_F(PharmacyForm, CreditTickPostsToTheDebtors)
{
    auto* f = open();
    lookup(f, QStringLiteral("1002"));
    addItem(f, QStringLiteral("Paracetamol 500"), QStringLiteral("2"));
    addItem(f, QStringLiteral("ORS Sachet"), QStringLiteral("7"));
    f->FCredit->setChecked(true);
    f->BSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, GLedger, DrAmount, CrAmount from LedgerM where Code = 'PHA' order by Icode")),
              (QStringList{"1|CONCESSION|-0.5|0", "2|Sundary Debtors|14|0", "5|PHARMACY|0|13.5"}));
}

// Runs each key sequence against a fresh line and checks both the text left in the cell and the
// amount beside it. The text is kept as typed and may be no complete number: "-" counts as 0, and
// "1.2.3" is read as 1.2, which gives 12.00 at a price of 10.
TEST_F(PharmacyForm, QuantityKeysEditOnlyTheQtyCellOfALine)
{
    phatest::item(QStringLiteral("Ten Rupee Item"), 10, QString(), QVariant(), 0);
    phatest::item(QStringLiteral("Syrup"), 12.25, QString(), QVariant(), 0);
    struct Case {
        const char* item;
        QString keys;       // typed into the quantity cell ("\b" Backspace, "\x1b" Esc)
        const char* qty;
        const char* amount;
    };
    // Two prices are used so that both whole and rounded amounts occur: 0.5 x 12.25 = 6.125 is
    // shown as 6.13, and after the Backspace 2 x 12.25 = 24.50. The "x" in the last case is
    // ignored.
    const Case cases[] = {
        {"Ten Rupee Item", QStringLiteral("-2"), "-2", "-20.00"},
        {"Ten Rupee Item", QStringLiteral("2-"), "2", "20.00"},          // "-" only into an empty cell
        {"Ten Rupee Item", QStringLiteral("-"), "-", "0.00"},
        {"Ten Rupee Item", QStringLiteral("123456789"), "12345678", "123456780.00"},  // no ninth digit
        {"Ten Rupee Item", QStringLiteral("12345678."), "12345678.", "123456780.00"},  // "." always appended
        {"Ten Rupee Item", QStringLiteral("1.2.3"), "1.2.3", "12.00"},
        {"Syrup", QStringLiteral("0.5"), "0.5", "6.13"},
        {"Syrup", QStringLiteral("25\b"), "2", "24.50"},
        {"Syrup", QStringLiteral("25\x1b"), "", "0.00"},
        {"Syrup", QStringLiteral("3x"), "3", "36.75"},
    };
    for (const Case& c : cases) {
        auto* f = open();
        // The form still holds the line of the previous case. Without Clear the new item would go
        // to row 2, while the checks below read row 1.
        f->BClear->click();
        addItem(f, QString::fromLatin1(c.item), QString());
        // Backspace and Esc are sent as key presses of their own, while the other characters go
        // through keyClicks() as text.
        for (QChar ch : c.keys) {
            if (ch == QChar(8))
                QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
            else if (ch == QChar(27))
                QTest::keyClick(f->Fgrid, Qt::Key_Escape);
            else
                QTest::keyClicks(f->Fgrid, QString(ch));
        }
        EXPECT_EQ(cell(f, 1, 2), QString::fromLatin1(c.qty)) << c.keys.toStdString();
        EXPECT_EQ(cell(f, 1, 4), QString::fromLatin1(c.amount)) << c.keys.toStdString();
    }
    // Keys in another column or below the lines change nothing.
    auto* f = open();
    // The form still shows the last case, "Syrup" with 3 at 12.25 in row 1. Column 3 is the rate
    // and must not change; row 3 lies below the single line.
    f->Fgrid->setCol(3);
    QTest::keyClicks(f->Fgrid, QStringLiteral("5"));
    EXPECT_EQ(cell(f, 1, 3), QStringLiteral("12.25"));
    f->Fgrid->setCol(2);
    f->Fgrid->setRow(3);
    QTest::keyClicks(f->Fgrid, QStringLiteral("5"));
    EXPECT_TRUE(cell(f, 3, 2).isEmpty());
}

// A quantity whose amount could not be counted in cents is refused as it is
// typed: the cell keeps the quantity that goes with the amount beside it.
TEST_F(PharmacyForm, AQuantityPastWhatCanBeCountedPutsTheCellBack)
{
    // At 10000000 each, 999999 pieces come to 9999990000000.00, which is still accepted. One more
    // digit makes the amount about ten times as large.
    phatest::item(QStringLiteral("Implant"), 10000000, QString(), QVariant(), 0);
    auto* f = open();
    addItem(f, QStringLiteral("Implant"), QStringLiteral("999999"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(cell(f, 1, 2) + "|" + cell(f, 1, 4), QStringLiteral("999999|9999990000000.00"));
    // A seventh digit is still within the eight the cell accepts, so it is the size of the amount
    // that stops it here and not the limit on digits.
    QTest::keyClicks(f->Fgrid, QStringLiteral("9"));  // 9999999 x 10000000 cannot be counted
    EXPECT_EQ(ui::script::shown(), QStringList{"ERROR No.: 6\nOverflow"});
    EXPECT_EQ(cell(f, 1, 2) + "|" + cell(f, 1, 4), QStringLiteral("999999|9999990000000.00"));
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("9999990000000.00"));
    // The cell goes on from what it holds.
    QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
    EXPECT_EQ(cell(f, 1, 2) + "|" + cell(f, 1, 4), QStringLiteral("99999|999990000000.00"));
}

// At 0.25 each the quantities reach the totals that matter: 50 gives 12.50, 29 gives 7.25, and 31
// gives 7.75. The return of 6 gives -1.50, which goes to -2.00 and so has a concession of +0.50.
TEST_F(PharmacyForm, TotalsGiveTheAutomaticConcessionAndATypedOneIsReplaced)
{
    phatest::item(QStringLiteral("Quarter"), 0.25, QString(), QVariant(), 0);
    struct Case {
        const char* qty;  // of 0.25 each
        const char* totals;
    };
    const Case cases[] = {{"50", "12.50/0.50/12.00"}, {"54", "13.50/-0.50/14.00"}, {"29", "7.25/0.25/7.00"},
                          {"31", "7.75/-0.25/8.00"}, {"-6", "-1.50/0.50/-2.00"}};
    for (const Case& c : cases) {
        auto* f = open();
        f->BClear->click();
        addItem(f, QStringLiteral("Quarter"), QString::fromLatin1(c.qty));
        EXPECT_EQ(totals(f), QString::fromLatin1(c.totals)) << c.qty;
    }
    // The bill of the last case is still open, with a total of -1.50. Typing in the concession box
    // works out the net again but leaves the total as it is.
    auto* f = open();
    f->FConcess->setFocus();
    f->FConcess->selectAll();
    QTest::keyClicks(f->FConcess, QStringLiteral("-0.50"));
    EXPECT_EQ(f->FNetAmt->text(), QStringLiteral("-1.00"));  // -1.50 less -0.50
    f->FConcess->selectAll();
    QTest::keyClicks(f->FConcess, QStringLiteral("1.50"));
    EXPECT_EQ(f->FNetAmt->text(), QString());  // -1.50 less 1.50 would pay out more than the return
    f->Fgrid->setFocus();
    f->Fgrid->setRow(1);
    f->Fgrid->setCol(2);
    // Shortens "-6" to "-", which counts as 0. A change of quantity works out the concession anew,
    // so the typed 1.50 gives way to 0.00 and the net, blank until now, is filled again.
    QTest::keyClick(f->Fgrid, Qt::Key_Backspace);  // "-"
    EXPECT_EQ(totals(f), QStringLiteral("0.00/0.00/0.00"));
}

// NextLineRow is the row the next item will take, one past the last line. It has to follow both
// additions and removals, and the serial numbers in column 0 must stay without gaps.
TEST_F(PharmacyForm, TheSixthLineGrowsTheGridAndRemovalsRenumber)
{
    auto* f = open();
    for (int i = 0; i < 6; ++i)
        addItem(f, i % 2 ? QStringLiteral("ORS Sachet") : QStringLiteral("Paracetamol 500"), QString::number(i + 1));
    EXPECT_EQ(f->Fgrid->rows(), 7);
    EXPECT_EQ(f->NextLineRow, 7);
    EXPECT_EQ(column(f, 0), QStringLiteral("1,2,3,4,5,6"));
    EXPECT_EQ(column(f, 2), QStringLiteral("1,2,3,4,5,6"));

    // Remove line 2, then "Remove" again takes the line now shown current.
    f->Fgrid->setRow(2);
    f->BremoveItem->click();
    // Removing one of six lines takes a row away, from 7 back to 6, and the lines below move up
    // and are renumbered.
    EXPECT_EQ(f->Fgrid->rows(), 6);
    EXPECT_EQ(column(f, 0), QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(column(f, 2), QStringLiteral("1,3,4,5,6"));
    f->Fgrid->setRow(4);
    // Row 4 now holds the quantity 5. This removal leaves the grid at the six rows it opened with:
    // the lines move up and a blank row appears at the end, hence the trailing comma.
    f->BremoveItem->click();
    EXPECT_EQ(column(f, 0), QStringLiteral("1,2,3,4,"));
    EXPECT_EQ(column(f, 2), QStringLiteral("1,3,4,6,"));
    EXPECT_EQ(f->Fgrid->rows(), 6);
    EXPECT_EQ(f->NextLineRow, 5);
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("23.00"));  // 3.25 + 9.75 + 4.00 + 6.00
    // Below the lines: nothing removed, the grid has the focus.
    f->Fgrid->setRow(5);
    // Row 5 is where the next item would go, so it holds no line. Remove must leave the lines
    // alone there and put the focus back in the grid.
    f->BremoveItem->click();
    EXPECT_EQ(column(f, 2), QStringLiteral("1,3,4,6,"));
    EXPECT_EQ(QApplication::focusWidget(), f->Fgrid);
}

// Tests the grid without the form. Each row is filled with its own number, so text() tells which
// row has ended up current after a removal. The form's Remove button works on the current row, so
// a stale index would take the wrong line on the next press.
TEST(PharmacyGrid, RemovingARowAboveTheCurrentOneKeepsTheShownRowCurrent)
{
    ui::FlexGrid g;
    g.setCols(2);
    g.setRows(6);
    for (int r = 1; r < 6; ++r)
        g.setTextMatrix(r, 1, QString::number(r));
    g.setRow(3);
    // Row "3" moves from index 3 to 2, and the current row has to follow it. row() and
    // currentRow() are both checked because they must name the same row.
    g.removeItem(1);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.text(), QStringLiteral("3"));
    EXPECT_EQ(g.currentRow(), 2);
    g.removeItem(4);  // below: the current row stays
    EXPECT_EQ(g.row(), 2);
    g.removeItem(2);  // the current row itself: the next one moves up into it
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.text(), QStringLiteral("4"));
}

// The blank quantity in the middle keeps its place on the form but is not stored, so the saved
// serial numbers are 1 and 3. The return lowers the syrup's issue from 4 to 3, and ORS stays at
// the seeded 5.
TEST_F(PharmacyForm, UnchargedLinesAreNotSavedAndTheirItemsAreUntouched)
{
    phatest::item(QStringLiteral("Cough Syrup"), 10, QString(), QDate(2027, 1, 1), 4);
    auto* f = open();
    lookup(f, QStringLiteral("1002"));
    addItem(f, QStringLiteral("Paracetamol 500"), QStringLiteral("2"));
    addItem(f, QStringLiteral("ORS Sachet"), QString());
    addItem(f, QStringLiteral("Cough Syrup"), QStringLiteral("-1"));
    f->BSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, qty from PharmacyD order by slno")), (QStringList{"1|2", "3|-1"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Issue from ItemsM order by Name")),
              (QStringList{"Cough Syrup|3", "ORS Sachet|5", "Paracetamol 500|2"}));
}

// A patient is loaded first so that Clear has something to forget: the bill must be stored with
// patient number 0, not 1002. Clear also switches to outside mode, which disables the number box
// and puts the focus in the name box.
TEST_F(PharmacyForm, AnOutsidePatientAfterClearIsStoredAsTyped)
{
    auto* f = open();
    lookup(f, QStringLiteral("1002"));
    f->BClear->click();
    EXPECT_TRUE(f->FOUT->isChecked());
    EXPECT_FALSE(f->FRFCode->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), f->FName);
    EXPECT_TRUE(f->FConcess->text().isEmpty());
    EXPECT_EQ(f->FTotal->text() + f->FNetAmt->text(), QStringLiteral("0.000.00"));
    EXPECT_TRUE(f->FIPOP->text().isEmpty());
    EXPECT_FALSE(f->FCredit->isChecked());
    EXPECT_EQ(f->Fgrid->rows(), 6);
    EXPECT_EQ(cell(f, 0, 1), QStringLiteral("Item Name"));

    const QString name = QStringLiteral("O'Brien -- ; ' or '1'='1");
    QTest::keyClicks(f->FName, name);
    addItem(f, QStringLiteral("ORS Sachet"), QStringLiteral("3"));
    // RegM is copied before the save and compared afterwards, to show that billing an outside
    // patient neither adds nor changes a registration.
    const QStringList before = rowsOf(QStringLiteral("select * from RegM"));
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct Name, RFCode from LedgerM where Code = 'PHA'")),
              QStringList{name + "|0"});
    EXPECT_EQ(rowsOf(QStringLiteral("select name, OUT, RFICode, RDICode, IPOP from PharmacyM")),
              QStringList{name + "|1|0|0|"});
    EXPECT_EQ(rowsOf(QStringLiteral("select * from RegM")), before);
    // The seeded row and the three journal lines of this bill. Together with the unchanged RegM it
    // shows that the quotes and the semicolon in the name were stored as plain text.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM")).toInt(), 4);
}

// Each case starts from the same bill of one ORS line, spoils one thing in setUp, and expects
// exactly one message, the focus in the given box, and false from save(). The last two cases
// change the login after the form was opened, so the right has to be checked at the moment of
// saving.
TEST_F(PharmacyForm, SaveRefusalsWriteNothing)
{
    auto* f = open();
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString message;
        QWidget* focus;
    };
    const Case cases[] = {
        {"no name, number mode", [&] { f->FName->clear(); }, QStringLiteral("Name Cannot be Empty"), f->FRFCode},
        {"no name, outside", [&] { f->FOUT->setChecked(true); f->FName->clear(); },
         QStringLiteral("Name Cannot be Empty"), f->FName},
        {"number typed, not looked up", [&] {
             f->FRFCode->setText(QStringLiteral("1002"));
             f->FName->setText(QStringLiteral("Someone"));
         }, QStringLiteral("Press Enter in the patient number to load the patient"), f->FRFCode},
        {"number changed after the lookup", [&] {
             lookup(f, QStringLiteral("1002"));
             f->FRFCode->setText(QStringLiteral("1003"));
         }, QStringLiteral("Press Enter in the patient number to load the patient"), f->FRFCode},
        {"logged out", [&] { lookup(f, QStringLiteral("1002")); Session::logout(); },
         QStringLiteral("Right Not Assigned: Pharmacy Billing"), f->FRFCode},
        {"a later login without the right", [&] {
             lookup(f, QStringLiteral("1002"));
             tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login")});
         }, QStringLiteral("Right Not Assigned: Pharmacy Billing"), f->FRFCode},
    };
    for (const Case& c : cases) {
        // Logging in again for each round undoes the logout and the change of user made by the
        // last cases, so that their order does not matter.
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Pharmacy Billing")});
        f->FOUT->setChecked(false);
        f->FRFCode->clear();
        f->BClear->click();
        // Clear has just switched to outside mode, so the tick is taken off again to put the case
        // in number mode with the number box enabled.
        f->FOUT->setChecked(false);
        addItem(f, QStringLiteral("ORS Sachet"), QStringLiteral("1"));
        c.setUp();
        // Messages from the preparation are dropped here, so the list compared below holds just
        // what save() showed.
        ui::script::clearShown();
        EXPECT_FALSE(f->save()) << c.what;
        EXPECT_EQ(ui::script::shown(), QStringList{c.message}) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.what;
    }
    // Counted once after all the cases: the journal still has its one seeded row, so no refusal
    // has written anything.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 0);
    EXPECT_TRUE(printed.calls().isEmpty());
}

// Renaming the line table makes the save fail in the database, after the form's own checks have
// passed. The bill must stay on the form with Save enabled, so that the clerk can try again
// without typing it anew.
TEST_F(PharmacyForm, AFailingSaveKeepsTheBillAndPrintsNothing)
{
    auto* f = open();
    lookup(f, QStringLiteral("1002"));
    addItem(f, QStringLiteral("Paracetamol 500"), QStringLiteral("2"));
    exec(QStringLiteral("alter table PharmacyD rename to PharmacyDOld"));
    EXPECT_FALSE(f->save());
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("PharmacyD"), Qt::CaseInsensitive))
        << ui::script::last().toStdString();
    EXPECT_TRUE(printed.calls().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Issue from ItemsM order by Name")),
              (QStringList{"ORS Sachet|5", "Paracetamol 500|0"}));
    EXPECT_TRUE(f->BSave->isEnabled());
    EXPECT_EQ(f->FName->text(), QStringLiteral("Anita Rao"));
    EXPECT_EQ(cell(f, 1, 2), QStringLiteral("2"));

    exec(QStringLiteral("alter table PharmacyDOld rename to PharmacyD"));
    // The same bill goes through once the table is back, and it gets 10002: the failed attempt
    // used up no receipt number.
    EXPECT_TRUE(f->save());
    EXPECT_EQ(printed.calls(), QStringList{"Pharmacy Bill| 10002"});
}

TEST_F(PharmacyForm, LookupOfAnAdmittedPatientAndOfAnUnknownNumber)
{
    phatest::patient(1003, QStringLiteral("Ravi Kumar"), QStringLiteral("General"), QStringLiteral("A"),
                     QDate(1980, 1, 1), QStringLiteral("M"));
    // An earlier stay in episode 5 that ended in a transfer. The lookup has to pass over it and
    // show episode 7, the one the patient is admitted under.
    tst::stay({.icode = 1, .patient = 1003, .episode = 5, .status = QStringLiteral("TRANSFER")});
    // The doctor is stored with a trailing blank, yet the lookup must still select the list entry
    // "Dr. Menon".
    tst::admit({.episode = {.icode = 7, .patient = 1003, .doctor = QStringLiteral("Dr. Menon ")}, .stay = {.icode = 2}});
    auto* f = open();
    lookup(f, QStringLiteral("1003"));
    EXPECT_EQ(f->FIPOP->text(), QStringLiteral("In Patient"));
    EXPECT_EQ(f->FDoctor->currentText(), QStringLiteral("Dr. Menon"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("7"));
    EXPECT_EQ(f->FSex->currentText(), QStringLiteral("M"));

    // A patient who is not admitted: the episode box is emptied, the doctor too.
    lookup(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FIPOP->text(), QStringLiteral("OUT Patient"));
    EXPECT_TRUE(f->FRDICode->text().isEmpty());
    EXPECT_TRUE(f->FDoctor->currentText().isEmpty());

    // An unknown number shows the message and leaves the patient loaded before on the form, with
    // the focus back in the number box.
    lookup(f, QStringLiteral("9999"));
    EXPECT_EQ(ui::script::last(), QStringLiteral("Enter the Correct Patient Number "));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Anita Rao"));
    EXPECT_EQ(QApplication::focusWidget(), f->FRFCode);
}

// A credit bill of an in-patient charges the stay the lookup loaded, under
// the name and episode the lookup found: moved to another bed since, the
// bill is refused and kept; loaded again with Enter, it is saved, whatever
// was typed over the name or the episode box.
TEST_F(PharmacyForm, ACreditBillChargesTheStayTheLookupLoadedUnderItsNameAndEpisode)
{
    phatest::patient(1003, QStringLiteral("Ravi Kumar"), QStringLiteral("General"), QStringLiteral("A"));
    tst::admit({.episode = {.icode = 7, .patient = 1003, .name = QStringLiteral("Ravi Kumar")}, .stay = {.icode = 2}});
    auto* f = open();
    lookup(f, QStringLiteral("1003"));
    ASSERT_EQ(f->FIPOP->text(), QStringLiteral("In Patient"));
    addItem(f, QStringLiteral("ORS Sachet"), QStringLiteral("2"));
    // A click in the middle of a check box wider than its mark and short text would miss both, so
    // the click is aimed at the mark near the left edge.
    QTest::mouseClick(f->FCredit, Qt::LeftButton, {}, QPoint(4, f->FCredit->height() / 2));
    ASSERT_TRUE(f->FCredit->isChecked());

    // Moves the patient through a connection of its own, after the lookup and before Save, as
    // another desk might. The form still holds the old stay, which the save has to notice.
    tst::meanwhile(connectionString(), tst::Meanwhile::Transferred, 1003);
    ui::script::clearShown();
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(),
              QStringList{"Patient was discharged or moved since this screen loaded the patient. Nothing was saved: "
                          "press Enter in the patient number to load the patient again."});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Issue from ItemsM where Name = 'ORS Sachet'")).toDouble(), 5);
    EXPECT_TRUE(printed.calls().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->FRFCode);
    EXPECT_EQ(cell(f, 1, 2), QStringLiteral("2"));  // the bill is kept

    // Enter loads him again, in his new bed; what is typed over his name or
    // his episode afterwards is not what is billed.
    QTest::keyClick(f->FRFCode, Qt::Key_Return);
    // Overwrites the name and the episode box after the second lookup. The saved row must still
    // show "Ravi Kumar" and 7, so the bill takes both from the lookup and not from the boxes.
    for (QLineEdit* box : {f->FName, f->FRDICode}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("99"));
    }
    ui::script::clearShown();
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select IPOP, RFICode, RDICode, name from PharmacyM")),
              QStringList{"In Patient|1003|7|Ravi Kumar"});
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct Name from LedgerM where Code = 'PHA'")), QStringList{"Ravi Kumar"});
}

// The form is put in the least helpful state first: outside mode, number box disabled, focus in
// the grid. openForPatient() must return that same form, leave outside mode, load the patient and
// tick credit.
TEST_F(PharmacyForm, StatusBoardOpensInCreditModeWhereverTheFocusIs)
{
    phatest::patient(1003, QStringLiteral("Ravi Kumar"), QStringLiteral("General"), QStringLiteral("A"));
    tst::stay({.icode = 1, .patient = 1003, .episode = 7, .status = QStringLiteral("ADMITTED")});
    auto* f = open();
    f->BClear->click();  // outside mode, focus in the name box
    addItem(f, QStringLiteral("ORS Sachet"), QStringLiteral("1"));  // focus in the grid
    EXPECT_EQ(PharmacyBilling::openForPatient(1003), f);
    EXPECT_TRUE(f->FOUT->isHidden());
    EXPECT_TRUE(f->Label15->isHidden());
    EXPECT_TRUE(f->Line2->isHidden());
    EXPECT_FALSE(f->FOUT->isChecked());
    EXPECT_TRUE(f->FRFCode->isEnabled());
    EXPECT_TRUE(f->FCredit->isChecked());
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(f->FIPOP->text(), QStringLiteral("In Patient"));
    EXPECT_EQ(f->FRDICode->text(), QStringLiteral("7"));
    f->BSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, GLedger, RFCode from LedgerM where Code = 'PHA' order by Icode")),
              (QStringList{"1|CONCESSION|1003", "2|Sundary Debtors|1003", "5|PHARMACY|1003"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select OUT, IPOP, RFICode, RDICode from PharmacyM")),
              QStringList{"0|In Patient|1003|7"});
    // Clear keeps them hidden.
    f->BClear->click();
    // Clear brings an ordinary bill back to outside mode, so it is checked that it does not bring
    // the hidden box back here.
    EXPECT_TRUE(f->FOUT->isHidden());
}

// Clear leaves the number box disabled. The search has to take the outside tick off, which enables
// the box for a patient number again.
TEST_F(PharmacyForm, SearchOnADisabledNumberBoxLeavesOutsideModeFirst)
{
    auto* f = open();
    f->BClear->click();
    ASSERT_FALSE(f->FRFCode->isEnabled());
    f->BSearch->click();
    EXPECT_FALSE(f->FOUT->isChecked());
    EXPECT_TRUE(f->FRFCode->isEnabled());
    auto* search = ui::forms().find(QStringLiteral("PSearch"));
    ASSERT_NE(search, nullptr);
    auto* key = search->find<QLineEdit>(QStringLiteral("CallingProgram"));
    ASSERT_NE(key, nullptr);
    // The search form is told who called it by the name under which the bill is registered in
    // ui::forms().
    EXPECT_EQ(key->text(), QStringLiteral("PharmacyBilling"));
}

// Enter walks from name to age, sex, doctor and item list. On reaching the list it selects row 0,
// so one more Enter adds the first item by name, "ORS Sachet", without an arrow key.
TEST_F(PharmacyForm, EnterMovesThroughTheHeaderAndTheDoctorSelectsTheFirstItem)
{
    auto* f = open();
    lookup(f, QStringLiteral("1002"));
    ASSERT_EQ(QApplication::focusWidget(), f->FName);
    QTest::keyClick(f->FName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FAge);
    QTest::keyClick(f->FAge, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FSex);
    QTest::keyClick(f->FSex, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FDoctor);
    QTest::keyClick(f->FDoctor, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->LItems);
    EXPECT_EQ(f->LItems->currentRow(), 0);
    QTest::keyClick(f->LItems, Qt::Key_Return);
    EXPECT_EQ(cell(f, 1, 1), QStringLiteral("ORS Sachet"));

    // The age box keeps the number it reads as when it is left.
    f->FAge->setFocus();
    // setText() alone leaves "35y" in the box; it is moving the focus away that cuts the text down
    // to the number it begins with.
    f->FAge->setText(QStringLiteral("35y"));
    f->FName->setFocus();
    EXPECT_EQ(f->FAge->text(), QStringLiteral("35"));
    f->FAge->setText(QStringLiteral("1234567"));
    EXPECT_EQ(f->FAge->text(), QStringLiteral("123"));  // the box takes three characters
}

}  // namespace
