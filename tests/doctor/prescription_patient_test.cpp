// A prescription is written only for the patient that Enter loaded, and a
// revision only over the version it was opened from; otherwise the save is
// refused and writes nothing. Through the save the window calls and through
// the window typed into, on both engines.
#include "doctor_fixture.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "doctor/docmod.h"
#include "doctor/docmod_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using tst::rowsOf;
using tst::scalar;

namespace {

// Expected when the number box, blanks aside, does not hold the loaded patient's number: "1003" or
// an emptied box with 1002 loaded gives this, while " 1002 " is saved.
const QString PressEnter = QStringLiteral("Press Enter in the patient number to load the patient");
const QString NotFound = QStringLiteral("Patient Not Found");
// Another workstation saved prescription `number` since it was opened: `how`.
QString changed(int number, const QString& how)
{
    return QStringLiteral("Another workstation changed prescription %1 since this screen was loaded (%2). Nothing was "
                          "saved: press Old Prescriptions and open it again.")
        .arg(number)
        .arg(how);
}
// The text quotes both names, so it holds just for a save carrying "Mini Das" after the
// registration was set to 'Mini Thomas'.
const QString Renamed = QStringLiteral(
    "Another workstation changed the registration of patient 1004 since this screen was loaded (the name: \"Mini "
    "Das\" on this screen, \"Mini Thomas\" now). Nothing was saved: press Enter in the patient number to load the "
    "patient again.");
const QString OtherPatient = QStringLiteral(
    "The prescription in the editor is another patient's. Nothing was saved: load that patient and open it again.");

// The three patients are seeded anew for each test. 1004 is the one whose registration the cases
// alter, so 1002 and 1003 stay as seeded for the cases that save for them.
class PrescriptionForLoadedPatient : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        seed::patient(QStringLiteral("T"), 1002, QStringLiteral("Asha Rao"), QDate(1980, 1, 1), QStringLiteral("F"));
        seed::patient(QStringLiteral("T"), 1003, QStringLiteral("Ravi Kumar"), QDate(1975, 1, 1), QStringLiteral("M"));
        seed::patient(QStringLiteral("T"), 1004, QStringLiteral("Mini Das"), QDate(1990, 1, 1), QStringLiteral("F"));
    }
};

// A save as the window makes it: the patient and name the lookup loaded,
// and the number box as it stands.
doctor::PrescriptionSave loaded(int patient, const QString& name, const QString& box, const QString& text)
{
    // Number, opened version and doctor are left at their defaults, which makes this a new
    // prescription; revision() fills them in.
    doctor::PrescriptionSave s;
    s.patient = patient;
    s.name = name;
    s.patientBox = box;
    s.text = text;
    s.user = QStringLiteral("drasha");
    s.at = Clock::now();
    return s;
}

doctor::StoredPrescription opened(int number)
{
    // What is returned is a copy taken at this moment. A test can therefore keep it while another
    // save goes through and then revise from a version that is out of date.
    db::OpenScope r(db::D().R());
    return doctor::readPrescription(*r, number);
}

// A revision of `number` as the window makes it after opening the row.
doctor::PrescriptionSave revision(int number, const doctor::StoredPrescription& from, int patient,
                                  const QString& name, const QString& text)
{
    // The box gets the patient's own number, so the check of the box passes and a refusal has to
    // come from the version or from whose prescription it is.
    doctor::PrescriptionSave s = loaded(patient, name, QString::number(patient), text);
    s.number = number;
    // The version comes from `from`, not from the table: passing an older read is how a test makes
    // a stale revision.
    s.opened = from.version;
    s.doctor = from.doctor;
    return s;
}

// The save on R; the refusal shown, or empty when it saved.
QString save(const doctor::PrescriptionSave& s)
{
    db::OpenScope r(db::D().R());
    // Just the refusal is turned into text. A database error is not caught here and fails the test
    // instead of passing for a refusal. Qt compares an empty and a null QString as equal, so the
    // result can be checked against QString().
    try {
        doctor::savePrescription(*r, s);
        return {};
    } catch (const doctor::PrescriptionRefused& e) {
        return e.message();
    }
}

QStringList everyRow()
{
    // All columns and the retired rows are read, so even a changed mark or time shows up when two
    // of these lists are compared. The sort keeps the order steady between the two reads.
    return rowsOf(QStringLiteral("select * from PrescripM order by icode, Active, slno"));
}

QStringList current()
{
    // Leaves out retired rows. There is one line for each stored piece, so the short texts used
    // here give one line for each prescription.
    return rowsOf(QStringLiteral("select icode, RICode, Name, details from PrescripM where Active = 'T' "
                                 "order by icode, slno"));
}

TEST_P(PrescriptionForLoadedPatient, SaveRefusesAnyPatientButTheLoadedOneAndAnyVersionButTheOpenedOne)
{
    const auto asha = [](const QString& box, const QString& text) {
        return loaded(1002, QStringLiteral("Asha Rao"), box, text);
    };
    // Each `prepare` is run inside the loop below, after the table is emptied. That is why the
    // expected rows can count on the first save of a case taking number 1 and the next taking 2.
    const struct {
        const char* what;
        // Writes what other workstations saved before, and returns the save to make.
        std::function<doctor::PrescriptionSave()> prepare;
        QString refusal;  // empty: saved
        QStringList current;  // the current rows afterwards
    } cases[] = {
        {"1002 loaded, 1003 put in the box without Enter",
         [&] { return asha(QStringLiteral("1003"), QStringLiteral("Tab. Dolo")); }, PressEnter, {}},
        {"1002 loaded, the box emptied",
         [&] { return asha(QString(), QStringLiteral("Tab. Dolo")); }, PressEnter, {}},
        {"1002 loaded, blanks around the number in the box",
         [&] { return asha(QStringLiteral(" 1002 "), QStringLiteral("Tab. Dolo")); }, QString(),
         {"1|1002|Asha Rao|Tab. Dolo"}},
        {"a number no patient is registered under",
         [] { return loaded(99999, QString(), QStringLiteral("99999"), QStringLiteral("Tab. Dolo")); }, NotFound, {}},
        {"a patient whose registration was retired since the lookup",
         [&] {
             // Retiring the registration is not undone afterwards: the next case starts with 1004
             // still retired.
             tst::exec(QStringLiteral("update RegM set Active = 'F' where Icode = 1004"));
             return loaded(1004, QStringLiteral("Mini Das"), QStringLiteral("1004"), QStringLiteral("Tab. Dolo"));
         },
         NotFound, {}},
        {"a patient registered under another name since the lookup",
         [&] {
             // Active is set back to 'T' because the case before left 1004 retired; without that
             // the refusal would be NotFound and the change of name would not be reached.
             tst::exec(QStringLiteral("update RegM set Active = 'T', Name = 'Mini Thomas' where Icode = 1004"));
             return loaded(1004, QStringLiteral("Mini Das"), QStringLiteral("1004"), QStringLiteral("Tab. Dolo"));
         },
         Renamed, {}},
        {"a revision after another workstation retired its number and wrote 1003's next",
         [&] {
             save(asha(QStringLiteral("1002"), QStringLiteral("Asha's first")));
             // Read before the other workstation's saves, so this is the version the doctor still
             // has on the screen.
             const doctor::StoredPrescription here = opened(1);
             // The other workstation revises it to nothing, then writes
             // Ravi's, under a number of its own: the retired one stays Asha's.
             save(revision(1, opened(1), 1002, QStringLiteral("Asha Rao"), QString()));
             save(loaded(1003, QStringLiteral("Ravi Kumar"), QStringLiteral("1003"), QStringLiteral("Ravi's own")));
             return revision(1, here, 1002, QStringLiteral("Asha Rao"), QStringLiteral("Asha's revised"));
         },
         changed(1, QStringLiteral("it has no current text now")), {"2|1003|Ravi Kumar|Ravi's own"}},
        {"a revision after another workstation revised it",
         [&] {
             save(asha(QStringLiteral("1002"), QStringLiteral("Asha's first")));
             const doctor::StoredPrescription here = opened(1);
             // Both revisions start from the same version; the first one saved wins, and the one
             // returned below comes too late.
             save(revision(1, opened(1), 1002, QStringLiteral("Asha Rao"), QStringLiteral("theirs")));
             return revision(1, here, 1002, QStringLiteral("Asha Rao"), QStringLiteral("mine"));
         },
         changed(1, QStringLiteral("its text was saved again")), {"1|1002|Asha Rao|theirs"}},
        {"a revision after another workstation retired it",
         [&] {
             save(asha(QStringLiteral("1002"), QStringLiteral("Asha's first")));
             const doctor::StoredPrescription here = opened(1);
             save(revision(1, opened(1), 1002, QStringLiteral("Asha Rao"), QString()));
             return revision(1, here, 1002, QStringLiteral("Asha Rao"), QStringLiteral("mine"));
         },
         changed(1, QStringLiteral("it has no current text now")), {}},
        {"a revision of 1003's prescription while 1002 is loaded",
         [&] {
             save(loaded(1003, QStringLiteral("Ravi Kumar"), QStringLiteral("1003"), QStringLiteral("Ravi's own")));
             // The version is freshly read and the box agrees with the loaded patient, so the one
             // thing wrong is that prescription 1 belongs to 1003.
             return revision(1, opened(1), 1002, QStringLiteral("Asha Rao"), QStringLiteral("Asha's"));
         },
         OtherPatient, {"1|1003|Ravi Kumar|Ravi's own"}},
        {"a revision of the version opened",
         [&] {
             save(asha(QStringLiteral("1002"), QStringLiteral("Asha's first")));
             // Nothing is saved between this read and the save under test, so the version still
             // matches and the text is replaced under the same number.
             return revision(1, opened(1), 1002, QStringLiteral("Asha Rao"), QStringLiteral("Asha's revised"));
         },
         QString(), {"1|1002|Asha Rao|Asha's revised"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the prescriptions so that numbering starts at 1 again. Registrations are left as
        // they are.
        tst::exec(QStringLiteral("delete from PrescripM"));
        const doctor::PrescriptionSave s = c.prepare();
        // Taken after prepare(), since that may itself write rows for the other workstation; taken
        // earlier, the comparison would blame the refused save for them.
        const QStringList before = everyRow();
        EXPECT_EQ(save(s), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(everyRow(), before);
        }
        // Checked after refusals too, to show that the other workstation's text is still the one
        // in force.
        EXPECT_EQ(current(), c.current);
    }
}

TEST_ON_BOTH_ENGINES(PrescriptionForLoadedPatient);

// The same three faults met at the window, typed into as a doctor does.
class PrescriptionWindowPatient : public PrescriptionForLoadedPatient {
protected:
    void SetUp() override
    {
        // The base comes first, so the schema and the patients are in place before the window is
        // shown.
        PrescriptionForLoadedPatient::SetUp();
        ui::forms().add<doctor::DocMod>(QStringLiteral("DocMod"));
        tst::logIn(QStringLiteral("drasha"), {QStringLiteral("Login"), QStringLiteral("Doctors Module")});
        f = dynamic_cast<doctor::DocMod*>(ui::forms().show(QStringLiteral("DocMod")));
        // Qt gives keyboard focus to a field just in the active window, and the helpers below set
        // the focus before typing.
        QApplication::setActiveWindow(f);
    }
    void TearDown() override
    {
        Session::logout();
        PrescriptionForLoadedPatient::TearDown();
    }
    // Replaces the number box's text by typing, without Enter.
    void typeNumber(const QString& number)
    {
        f->FRegno->setFocus();
        // Ctrl+A selects the old number so that the first digit typed replaces it. Without this,
        // 1003 typed after 1002 would be added to the digits already there.
        QTest::keyClick(f->FRegno, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f->FRegno, number);
    }
    void enterNumber(const QString& number)
    {
        typeNumber(number);
        // Return is what runs the lookup; typeNumber() alone changes the box and leaves the loaded
        // patient as it was.
        QTest::keyClick(f->FRegno, Qt::Key_Return);
    }
    void typePrescription(const QString& text)
    {
        f->FPrescrip->setFocus();
        // Ctrl+End puts the cursor after the existing text, so typing ", revised" into "Asha's
        // first" gives "Asha's first, revised".
        QTest::keyClick(f->FPrescrip, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(f->FPrescrip, text);
    }
    void openRow(int number)
    {
        // Row 0 holds the headings, and column 7 holds the prescription's number.
        for (int r = 1; r < f->Fgrid->rows(); ++r)
            if (f->Fgrid->textMatrix(r, 7) == QString::number(number)) {
                f->Fgrid->setRow(r);
                f->Fgrid->setFocus();
                QTest::keyClick(f->Fgrid, Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "no row " << number;
    }

    doctor::DocMod* f = nullptr;
};

TEST_P(PrescriptionWindowPatient, SaveRefusesAPatientNotLoadedWithEnterOrNotRegistered)
{
    // 1002 loaded with Enter, 1003 then typed without Enter.
    enterNumber(QStringLiteral("1002"));
    ASSERT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));
    f->BNewPrescription->click();
    typePrescription(QStringLiteral("Tab. Dolo 650"));
    typeNumber(QStringLiteral("1003"));
    // Drops earlier messages, so the list checked after the click holds just what this save
    // showed.
    ui::script::clearShown();
    f->BSavePrescrip->click();
    EXPECT_EQ(ui::script::shown(), QStringList{PressEnter});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PrescripM")).toInt(), 0);
    EXPECT_TRUE(f->FPrescrip->isVisible());
    EXPECT_EQ(f->FPrescrip->toPlainText(), QStringLiteral("Tab. Dolo 650"));
    // Enter loads 1003; the text typed is then his.
    QTest::keyClick(f->FRegno, Qt::Key_Return);
    ui::script::clearShown();
    f->BSavePrescrip->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // The name stored is Ravi's as well as the number: both come from the second lookup, although
    // the text was typed while Asha was loaded.
    EXPECT_EQ(current(), QStringList{"1|1003|Ravi Kumar|Tab. Dolo 650"});

    // A number no patient is registered under.
    ui::script::clearShown();
    enterNumber(QStringLiteral("99999"));
    EXPECT_EQ(ui::script::shown(), QStringList{NotFound});
    f->BNewPrescription->click();
    typePrescription(QStringLiteral("Syr. Benadryl"));
    // The lookup already showed NotFound once. Clearing it proves that the save refuses by itself.
    ui::script::clearShown();
    f->BSavePrescrip->click();
    EXPECT_EQ(ui::script::shown(), QStringList{NotFound});
    EXPECT_EQ(everyRow().size(), 1);
    EXPECT_EQ(current(), QStringList{"1|1003|Ravi Kumar|Tab. Dolo 650"});
    EXPECT_EQ(f->FPrescrip->toPlainText(), QStringLiteral("Syr. Benadryl"));
}

TEST_P(PrescriptionWindowPatient, RevisionRefusedWhenItsNumberWasRetiredElsewhere)
{
    // Takes number 1, so Asha's prescription becomes 2 and the later one for Ravi 3. The three
    // numbers being different is what the checks below rest on.
    ASSERT_EQ(save(loaded(1003, QStringLiteral("Ravi Kumar"), QStringLiteral("1003"), QStringLiteral("Ravi's first"))),
              QString());
    enterNumber(QStringLiteral("1002"));
    f->BNewPrescription->click();
    typePrescription(QStringLiteral("Asha's first"));
    f->BSavePrescrip->click();
    ASSERT_EQ(current(), (QStringList{"1|1003|Ravi Kumar|Ravi's first", "2|1002|Asha Rao|Asha's first"}));
    openRow(2);
    ASSERT_EQ(f->FPresCode->text(), QStringLiteral("2"));
    // Meanwhile another workstation revises it to nothing and writes Ravi's
    // next prescription: under a number of its own, never the one that
    // holds Asha's retired rows.
    ASSERT_EQ(save(revision(2, opened(2), 1002, QStringLiteral("Asha Rao"), QString())), QString());
    ASSERT_EQ(save(loaded(1003, QStringLiteral("Ravi Kumar"), QStringLiteral("1003"), QStringLiteral("Ravi's second"))),
              QString());
    // Taken between the other workstation's saves and the window's own, so any difference later is
    // the window's doing.
    const QStringList before = everyRow();
    typePrescription(QStringLiteral(", revised"));
    ui::script::clearShown();
    f->BSavePrescrip->click();
    EXPECT_EQ(ui::script::shown(), QStringList{changed(2, QStringLiteral("it has no current text now"))});
    EXPECT_EQ(everyRow(), before);
    EXPECT_EQ(current(), (QStringList{"1|1003|Ravi Kumar|Ravi's first", "3|1003|Ravi Kumar|Ravi's second"}));
    EXPECT_TRUE(f->FPrescrip->isVisible());
    EXPECT_EQ(f->FPrescrip->toPlainText(), QStringLiteral("Asha's first, revised"));
}

// A name registered as it was pasted, ending in a white space other than a
// blank, is read by the load, the check under the lock and the save alike:
// the prescription is saved for him on one desk alone.
TEST_P(PrescriptionWindowPatient, APatientWhoseNameEndsInOtherWhiteSpaceGetsHisPrescription)
{
    int number = 0;
    for (const QString& end : {QStringLiteral("\t"), QStringLiteral("\u00a0"), QStringLiteral("\n")}) {
        SCOPED_TRACE(end.toStdString());
        const QString name = QStringLiteral("Ravi Kumar") + end;
        tst::exec(QStringLiteral("update RegM set Name = ? where Icode = 1003"), {name});
        // The lookup is run again on each pass because the registered name has just changed; a
        // save with the name loaded before would be refused as a renamed patient.
        enterNumber(QStringLiteral("1003"));
        f->BNewPrescription->click();
        typePrescription(QStringLiteral("Tab. Dolo 650"));
        ui::script::clearShown();
        f->BSavePrescrip->click();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        // Each pass writes a new prescription, so the numbers run 1, 2, 3 along with the three
        // endings.
        ++number;
        // The name has to be stored with its last character kept, for example "Ravi Kumar"
        // followed by the tab, and not trimmed.
        EXPECT_EQ(rowsOf(QStringLiteral("select RICode, Name, details from PrescripM where Active = 'T' and icode = ?"),
                         {number}),
                  QStringList{QStringLiteral("1003|%1|Tab. Dolo 650").arg(name)});
    }
}

TEST_ON_BOTH_ENGINES(PrescriptionWindowPatient);

}  // namespace
