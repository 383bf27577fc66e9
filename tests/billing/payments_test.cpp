// The journal voucher driven as an accounts clerk would: sections picked
// from the floating list, amounts typed into the grid, accounts added in the
// section frame, patients looked up, and what lands in the journal.
#include "support/dropdown.h"
#include "support/schemadb.h"
#include "support/seeds.h"

#include "billing/collect.h"
#include "billing/payments.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "registration/psearch.h"
#include "registration/searchcallers.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tst::exec;
using tst::itemsOf;
using tst::rowsOf;
using tst::scalar;

namespace {

// The voucher screen open for clerk1, on SQLite (Base tst::SchemaTest) or
// on both engines (tst::SchemaDbTest).
template <class Base>
class PaymentsFormOn : public Base {
protected:
    // Order matters here: the base fixture comes first, then the three screens are registered,
    // then clerk1 is logged in, and last the voucher is shown by its registered name. The login
    // carries the "Payments and Receipts" right, without which both the voucher's save and the
    // section frame refuse to write.
    void SetUp() override
    {
        Base::SetUp();
        // A skip raised inside the base SetUp does not leave this function by itself. Returning
        // here leaves f null; GoogleTest then passes over the test body but still runs TearDown,
        // which therefore must not touch f.
        if (this->IsSkipped())
            return;
        ui::forms().add<billing::Payments>(QStringLiteral("Payments"));
        ui::forms().add<billing::Collect>(QStringLiteral("Collect"));
        ui::forms().add<registration::PSearch>(QStringLiteral("PSearch"));
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Payments and Receipts")});
        f = dynamic_cast<billing::Payments*>(ui::forms().show(QStringLiteral("Payments")));
        // hasFocus() is true only for a widget in the active window, so the focus checks in the
        // tests depend on this call.
        QApplication::setActiveWindow(f);
    }
    void TearDown() override
    {
        Session::logout();
        Base::TearDown();
    }

    // Adds a section in the frame, as typed.
    void addSection(const QString& name, const QString& type)
    {
        // The button is clicked even if an earlier refusal left the frame open. Names typed by
        // successive calls do not run together: "Refunds", added after two refusals, is stored as
        // just that.
        f->BAddSection->click();
        QTest::keyClicks(f->FsName, name);
        // findText gives -1 for a type that is not in the list, which leaves the box with nothing
        // selected, so the caller must spell the type exactly as listed.
        f->FsType->setCurrentIndex(f->FsType->findText(type));
        f->FrBSave->click();
    }

    // Fills the current row from column 0: the section picked (none when
    // empty), then the debit and the credit typed, each ended by Enter.
    void line(const QString& section, const QString& debit, const QString& credit)
    {
        // Works on whichever row is current, so successive calls fill successive rows: Enter in
        // the credit cell moves to column 0 of the next row. Call it on a fresh or cleared grid if
        // row numbers are checked afterwards.
        f->Fgrid->setFocus();
        f->Fgrid->setCol(0);
        QTest::keyClick(f->Fgrid, Qt::Key_Space);  // a key in column 0 opens the picker
        // An empty or unlisted section gives index -1, so nothing is selected and the cell stays
        // blank; that is how the refusal test gets lines without a section.
        f->FLoad->setCurrentIndex(f->FLoad->findText(section));
        QTest::keyClick(f->FLoad, Qt::Key_Return);
        // An empty amount types nothing, but the Enter after it still goes to the grid and leaves
        // "0" in the cell. A call with "500" and an empty credit therefore reads 500 and 0.
        QTest::keyClicks(f->Fgrid, debit);
        QTest::keyClick(f->Fgrid, Qt::Key_Return);
        QTest::keyClicks(f->Fgrid, credit);
        QTest::keyClick(f->Fgrid, Qt::Key_Return);
    }

    // Starts at row 1 because row 0 is the heading, so index 0 of the result is grid row 1 and a
    // cleared grid of 10 rows gives 9 entries.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r < f->Fgrid->rows(); ++r)
            out << f->Fgrid->textMatrix(r, col);
        return out;
    }
    // The table name is joined into the SQL because a name cannot be a bound parameter; pass only
    // fixed names from the tests.
    static int count(const QString& table)
    {
        return int(scalar(QStringLiteral("select count(*) from ") + table).toDouble());
    }
    // The state a fresh voucher must show, whether it follows a posted voucher or an empty one:
    // mode back to ALL, with the invoice box visible and the patient number hidden.
    void expectCleared() const
    {
        EXPECT_EQ(f->mode(), QStringLiteral("ALL"));
        EXPECT_EQ(f->FsType->currentText(), QStringLiteral("ALL"));
        // Ten rows are the heading and nine blank lines, which is why the next check compares with
        // nine empty strings.
        EXPECT_EQ(f->Fgrid->rows(), 10);
        EXPECT_EQ(column(0), QStringList(9, QString()));
        // The narration is prefilled with a trailing blank, so typed words follow on directly:
        // "donation received" is stored as "Being donation received".
        EXPECT_EQ(f->FNarration->text(), QStringLiteral("Being "));
        EXPECT_TRUE(f->FName->text().isEmpty());
        EXPECT_TRUE(f->FInvoiceNo->text().isEmpty());
        EXPECT_FALSE(f->FInvoiceNo->isHidden());
        EXPECT_TRUE(f->FRegno->isHidden());
        EXPECT_EQ(f->LBalance->text(), QStringLiteral("0"));
    }

    // Set by SetUp and null if the base skipped. The form came from the registry, and the fixture
    // does not delete it.
    billing::Payments* f = nullptr;
};
using PaymentsForm = PaymentsFormOn<tst::SchemaTest>;

// Follows one balanced voucher from typing to both tables: each grid line becomes one LedgerM row
// and one PaymentD row, and the two lines share a single Icode and receipt number.
TEST_F(PaymentsForm, DonationVoucherPostsTwoLinesAndClears)
{
    addSection(QStringLiteral("Donations"), QStringLiteral("ALL"));
    EXPECT_EQ(itemsOf(f->FLoad), (QStringList{"CASH", "Donations"}));
    QTest::keyClicks(f->FName, QStringLiteral("Lions Club"));
    QTest::keyClicks(f->FInvoiceNo, QStringLiteral("INV-7"));
    line(QStringLiteral("CASH"), QStringLiteral("500"), QString());
    line(QStringLiteral("Donations"), QString(), QStringLiteral("500"));
    // The third entry is the next free row, already current but still blank; save must pass over
    // such rows, since only two lines are expected in each table.
    EXPECT_EQ(column(0).mid(0, 3), (QStringList{"CASH", "Donations", ""}));
    EXPECT_EQ(column(1).mid(0, 2), (QStringList{"500", "0"}));
    EXPECT_EQ(column(2).mid(0, 2), (QStringList{"0", "500"}));
    EXPECT_EQ(f->LDr->text(), QStringLiteral("500"));
    EXPECT_EQ(f->LCr->text(), QStringLiteral("500"));
    EXPECT_EQ(f->LBalance->text(), QStringLiteral("0"));
    QTest::keyClicks(f->FNarration, QStringLiteral("donation received"));
    // Read before the save because the form is cleared by it; the PaymentD rows are compared with
    // these very texts.
    const QString dt = f->Dt->text();
    const QString tm = f->Tm->text();
    EXPECT_EQ(dt, QStringLiteral("14/12/2026"));
    // The box shows minutes only, and PaymentD keeps that text, while LedgerM and SectionM are
    // expected to hold 09:15:30 with the seconds. The literals rely on the clock standing still at
    // that moment.
    EXPECT_EQ(tm, QStringLiteral("09:15"));

    EXPECT_TRUE(f->save());
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // "Dr" sorts after "Cr", so the descending order puts the CASH line first. RFCode is 0 because
    // a voucher in ALL mode has no patient.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, Narration, "
                                    "DrAmount, CrAmount, ReceiptNo, Company, Type, UserID, Dateup, TimeUp from LedgerM "
                                    "where Code = 'SPECIAL' order by DrCr desc")),
              (QStringList{"T|SPECIAL|2|0|Dr|Lions Club|ALL|CASH|Being donation received|500|0|10002||R|clerk1|14/12/2026|09:15:30",
                           "T|SPECIAL|2|0|Cr|Lions Club|ALL|Donations|Being donation received|0|500|10002||R|clerk1|14/12/2026|09:15:30"}));
    // This table writes the code as "Special" where the journal has "SPECIAL", and it alone holds
    // the invoice number. Sorting by debit, largest first, puts 500 ahead of 0.
    EXPECT_EQ(rowsOf(QStringLiteral("select Code, Icode, dt, tm, Type, Receiptno, Regno, RefNo, InvoiceNo, Name, "
                                    "Particulars, DrAmount, CrAmount, Naration, UserID from PaymentD order by DrAmount desc")),
              (QStringList{"Special|2|" + dt + "|" + tm + "|ALL|10002|0|0|INV-7|Lions Club|CASH|500|0|Being donation received|clerk1",
                           "Special|2|" + dt + "|" + tm + "|ALL|10002|0|0|INV-7|Lions Club|Donations|0|500|Being donation received|clerk1"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, Name, Type, Remarks, UserID, DateUp, TimeUp "
                                    "from SectionM where Name = 'Donations'")),
              (QStringList{"T|INS|1|Donations|ALL||clerk1|14/12/2026|09:15:30"}));
    expectCleared();
}

// Covers three refusals and near-refusals in turn: lines without a section, totals that differ,
// and decimal amounts that must be accepted as equal.
TEST_F(PaymentsForm, RefusedVouchersWriteNothingAndKeepTheirLines)
{
    line(QStringLiteral("CASH"), QStringLiteral("100"), QString());
    line(QString(), QString(), QStringLiteral("99.5"));
    line(QString(), QStringLiteral("-3"), QString());
    // The balance is debits less credits: 100 + 0 - 3 = 97, and 97 - 99.5 = -2.5. The negative
    // line counts in the total although it has no section.
    EXPECT_EQ(f->LBalance->text(), QStringLiteral("-2.5"));
    EXPECT_FALSE(f->save());
    // Each line without a section, a negative one too, has its own message;
    // the last of them is left current.
    EXPECT_EQ(ui::script::shown(),
              (QStringList{"Please Select Particulars", "Please Select Particulars",
                           "Debit Should Tally with Credit. Cannot Save"}));
    EXPECT_EQ(f->Fgrid->row(), 3);
    EXPECT_EQ(f->Fgrid->col(), 0);
    EXPECT_EQ(column(1).mid(0, 3), (QStringList{"100", "0", "-3"}));
    ui::script::clearShown();

    // With sections filled in, only the totals are left to object to: debits are now 100 + 3 = 103
    // against credits of 99.5, so a single message is expected.
    f->Fgrid->setTextMatrix(2, 0, QStringLiteral("CASH"));
    f->Fgrid->setTextMatrix(3, 0, QStringLiteral("CASH"));
    f->Fgrid->setTextMatrix(3, 1, QStringLiteral("3"));
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::shown(), (QStringList{"Debit Should Tally with Credit. Cannot Save"}));
    EXPECT_EQ(count(QStringLiteral("PaymentD")), 0);
    // One LedgerM row is there before any voucher is posted, so 1 means that nothing was added.
    EXPECT_EQ(count(QStringLiteral("LedgerM")), 1);
    ui::script::clearShown();

    f->clear();
    // In binary floating point 10.1 + 20.2 comes out just below 30.3, so comparing the raw sums
    // exactly would refuse a voucher that tallies on paper. The label must show 30.3 and the save
    // must go through.
    line(QStringLiteral("CASH"), QStringLiteral("10.1"), QString());
    line(QStringLiteral("CASH"), QStringLiteral("20.2"), QString());
    line(QStringLiteral("CASH"), QString(), QStringLiteral("30.3"));
    EXPECT_EQ(f->LDr->text(), QStringLiteral("30.3"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(count(QStringLiteral("PaymentD")), 3);
}

// A name alone does not make a voucher. With no lines, save still returns true and clears the
// form, so a true result does not prove that a row was written.
TEST_F(PaymentsForm, EmptyVoucherSavesNothingSilently)
{
    QTest::keyClicks(f->FName, QStringLiteral("Nobody"));
    EXPECT_TRUE(f->save());
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("PaymentD")), 0);
    expectCleared();
}

TEST_F(PaymentsForm, AmountCellsTypeOverThePlaceholderAndEnterAddsRows)
{
    struct Case {
        QString keys, cell;
    };
    // Each pair is what is typed over the placeholder "0" and what the cell must then hold. A
    // minus counts only at the front, so "5-" stays 5, and a leading point gains its zero, so
    // ".25" becomes 0.25.
    const Case cases[] = {{"0.5", "0.5"}, {"-5", "-5"}, {"12", "12"}, {"5-", "5"}, {"0", "0"}, {".25", "0.25"}};
    for (const Case& c : cases) {
        // Clearing each time matters, as the keys would otherwise be added to the amount left by
        // the previous case.
        f->clear();
        f->Fgrid->setFocus();
        f->Fgrid->setRow(1);
        f->Fgrid->setCol(1);
        QTest::keyClick(f->Fgrid, Qt::Key_Backspace);  // any key fills the placeholders first
        EXPECT_EQ(f->Fgrid->textMatrix(1, 1), QStringLiteral("0"));
        EXPECT_EQ(f->Fgrid->textMatrix(1, 2), QStringLiteral("0"));
        QTest::keyClicks(f->Fgrid, c.keys);
        EXPECT_EQ(f->Fgrid->textMatrix(1, 1), c.cell) << c.keys.toStdString();
    }
    // The last case left 0.25, which is four characters, so four presses take them all; the cell
    // must end at "0" and not go blank, and the debit total must follow.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 1), QStringLiteral("0"));
    EXPECT_EQ(f->LDr->text(), QStringLiteral("0"));

    // Enter in the credit cell of the last row adds a row and moves down.
    f->clear();
    f->Fgrid->setFocus();
    // A cleared grid has 10 rows numbered from 0, so row 9 is the last; Enter there must make row
    // 10 and go to its first column.
    f->Fgrid->setRow(9);
    f->Fgrid->setCol(2);
    QTest::keyClick(f->Fgrid, Qt::Key_Return);
    EXPECT_EQ(f->Fgrid->rows(), 11);
    EXPECT_EQ(f->Fgrid->row(), 10);
    EXPECT_EQ(f->Fgrid->col(), 0);
    // Enter fills the placeholders as well, even in the debit cell that was never visited.
    EXPECT_EQ(f->Fgrid->textMatrix(9, 1), QStringLiteral("0"));
}

// The picker offers only sections whose type equals the current mode, and the mode also decides
// which boxes show: invoice number for ALL, number and admission for In Patient, number alone for
// Out Patient.
TEST_F(PaymentsForm, PickersOfEachModeAndTheSectionFrame)
{
    EXPECT_EQ(itemsOf(f->FLoad), (QStringList{"CASH"}));
    f->BInPatient->click();
    // The CASH section present at the start has type ALL, so it is not offered to patients'
    // vouchers.
    EXPECT_TRUE(itemsOf(f->FLoad).isEmpty());
    EXPECT_FALSE(f->FRef->isHidden());
    EXPECT_TRUE(f->FInvoiceNo->isHidden());
    f->BOutPatient->click();
    EXPECT_TRUE(itemsOf(f->FLoad).isEmpty());
    EXPECT_FALSE(f->FRegno->isHidden());
    EXPECT_TRUE(f->FRef->isHidden());

    f->BAll->click();
    f->BAddSection->click();
    EXPECT_FALSE(f->FSection->isHidden());
    // At 15 twips to the pixel, 1000 / 15 = 66.67 rounds to 67 and 1800 / 15 is exactly 120.
    EXPECT_EQ(f->FSection->geometry().topLeft(), QPoint(67, 120));  // 1000, 1800 twips
    EXPECT_EQ(f->FsType->currentText(), QStringLiteral("ALL"));
    f->FrBCancel->click();

    // A section is identified by name and type together. CASH is new under In Patient and
    // accepted, CASH under ALL already exists and is refused, and a name of blanks counts as
    // empty; hence two messages for four attempts.
    addSection(QStringLiteral("CASH"), QStringLiteral("In Patient"));
    addSection(QStringLiteral("CASH"), QStringLiteral("ALL"));
    addSection(QStringLiteral("  "), QStringLiteral("ALL"));
    addSection(QStringLiteral("Refunds"), QStringLiteral("Out Patient"));
    EXPECT_EQ(ui::script::shown(),
              (QStringList{"Section Already Exists Cannot add", "Section Name or Type Cannot be Blank"}));
    EXPECT_TRUE(f->FSection->isHidden());
    EXPECT_TRUE(f->FsName->text().isEmpty());
    // A section of another type waits for its mode.
    EXPECT_EQ(itemsOf(f->FLoad), (QStringList{"CASH"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Type from SectionM order by Type, Name")),
              (QStringList{"CASH|ALL", "CASH|In Patient", "Refunds|Out Patient"}));
    f->BOutPatient->click();
    EXPECT_EQ(itemsOf(f->FLoad), (QStringList{"Refunds"}));

    // The type picked in the frame types the section only: the voucher
    // still posts under the mode it shows.
    f->BAll->click();
    addSection(QStringLiteral("Grants"), QStringLiteral("Out Patient"));
    // Debit and credit on the same line balance by themselves, so this voucher has one line and
    // gives one row in each table.
    line(QStringLiteral("CASH"), QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select GLedger from LedgerM where Code = 'SPECIAL'")), (QStringList{"ALL"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Type from PaymentD")), (QStringList{"ALL"}));
}

// Escape must abandon the frame without storing the name, while Enter walks from name to type to
// remarks to the Save button without saving by itself.
TEST_F(PaymentsForm, FrameKeysAndThePickerFloatingOverTheCell)
{
    f->BAddSection->click();
    QTest::keyClicks(f->FsName, QStringLiteral("Gifts"));
    QTest::keyClick(f->FsName, Qt::Key_Escape);
    EXPECT_TRUE(f->FSection->isHidden());
    EXPECT_TRUE(f->FsName->text().isEmpty());
    // The one section is the CASH already there, so "Gifts" was not kept.
    EXPECT_EQ(count(QStringLiteral("SectionM")), 1);

    f->BAddSection->click();
    QTest::keyClicks(f->FsName, QStringLiteral("Gifts"));
    QTest::keyClick(f->FsName, Qt::Key_Return);
    EXPECT_TRUE(f->FsType->hasFocus());
    QTest::keyClick(f->FsType, Qt::Key_Return);
    EXPECT_TRUE(f->FsRemarks->hasFocus());
    QTest::keyClick(f->FsRemarks, Qt::Key_Return);
    EXPECT_TRUE(f->FrBSave->hasFocus());
    f->FrBSave->click();
    EXPECT_EQ(itemsOf(f->FLoad), (QStringList{"CASH", "Gifts"}));

    // Enter in the postal code box opens the picker over the current cell.
    f->FPin->setFocus();
    QTest::keyClick(f->FPin, Qt::Key_Return);
    EXPECT_FALSE(f->FLoad->isHidden());
    // The expected place is worked out in twips: the grid's corner, plus 50, plus the offset of
    // the cell in column 0 of row 1. The sum is converted to pixels once, at the end, because
    // rounding each part separately could differ by a pixel.
    const QRect grid = f->Fgrid->geometry();
    EXPECT_EQ(f->FLoad->geometry().topLeft(),
              QPoint(ui::px(ui::twips(grid.x()) + 50 + f->Fgrid->colPos(0)),
                     ui::px(ui::twips(grid.y()) + 50 + f->Fgrid->rowPos(1))));
    EXPECT_EQ(f->FLoad->width(), ui::px(4000));
    // The list reads CASH, Gifts, so index 1 is Gifts. Enter then copies it into the cell, hides
    // the picker and moves on to the debit column.
    f->FLoad->setCurrentIndex(1);
    QTest::keyClick(f->FLoad, Qt::Key_Return);
    EXPECT_TRUE(f->FLoad->isHidden());
    EXPECT_EQ(f->Fgrid->textMatrix(1, 0), QStringLiteral("Gifts"));
    EXPECT_EQ(f->Fgrid->col(), 1);
    // Enter in the narration goes to Save.
    QTest::keyClick(f->FNarration, Qt::Key_Return);
    EXPECT_TRUE(f->BSave->hasFocus());
}

// The section picker floated over the grid, driven with the mouse: the
// click on its arrow opens its list without taking the picker away, and
// the section clicked there is the one the row gets.
TEST_F(PaymentsForm, TheSectionPickerTakesAMousePickFromItsOpenList)
{
    addSection(QStringLiteral("Gifts"), QStringLiteral("ALL"));
    f->Fgrid->setFocus();
    f->Fgrid->setCol(0);
    QTest::keyClick(f->Fgrid, Qt::Key_Space);
    // These two are assertions that stop the test, since a mouse pick on a hidden or unfocused
    // picker would show nothing useful.
    ASSERT_FALSE(f->FLoad->isHidden());
    ASSERT_EQ(QApplication::focusWidget(), f->FLoad);
    // Held in a named variable so that it lasts until the end of the test; an unnamed temporary
    // would be destroyed at the end of this statement.
    const tst::DesktopFocusReturn back(f->FLoad);
    tst::clickEntry(f->FLoad, QStringLiteral("Gifts"));
    // A mouse pick changes only the picker's text. The picker stays open and the cell gets the
    // section when Enter is pressed.
    EXPECT_FALSE(f->FLoad->isHidden());
    EXPECT_EQ(f->FLoad->currentText(), QStringLiteral("Gifts"));
    QTest::keyClick(f->FLoad, Qt::Key_Return);
    EXPECT_TRUE(f->FLoad->isHidden());
    EXPECT_EQ(f->Fgrid->textMatrix(1, 0), QStringLiteral("Gifts"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

TEST_F(PaymentsForm, QuotesAreStoredLiterally)
{
    // Holds a quote, a comment mark, a semicolon and an always-true condition, each of which would
    // alter a statement built by joining text. It serves as section name and payer name, so it
    // passes through both the section insert and the voucher insert.
    const QString tricky = QStringLiteral("O'Brien -- ; ' or '1'='1");
    const int patients = count(QStringLiteral("RegM"));
    addSection(tricky, QStringLiteral("ALL"));
    EXPECT_TRUE(itemsOf(f->FLoad).contains(tricky));
    QTest::keyClicks(f->FName, tricky);
    line(QStringLiteral("CASH"), QStringLiteral("5"), QString());
    line(tricky, QString(), QStringLiteral("5"));
    EXPECT_TRUE(f->save());
    // Ascending order puts "Cr" before "Dr", so the credit line with the quoted section is first.
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Particulars from LedgerM where Code = 'SPECIAL' order by DrCr")),
              (QStringList{tricky + "|" + tricky, tricky + "|CASH"}));
    EXPECT_EQ(count(QStringLiteral("SectionM")), 2);
    // One row was there before, and the voucher adds two. The patient count must equal the one
    // taken at the start.
    EXPECT_EQ(count(QStringLiteral("LedgerM")), 3);
    EXPECT_EQ(count(QStringLiteral("RegM")), patients);
}

TEST_F(PaymentsForm, FailingSaveKeepsTheVoucher)
{
    // Renaming the table makes the PaymentD insert fail while LedgerM is still writable, which is
    // the case where half a voucher could be left behind.
    exec(QStringLiteral("alter table PaymentD rename to PaymentOld"));
    line(QStringLiteral("CASH"), QStringLiteral("5"), QStringLiteral("5"));
    QTest::keyClicks(f->FName, QStringLiteral("Kept"));
    EXPECT_FALSE(f->save());
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: ")));
    // Still the single earlier row, so no journal line outlives the failed payment insert.
    EXPECT_EQ(count(QStringLiteral("LedgerM")), 1);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 0), QStringLiteral("CASH"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Kept"));
    // The busy state must be released on the failure path too, not only after a successful save.
    EXPECT_FALSE(f->dbBusy());
}

// Shows that the date and the right are judged when Save is pressed and not when the form opens:
// the same typed voucher stays on screen through two refusals and two changes of login.
TEST_F(PaymentsForm, RightsAndDateAreCheckedAtTheSave)
{
    line(QStringLiteral("CASH"), QStringLiteral("5"), QStringLiteral("5"));
    // The text has the right shape but February has no 31st, so a check of the pattern alone would
    // let it through.
    f->Dt->setText(QStringLiteral("31/02/2026"));
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Invalid Date"));
    tst::logIn(QStringLiteral("clerk2"), {QStringLiteral("Login")});
    f->Dt->setText(QStringLiteral("14/12/2026"));
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: Payments and Receipts"));
    // The section frame asks for the same right as the voucher, and SectionM must stay at its
    // single row.
    addSection(QStringLiteral("Gifts"), QStringLiteral("ALL"));
    EXPECT_EQ(ui::script::last(), QStringLiteral("Right Not Assigned: Payments and Receipts"));
    EXPECT_EQ(count(QStringLiteral("LedgerM")), 1);
    EXPECT_EQ(count(QStringLiteral("SectionM")), 1);
    tst::logIn(QStringLiteral("clerk3"), {QStringLiteral("Login"), QStringLiteral("Payments and Receipts")});
    EXPECT_TRUE(f->save());
    // The row carries clerk3, the user logged in at the save, although the lines were typed under
    // clerk1.
    EXPECT_EQ(rowsOf(QStringLiteral("select UserID, dt from PaymentD")), (QStringList{"clerk3|14/12/2026"}));
}

TEST_F(PaymentsForm, InPatientLookupListsAdmissionsNewestFirst)
{
    tst::patient({.icode = 1002,
                  .name = QStringLiteral("Asha Rao"),
                  .add1 = QStringLiteral("5 Beach Rd"),
                  .add2 = QStringLiteral("Fort"),
                  .city = QStringLiteral("Kochi"),
                  .pin = QStringLiteral("682001")});
    tst::patient({.icode = 1003, .name = QStringLiteral("Ravi")});
    // Several rows with the same episode are the successive states of one admission. Patient 1002
    // gets episode 7 (transfer, then discharge) and episode 12 (transfer, then admitted).
    auto stay = [](int icode, int episode, const QString& status) {
        tst::stay({.icode = icode, .patient = 1002, .episode = episode, .status = status});
    };
    stay(1, 7, QStringLiteral("TRANSFER"));
    stay(2, 7, QStringLiteral("DISCHARGE"));
    stay(3, 12, QStringLiteral("TRANSFER"));
    stay(4, 12, QStringLiteral("ADMITTED"));
    f->BInPatient->click();
    for (const QString& bad : {QString(), QStringLiteral("0"), QStringLiteral("abc")}) {
        f->FRegno->setText(bad);
        QTest::keyClick(f->FRegno, Qt::Key_Return);
        EXPECT_EQ(ui::script::last(), QStringLiteral("Invalid Patient ID"));
    }
    ui::script::clearShown();
    f->FRegno->setText(QStringLiteral("1002"));
    QTest::keyClick(f->FRegno, Qt::Key_Return);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // Four rows give two entries, one per episode, in numeric order from the highest; sorted as
    // text, "7" would come before "12".
    EXPECT_EQ(itemsOf(f->FRef), (QStringList{"12", "7"}));
    EXPECT_EQ(f->FRef->currentText(), QStringLiteral("12"));
    // The status shown is that of the latest row of the chosen episode: row 4 for episode 12, and
    // row 2 for episode 7 further down.
    EXPECT_EQ(f->FStatus->text(), QStringLiteral("ADMITTED"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(f->FPin->text(), QStringLiteral("682001"));
    f->FRef->setCurrentIndex(1);
    f->lookupStatus();
    EXPECT_EQ(f->FStatus->text(), QStringLiteral("DISCHARGE"));

    exec(QStringLiteral("insert into SectionM (Active, Code, Icode, Name, Type) values ('T', 'INS', 1, 'Deposit', 'In Patient')"));
    // Clicking the mode again reloads the picker, which was filled before "Deposit" was inserted.
    f->BInPatient->click();
    f->FRegno->setText(QStringLiteral("1002"));
    QTest::keyClick(f->FRegno, Qt::Key_Return);
    line(QStringLiteral("Deposit"), QStringLiteral("20"), QStringLiteral("20"));
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Type, Regno, RefNo, Name, Add1, city from PaymentD")),
              (QStringList{"In Patient|1002|12|Asha Rao|5 Beach Rd|Kochi"}));
    // RFCode now carries the patient number, where a voucher in ALL mode has 0. A line with both a
    // debit and a credit is marked "Cr".
    EXPECT_EQ(rowsOf(QStringLiteral("select RFCode, GLedger, DrCr from LedgerM where Code = 'SPECIAL'")),
              (QStringList{"1002|In Patient|Cr"}));
    expectCleared();

    // A patient never admitted: his name still comes, with the message.
    f->BOutPatient->click();
    f->FRegno->setText(QStringLiteral("1003"));
    QTest::keyClick(f->FRegno, Qt::Key_Return);
    EXPECT_EQ(ui::script::last(), QStringLiteral("Patient was never Admitted as InPatient"));
    EXPECT_EQ(f->FName->text(), QStringLiteral("Ravi"));
}

// A patient's voucher goes to the patient whose number was looked up with
// Enter, under his registered name and one of his own admissions; a number
// typed since without Enter, a number nobody is registered under and an
// admission left in Ref. by an earlier patient are refused, nothing written,
// the voucher kept on the form. Asha Rao (1002) lies in admission 12; Ravi
// Kumar (1003) was never admitted.
TEST_F(PaymentsForm, APatientsVoucherGoesToThePatientLookedUp)
{
    tst::patient({.icode = 1002, .name = QStringLiteral("Asha Rao"), .add1 = QStringLiteral("5 Beach Rd"),
                  .city = QStringLiteral("Kochi")});
    tst::patient({.icode = 1003, .name = QStringLiteral("Ravi Kumar"), .city = QStringLiteral("Madurai")});
    tst::stay({.icode = 1, .patient = 1002, .episode = 12, .status = QStringLiteral("ADMITTED")});
    // Gives both patient modes the two sections the lines use; the CASH already present is of type
    // ALL and would not be offered in either.
    for (const char* type : {"In Patient", "Out Patient"})
        for (const char* name : {"CASH", "Advance"})
            exec(QStringLiteral("insert into SectionM (Active, Code, Icode, Name, Type) values ('T', 'INS', 1, ?, ?)"),
                 {QString::fromLatin1(name), QString::fromLatin1(type)});
    const QString pressEnter = QStringLiteral("Press Enter in the patient number to load the patient");
    const QString neverAdmitted = QStringLiteral("Patient was never Admitted as InPatient");
    const struct {
        const char* what;
        QPushButton* mode;
        QStringList typed;  // into the number box in turn, each ended by Enter unless it ends in "~"
        QStringList lookups;  // what the lookups said
        QString ref;          // the admission Ref. shows then
        QString refusal;  // "" when saved
        QString row;      // Regno|RefNo|Name|Add1|city of the two PaymentD rows
    } cases[] = {
        {"1002 looked up, retyped as 1003 without Enter", f->BInPatient, {"1002", "1003~"}, {}, "12", pressEnter, ""},
        {"1002 then 1003 looked up, Ref. still 12", f->BInPatient, {"1002", "1003"}, {neverAdmitted}, "12", neverAdmitted, ""},
        {"99999 typed without Enter", f->BInPatient, {"99999~"}, {}, "", pressEnter, ""},
        {"99999 typed without Enter, Out Patient", f->BOutPatient, {"99999~"}, {}, "", pressEnter, ""},
        {"99999 looked up", f->BOutPatient, {"99999"}, {neverAdmitted}, "", "Patient Not Found", ""},
        {"1003 then 1002 looked up", f->BInPatient, {"1003", "1002"}, {neverAdmitted}, "12", "", "1002|12|Asha Rao|5 Beach Rd|Kochi"},
        {"1002 then 1003 looked up, Out Patient", f->BOutPatient, {"1002", "1003"}, {neverAdmitted}, "12", "",
         "1003|0|Ravi Kumar||Madurai"},
    };
    // Refused vouchers stay on the form, so each case relies on the mode button to start afresh.
    // The third case shows it: Ref. must be empty although the second case left it at 12.
    for (const auto& c : cases) {
        QTest::mouseClick(c.mode, Qt::LeftButton);
        ui::script::clearShown();
        for (QString typed : c.typed) {
            // The tilde is a mark for this loop and is stripped before typing. "1003~" types 1003
            // and presses no Enter, so the patient loaded is still 1002.
            const bool enter = !typed.endsWith(QLatin1Char('~'));
            typed.remove(QLatin1Char('~'));
            f->FRegno->setFocus();
            // Selecting the old number makes the typing replace it; otherwise 1003 typed after
            // 1002 would read 10021003.
            f->FRegno->selectAll();
            QTest::keyClicks(f->FRegno, typed);
            if (enter)
                QTest::keyClick(f->FRegno, Qt::Key_Return);
        }
        EXPECT_EQ(ui::script::shown(), c.lookups) << c.what;
        EXPECT_EQ(f->FRef->currentText(), c.ref) << c.what;
        // The name and address are the register's: typing over them takes nothing.
        QTest::keyClicks(f->FName, QStringLiteral("X"));
        QTest::keyClicks(f->FCity, QStringLiteral("X"));
        line(QStringLiteral("CASH"), QStringLiteral("5000"), QString());
        line(QStringLiteral("Advance"), QString(), QStringLiteral("5000"));
        ui::script::clearShown();
        // Cases that save leave their rows behind, so a refusal is checked against the counts
        // taken just before it and not against fixed numbers.
        const int payments = count(QStringLiteral("PaymentD"));
        const int journal = count(QStringLiteral("LedgerM"));
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(ui::script::shown(), QStringList{c.refusal}) << c.what;
            EXPECT_EQ(count(QStringLiteral("PaymentD")), payments) << c.what;
            EXPECT_EQ(count(QStringLiteral("LedgerM")), journal) << c.what;
            EXPECT_EQ(f->Fgrid->textMatrix(2, 0), QStringLiteral("Advance")) << c.what;  // the voucher stays
            // The cursor goes back to the patient number, where the user has to correct the entry.
            EXPECT_TRUE(f->FRegno->hasFocus()) << c.what;
            continue;
        }
        EXPECT_TRUE(ui::script::shown().isEmpty()) << c.what << ui::script::last().toStdString();
        // The highest receipt number picks out the voucher just saved. Its two lines differ only
        // in section and amount, which are not selected, so both rows must be the same. For Out
        // Patient the RefNo is 0 even though Ref. still shows 12.
        EXPECT_EQ(rowsOf(QStringLiteral("select Regno, RefNo, Name, Add1, city from PaymentD where Receiptno = "
                                        "(select max(Receiptno) from PaymentD)")),
                  (QStringList{c.row, c.row}))
            << c.what;
        expectCleared();
    }
}

// The search screen finds its way back by the caller's registered name: that name gives the box,
// and the delivered number is put into it as text.
TEST_F(PaymentsForm, PatientSearchAnswersIntoTheNumberBox)
{
    f->BInPatient->click();
    EXPECT_EQ(registration::searchCaller(QStringLiteral("Payments")).box, QStringLiteral("FRegno"));
    EXPECT_TRUE(registration::deliverPatientNumber(QStringLiteral("Payments"), QStringLiteral("1002")));
    EXPECT_EQ(f->FRegno->text(), QStringLiteral("1002"));
    EXPECT_TRUE(f->FRef->count() == 0);  // nothing runs until Enter
}

TEST_F(PaymentsForm, CollectAppendsLinesAndReturnsOne)
{
    auto* c = ui::forms().access<billing::Collect>(QStringLiteral("Collect"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Collection"));
    // Heading and one blank line. Each append fills the blank line and adds another below, so the
    // grid goes from 2 to 3 to 4 rows.
    EXPECT_EQ(c->Fgrid->rows(), 2);
    EXPECT_EQ(c->UpdateDebits(QStringLiteral("A"), QStringLiteral("B"), 150), 1);
    EXPECT_EQ(c->Fgrid->rows(), 3);
    EXPECT_EQ((QStringList{c->Fgrid->textMatrix(1, 0), c->Fgrid->textMatrix(1, 1), c->Fgrid->textMatrix(1, 2),
                           c->Fgrid->textMatrix(1, 3)}),
              (QStringList{"A", "B", "0", "150"}));
    // Credits go into column 2 and debits into column 3, with "0" in the other one; a negative
    // amount is stored as given.
    EXPECT_EQ(c->UpdateCredits(QStringLiteral("C"), QStringLiteral("D"), -7), 1);
    EXPECT_EQ(c->Fgrid->rows(), 4);
    EXPECT_EQ(c->Fgrid->textMatrix(2, 2), QStringLiteral("-7"));
    EXPECT_EQ(c->Fgrid->textMatrix(2, 3), QStringLiteral("0"));
    c->DrAmount->setText(QStringLiteral("40"));
    c->CrAmount->setText(QStringLiteral("100.5"));
    // Here the balance is credit less debit, 100.5 - 40 = 60.5, the opposite sign to the voucher's
    // own balance label.
    EXPECT_EQ(c->Balance->text(), QStringLiteral("60.5"));
    c->Init->click();
    EXPECT_TRUE(c->Fgrid->textMatrix(1, 0).isEmpty());
    EXPECT_EQ(c->Fgrid->row(), 2);
}

// The section frame knows a section by its name without blanks around it,
// on either engine: "CASH " typed beside the stored CASH is that section,
// never a second one, and a new name is stored and offered without them.
class PaymentsOnBothEngines : public PaymentsFormOn<tst::SchemaDbTest> {};

TEST_P(PaymentsOnBothEngines, ASectionTypedWithBlanksIsTheStoredOne)
{
    // The blank is tried after, before and on both sides of the name. Engines differ in whether
    // trailing blanks count when texts are compared, so the result must not be left to the
    // database.
    for (const char* typed : {"CASH ", " CASH", "  CASH  "}) {
        SCOPED_TRACE(typed);
        ui::script::clearShown();
        addSection(QString::fromLatin1(typed), QStringLiteral("ALL"));
        EXPECT_EQ(ui::script::shown(), QStringList{"Section Already Exists Cannot add"});
    }
    ui::script::clearShown();
    addSection(QStringLiteral(" Gifts "), QStringLiteral("ALL"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    // The brackets make any stored blank visible: an untrimmed name would come back as "[ Gifts
    // ]".
    EXPECT_EQ(rowsOf(QStringLiteral("select '[' || Name || ']', Type from SectionM order by Name")),
              (QStringList{"[CASH]|ALL", "[Gifts]|ALL"}));
    EXPECT_EQ(itemsOf(f->FLoad), (QStringList{"CASH", "Gifts"}));
}

// A TEST_P body runs only when its suite is instantiated, so without this line the test above
// would not run on either engine.
TEST_ON_BOTH_ENGINES(PaymentsOnBothEngines);

}  // namespace
