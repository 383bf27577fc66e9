// The moments of a stay follow each other: an admission, a transfer or a
// discharge dated before the stay it closes or continues began, or ahead of
// the clock the rows are stamped with, is refused in the same words on every
// screen and writes nothing; a moment within the stay, back-dated or equal,
// is saved. On both engines, through the saves the screens call and through
// the screens themselves.
#include "admission_fixture.h"
#include "iptransfer_fixture.h"
#include "support/printed.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/ipdischarge.h"
#include "inpatient/ipdischarge_data.h"
#include "inpatient/ipreg.h"
#include "inpatient/ipreg_data.h"
#include "inpatient/iptransfer.h"
#include "inpatient/iptransfer_data.h"
#include "inpatient/stayclock.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

using tst::rowsOf;
using tst::scalar;

namespace {

// Runs admissions, transfers, bill stamps and discharges at chosen moments and checks which are
// accepted. The fixture's helpers reduce each save to one text, this constant or the refusal's
// message, so a table of cases can compare a single string whichever save it calls. Rows read
// before a save are compared again after a refusal. The tests start from the admission SetUp
// makes, and the steps within a test build on one another, so their order matters. The last test
// presses the screens' own buttons and reads the messages from ui::script.
const QString Saved = QStringLiteral("(saved)");

// Every row an in-patient save may write.
QStringList everything()
{
    // Whole rows are taken, so a changed column is noticed as well as an added or missing row.
    return transfertest::snapshot() + rowsOf(QStringLiteral("select * from IPSpecialistD"));
}

// The site: GENERAL "Ward A" bed "1" at 100 + 50 a day and beds "2",
// "3"; "Ward B" bed "4" at 1000 + 200 and bed "5". Patient 1002 admitted to
// "Ward A" "1" on 10/12/2026 at 14:30 through the admission save (episode 1,
// stay 1); 1003 and 1004 registered. The clock stands at 14/12/2026 09:15:30.
class StayOrder : public transfertest::ScreensOnBothEngines {
protected:
    void SetUp() override
    {
        if (!startScreens({QStringLiteral("IP Registration"), QStringLiteral("IP Transfer"),
                           QStringLiteral("IP Discharge")}))
            return;
        transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"));
        transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward B"));
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("1"), 100, 50);
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("2"), 100, 50);
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("3"), 100, 50);
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("4"), 1000, 200);
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("5"), 1000, 200);
        iptest::doctor(QStringLiteral("Dr Iyer"), QStringLiteral("Ortho"));
        transfertest::patient(1002, QStringLiteral("Asha Rao"));
        transfertest::patient(1003, QStringLiteral("Ravi Kumar"));
        transfertest::patient(1004, QStringLiteral("Mary Das"));
        // This admission gets its own now, five minutes after its 14:30, instead of the clock's
        // 14/12. It needs the beds, the doctor and the patient above, and the assert keeps a test
        // from running without the stay that all of them build on.
        ASSERT_EQ(admit(1002, "10/12/2026", "14:30", "1", QDateTime(QDate(2026, 12, 10), QTime(14, 35))), Saved);
    }

    // Each save as its screen calls it, on the clock's now unless given;
    // Saved or the refusal's message.
    QString admit(int patient, const char* date, const char* time, const char* bed, const QDateTime& now = {})
    {
        inpatient::Admission a;
        a.patient = patient;
        a.name = QStringLiteral("P%1").arg(patient);
        a.dateText = QString::fromLatin1(date);
        a.timeText = QString::fromLatin1(time);
        a.company = QStringLiteral("GENERAL");
        a.ward = QStringLiteral("Ward A");
        a.bedNo = QString::fromLatin1(bed);
        a.ailment = QStringLiteral("Fever");
        a.ageText = QStringLiteral("40");
        a.doctor = QStringLiteral("Dr Iyer");
        a.department = QStringLiteral("Ortho");
        a.extraDoctors = {QStringLiteral("Dr Iyer")};
        db::OpenScope r(R());
        try {
            // The default argument is an invalid QDateTime, which here means that the clock's now
            // is to be used.
            inpatient::saveAdmission(*r, a, now.isValid() ? now : Clock::now());
        } catch (const inpatient::AdmissionRefused& e) {
            // Only this refusal becomes a text; another exception leaves the helper and fails the
            // test.
            return e.message();
        }
        return Saved;
    }
    QString transfer(int patient, int episode, const char* date, const char* time, const char* ward = "Ward B",
                     const char* bed = "4")
    {
        // The stay a screen would have shown, t.from, is left unset, so these transfers are judged
        // by their dates and not refused because the stay has changed since it was loaded.
        inpatient::TransferRequest t;
        t.patient = patient;
        t.episode = episode;
        t.name = QStringLiteral("P%1").arg(patient);
        t.company = QStringLiteral("GENERAL");
        t.toWard = QString::fromLatin1(ward);
        t.toBed = QString::fromLatin1(bed);
        t.date = QString::fromLatin1(date);
        t.time = QString::fromLatin1(time);
        db::OpenScope r(R());
        const inpatient::TransferResult res = inpatient::transferPatient(*r, t, Clock::now());
        // Unlike the admission, a refused transfer comes back as a result and not as an exception.
        return res.outcome == inpatient::TransferOutcome::Done ? Saved : res.message();
    }
    static inpatient::DischargeMoment moment(const char* date, const char* time)
    {
        const auto at = inpatient::dischargeMoment(QString::fromLatin1(date), QString::fromLatin1(time));
        // An ASSERT cannot be used in a function that returns a value, so a text that gives no
        // moment is recorded as a failure here and the default moment goes on to the caller.
        EXPECT_TRUE(at) << date << ' ' << time;
        return at.value_or(inpatient::DischargeMoment{});
    }
    static QString said(const inpatient::DischargeResult& res)
    {
        switch (res.outcome) {
        case inpatient::DischargeOutcome::Done:
            return Saved;
        case inpatient::DischargeOutcome::NotFound:
            // A text of its own, so a patient who was not found cannot pass for a save or for a
            // refusal by date.
            return QStringLiteral("(not found)");
        case inpatient::DischargeOutcome::OutOfOrder:
            return res.refusal;
        }
        return {};
    }
    // "Process IP Bill" and "Discharge".
    QString bill(int patient, int episode, const char* date, const char* time)
    {
        db::OpenScope r(R());
        // The shown stay, an optional last argument, is left out as in transfer(), so the stay
        // compared is the one the database holds now.
        return said(inpatient::stampDischarge(*r, patient, episode, moment(date, time), Clock::now()));
    }
    QString discharge(int patient, int episode, const char* date, const char* time)
    {
        db::OpenScope r(R());
        return said(inpatient::dischargePatient(*r, patient, episode, moment(date, time), Clock::now()));
    }

    // Lets the screens' test show that a refused discharge or admission printed nothing.
    tst::PrintedDocuments printed;
};

TEST_P(StayOrder, OnlyMomentsWithinTheStayAndNotAheadOfTheClockAreSaved)
{
    // One admission's life, step by step: each refusal writes nothing, each
    // step saved begins the stay the next steps follow.
    enum Save { Admit, Transfer, Bill, Discharge };
    struct Case {
        const char* what;
        Save save;
        int patient;
        const char* date;
        const char* time;
        const char* bed;      // admission and transfer: "1" to "3" in "Ward A", "4" and "5" in "Ward B"
        const char* message;  // nullptr: saved
    };
    // In the cases below, message holds either the start of the stay, which fills %3 here, or the
    // pointer Ahead itself.
    const char* const Began = "%1 dated %2 is before the stay began on %3. Correct the date and time.";
    // The clock stands at 09:15:30, but the message gives minutes only.
    const char* const Ahead = "%1 dated %2 is later than now, 14/12/2026 09:15. Correct the date and time.";
    // The drift allowed lies between two cases: against 09:15:30, 09:20 is saved and 09:21
    // refused. Each transfer saved moves the lower limit, from 10/12 14:30 to 13/12 08:00, so
    // 12/12 23:59 is refused although it follows the admission. The bill stamps 14/12 09:20, and
    // the later discharge at 13/12 08:00 is still saved, because it is measured against the start
    // of the stay and not against the bill.
    const Case cases[] = {
        {"transfer with the date slipped a week back", Transfer, 1002, "01/12/2026", "09:00", "4", "10/12/2026 14:30"},
        {"transfer a minute before the admission", Transfer, 1002, "10/12/2026", "14:29", "4", "10/12/2026 14:30"},
        {"transfer at the very moment of the admission", Transfer, 1002, "10/12/2026", "14:30", "4", nullptr},
        {"transfer beyond the clock's drift", Transfer, 1002, "14/12/2026", "09:21", "5", Ahead},
        {"transfer in 2062", Transfer, 1002, "01/01/2062", "10:00", "5", Ahead},
        {"transfer back-dated to yesterday", Transfer, 1002, "13/12/2026", "08:00", "5", nullptr},
        {"transfer before the stay that one began", Transfer, 1002, "12/12/2026", "23:59", "4", "13/12/2026 08:00"},
        {"bill dated before the admission", Bill, 1002, "09/12/2026", "18:00", "", "13/12/2026 08:00"},
        {"bill tomorrow", Bill, 1002, "15/12/2026", "08:00", "", Ahead},
        {"bill within the clock's drift", Bill, 1002, "14/12/2026", "09:20", "", nullptr},
        {"discharge a minute before the stay", Discharge, 1002, "13/12/2026", "07:59", "", "13/12/2026 08:00"},
        {"discharge beyond the clock's drift", Discharge, 1002, "14/12/2026", "09:30", "", Ahead},
        {"discharge at the moment the stay began", Discharge, 1002, "13/12/2026", "08:00", "", nullptr},
        {"admission in 2062", Admit, 1003, "01/01/2062", "10:00", "2", Ahead},
        {"admission beyond the clock's drift", Admit, 1003, "14/12/2026", "09:21", "2", Ahead},
        {"admission within the clock's drift", Admit, 1003, "14/12/2026", "09:20", "2", nullptr},
        {"transfer at the moment of that admission", Transfer, 1003, "14/12/2026", "09:20", "3", nullptr},
    };
    // Indexed by Save, so the order must follow the enum; a bill and a discharge are refused with
    // the same word.
    const QStringList words = {QStringLiteral("Admission"), QStringLiteral("Transfer"), QStringLiteral("Discharge"),
                               QStringLiteral("Discharge")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = everything();
        // 1002 was admitted first and has episode 1; 1003 gets 2, as his two refused admissions
        // use up no number.
        const int episode = c.patient == 1002 ? 1 : 2;
        // Compares the first character, so beds "1" to "3" give "Ward A". Only the transfer uses
        // the result; admit() sets its ward itself.
        const char* ward = c.bed[0] < '4' ? "Ward A" : "Ward B";
        QString got;
        switch (c.save) {
        case Admit:
            got = admit(c.patient, c.date, c.time, c.bed);
            break;
        case Transfer:
            got = transfer(c.patient, episode, c.date, c.time, ward, c.bed);
            break;
        case Bill:
            got = bill(c.patient, episode, c.date, c.time);
            break;
        case Discharge:
            got = discharge(c.patient, episode, c.date, c.time);
            break;
        }
        if (!c.message) {
            EXPECT_EQ(got, Saved);
            // A saved step is meant to change rows, so it skips the comparison with before; what
            // the saved steps wrote is checked once, after the loop.
            continue;
        }
        const QString typed = QStringLiteral("%1 %2").arg(QLatin1String(c.date), QLatin1String(c.time));
        // The pointers are compared, not the texts, which works because the cases store the very
        // variable Ahead.
        const QString expected = c.message == Ahead ? QString::fromLatin1(Ahead).arg(words[c.save], typed)
                                                    : QString::fromLatin1(Began).arg(words[c.save], typed,
                                                                                     QLatin1String(c.message));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(everything(), before);
    }
    // Five saves, SetUp's admission among them, give stays 1 to 5 without a gap, so no refusal
    // used a number. Stay 3 ends on 13/12, the discharge's date, which replaced the bill's 14/12.
    // Stay 5 has a DOD although it is open, so Status is what tells an open stay from a closed
    // one.
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, RFIcode, Bedno, DOA, TOA, DOD, Status from IPPatientD "
                                    "order by ICode")),
              (QStringList{"1|1002|1|10/12/2026|14:30|10/12/2026|TRANSFER",
                           "2|1002|4|10/12/2026|14:30|13/12/2026|TRANSFER",
                           "3|1002|5|13/12/2026|08:00|13/12/2026|DISCHARGE",
                           "4|1003|2|14/12/2026|09:20|14/12/2026|TRANSFER",
                           "5|1003|3|14/12/2026|09:20|14/12/2026|ADMITTED"}));
}

TEST_P(StayOrder, ATransferMadeMeanwhileIsTheStayToFollow)
{
    // One workstation loaded the patient while his stay began on 10/12;
    // another moved him on 12/12 at 10:00 before the first one saved.
    ASSERT_EQ(transfer(1002, 1, "12/12/2026", "10:00"), Saved);
    const QStringList before = everything();
    const QString began = QStringLiteral("before the stay began on 12/12/2026 10:00. Correct the date and time.");
    // 11/12 08:00 follows the admission of 10/12 14:30 but not the stay begun on 12/12 10:00, so
    // the refusal shows that the save reads the current stay itself. All three saves must do so.
    EXPECT_EQ(transfer(1002, 1, "11/12/2026", "08:00", "Ward B", "5"),
              QStringLiteral("Transfer dated 11/12/2026 08:00 is ") + began);
    EXPECT_EQ(bill(1002, 1, "11/12/2026", "08:00"), QStringLiteral("Discharge dated 11/12/2026 08:00 is ") + began);
    // One minute before the new stay, on the same day: the time counts here as well as the date.
    EXPECT_EQ(discharge(1002, 1, "12/12/2026", "09:59"),
              QStringLiteral("Discharge dated 12/12/2026 09:59 is ") + began);
    EXPECT_EQ(everything(), before);
}

TEST_P(StayOrder, AStayWhoseTimeCannotBeReadIsComparedByItsDateAlone)
{
    struct Case {
        QVariant doa;  // of the current stay, as older data left it
        QVariant toa;
        const char* date;
        const char* time;
        const char* message;  // nullptr: stamped
    };
    const QVariant Dec10 = QDate(2026, 12, 10);
    // %2 is the stay's start as far as it could be read: date and time, or the date alone when the
    // time is missing or unreadable.
    const QString began =
        QStringLiteral("Discharge dated %1 is before the stay began on %2. Correct the date and time.");
    // A readable time counts to the minute: 14:30:45 is taken as 14:30, so a bill at 14:30 is not
    // before it, while " 9:05" refuses 09:04. With "abc", "25:00", "14.30" or no time, anything on
    // 10/12 passes, even 00:00, and 09/12 23:59 is still refused. Without a DOA there is no lower
    // limit, and 2020 is accepted.
    const Case cases[] = {
        {Dec10, QStringLiteral("14:30:45"), "10/12/2026", "14:30", nullptr},  // the screens type minutes
        {Dec10, QStringLiteral("2:30 PM"), "10/12/2026", "14:29", "10/12/2026 14:30"},
        {Dec10, QStringLiteral("2:30 PM"), "10/12/2026", "14:30", nullptr},
        {Dec10, QStringLiteral(" 9:05"), "10/12/2026", "09:04", "10/12/2026 09:05"},
        {Dec10, QString(), "10/12/2026", "00:00", nullptr},
        {Dec10, QString(), "09/12/2026", "23:59", "10/12/2026"},
        {Dec10, QStringLiteral("abc"), "10/12/2026", "08:00", nullptr},
        {Dec10, QStringLiteral("25:00"), "10/12/2026", "08:00", nullptr},
        {Dec10, QStringLiteral("14.30"), "09/12/2026", "08:00", "10/12/2026"},
        {Dec10, QVariant(), "10/12/2026", "08:00", nullptr},
        {Dec10, QVariant(), "09/12/2026", "08:00", "10/12/2026"},
        {QVariant(), QStringLiteral("14:30"), "01/01/2020", "08:00", nullptr},  // no date to follow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toa.toString().toStdString() + " / " + c.date + ' ' + c.time);
        // Sets both values the comparison reads, so a round does not depend on the one before it.
        tst::exec(QStringLiteral("update IPPatientD set DOA = ?, TOA = ? where ICode = 1"), {c.doa, c.toa});
        const QString expected =
            c.message ? began.arg(QStringLiteral("%1 %2").arg(QLatin1String(c.date), QLatin1String(c.time)),
                                  QLatin1String(c.message))
                      : Saved;
        // The bill is used because stamping leaves the stay open; a discharge would close stay 1
        // at the first case that is saved.
        EXPECT_EQ(bill(1002, 1, c.date, c.time), expected);
    }
    // Twelve-hour texts read as such; an hour past twelve with AM/PM is no time.
    EXPECT_EQ(inpatient::storedTimeOfDay(QStringLiteral("12:00 am")), QTime(0, 0));
    // Twelve with P.M. stays 12, where twelve with am became 0; capitals and dots in the marker
    // make no difference.
    EXPECT_EQ(inpatient::storedTimeOfDay(QStringLiteral("12:15 P.M.")), QTime(12, 15));
    EXPECT_EQ(inpatient::storedTimeOfDay(QStringLiteral("13:00 PM")), std::nullopt);
    // The seconds are zero here; it is the 14:30:45 case above that shows seconds being dropped.
    EXPECT_EQ(inpatient::storedTimeOfDay(QStringLiteral("14:30:00")), QTime(14, 30));
}

TEST_P(StayOrder, TheScreensSayWhyInTheSameWordsAndWriteNothing)
{
    // One snapshot serves all three screens, since nothing in this test may be saved.
    const QStringList before = everything();

    // Transfer: the patient loaded, the date slipped to 01/12/2026.
    auto* t = open<inpatient::IPTransfer>("IPTransfer");
    typeEnter(t->FICode, QStringLiteral("1002"));
    // The screen shows the start of the stay it loaded, the same moment the refusal names below.
    EXPECT_EQ(t->FDAdmitted->text(), QStringLiteral("10/12/2026"));
    EXPECT_EQ(t->FTAdmitted->text(), QStringLiteral("14:30"));
    typeOver(t->FDOD, QStringLiteral("01122026"));
    typeOver(t->FTOD, QStringLiteral("0900"));
    // Eight digits typed become a date with its slashes; checked here so that a later mismatch is
    // not blamed on the save.
    EXPECT_EQ(t->FDOD->text(), QStringLiteral("01/12/2026"));
    // Empties the list first, so that it holds just what this press of the button says.
    ui::script::clearShown();
    QTest::mouseClick(t->BTransfer, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(),
              QStringList{"Transfer dated 01/12/2026 09:00 is before the stay began on 10/12/2026 14:30. Correct the "
                          "date and time."});
    EXPECT_TRUE(t->BTransfer->isEnabled());  // the clerk corrects the date and presses again
    EXPECT_EQ(everything(), before);

    // Discharge: both buttons refuse a date before the admission; nothing is printed.
    auto* d = open<inpatient::IPDischarge>("IPDischarge");
    // The refused transfer left 1002 in his first stay, so the start expected is still 10/12/2026
    // 14:30.
    typeEnter(d->FICode, QStringLiteral("1002"));
    typeOver(d->FDOD, QStringLiteral("09122026"));
    typeOver(d->FTOD, QStringLiteral("1800"));
    const QStringList dischargeSaid{
        "Discharge dated 09/12/2026 18:00 is before the stay began on 10/12/2026 14:30. Correct the date and time."};
    // The date is typed once for both buttons, so the second press also shows that the first
    // refusal left the fields as they were.
    for (QPushButton* b : {d->BBill, d->BDischarge}) {
        SCOPED_TRACE(b->objectName().toStdString());
        ui::script::clearShown();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), dischargeSaid);
        EXPECT_TRUE(b->isEnabled());
    }
    // The bill must not reach the printer when its stamp is refused, from either button.
    EXPECT_TRUE(printed.calls().isEmpty()) << printed.calls().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(everything(), before);

    // Admission: dated 2062.
    auto* f = open<inpatient::IPReg>("IPReg");
    typeEnter(f->FRegno, QStringLiteral("1003"));
    f->FWard->setFocus();
    // Enter in the ward box comes before the bed is picked: findText gives -1 for a bed that is
    // not in the list, and the box would then have no bed chosen.
    QTest::keyClick(f->FWard, Qt::Key_Return);
    f->FBedno->setCurrentIndex(f->FBedno->findText(QStringLiteral("2")));
    QTest::keyClick(f->FBedno, Qt::Key_Return);
    typeOver(f->FToday, QStringLiteral("01012062"));
    typeOver(f->FTime, QStringLiteral("10:00"));
    ui::script::clearShown();
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(),
              QStringList{"Admission dated 01/01/2062 10:00 is later than now, 14/12/2026 09:15. Correct the date "
                          "and time."});
    // The button stays usable after the refusal, so the date can be corrected and the admission
    // saved from the same screen.
    EXPECT_TRUE(f->BSave->isEnabled());
    EXPECT_TRUE(printed.calls().isEmpty());
    EXPECT_EQ(everything(), before);
}

TEST_ON_BOTH_ENGINES(StayOrder);

}  // namespace
