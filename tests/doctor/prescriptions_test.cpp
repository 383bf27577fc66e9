// Prescriptions: written, revised and reopened through the doctor's
// window, and the save itself on both engines, also from several processes.
#include "doctor_fixture.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/scaling.h"
#include "common/ui/twips.h"
#include "doctor/docmod.h"
#include "doctor/docmod_data.h"
#include "guard/storedsql.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using tst::rowsOf;
using tst::scalar;

namespace {

QString text(int length, QChar fill = QLatin1Char('a'))
{
    QString s;
    // Every tenth character is a digit that counts the tens: index 9 gives '0', index 19 gives
    // '1', index 99 gives '9' and index 109 '0' again. A piece lost, repeated or out of order
    // therefore changes the text, and the text holds no blanks unless `fill` is one.
    for (int i = 0; i < length; ++i)
        s += i % 10 == 9 ? QChar(QLatin1Char('0' + (i / 10) % 10)) : fill;
    return s;
}

// Registers the form, logs in and seeds two patients, but leaves the window closed: a test calls
// open() itself, so it can first put rows in the table or choose to load nobody.
class Prescriptions : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<doctor::DocMod>(QStringLiteral("DocMod"));
        tst::logIn(QStringLiteral("drasha"), {QStringLiteral("Login"), QStringLiteral("Doctors Module")});
        seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary Joseph"), QDate(1980, 1, 1), QStringLiteral("F"));
        seed::patient(QStringLiteral("T"), 10002, QStringLiteral("John Paul"), QDate(1970, 1, 1), QStringLiteral("M"));
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    doctor::DocMod* open(const QString& patient = QStringLiteral("10001"))
    {
        auto* f = dynamic_cast<doctor::DocMod*>(ui::forms().show(QStringLiteral("DocMod")));
        QApplication::setActiveWindow(f);
        // Return runs the lookup that loads the patient. An empty `patient` skips it and gives a
        // window with nobody loaded.
        if (!patient.isEmpty()) {
            f->FRegno->setText(patient);
            QTest::keyClick(f->FRegno, Qt::Key_Return);
        }
        return f;
    }
    // Works as a new prescription through the buttons. After an accepted save the editor is closed
    // and the list is shown; after a refused one the editor stays open with its text.
    static void write(doctor::DocMod* f, const QString& t)
    {
        f->BNewPrescription->click();
        f->FPrescrip->setPlainText(t);
        f->BSavePrescrip->click();
    }
    // Opens the list row whose Index is `number`.
    static void openRow(doctor::DocMod* f, int number)
    {
        // Starts at 1 because row 0 holds the headings.
        for (int r = 1; r < f->Fgrid->rows(); ++r)
            if (f->Fgrid->textMatrix(r, 7) == QString::number(number)) {
                f->Fgrid->setRow(r);
                f->Fgrid->setFocus();
                QTest::keyClick(f->Fgrid, Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "no row " << number;
    }
};

TEST_F(Prescriptions, TextIsStoredInChunksOfAHundred)
{
    // The lengths lie around the edges: 250 splits into 100, 100 and 50; exactly 100 must not
    // leave an empty second piece; 101 puts a single character in a second one.
    const struct {
        int length;
        QStringList rows;
    } cases[] = {
        {250, {"1|100", "2|100", "3|50"}},
        {100, {"1|100"}},
        {101, {"1|100", "2|1"}},
        {1, {"1|1"}},
    };
    auto* f = open();
    int number = 0;
    for (const auto& c : cases) {
        write(f, text(c.length));
        // Each write is a new prescription, so its number is the place of the case in the table,
        // counted from 1.
        ++number;
        EXPECT_EQ(rowsOf(QStringLiteral("select slno, length(trim(details)) from PrescripM where icode = ? order by slno"),
                         {number}),
                  c.rows)
            << c.length;
    }
    // Prescription 3 is the case of 101 characters, so its second piece is the one character at
    // index 100, an 'a'. The whole row is compared to fix what the save puts in the other columns.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from PrescripM where icode = 3 and slno = 2")),
              QStringList{"T|ZEM|3|10001|drasha|Mary Joseph|2|" + text(101).mid(100) +
                          "|c:\\tarnix|Particulars|drasha|14/12/2026|09:15:30"});
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(Prescriptions, SavedPrescriptionIsListedNewestFirstAndTheEditorCloses)
{
    auto* f = open();
    write(f, QStringLiteral("Tab. Paracetamol 500 mg"));
    write(f, QStringLiteral("Syr. Benadryl"));
    EXPECT_FALSE(f->FPrescrip->isVisible());
    // The list is 6600 twips high with the editor closed and 3700 with it open. The tolerance of
    // 15 twips is one pixel at 96 dots to the inch, which leaves room for rounding.
    EXPECT_NEAR(ui::twips(ui::designRect(f->Fgrid).height()), 6600, 15);
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Old Prescriptions"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 3), QStringLiteral("Syr. Benadryl"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 7), QStringLiteral("2"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 3), QStringLiteral("Tab. Paracetamol 500 mg"));
    // The older prescription is in the second row. Column 6 is the user who saved the version, and
    // column 7 is the number that openRow() looks for.
    const QStringList row1 = {"14/12/2026", "09:15:30", "drasha", "Tab. Paracetamol 500 mg", "c:\\tarnix",
                              "Particulars", "drasha", "1"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(f->Fgrid->textMatrix(2, c), row1[c]);
}

TEST_F(Prescriptions, NumbersAreTheHighestPlusOneWhateverThePatient)
{
    auto* f = open(QStringLiteral("10002"));
    write(f, QStringLiteral("first"));
    EXPECT_EQ(scalar(QStringLiteral("select max(icode) from PrescripM")).toInt(), 1);
    // Loads another patient in the same window; the numbers still go on from 1 to 2, since there
    // is one sequence for all patients.
    f->FRegno->setText(QStringLiteral("10001"));
    QTest::keyClick(f->FRegno, Qt::Key_Return);
    write(f, QStringLiteral("second"));
    write(f, QStringLiteral("third"));
    EXPECT_EQ(rowsOf(QStringLiteral("select icode, RICode from PrescripM order by icode")),
              (QStringList{"1|10002", "2|10001", "3|10001"}));
    // Revised to nothing, the highest number keeps its old rows, and the
    // next prescription takes the number after it: no new text reads as a
    // revision of a retired one.
    openRow(f, 3);
    f->FPrescrip->clear();
    f->BSavePrescrip->click();
    write(f, QStringLiteral("fourth"));
    // Number 3 has just its retired row left, yet it still counts for the highest number: 3 + 1 =
    // 4.
    EXPECT_EQ(rowsOf(QStringLiteral("select icode, Active, details from PrescripM where icode >= 3 order by icode")),
              (QStringList{"3|F|third", "4|T|fourth"}));
}

TEST_F(Prescriptions, AnEmptyNewTextStoresNothing)
{
    auto* f = open();
    write(f, QString());
    // As no row is stored, no number is used up either: the next number is worked out from the
    // rows in the table.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PrescripM")).toInt(), 0);
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_F(Prescriptions, SaveWithoutALoadedPatientRefusesAndKeepsTheEditor)
{
    auto* f = open(QString());
    f->FRegno->setText(QStringLiteral("10001"));  // typed, never entered
    f->BNewPrescription->click();
    f->FPrescrip->setPlainText(QStringLiteral("kept"));
    f->BSavePrescrip->click();
    // With nobody loaded the message is a different one from that for a box that disagrees with
    // the loaded patient. The blank at its end is part of the text compared.
    EXPECT_EQ(ui::script::shown(), QStringList{"Enter the Patient ID "});
    EXPECT_TRUE(f->FPrescrip->isVisible());
    EXPECT_EQ(f->FPrescrip->toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PrescripM")).toInt(), 0);
}

TEST_F(Prescriptions, ReopenedTextComesBackAsSavedApostrophesAndChunkEndBlanksIncluded)
{
    // The 99 characters and the blank make exactly 100, so the first piece ends in a blank. The
    // rest, with apostrophes, a line break and two blanks at the end, goes into the second piece.
    QString typed = text(99) + QLatin1Char(' ') + QStringLiteral("Dr. O'Neil's advice;\nrest 'two' days  ");
    auto* f = open();
    write(f, typed);
    openRow(f, 1);
    EXPECT_TRUE(f->FPrescrip->isVisible());
    EXPECT_EQ(f->FPresCode->text(), QStringLiteral("1"));
    // The last chunk loses its trailing blanks; the blank that ends chunk 1 stays.
    EXPECT_EQ(f->FPrescrip->toPlainText(), typed.trimmed());
    EXPECT_EQ(f->FDoctor->text(), QStringLiteral("drasha"));
    EXPECT_EQ(f->FPart->text(), QStringLiteral("Particulars"));
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("Old Prescriptions"));
}

// An emoji typed as the 100th character, where the first piece of the
// text ends, comes back whole when the prescription is opened again.
TEST_F(Prescriptions, AnEmojiTypedWhereAPieceEndsIsOpenedAgainWhole)
{
    // One character held in two UTF-16 units. After 99 others it takes the units at index 99 and
    // 100, so a cut after 100 units would fall in the middle of it.
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    auto* f = open();
    f->BNewPrescription->click();
    f->FPrescrip->setFocus();
    QTest::keyClicks(f->FPrescrip, text(99));
    // No key stands for an emoji, so the event carries it as text, both units in one event.
    QTest::sendKeyEvent(QTest::Click, f->FPrescrip, Qt::Key_unknown, grin, Qt::NoModifier);
    QTest::keyClicks(f->FPrescrip, QStringLiteral(" Tab. Dolo 650 twice a day"));
    const QString typed = text(99) + grin + QStringLiteral(" Tab. Dolo 650 twice a day");
    // Checks that the typing itself arrived whole; otherwise a fault in the input would look like
    // one in the save.
    ASSERT_EQ(f->FPrescrip->toPlainText(), typed);
    f->BSavePrescrip->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    openRow(f, 1);
    EXPECT_EQ(f->FPrescrip->toPlainText(), typed);
}

TEST_F(Prescriptions, AnotherUsersRevisionKeepsAuthorAndPatientUnderTheSameIndex)
{
    auto* f = open();
    write(f, QStringLiteral("version one"));
    // The user changes while the window stays open, so the revision is made by someone other than
    // the author.
    tst::logIn(QStringLiteral("drrao"), {QStringLiteral("Login"), QStringLiteral("Doctors Module")});
    // Moves the clock on, so the new rows can be told from the old one by their date and time.
    Clock::set(QDateTime(QDate(2026, 12, 20), QTime(11, 0, 5)));
    openRow(f, 1);
    f->FPrescrip->setPlainText(text(150));
    f->BSavePrescrip->click();
    // The 150 characters make two current rows, both under the new user and time, while the
    // retired row keeps its own. Doctor stays drasha in all three.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, icode, RICode, Doctor, Name, slno, userid, dateup, timeup from "
                                    "PrescripM order by Active, slno")),
              (QStringList{"F|1|10001|drasha|Mary Joseph|1|drasha|14/12/2026|09:15:30",
                           "T|1|10001|drasha|Mary Joseph|1|drrao|20/12/2026|11:00:05",
                           "T|1|10001|drasha|Mary Joseph|2|drrao|20/12/2026|11:00:05"}));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 0), QStringLiteral("20/12/2026"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 6), QStringLiteral("drrao"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 7), QStringLiteral("1"));
    // Two stored pieces are one prescription in the list, so the second row is empty.
    EXPECT_EQ(f->Fgrid->textMatrix(2, 7), QString());
    openRow(f, 1);
    EXPECT_EQ(f->FPrescrip->toPlainText(), text(150));
}

TEST_F(Prescriptions, ARevisionRetiresOnlyItsOwnRows)
{
    auto* f = open();
    write(f, QStringLiteral("one"));
    write(f, QStringLiteral("two"));
    // Rows of another revision under way elsewhere stay marked.
    tst::exec(QStringLiteral("update PrescripM set Active = 'P' where icode = 1"));
    openRow(f, 2);
    f->FPrescrip->setPlainText(QStringLiteral("two, revised"));
    f->BSavePrescrip->click();
    // The row marked 'P' is left as it was. A save that changed all marked rows, and not just
    // those of its own number, would show up here.
    EXPECT_EQ(rowsOf(QStringLiteral("select icode, Active, details from PrescripM order by icode, Active")),
              (QStringList{"1|P|one", "2|F|two", "2|T|two, revised"}));
}

TEST_F(Prescriptions, AnAuthorTooLongIsRefusedAndNothingChanges)
{
    auto* f = open();
    write(f, QStringLiteral("one"));
    openRow(f, 1);
    // One character over the 40 that the column holds.
    f->FDoctor->setText(QString(41, QLatin1Char('D')));
    f->FPrescrip->setPlainText(QStringLiteral("changed"));
    f->BSavePrescrip->click();
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("Doctor can hold at most 40 characters")));
    // The old text is still current and no new row stands beside it: a failed revision must not
    // leave the prescription retired without a successor.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, details from PrescripM")), QStringList{"T|one"});
    EXPECT_TRUE(f->FPrescrip->isVisible());
    EXPECT_EQ(f->FPrescrip->toPlainText(), QStringLiteral("changed"));
}

TEST_F(Prescriptions, TwentyPrescriptionsGrowTheListNewestFirst)
{
    // The rows are written directly, all with the same date and time, so the time cannot be what
    // orders the list.
    for (int i = 1; i <= 20; ++i)
        tst::exec(QStringLiteral("insert into PrescripM values ('T', 'ZEM', ?, 10001, 'drasha', 'Mary Joseph', 1, ?, "
                                 "'c:\\tarnix', 'Particulars', 'drasha', ?, '09:00:00')"),
                  {i, QStringLiteral("text %1").arg(i), QDate(2026, 1, 1)});
    auto* f = open();
    // Rows 0 to 22: the headings, the 20 prescriptions and two further rows. Prescription n is in
    // row 21 - n, so 20 is in row 1 and 1 is in row 20.
    EXPECT_EQ(f->Fgrid->rows(), 23);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 7), QStringLiteral("20"));
    EXPECT_EQ(f->Fgrid->textMatrix(20, 7), QStringLiteral("1"));
    EXPECT_EQ(f->Fgrid->textMatrix(21, 7), QString());
}

TEST_F(Prescriptions, EditorOpensClosesAndOnlyListRowsOpen)
{
    auto* f = open();
    write(f, QStringLiteral("one"));
    f->BNewPrescription->click();
    EXPECT_EQ(f->FWorking->text(), QStringLiteral("New Prescription"));
    // 0 stands for a prescription that has no number yet.
    EXPECT_EQ(f->FPresCode->text(), QStringLiteral("0"));
    EXPECT_NEAR(ui::twips(ui::designRect(f->Fgrid).height()), 3700, 15);
    EXPECT_TRUE(f->FPrescrip->isVisible());
    f->FPrescrip->setPlainText(QStringLiteral("typed"));
    f->Fgrid->setRow(1);
    emit f->Fgrid->gridDblClick();  // not under "Old Prescriptions": nothing opens
    EXPECT_EQ(f->FPrescrip->toPlainText(), QStringLiteral("typed"));
    // Escape closes the editor and drops the text; the count below shows that nothing was stored.
    QTest::keyClick(f->FPrescrip, Qt::Key_Escape);
    EXPECT_FALSE(f->FPrescrip->isVisible());
    EXPECT_FALSE(f->BSavePrescrip->isVisible());
    EXPECT_NEAR(ui::twips(ui::designRect(f->Fgrid).height()), 6600, 15);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PrescripM")).toInt(), 1);
    f->BNewPrescription->click();
    // The text dropped with Escape must not come back in the next new prescription.
    EXPECT_TRUE(f->FPrescrip->toPlainText().isEmpty());
    // A spare row opens an empty editor that saves a new prescription.
    f->BOldPrescriptions->click();
    // One prescription is stored, so row 5 has no number.
    f->Fgrid->setRow(5);
    emit f->Fgrid->gridDblClick();
    EXPECT_EQ(f->FPresCode->text(), QStringLiteral("0"));
    EXPECT_TRUE(f->FPrescrip->toPlainText().isEmpty());
}

// The save on both engines, and from several processes at once.
class PrescriptionSaves : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        seed::patient(QStringLiteral("T"), 10001, QStringLiteral("Mary"), QDate(1980, 1, 1), QStringLiteral("F"));
    }
};

TEST_P(PrescriptionSaves, RoundTripsChunksWithBlanksOnBothEngines)
{
    // 99 characters, then " it's " puts a blank in the 100th place; with 100 more and " end" the
    // text is 209 long and makes pieces of 100, 100 and 9.
    const QString t = text(99) + QStringLiteral(" it's ") + text(100) + QStringLiteral(" end");
    db::OpenScope r(db::D().R());
    // The text of the number box is left at its default, which the saves in these tests are
    // expected to accept.
    doctor::PrescriptionSave s;
    s.patient = 10001;
    s.name = QStringLiteral("Mary");
    s.text = t;
    s.user = QStringLiteral("drasha");
    s.at = Clock::now();
    EXPECT_EQ(doctor::savePrescription(*r, s), 1);
    EXPECT_EQ(doctor::readPrescription(*r, 1).text, t);
    // Setting a number turns the same record into a revision. It then needs the version it starts
    // from, read after the first save, or it would be refused.
    s.number = 1;
    s.opened = doctor::readPrescription(*r, 1).version;
    s.doctor = QStringLiteral("drasha");
    s.text = QStringLiteral("short");
    EXPECT_EQ(doctor::savePrescription(*r, s), 1);
    EXPECT_EQ(doctor::readPrescription(*r, 1).text, QStringLiteral("short"));
    // The three pieces of the first version are kept as retired rows when the short text replaces
    // them.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from PrescripM where Active = 'F'")).number(0), 3);
}

// A character of two UTF-16 units (an emoji, a letter of a rare script)
// where a piece of 100 characters ends is stored whole, in one piece, and
// the pieces join to exactly what was typed: as the program reads them back
// and as the site's reports join them, each padded back to 100 characters
// as the engines count them (PostgreSQL drops the blanks a piece ends with).
TEST_P(PrescriptionSaves, ACharacterOfTwoUnitsWhereAPieceEndsComesBackWhole)
{
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");      // an emoji
    const QString brahmiKa = QString::fromUtf8("\xF0\x91\x80\x93");  // a letter of the Brahmi script
    const QString ki = QString::fromUtf8("\xE0\xA4\x95\xE0\xA4\xBF");  // Devanagari ka with its vowel sign
    // Pieces are counted in characters, not UTF-16 units: 99 + 1 + 30 = 130 gives 2, 150 + 49 + 1
    // + 5 = 205 gives 3. The 250 emojis are 500 units but still make 3 pieces, not 5. In the case
    // of the vowel sign the cut falls between the letter and its sign, which are two characters.
    const struct {
        const char* what;
        QString typed;
        int pieces;
    } cases[] = {
        {"an emoji in the 100th place", text(99) + grin + text(30), 2},
        {"an emoji and a blank ending the first piece", text(98) + grin + QStringLiteral(" ") + text(30), 2},
        {"a rare letter in the 200th place after blanks", text(150) + QString(49, QLatin1Char(' ')) + brahmiKa + text(5), 3},
        {"a vowel sign beginning a piece", text(99) + ki + text(10), 2},
        {"every character two units", grin.repeated(250), 3},
    };
    // Starts from piece 1; at each step the text so far is padded with 100 blanks, cut to slno *
    // 100 characters and joined to the next piece. If the blank ending a first piece was dropped,
    // its 99 characters become 100 again before piece 2 is added. The row with the highest slno
    // holds the whole text, so it is sorted first.
    const QString joined = QStringLiteral(
        "with recursive prescription(slno, txt) as (select slno, cast(details as text) from PrescripM where Active = "
        "'T' and icode = ? and slno = 1 union all select p.slno, cast(substr(x.txt || '%1', 1, x.slno * 100) || "
        "p.details as text) from prescription x, PrescripM p where p.Active = 'T' and p.icode = ? and p.slno = "
        "x.slno + 1) select txt from prescription order by slno desc")
                               .arg(QString(100, QLatin1Char(' ')));
    db::OpenScope r(db::D().R());
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doctor::PrescriptionSave s;
        s.patient = 10001;
        s.name = QStringLiteral("Mary");
        s.text = c.typed;
        s.user = QStringLiteral("drasha");
        s.at = Clock::now();
        // Number is raised here, so the reads below ask for the prescription just saved.
        ASSERT_EQ(doctor::savePrescription(*r, s), ++number);
        const QStringList pieces = db::firstColumn(
            r->execute(QStringLiteral("select details from PrescripM where icode = ? order by slno"), {number}));
        EXPECT_EQ(pieces.size(), c.pieces);
        for (const QString& piece : pieces) {
            // Half of a two-unit character is not valid UTF-16, so a piece cut in the middle of
            // one fails here.
            EXPECT_TRUE(piece.isValidUtf16()) << piece.toStdString();
            // toUcs4 counts characters, where size() would count units: a full piece of emojis is
            // 100 here and 200 by size().
            EXPECT_LE(piece.toUcs4().size(), 150);
            EXPECT_LE(rt::withoutTrailingBlanks(piece).toUcs4().size(), doctor::ChunkLength);
        }
        EXPECT_EQ(doctor::readPrescription(*r, number).text, c.typed);
        // The number is given twice, once for the first piece and once for the pieces joined to
        // it.
        EXPECT_EQ(r->execute(joined, {number, number}).value(0).toString(), c.typed);
    }
}

// A report's statement line may mark a prescription's rows retired (the
// columns other than its number are its to change): the next prescription
// still takes a number no row holds, so that the retired one's rows never
// read as the new one's.
TEST_P(PrescriptionSaves, AMarkAStoredStatementSetsGivesNoPrescriptionATakenNumber)
{
    db::OpenScope r(db::D().R());
    doctor::PrescriptionSave s;
    s.patient = 10001;
    s.name = QStringLiteral("Mary");
    s.text = QStringLiteral("paracetamol");
    s.user = QStringLiteral("drasha");
    s.at = Clock::now();
    EXPECT_EQ(doctor::savePrescription(*r, s), 1);
    // Prescription 1 is the highest, so its rows are the ones retired, this time without a save of
    // its own.
    db::executeStoredChange(*r, QStringLiteral("update PrescripM set Active = 'F' where icode = (select max(icode) from PrescripM)"));
    // The record still has no number, so this is a new prescription and must get 2, although no
    // current row is left.
    s.text = QStringLiteral("ibuprofen");
    EXPECT_EQ(doctor::savePrescription(*r, s), 2);
    EXPECT_EQ(doctor::readPrescription(*r, 2).text, QStringLiteral("ibuprofen"));
    // Nothing of the new text may have been stored under the retired number.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from PrescripM where icode = 1 and Active = 'T'")).number(0), 0);
}

// A worker run in its own process by the concurrency test below.
TEST(PrescriptionWorker, DISABLED_SavesNewPrescriptionsAndRevisions)
{
    // The parent passes its database here. Started without it, the worker fails at once and
    // touches no database.
    const QString db = qEnvironmentVariable("PRESCRIPTION_WORKER_DB");
    ASSERT_FALSE(db.isEmpty());
    db::D().configure(db);
    // Seeding with the process id gives the workers different series of lengths and numbers.
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    // Of the 25 rounds the 13 even ones (0 to 24) write a new prescription and the 12 odd ones
    // revise.
    for (int i = 0; i < 25; ++i) {
        doctor::PrescriptionSave s;
        s.patient = 10001;
        s.name = QStringLiteral("Mary");
        // Between 150 and 249 characters, so a version has two or three pieces and rows of two
        // saves mixed together can be noticed.
        s.text = text(150 + int(random.bounded(100)));
        // The user name is the worker's own, which lets the parent see whether all pieces of a
        // version come from one process.
        s.user = QStringLiteral("w%1").arg(QCoreApplication::applicationPid());
        s.doctor = s.user;
        s.at = QDateTime::currentDateTime();
        if (i % 2) {  // a revision of any prescription written so far
            db::OpenScope r(db::D().R());
            // Highest is at least 1 here: round 0 of this worker has already stored a prescription
            // before the first revision, so bounded() is not called with 0.
            const int highest = int(r->execute(QStringLiteral("select coalesce(max(icode), 0) from PrescripM")).number(0));
            s.number = 1 + int(random.bounded(highest));
        }
        // The loop has no end condition: it is left by a successful save, or by a fatal assertion
        // once the attempts reach 50.
        for (int attempt = 0;; ++attempt) {
            try {
                db::OpenScope r(db::D().R());
                // Opened afresh at each attempt: a version another process
                // saved in between is refused, as on a workstation.
                if (s.number)
                    s.opened = doctor::readPrescription(*r, s.number).version;
                doctor::savePrescription(*r, s);
                break;
            } catch (const doctor::PrescriptionRefused& e) {
                // A refusal means another worker saved this number first; the next attempt reads
                // its version and tries again.
                ASSERT_LT(attempt, 50) << e.message().toStdString();
            } catch (const db::DbError& e) {
                // A busy database is tried again; anything else fails.
                ASSERT_LT(attempt, 50) << e.description().toStdString();
                // Waits briefly so that the process holding the database can finish.
                QThread::msleep(20);
            }
        }
    }
}

TEST_P(PrescriptionSaves, FourProcessesSavingAtOnceKeepNumbersDistinctAndOneCurrentVersion)
{
    // Closes the parent's own connection, so that the workers alone are using the database while
    // they save.
    db::D().R().disconnect();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 4; ++i) {
        // Destroying a running QProcess kills it, so if an assertion below ends the test early,
        // the remaining workers do not live on.
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The worker gets the parent's whole environment plus the database, so it can start under
        // the same conditions.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PRESCRIPTION_WORKER_DB"), connectionString());
        p->setProcessEnvironment(env);
        // The test program starts itself again. Both arguments are needed: the filter picks the
        // one worker test, and the first lets a DISABLED_ test run at all.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=PrescriptionWorker.DISABLED_SavesNewPrescriptionsAndRevisions")});
        workers.push_back(std::move(p));
    }
    // Waiting begins after all four have been started; waiting inside the first loop would run
    // them one after another, and nothing would compete.
    for (auto& p : workers) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    // Every number has exactly one current version: chunks 1..n without gaps, all of one save.
    const QStringList bad = rowsOf(QStringLiteral(
        "select icode from PrescripM where Active = 'T' group by icode "
        "having count(*) <> max(slno) or count(distinct userid) <> 1 or count(distinct timeup) <> 1"));
    EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char(',')).toStdString();
    // Rows still marked 'P' after the workers have ended would belong to a revision that was left
    // half done.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PrescripM where Active = 'P'")).toInt(), 0);
    // 52 new prescriptions took the numbers 1 to 52; 100 saves wrote 100 versions.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct icode) from PrescripM where Active = 'T'")).toInt(), 52);
    // The highest number equals the count of distinct ones, so no number was skipped and no two
    // new prescriptions shared one: 4 workers times 13.
    EXPECT_EQ(scalar(QStringLiteral("select max(icode) from PrescripM")).toInt(), 52);
    // Each version, current or retired, has one row with slno 1. So 52 new prescriptions and 4
    // times 12 = 48 revisions give 100, and a lost version would lower the count.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PrescripM where slno = 1")).toInt(), 100);
}

TEST_ON_BOTH_ENGINES(PrescriptionSaves);

}  // namespace
