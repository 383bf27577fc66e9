// The ward medicine issue: the form driven as a ward clerk would (lookup,
// lines, the Qty editor, Remove Item, Clear, Save), the save without a
// window on both engines, and many workstations issuing at once.
#include "admission_fixture.h"
#include "support/printed.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/wardmed.h"
#include "inpatient/wardmed_data.h"
#include "inpatient/wardmedcells.h"
#include "registration/admission.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>

using tst::exec;
using tst::itemsOf;
using tst::rowsOf;
using tst::scalar;

namespace {

// Pins the two pure helpers behind the Qty cell without opening a window. The key helper takes the
// cell's text and one key and returns the new text; a refused key returns the text unchanged, so
// callers need no separate error path.
TEST(WardMedQty, KeysFollowTheCellRules)
{
    struct Case {
        const char* cell;
        QChar key;
        const char* after;
    };
    // A minus goes into an empty cell but not after "1" or "-". The eighth digit is taken and a
    // ninth refused, yet a point still goes in after eight digits. Character 8 drops the last
    // character and does nothing to an empty cell, 27 empties the cell, and a letter is ignored.
    // Points are not counted, so "1.." becomes "1...".
    const Case cases[] = {
        {"", QChar(u'-'), "-"},          {"1", QChar(u'-'), "1"},          {"-", QChar(u'-'), "-"},
        {"12345678", QChar(u'9'), "12345678"}, {"12345678", QChar(u'.'), "12345678."},
        {"1234567", QChar(u'8'), "12345678"}, {"1.5", QChar(8), "1."},       {"", QChar(8), ""},
        {"12", QChar(27), ""},           {"12", QChar(u'a'), "12"},         {"1", QChar(u'.'), "1."},
        {"1..", QChar(u'.'), "1..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inpatient::qtyAfterKey(QString::fromLatin1(c.cell), c.key), QString::fromLatin1(c.after))
            << c.cell << " + " << int(c.key.unicode());
    // The amount is quantity times rate as text with two decimals, 1.5 x 10.00 giving 15.00, and
    // it keeps the sign of a return. An empty quantity or an empty rate counts as zero, so a
    // half-filled line still shows 0.00.
    EXPECT_EQ(inpatient::lineAmountText(QStringLiteral("1.5"), QStringLiteral("10.00")), "15.00");
    EXPECT_EQ(inpatient::lineAmountText(QStringLiteral("-2"), QStringLiteral("2.50")), "-5.00");
    EXPECT_EQ(inpatient::lineAmountText(QString(), QStringLiteral("2.50")), "0.00");
    EXPECT_EQ(inpatient::lineAmountText(QStringLiteral("3"), QString()), "0.00");
}

// Tests of the window itself. The helpers send key events to the widgets, so the form's own
// handlers do the work, and the checks then read its public controls and the tables behind them.
class WardMedForm : public tst::SchemaTest {
protected:
    // The base set-up comes first because the seeding below needs the schema. Later expectations
    // rest on these rows: patient 1002 lies in Ward A bed 1, Paracetamol starts with 4 already
    // issued while the others start at 0, and Gauze has neither batch nor expiry, so its last two
    // cells stay blank.
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<inpatient::WardMed>(QStringLiteral("WardMed"));
        // The second right is the one Save asks for; a user holding just "Login" is turned away in
        // SaveRefusesWritingNothing.
        tst::logIn(QStringLiteral("nurse1"), {QStringLiteral("Login"), QStringLiteral("Ward Medicine")});
        iptest::standardSite();
        iptest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), 4);
        iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("5"), 100, 10, 0);
        iptest::patient(1002, QStringLiteral("P1002"), QStringLiteral("T"));
        iptest::admit(1002, QStringLiteral("Ward A"), QStringLiteral("1"));
        iptest::item(QStringLiteral("Paracetamol"), 2.5, QStringLiteral("B1"), QDate(2027, 3, 31), 4);
        iptest::item(QStringLiteral("Saline"), 45, QStringLiteral("S7"), QDate(2027, 6, 30));
        iptest::item(QStringLiteral("Gauze"), 10, QString(), QDate());
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // Looks the form up without showing it and may give null, which is why the print recorder
    // tests the result before reading the boxes.
    inpatient::WardMed* form() { return dynamic_cast<inpatient::WardMed*>(ui::forms().find(QStringLiteral("WardMed"))); }
    inpatient::WardMed* open()
    {
        auto* f = dynamic_cast<inpatient::WardMed*>(ui::forms().show(QStringLiteral("WardMed")));
        // Qt gives keyboard focus to widgets of the active window, so without this the hasFocus
        // checks and the focus moves between patient box, item list and grid would not hold.
        QApplication::setActiveWindow(f);
        return f;
    }
    // Return is what loads the patient. Text put in the box without it leaves the previously
    // loaded patient in place, a difference the save tests rely on.
    static void lookup(inpatient::WardMed* f, const QString& number)
    {
        f->FRFICode->setFocus();
        f->FRFICode->clear();
        QTest::keyClicks(f->FRFICode, number);
        QTest::keyClick(f->FRFICode, Qt::Key_Return);
    }
    // Return in the list adds the line and leaves the grid's cursor on its Qty cell, so the
    // quantity can be typed at once; Return in the grid hands the focus back to the list. The item
    // must be in the list, since first() needs a match. An empty qty leaves the cell blank.
    static void addItem(inpatient::WardMed* f, const QString& item, const QString& qty)
    {
        f->LItems->setFocus();
        f->LItems->setCurrentItem(f->LItems->findItems(item, Qt::MatchExactly).first());
        QTest::keyClick(f->LItems, Qt::Key_Return);
        QTest::keyClicks(f->Fgrid, qty);
        QTest::keyClick(f->Fgrid, Qt::Key_Return);
    }
    // Cells come in the order SL, Item Name, Qty, Rate, Amount, Batch, Expiry; row 0 gives the
    // headings.
    static QStringList line(const inpatient::WardMed* f, int row)
    {
        QStringList out;
        for (int c = 0; c < 7; ++c)
            out << f->Fgrid->textMatrix(row, c);
        return out;
    }

    // Each issue printed, with the patient box and the total at that moment.
    QStringList printed;
    // The lambda runs at the moment of printing, so what it notes shows whether the form had been
    // cleared by then. It is declared after the list it fills, so it is destroyed first and cannot
    // write to a dead list.
    tst::PrintedDocuments recorder{[this](const QString& name, const QString& key) {
        printed << name + "|" + key + "|" + (form() ? form()->FRFICode->text() + form()->FTotal->text() : "");
    }};
};

TEST_F(WardMedForm, LoadsItsListsAndGrid)
{
    inpatient::WardMed* f = open();
    EXPECT_EQ(f->windowTitle(), "Ward Medicine");
    EXPECT_EQ(f->FromWard->currentIndex(), -1);
    EXPECT_TRUE(itemsOf(f->FromWard).contains("Ward B"));
    // The items come back in name order although the set-up seeds Paracetamol, Saline and then
    // Gauze.
    EXPECT_EQ(itemsOf(f->LItems), (QStringList{"Gauze", "Paracetamol", "Saline"}));
    EXPECT_EQ(itemsOf(f->FDoctor), (QStringList{" ", "Dr Iyer", "Dr Rao"}));
    // Seven rows are the heading and six for lines. NextRow is the row that the next added line
    // will take, so it starts at 1.
    EXPECT_EQ(f->Fgrid->rows(), 7);
    EXPECT_EQ(f->Fgrid->cols(), 7);
    EXPECT_EQ(line(f, 0), (QStringList{"SL", "Item Name", "Qty", "Rate", "Amount", "Batch", "Expiry"}));
    EXPECT_EQ(f->NextRow, 1);
    EXPECT_EQ(f->FTotal->text(), "");
    EXPECT_TRUE(f->FRDICode->isHidden());
}

TEST_F(WardMedForm, LookupLoadsAnAdmittedPatientOrEmptiesTheNumber)
{
    iptest::patient(1003, QStringLiteral("P1003"), QStringLiteral("T"));
    iptest::patient(1004, QStringLiteral("P1004"), QStringLiteral("T"));
    // The doctor's name is deliberately one that the doctor list does not hold, for the last check
    // of this test. Patient 1003 above is registered but gets no admission.
    iptest::admit(1004, QStringLiteral("Ward B"), QStringLiteral("5"), QStringLiteral("Dr Gone"));
    inpatient::WardMed* f = open();
    lookup(f, QStringLiteral("1002"));
    EXPECT_EQ(f->FName->text(), "P1002");
    EXPECT_EQ(f->FWard->text(), "Ward A");
    EXPECT_EQ(f->FBedno->text(), "1");
    EXPECT_EQ(f->FDoctor->currentText(), "Dr Iyer");
    EXPECT_EQ(f->FRDICode->text(), "1");
    EXPECT_EQ(f->FAge->text(), "46");
    EXPECT_EQ(f->FCompany->text(), "GENERAL");
    // A successful lookup moves on to the item list with its first row current, so the clerk can
    // pick an item straight away.
    EXPECT_TRUE(f->LItems->hasFocus());
    EXPECT_EQ(f->LItems->currentRow(), 0);
    EXPECT_EQ(f->loadedPatient(), 1002);

    // Not admitted, unknown, not a number: the number is emptied, the rest kept.
    for (const char* typed : {"1003", "4711", "abc", ""}) {
        lookup(f, QString::fromLatin1(typed));
        EXPECT_EQ(f->FRFICode->text(), "") << typed;
        EXPECT_TRUE(f->FRFICode->hasFocus()) << typed;
        EXPECT_EQ(f->FName->text(), "P1002") << typed;
        EXPECT_EQ(f->FWard->text(), "Ward A") << typed;
    }
    // The four failed lookups gave no message box; the emptied number and the focus kept in its
    // box are the whole answer to the clerk.
    EXPECT_TRUE(ui::script::shown().isEmpty());

    // An episode doctor not in the list selects the blank entry.
    lookup(f, QStringLiteral("1004"));
    EXPECT_EQ(f->FName->text(), "P1004");
    EXPECT_EQ(f->FWard->text(), "Ward B");
    EXPECT_EQ(f->FDoctor->currentText(), " ");
}

TEST_F(WardMedForm, LinesQtyEditorRemoveAndClear)
{
    inpatient::WardMed* f = open();
    lookup(f, QStringLiteral("1002"));
    addItem(f, QStringLiteral("Paracetamol"), QStringLiteral("1.5"));
    // 1.5 x 2.50 gives 3.75, and Rate, Batch and Expiry are filled from the item's own record.
    EXPECT_EQ(line(f, 1), (QStringList{"1", "Paracetamol", "1.5", "2.50", "3.75", "B1", "31/03/2027"}));
    // The expiry date, like every cell, is shown whole.
    EXPECT_TRUE(ui::captionFaults(f).filter(QStringLiteral("Fgrid ")).isEmpty())
        << ui::captionFaults(f).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f->FTotal->text(), "3.75");
    EXPECT_FALSE(f->FTotal->isEnabled());
    EXPECT_TRUE(f->LItems->hasFocus());
    addItem(f, QStringLiteral("Gauze"), QStringLiteral("-2"));
    // A negative quantity is a return: -2 x 10.00 gives -20.00, and the total becomes 3.75 - 20.00
    // = -16.25.
    EXPECT_EQ(line(f, 2), (QStringList{"2", "Gauze", "-2", "10.00", "-20.00", "", ""}));
    EXPECT_EQ(f->FTotal->text(), "-16.25");
    // Escape empties the cell: Amount 0.00.
    f->Fgrid->setFocus();
    // The Qty editor works on the current cell, so the row and column are set before the key is
    // sent.
    f->Fgrid->setRow(2);
    f->Fgrid->setCol(2);
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    EXPECT_EQ(f->Fgrid->textMatrix(2, 4), "0.00");
    EXPECT_EQ(f->FTotal->text(), "3.75");
    // A key in another column changes nothing.
    f->Fgrid->setCol(1);
    QTest::keyClicks(f->Fgrid, QStringLiteral("7"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 2), "");

    // These three take rows 3 to 5, which leaves row 6 blank and the grid still at seven rows.
    addItem(f, QStringLiteral("Saline"), QStringLiteral("1"));
    addItem(f, QStringLiteral("Saline"), QStringLiteral("1"));
    addItem(f, QStringLiteral("Saline"), QStringLiteral("1"));
    EXPECT_EQ(f->Fgrid->rows(), 7);
    addItem(f, QStringLiteral("Saline"), QStringLiteral("1"));  // the sixth line appends a row
    EXPECT_EQ(f->Fgrid->rows(), 8);
    addItem(f, QStringLiteral("Saline"), QStringLiteral("1"));
    // One blank row is kept below the last line: the sixth line fills row 6 and adds row 7, the
    // seventh fills row 7 and adds row 8. NextRow then points at that blank row 8.
    EXPECT_EQ(f->Fgrid->rows(), 9);
    EXPECT_EQ(f->NextRow, 8);

    // Removing the second line renumbers the rest and totals again.
    f->Fgrid->setRow(2);
    f->BremoveItem->click();
    EXPECT_EQ(f->NextRow, 7);
    EXPECT_EQ(f->Fgrid->textMatrix(2, 1), "Saline");
    EXPECT_EQ(f->Fgrid->textMatrix(6, 0), "6");
    // With Gauze gone, one Paracetamol line of 3.75 and five Saline lines of 45.00 remain: 3.75 +
    // 225.00 = 228.75. The former row 7 has moved up to row 6 and carries the number 6.
    EXPECT_EQ(f->FTotal->text(), "228.75");
    // On a blank row nothing is removed.
    f->Fgrid->setRow(7);
    f->BremoveItem->click();
    EXPECT_EQ(f->NextRow, 7);
    EXPECT_TRUE(f->Fgrid->hasFocus());

    f->FromWard->setCurrentIndex(f->FromWard->findText(QStringLiteral("Ward B")));
    // Clear keeps the issuing ward, so a clerk can go on to the next patient of the same ward. The
    // rest goes back to a blank issue, with two differences from a fresh form: the total reads "0"
    // instead of being empty, and the doctor stands on the blank entry. The loaded patient becomes
    // 0, which makes Save refuse until another lookup.
    f->BClear->click();
    EXPECT_EQ(f->FTotal->text(), "0");
    EXPECT_EQ(f->Fgrid->rows(), 7);
    EXPECT_EQ(f->NextRow, 1);
    EXPECT_EQ(line(f, 1), QStringList(7, QString()));
    EXPECT_EQ(f->FromWard->currentText(), "Ward B");
    EXPECT_EQ(f->FDoctor->currentText(), " ");
    EXPECT_EQ(f->FName->text(), "");
    EXPECT_EQ(f->loadedPatient(), 0);

    // With no item highlighted Enter adds no line.
    f->LItems->setCurrentItem(nullptr);
    f->LItems->clearSelection();
    f->LItems->setFocus();
    QTest::keyClick(f->LItems, Qt::Key_Return);
    EXPECT_EQ(f->NextRow, 1);
    EXPECT_EQ(line(f, 1), QStringList(7, QString()));
}

// A quantity whose amount could not be counted in cents is refused as it is
// typed: the cell keeps the quantity that goes with the amount beside it.
TEST_F(WardMedForm, AQuantityPastWhatCanBeCountedPutsTheCellBack)
{
    iptest::item(QStringLiteral("Implant"), 10000000, QString(), QDate());
    inpatient::WardMed* f = open();
    lookup(f, QStringLiteral("1002"));
    addItem(f, QStringLiteral("Implant"), QStringLiteral("999999"));
    // None of the six digits was refused on the way, so the single message expected further down
    // belongs to the seventh.
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(line(f, 1).mid(2, 3), (QStringList{"999999", "10000000.00", "9999990000000.00"}));
    // Return at the end of addItem moved the focus to the list, so the cursor is put back on the
    // line's Qty cell.
    f->Fgrid->setFocus();
    f->Fgrid->setRow(1);
    f->Fgrid->setCol(2);
    // In cents the accepted amount is 999,999,000,000,000, while one more digit would make it
    // 9,999,999,000,000,000. The refusal restores quantity, amount and total together, so the
    // three keep agreeing.
    QTest::keyClicks(f->Fgrid, QStringLiteral("9"));  // 9999999 x 10000000 cannot be counted
    EXPECT_EQ(ui::script::shown(), QStringList{"ERROR No.: 6\nOverflow"});
    EXPECT_EQ(line(f, 1).mid(2, 3), (QStringList{"999999", "10000000.00", "9999990000000.00"}));
    EXPECT_EQ(f->FTotal->text(), QStringLiteral("9999990000000.00"));
}

TEST_F(WardMedForm, SavePostsTheIssueAndPrintsWhenTheSwitchIsOn)
{
    // The order of the passes matters: the first issue of the test takes receipt 10002 and the
    // second 10003, which is why the receipt is computed as 10002 + crc.
    for (int crc : {0, 1}) {
        exec(QStringLiteral("update HospitalM set CRC = ? where Name = 'Ward Medicine'"), {crc});
        printed.clear();
        inpatient::WardMed* f = open();
        f->FromWard->setCurrentIndex(f->FromWard->findText(QStringLiteral("Ward A")));
        lookup(f, QStringLiteral("1002"));
        addItem(f, QStringLiteral("Paracetamol"), QStringLiteral("10"));
        addItem(f, QStringLiteral("Saline"), QStringLiteral("2"));
        addItem(f, QStringLiteral("Gauze"), QString());  // no quantity: not written
        // The total box is disabled in normal use, so it has to be enabled before the test can
        // plant a wrong figure. The rows below still carry 10 x 2.50 + 2 x 45.00 = 115, worked out
        // from the lines.
        f->FTotal->setEnabled(true);
        f->FTotal->setText(QStringLiteral("1.00"));  // typed over: never read
        f->BSave->click();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        const int receipt = 10002 + crc;
        if (crc)
            EXPECT_EQ(printed, QStringList{"Ward Item Issue| 10003|0"});  // after the form was cleared
        else
            EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(f->FRFICode->text(), "");
        EXPECT_EQ(f->FromWard->currentText(), "Ward A");
        // The "[" put before the narration makes its leading blank visible in the comparison. One
        // issue gives two journal rows under one receipt, numbered 2 for the debit and 5 for the
        // credit, with equal amounts.
        EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, '[' || Narration, "
                                        "DrAmount, CrAmount, Company, Type, UserID, Dateup, TimeUp from LedgerM "
                                        "where ReceiptNo = ? order by Icode"),
                         {receipt}),
                  (QStringList{"T|WMed|2|1002|Dr|P1002|Sundary Debtors|Pharmacy|[ Being Amt received for Pharmacy Sale|"
                               "115|0|GENERAL|R|nurse1|14/12/2026|09:15:30",
                               "T|WMed|5|1002|Cr|P1002|WARD|Ward A|[ Being Amt debited for Ward Issue|0|115|GENERAL|R|"
                               "nurse1|14/12/2026|09:15:30"}));
        EXPECT_EQ(rowsOf(QStringLiteral("select * from PharmacyM where ReceiptNo = ?"), {receipt}),
                  QStringList{QStringLiteral("T|09:15:30|1|Ward A|%1|0|OT Med|1002|1|P1002|46|X|Dr Iyer|GENERAL|115|0|"
                                             "OT Med|115|nurse1|14/12/2026")
                                  .arg(receipt)});
        EXPECT_EQ(rowsOf(QStringLiteral("select Code, ICode, RFICode, slno, itemname, rate, qty, amount, batch, expirydate, "
                                        "UserID, DateUp from PharmacyD where ReceiptNo = ? order by slno"),
                         {receipt}),
                  (QStringList{"09:15:30|1|1002|1|Paracetamol|2.5|10|25|B1|31/03/2027|nurse1|14/12/2026",
                               "09:15:30|1|1002|2|Saline|45|2|90|S7|30/06/2027|nurse1|14/12/2026"}));
    }
    // Both passes count: Paracetamol goes from 4 to 4 + 10 + 10 = 24 and Saline from 0 to 2 + 2 =
    // 4. Gauze had no quantity and stays at 0.
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Issue from ItemsM order by Name")),
              (QStringList{"Gauze|0", "Paracetamol|24", "Saline|4"}));
}

// One form is carried through the refusals, each step mending the last obstacle and setting up the
// next. The lines survive every refusal, so the final save can use what was entered at the start.
TEST_F(WardMedForm, SaveRefusesWritingNothing)
{
    inpatient::WardMed* f = open();
    f->BSave->click();  // empty form
    EXPECT_EQ(ui::script::last(), "Press Enter in the patient number to load the patient");
    lookup(f, QStringLiteral("1002"));
    addItem(f, QStringLiteral("Paracetamol"), QStringLiteral("3"));
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), "Select the Ward Name");
    f->FromWard->setCurrentIndex(0);
    // The box now disagrees with the loaded patient, so Save refuses rather than post to either.
    // Setting it back to 1002 is enough to go on, because that patient is still the one loaded.
    f->FRFICode->setText(QStringLiteral("1003"));  // typed, not looked up
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), "Press Enter in the patient number to load the patient");
    f->FRFICode->setText(QStringLiteral("1002"));
    // The right is looked up for whoever is logged in when Save is clicked, not for the user who
    // opened the form.
    tst::logIn(QStringLiteral("nurse2"), {QStringLiteral("Login")});
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), "Right Not Assigned: Ward Medicine");
    tst::logIn(QStringLiteral("nurse1"), {QStringLiteral("Login"), QStringLiteral("Ward Medicine")});
    // Discharged meanwhile: refused inside the save.
    exec(QStringLiteral("update IPPatientD set Status = 'DISCHARGE'"));
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), registration::admissionChangedMessage());
    exec(QStringLiteral("update IPPatientD set Status = 'ADMITTED'"));
    f->Fgrid->setRow(1);
    f->Fgrid->setCol(2);
    // Emptying the one quantity leaves a line with nothing to issue, which counts as no line at
    // all.
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), "No Item to Issue");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Code = 'WMed'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 0);
    // Paracetamol still stands at its seeded 4, so no refused attempt touched the stock figure.
    EXPECT_EQ(scalar(QStringLiteral("select Issue from ItemsM where Name = 'Paracetamol'")).toDouble(), 4);
    // A good save, then a second click on the emptied form posts nothing.
    QTest::keyClicks(f->Fgrid, QStringLiteral("3"));
    f->BSave->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 1);
    f->BSave->click();
    EXPECT_EQ(ui::script::last(), "Press Enter in the patient number to load the patient");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 1);
}

// Builds an issue that agrees with the patient and admission seeded by WardIssueSave, so the
// save's own check of the admission passes. Each line lists its number, item, rate, quantity,
// batch and expiry text.
inpatient::WardIssue issueOf(int patient, std::vector<inpatient::WardIssueLine> lines)
{
    inpatient::WardIssue i;
    i.patient = patient;
    i.stay = 1;  // the first admission of the test, as its only one
    i.episode = 1;
    i.name = QStringLiteral("P%1").arg(patient);
    i.company = QStringLiteral("GENERAL");
    i.doctor = QStringLiteral("Dr Iyer");
    i.age = 46;
    i.ward = QStringLiteral("Ward A");
    i.userId = QStringLiteral("nurse1");
    i.lines = std::move(lines);
    return i;
}

// Tests of the save without a window, run on both engines. No form is registered and nobody is
// logged in; the user comes with the issue itself.
class WardIssueSave : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip in the base set-up ends just that function, so it has to be tested here before
        // seeding a database that may not be there.
        if (IsSkipped())
            return;
        iptest::standardSite();
        iptest::patient(1002, QStringLiteral("P1002"), QStringLiteral("T"));
        iptest::admit(1002, QStringLiteral("Ward A"), QStringLiteral("1"));
        iptest::item(QStringLiteral("Paracetamol"), 2.5, QStringLiteral("B1"), QDate(2027, 3, 31));
        iptest::item(QStringLiteral("Saline"), 45, QStringLiteral("S7"), QDate(2027, 6, 30));
    }
};

TEST_P(WardIssueSave, AmountsInCentsEmptyExpiryNullAndAFailureLeavesNothing)
{
    {
        db::OpenScope r(R());
        const inpatient::WardIssueSaved s = inpatient::saveWardIssue(
            *r,
            issueOf(1002, {{1, QStringLiteral("Paracetamol"), 0.125, 3, QStringLiteral("B1"), QString()},
                           {3, QStringLiteral("Saline"), 45, -1, QStringLiteral("S7"), QStringLiteral("30/06/2027")}}),
            tst::fixedNow());
        EXPECT_EQ(s.receiptNo, 10002);
        // Each line is rounded to cents before adding: 0.125 x 3 = 0.375 becomes 0.38, and 0.38 -
        // 45 = -44.62. The line numbers 1 and 3 are stored as given, gap included.
        EXPECT_DOUBLE_EQ(s.total.value(), -44.62);
        EXPECT_FALSE(s.print);
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, amount, expirydate from PharmacyD order by slno")),
              (QStringList{"1|0.38|<null>", "3|-45|30/06/2027"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select sum(DrAmount), sum(CrAmount) from LedgerM where ReceiptNo = 10002")),
              QStringList{"-44.62|-44.62"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Issue from ItemsM order by Name")),
              (QStringList{"Paracetamol|3", "Saline|-1"}));

    // A text too long for its column fails after the journal lines and the header.
    {
        db::OpenScope r(R());
        // The first line is good and the second carries the overlong batch. The counts below stay
        // at those of the earlier issue, and Saline stays at -1 instead of rising to 1, so the
        // whole issue is undone and not just the failing line.
        EXPECT_ANY_THROW(inpatient::saveWardIssue(
            *r,
            issueOf(1002, {{1, QStringLiteral("Saline"), 45, 2, QStringLiteral("S7"), QString()},
                           {2, QStringLiteral("Paracetamol"), 1, 1, QString(41, QLatin1Char('b')), QString()}}),
            tst::fixedNow()));
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM where Code = 'WMed'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyM")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PharmacyD")).toInt(), 2);
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Issue from ItemsM order by Name")),
              (QStringList{"Paracetamol|3", "Saline|-1"}));
}

// A worked example whose journal rows are those the issue has always
// written, column by column: its own line numbers 2 and 5 whatever the
// journal holds, the narrations with their leading blank, the issuing ward as
// the credit line's particulars and every amount in whole cents.
TEST_P(WardIssueSave, JournalRowsOfAWorkedExample)
{
    // An unrelated row with a high Icode and a low receipt number shows that neither is used to
    // number the new issue: its rows are still 2 and 5 and its receipt 10002.
    exec(QStringLiteral("insert into LedgerM (Active, Code, Icode, ReceiptNo) values ('F', 'OLD', 740, 12)"));
    inpatient::WardIssue issue =
        issueOf(1002, {{1, QStringLiteral("Paracetamol"), 0.125, 3, QStringLiteral("B1"), QString()},
                       {2, QStringLiteral("Saline"), 45, 2, QStringLiteral("S7"), QString()},
                       {3, QStringLiteral("Saline"), 45, 0, QStringLiteral("S7"), QString()},
                       {4, QStringLiteral("Paracetamol"), 2.5, -1, QStringLiteral("B1"), QString()}});
    // Apostrophes and a comma in the name and ward must reach the journal unchanged.
    issue.name = QStringLiteral("D'Souza, Anil");
    issue.ward = QStringLiteral("Ward 'A'");
    {
        db::OpenScope r(R());
        const inpatient::WardIssueSaved s = inpatient::saveWardIssue(*r, issue, tst::fixedNow());
        EXPECT_EQ(s.receiptNo, 10002);
        // The lines give 0.38 + 90.00 + 0.00 - 2.50 = 87.88.
        EXPECT_DOUBLE_EQ(s.total.value(), 87.88);
    }
    EXPECT_EQ(tst::journalRows(QStringLiteral("WMed")),
              (QStringList{"T|WMed|2|1002|Dr|D'Souza, Anil|Sundary Debtors|Pharmacy|"
                           "[ Being Amt received for Pharmacy Sale]|87.88|0|10002|GENERAL|R|nurse1|14/12/2026|09:15:30",
                           "T|WMed|5|1002|Cr|D'Souza, Anil|WARD|Ward 'A'|"
                           "[ Being Amt debited for Ward Issue]|0|87.88|10002|GENERAL|R|nurse1|14/12/2026|09:15:30"}));
    // A return larger than the issue posts a negative total on both lines.
    {
        db::OpenScope r(R());
        inpatient::saveWardIssue(
            *r, issueOf(1002, {{1, QStringLiteral("Saline"), 45, -1, QStringLiteral("S7"), QString()}}),
            tst::fixedNow());
    }
    // The debit row stays a debit and the credit row a credit, both with -45; the sides are not
    // swapped to make the amounts positive.
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DrCr, GLedger, Particulars, DrAmount, CrAmount from LedgerM "
                                    "where ReceiptNo = 10003 order by Icode")),
              (QStringList{"2|Dr|Sundary Debtors|Pharmacy|-45|0", "5|Cr|WARD|Ward A|0|-45"}));
}

// One workstation saving ward issues. Runs only as a child of the test below.
TEST(WardIssueWorker, Saves)
{
    // The parent passes the database through the environment. In an ordinary run the variable is
    // absent and the test skips itself.
    const QString cs = qEnvironmentVariable("CORVALENTA_WMED_WORKER_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the concurrency test";
    db::D().configure(cs);
    const int count = qEnvironmentVariableIntValue("CORVALENTA_WMED_WORKER_COUNT");
    // There are no assertions here: an exception from a save fails this test, and the parent sees
    // it as a nonzero exit code. One issue is worth 1 x 2.50 + 2 x 45.00 = 92.50.
    for (int i = 0; i < count; ++i) {
        db::OpenScope r(db::D().R());
        inpatient::saveWardIssue(*r,
                                 issueOf(1002, {{1, QStringLiteral("Paracetamol"), 2.5, 1, QStringLiteral("B1"), QString()},
                                                {2, QStringLiteral("Saline"), 45, 2, QStringLiteral("S7"), QString()}}),
                                 QDateTime::currentDateTime());
    }
    db::D().R().disconnect();
}

// Real processes are used so that the saves compete through separate connections, as workstations
// do. The parent lets go of its own connection before starting them.
TEST_P(WardIssueSave, WorkstationsSavingAtOnceTakeDistinctReceipts)
{
    const int workers = 6, each = 15;
    db::D().R().disconnect();
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < workers; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVALENTA_WMED_WORKER_DB"), connectionString());
        env.insert(QStringLiteral("CORVALENTA_WMED_WORKER_COUNT"), QString::number(each));
        p->setProcessEnvironment(env);
        // Both output streams are joined so that a failing child's whole report can be shown
        // beside its exit code.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WardIssueWorker.Saves")});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        // If a child does not finish in time the test ends here, and destroying the QProcess
        // objects kills those still running.
        ASSERT_TRUE(p->waitForFinished(280000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    const int n = workers * each;
    // With 6 x 15 = 90 issues there must be 180 journal rows and 90 receipts running from 10002 to
    // 10091. Count, minimum and maximum together rule out both duplicates and gaps.
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*), count(distinct ReceiptNo), min(ReceiptNo), max(ReceiptNo) "
                                    "from LedgerM where Code = 'WMed'")),
              QStringList{QStringLiteral("%1|%2|10002|%3").arg(2 * n).arg(n).arg(10001 + n)});
    // Counts the receipts that are not a balanced pair of rows with a debit of 92.5, so zero means
    // no issue was half written or mixed with another.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Code = 'WMed' group by "
                                    "ReceiptNo having count(*) <> 2 or abs(sum(DrAmount) - sum(CrAmount)) > 0.001 or "
                                    "sum(DrAmount) <> 92.5) x"))
                  .toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct ReceiptNo) from PharmacyM")).toInt(), n);
    // Updates lost between workstations would leave these below 90 and 180.
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Issue from ItemsM order by Name")),
              (QStringList{QStringLiteral("Paracetamol|%1").arg(n), QStringLiteral("Saline|%1").arg(2 * n)}));
}

// Value-parameterised tests run just for the engines they are instantiated with, so the TEST_P
// cases above depend on this line.
TEST_ON_BOTH_ENGINES(WardIssueSave);

}  // namespace
