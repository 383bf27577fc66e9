// One patient, one stay at a time, as the admission form saves it: a
// re-admission dated inside or before an earlier stay, or while a stay is
// open, is refused in words that name that stay; and the form admits the
// patient its lookup loaded only while the number box still holds his
// number. On both engines, through the screen.
#include "admission_fixture.h"
#include "support/printed.h"

#include "common/clock.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/ipdischarge_data.h"
#include "inpatient/ipreg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

class OneStayAtATime : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        ui::forms().add<inpatient::IPReg>(QStringLiteral("IPReg"));
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("IP Registration")});
        iptest::standardSite();
        iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("3"), 150, 62.5, 0);
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    inpatient::IPReg* open()
    {
        auto* f = dynamic_cast<inpatient::IPReg*>(ui::forms().show(QStringLiteral("IPReg")));
        QApplication::setActiveWindow(f);
        return f;
    }

    static void typeOver(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    static void lookup(inpatient::IPReg* f, const QString& number)
    {
        typeOver(f->FRegno, number);
        QTest::keyClick(f->FRegno, Qt::Key_Return);
    }

    static void choose(QComboBox* list, const QString& entry)
    {
        list->setFocus();
        list->setCurrentIndex(list->findText(entry));
        QTest::keyClick(list, Qt::Key_Return);
    }

    // Category, ward and bed picked as the clerk picks them, the moment typed.
    static void admitTo(inpatient::IPReg* f, const QString& bed, const QString& date, const QString& time)
    {
        choose(f->FCompany, QStringLiteral("GENERAL"));
        choose(f->FWard, QStringLiteral("Ward A"));
        choose(f->FBedno, bed);
        f->FToday->setFocus();
        f->FToday->selectAll();
        QTest::keyClicks(f->FToday, QString(date).remove(QLatin1Char('/')));
        typeOver(f->FTime, time);
    }

    static QStringList written()
    {
        return rowsOf(QStringLiteral("select RFIcode, RDICode, Status, DOA, TOA from IPPatientD order by ICode")) +
               rowsOf(QStringLiteral("select RFIcode, Status from RegD order by ICode")) +
               rowsOf(QStringLiteral("select Icode, Status from RegM where Active = 'T' order by Icode")) +
               rowsOf(QStringLiteral("select bedNo, Occupied from BedM where Active = 'T' order by Company, bedNo"));
    }

    // Patient 1004 in Ward A bed 1 from 14/12/2026 08:00 until his discharge
    // at 09:00: stay 1 of admission 1.
    void dischargedAtNine()
    {
        iptest::patient(1004, QStringLiteral("P1004"), QStringLiteral("T"));
        iptest::admit(1004, QStringLiteral("Ward A"), QStringLiteral("1"));
        db::OpenScope r(R());
        ASSERT_EQ(inpatient::dischargePatient(*r, 1004, 1, {QDate(2026, 12, 14), QTime(9, 0)}, Clock::now()).outcome,
                  inpatient::DischargeOutcome::Done);
    }

    tst::PrintedDocuments printed;
};

// Patient 1004 lay in Ward A bed 1 from 14/12/2026 08:00 until his discharge
// at 09:00 (stay 1 of admission 1); the clock stands at 09:15. Patient 1006,
// registered as not admitted, has a stay the rows still hold open (stay 2
// of admission 2, bed 3) since 13/12/2026 18:30.
TEST_P(OneStayAtATime, AReAdmissionIsRefusedAtOrBeforeTheEndOfAnEarlierStayOrWhileOneIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(dischargedAtNine());
    iptest::patient(1006, QStringLiteral("P1006"), QStringLiteral("T"));
    tst::admit({.episode = {.icode = 2, .patient = 1006, .name = QStringLiteral("P1006"), .doa = QDate(2026, 12, 13),
                            .company = QStringLiteral("GENERAL"), .ward = QStringLiteral("Ward A"),
                            .bed = QStringLiteral("3")},
                .stay = {.icode = 2, .bed = QStringLiteral("3"), .doa = QDate(2026, 12, 13),
                         .toa = QStringLiteral("18:30")}});
    exec(QStringLiteral("update RegM set Status = 'T' where Icode = 1006"));  // as older data may hold it

    const QString earlier = QStringLiteral("stay 1 of this patient (admission 1, Ward A bed 1), from 14/12/2026 08:00 "
                                           "to 14/12/2026 09:00. Correct the date and time.");
    const struct {
        int patient;
        const char* bed;
        const char* date;
        const char* time;
        QString refusal;  // empty: admitted
    } cases[] = {
        {1004, "1", "10/12/2026", "10:00", "Admission dated 10/12/2026 10:00 is not after the " + earlier},
        {1004, "1", "14/12/2026", "08:30", "Admission dated 14/12/2026 08:30 is not after the " + earlier},
        {1004, "1", "14/12/2026", "09:00", "Admission dated 14/12/2026 09:00 is not after the " + earlier},
        {1006, "1", "14/12/2026", "09:10",
         QStringLiteral("Admission refused: the stay 2 of this patient (admission 2, Ward A bed 3), begun on 13/12/2026 "
                        "18:30, is still open. Discharge it first.")},
        {1004, "1", "14/12/2026", "09:01", {}},
    };
    auto* f = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2 %3").arg(c.patient).arg(QLatin1String(c.date), QLatin1String(c.time)).toStdString());
        lookup(f, QString::number(c.patient));
        admitTo(f, QString::fromLatin1(c.bed), QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        ASSERT_EQ(f->FToday->text(), QString::fromLatin1(c.date));
        if (tst::pressSave([&] { QTest::mouseClick(f->BSave, Qt::LeftButton); }, c.refusal, written, printed))
            continue;
        EXPECT_EQ(printed.calls(), QStringList{"IP Receipt| 3"});
        EXPECT_EQ(rowsOf(QStringLiteral("select ICode, RDICode, Status, DOA, TOA from IPPatientD where RFIcode = 1004 "
                                        "order by ICode")),
                  (QStringList{"1|1|DISCHARGE|14/12/2026|08:00", "3|3|ADMITTED|14/12/2026|09:01"}));
    }
}

// A re-admission on the day of a discharge whose time older data left
// unreadable ("9 o'clock", or nothing) cannot be told in order or not: the
// clerk is told so, and to have that time corrected, not to correct a date
// and time that may be right. Dated before that day, it is the date typed
// that is wrong; once the time reads as one, a later minute is admitted.
TEST_P(OneStayAtATime, AReAdmissionOnTheDayOfADischargeWhoseTimeCannotBeReadAsksForThatTime)
{
    ASSERT_NO_FATAL_FAILURE(dischargedAtNine());
    const QString unread = QStringLiteral(
        "Admission dated 14/12/2026 09:10 falls on 14/12/2026, the day the stay 1 of this patient (admission 1, Ward A "
        "bed 1) ended, and the time of its discharge cannot be read (%1). Ask for the discharge time of that stay to "
        "be corrected, then save again.");
    const struct {
        const char* tod;  // the discharge time as the stay's row holds it
        const char* date;
        const char* time;
        QString refusal;  // empty: admitted
    } cases[] = {
        {"9 o'clock", "14/12/2026", "09:10", unread.arg(QStringLiteral("\"9 o'clock\" is stored"))},
        {"", "14/12/2026", "09:10", unread.arg(QStringLiteral("none is stored"))},
        {"9 o'clock", "14/12/2026", "07:00",
         QStringLiteral("Admission dated 14/12/2026 07:00 is not after the stay 1 of this patient (admission 1, Ward A "
                        "bed 1), from 14/12/2026 08:00 to 14/12/2026. Correct the date and time.")},
        {"09:00", "14/12/2026", "09:10", {}},
    };
    auto* f = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tod) + " / " + c.date + ' ' + c.time);
        exec(QStringLiteral("update IPPatientD set TOD = ? where ICode = 1"), {QString::fromLatin1(c.tod)});
        lookup(f, QStringLiteral("1004"));
        admitTo(f, QStringLiteral("1"), QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        if (tst::pressSave([&] { QTest::mouseClick(f->BSave, Qt::LeftButton); }, c.refusal, written, printed))
            continue;
        EXPECT_EQ(rowsOf(QStringLiteral("select ICode, Status, DOA, TOA from IPPatientD where RFIcode = 1004 "
                                        "order by ICode")),
                  (QStringList{"1|DISCHARGE|14/12/2026|08:00", "2|ADMITTED|14/12/2026|09:10"}));
    }
}

// The number box must still hold the loaded patient's number: a number
// typed over it without Enter, one with a letter after it, or a box that a
// refused lookup emptied admits nobody, in the words of every other screen.
TEST_P(OneStayAtATime, TheAdmissionIsOnlyForThePatientTheNumberBoxStillHolds)
{
    iptest::patient(1004, QStringLiteral("P1004"), QStringLiteral("T"));
    iptest::patient(1007, QStringLiteral("P1007"), QStringLiteral("T"));
    const QString pressEnter = QStringLiteral("Press Enter in the patient number to load the patient");
    const struct {
        const char* what;
        std::function<void(inpatient::IPReg*)> after;  // done to the box once 1004 is loaded
        QStringList shown;                              // the words said at Save
    } cases[] = {
        {"another number typed", [](inpatient::IPReg* f) { typeOver(f->FRegno, QStringLiteral("1007")); }, {pressEnter}},
        {"a letter after it", [](inpatient::IPReg* f) { typeOver(f->FRegno, QStringLiteral("1004x")); }, {pressEnter}},
        {"a refused lookup",
         [](inpatient::IPReg* f) {
             ui::script::answer(ui::Answer::Ok);
             lookup(f, QStringLiteral("9999"));
             EXPECT_TRUE(f->FRegno->text().isEmpty());
         },
         {QStringLiteral("Wrong Registration Number/ Patient Already Admitted"), pressEnter}},
        {"the number as loaded", [](inpatient::IPReg*) {}, {}},
    };
    auto* f = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lookup(f, QStringLiteral("1004"));
        admitTo(f, QStringLiteral("1"), QStringLiteral("14/12/2026"), QStringLiteral("09:00"));
        ui::script::clearShown();
        c.after(f);
        const QStringList before = written();
        printed.clear();
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), c.shown);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(written(), before);
            EXPECT_TRUE(printed.calls().isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), f->FRegno);
            continue;
        }
        EXPECT_EQ(rowsOf(QStringLiteral("select RFIcode, Bedno, Status from IPPatientD")), QStringList{"1004|1|ADMITTED"});
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD where RFIcode = 1007")).toInt(), 0);
    }
}

TEST_ON_BOTH_ENGINES(OneStayAtATime);

}  // namespace
