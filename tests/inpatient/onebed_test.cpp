// A bed holds one patient at a time, over the days gone as well as now: an
// admission or a transfer dated inside another patient's stay in the bed,
// or before the end of one that came later, is refused in words that name
// that stay, and writes nothing; a baby shares its mother's bed and nobody
// else's. Driven through the admission and transfer screens, on both engines.
#include "admission_fixture.h"
#include "iptransfer_fixture.h"
#include "support/printed.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/ipdischarge.h"
#include "inpatient/ipdischarge_data.h"
#include "inpatient/ipreg.h"
#include "inpatient/ipreg_data.h"
#include "inpatient/iptransfer.h"
#include "inpatient/iptransfer_data.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

using tst::exec;
using tst::rowsOf;

namespace {

// GENERAL "Ward A" beds 1 to 3 and "Ward B" beds 4 to 7; the clock stands
// at 14/12/2026 09:15. Each stay below is taken through the saves the
// screens call, its stay number in brackets:
//   Ward A 1: Asha Rao (1004) from 10/12/2026 08:00, discharged 13/12/2026 09:00 [1]
//   Ward A 2: Chitra Das (1006) from 13/12/2026 10:00, discharged 13/12/2026 18:00 [2]
//   Ward A 3: Dev Sen (1007) since 12/12/2026 08:00 [3]
//   Ward B 4: Lakshmi Iyer (1008) since 11/12/2026 08:00 [4]
//   Ward B 5: her baby (1010) since 12/12/2026 08:00 [5]
//   Ward B 6: Eshan Roy (1009) since 11/12/2026 08:00 [6]
//   Ward B 7: Gita Nair (1012) from 11/12/2026 08:00, discharged 12/12/2026,
//             the time of which older data left as "9 o'clock" [7]
// Bina Shah (1005) is registered and not admitted.
class OneBedOnePatient : public transfertest::ScreensOnBothEngines {
protected:
    void SetUp() override
    {
        if (!startScreens({QStringLiteral("IP Registration"), QStringLiteral("IP Transfer"), QStringLiteral("IP Discharge")}))
            return;
        transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"));
        transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward B"));
        for (const char* b : {"1", "2", "3"})
            transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QString::fromLatin1(b), 300, 50);
        for (const char* b : {"4", "5", "6", "7"})
            transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QString::fromLatin1(b), 400, 80);
        iptest::doctor(QStringLiteral("Dr Iyer"), QStringLiteral("Ortho"));
        const struct {
            int number;
            const char* name;
            int mother;
        } patients[] = {{1004, "Asha Rao", 0},     {1005, "Bina Shah", 0}, {1006, "Chitra Das", 0},
                        {1007, "Dev Sen", 0},      {1008, "Lakshmi Iyer", 0}, {1009, "Eshan Roy", 0},
                        {1010, "Baby of Lakshmi", 1008}, {1012, "Gita Nair", 0}};
        for (const auto& p : patients)
            iptest::patient(p.number, QString::fromLatin1(p.name), QStringLiteral("T"), QDate(1980, 3, 1),
                            QStringLiteral("Fever"), QStringLiteral("GENERAL"), p.mother);
        admitAt(1004, "Ward A", "1", QDateTime(QDate(2026, 12, 10), QTime(8, 0)));
        dischargeAt(1004, QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        admitAt(1006, "Ward A", "2", QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        dischargeAt(1006, QDateTime(QDate(2026, 12, 13), QTime(18, 0)));
        admitAt(1007, "Ward A", "3", QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        admitAt(1008, "Ward B", "4", QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        admitAt(1010, "Ward B", "5", QDateTime(QDate(2026, 12, 12), QTime(8, 0)), 1008);
        admitAt(1009, "Ward B", "6", QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        admitAt(1012, "Ward B", "7", QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        dischargeAt(1012, QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        exec(QStringLiteral("update IPPatientD set TOD = '9 o''clock' where RFIcode = 1012"));
    }

    static void admitAt(int patient, const char* ward, const char* bed, const QDateTime& at, int mother = 0)
    {
        inpatient::Admission a;
        a.patient = patient;
        a.name = tst::scalar(QStringLiteral("select Name from RegM where Icode = ?"), {patient}).toString().trimmed();
        a.dateText = rt::dateText(at.date());
        a.timeText = at.time().toString(QStringLiteral("HH:mm"));
        a.company = QStringLiteral("GENERAL");
        a.ward = QString::fromLatin1(ward);
        a.bedNo = QString::fromLatin1(bed);
        a.ailment = QStringLiteral("Fever");
        a.motherIdText = QString::number(mother);
        a.ageText = QStringLiteral("40");
        a.doctor = QStringLiteral("Dr Iyer");
        a.department = QStringLiteral("Ortho");
        db::OpenScope r(db::D().R());
        inpatient::saveAdmission(*r, a, Clock::now());
    }
    static void dischargeAt(int patient, const QDateTime& at)
    {
        const int episode = tst::scalar(QStringLiteral("select ICode from RegD where RFIcode = ? and Status = 'A'"),
                                        {patient})
                                .toInt();
        db::OpenScope r(db::D().R());
        ASSERT_EQ(inpatient::dischargePatient(*r, patient, episode, {at.date(), at.time()}, Clock::now()).outcome,
                  inpatient::DischargeOutcome::Done);
    }

    // A patient admitted on the admission screen to `bed` of `ward` at `date` `time`.
    static void admit(int patient, const char* ward, const char* bed, const char* date, const char* time)
    {
        auto* f = open<inpatient::IPReg>("IPReg");
        typeEnter(f->FRegno, QString::number(patient));
        choose(f->FCompany, QStringLiteral("GENERAL"));
        choose(f->FWard, QString::fromLatin1(ward));
        ASSERT_GE(f->FBedno->findText(QString::fromLatin1(bed)), 0) << "bed " << bed << " is not offered";
        choose(f->FBedno, QString::fromLatin1(bed));
        typeOver(f->FToday, QString::fromLatin1(date).remove(QLatin1Char('/')));
        typeOver(f->FTime, QString::fromLatin1(time));
        ASSERT_EQ(f->FToday->text(), QString::fromLatin1(date));
        QTest::mouseClick(f->BSave, Qt::LeftButton);
    }
    // A patient moved on the transfer screen to `bed` of `ward` at `date`
    // `time`, with `mother` typed in "Mothers Code" when given.
    static void transfer(int patient, const char* ward, const char* bed, const char* date, const char* time,
                         const char* mother = nullptr)
    {
        auto* f = open<inpatient::IPTransfer>("IPTransfer");
        typeEnter(f->FICode, QString::number(patient));
        if (mother)
            typeOver(f->FBaby, QString::fromLatin1(mother));
        const int i = f->FWard->findText(QString::fromLatin1(ward));
        ASSERT_GE(i, 0) << ward;
        f->FWard->setCurrentIndex(i);
        emit f->FWard->activated(i);
        QPushButton* button = nullptr;
        for (QPushButton* b : f->BA)
            if (!b->isHidden() && b->text() == QLatin1String(bed))
                button = b;
        ASSERT_TRUE(button && button->isEnabled()) << "bed " << bed << " cannot be picked";
        QTest::mouseClick(button, Qt::LeftButton);
        typeOver(f->FDOD, QString::fromLatin1(date).remove(QLatin1Char('/')));
        typeOver(f->FTOD, QString::fromLatin1(time).remove(QLatin1Char(':')));
        QTest::mouseClick(f->BTransfer, Qt::LeftButton);
    }
    // Whether the transfer screen lets `patient` pick `bed` of `ward` with
    // "Mothers Code" as his lookup leaves it.
    static bool transferOffers(int patient, const char* ward, const char* bed)
    {
        auto* f = open<inpatient::IPTransfer>("IPTransfer");
        typeEnter(f->FICode, QString::number(patient));
        const int i = f->FWard->findText(QString::fromLatin1(ward));
        f->FWard->setCurrentIndex(i);
        emit f->FWard->activated(i);
        bool offered = false;
        for (QPushButton* b : f->BA)
            offered = offered || (!b->isHidden() && b->text() == QLatin1String(bed) && b->isEnabled());
        ui::forms().unloadAll();
        return offered;
    }
    // Whether the admission screen lists `bed` of `ward` for `patient`.
    static bool admissionOffers(int patient, const char* ward, const char* bed)
    {
        auto* f = open<inpatient::IPReg>("IPReg");
        typeEnter(f->FRegno, QString::number(patient));
        choose(f->FCompany, QStringLiteral("GENERAL"));
        choose(f->FWard, QString::fromLatin1(ward));
        const bool offered = f->FBedno->findText(QString::fromLatin1(bed)) >= 0;
        ui::forms().unloadAll();
        return offered;
    }
    // A patient discharged on the discharge screen at `date` `time`.
    static void discharge(int patient, const char* date, const char* time)
    {
        auto* f = open<inpatient::IPDischarge>("IPDischarge");
        typeEnter(f->FICode, QString::number(patient));
        typeOver(f->FDOD, QString::fromLatin1(date).remove(QLatin1Char('/')));
        typeOver(f->FTOD, QString::fromLatin1(time).remove(QLatin1Char(':')));
        QTest::mouseClick(f->BDischarge, Qt::LeftButton);
    }

    // A save pressed for each case, as pressSave does, the screens closed after each.
    struct Press {
        const char* what;
        std::function<void()> save;
        QString refusal;  // empty: saved
    };
    void pressEach(const std::vector<Press>& cases)
    {
        for (const Press& c : cases) {
            SCOPED_TRACE(c.what);
            tst::pressSave(c.save, c.refusal, transfertest::snapshot, printed);
            ui::forms().unloadAll();
        }
    }

    tst::PrintedDocuments printed;
};

TEST_P(OneBedOnePatient, ANewStayIsRefusedInABedAnotherPatientHeldFromItsMomentOn)
{
    const QString asha = QStringLiteral("stay 1 of patient 1004 Asha Rao (admission 1, Ward A bed 1), from 10/12/2026 "
                                        "08:00 to 13/12/2026 09:00");
    const QString chitra = QStringLiteral("stay 2 of patient 1006 Chitra Das (admission 2, Ward A bed 2), from "
                                          "13/12/2026 10:00 to 13/12/2026 18:00");
    const QString oneBed = QStringLiteral(": one bed holds one patient at a time. Correct the date and time, or choose "
                                          "another bed.");
    const struct {
        const char* what;
        std::function<void()> save;
        QString refusal;   // empty: saved
        QString stayNow = {};  // then: the new stay's patient, ward, bed and moment
    } cases[] = {
        {"an admission inside another patient's stay", [] { admit(1005, "Ward A", "1", "12/12/2026", "10:00"); },
         "Admission dated 12/12/2026 10:00 is not after the " + asha + oneBed},
        {"an admission in the minute that stay ended", [] { admit(1005, "Ward A", "1", "13/12/2026", "09:00"); },
         "Admission dated 13/12/2026 09:00 is not after the " + asha + oneBed},
        {"an admission running on through a later stay", [] { admit(1005, "Ward A", "2", "12/12/2026", "10:00"); },
         "Admission dated 12/12/2026 10:00 is not after the " + chitra + oneBed},
        {"an admission on the day a stay ended at a time that cannot be read",
         [] { admit(1005, "Ward B", "7", "12/12/2026", "15:00"); },
         "Admission dated 12/12/2026 15:00 falls on 12/12/2026, the day the stay 7 of patient 1012 Gita Nair "
         "(admission 7, Ward B bed 7) ended, and the time of its discharge cannot be read (\"9 o'clock\" is stored). "
         "Ask for the discharge time of that stay to be corrected, then save again."},
        {"a transfer running on through a later stay", [] { transfer(1009, "Ward A", "2", "12/12/2026", "10:00"); },
         "Transfer dated 12/12/2026 10:00 is not after the " + chitra + oneBed},
        {"a baby into a bed another patient lies in",
         [] { transfer(1010, "Ward A", "3", "14/12/2026", "09:00"); },
         "Transfer dated 14/12/2026 09:00 is refused: the bed is held by the stay 3 of patient 1007 Dev Sen (admission "
         "3, Ward A bed 3), begun on 12/12/2026 08:00 and still open. Choose another bed."},
        {"an admission a minute after the stay ended", [] { admit(1005, "Ward A", "1", "13/12/2026", "09:01"); }, {},
         "1005|Ward A|1|13/12/2026|09:01"},
        {"a transfer after the later stay ended", [] { transfer(1009, "Ward A", "2", "13/12/2026", "18:01"); }, {},
         "1009|Ward A|2|13/12/2026|18:01"},
        {"a baby into its mother's bed", [] { transfer(1010, "Ward B", "4", "14/12/2026", "09:00"); }, {},
         "1010|Ward B|4|14/12/2026|09:00"},
        {"an admission before the patient transferred out of the bed had left it",
         [] { admit(1004, "Ward B", "6", "13/12/2026", "18:00"); },
         "Admission dated 13/12/2026 18:00 is not after the stay 6 of patient 1009 Eshan Roy (admission 6, Ward B bed "
         "6), from 11/12/2026 08:00 to 13/12/2026 18:01" + oneBed},
        {"an admission after he left it", [] { admit(1004, "Ward B", "6", "13/12/2026", "18:02"); }, {},
         "1004|Ward B|6|13/12/2026|18:02"},
    };
    const QString newest =
        QStringLiteral("select RFIcode, Ward, Bedno, DOA, TOA from IPPatientD where ICode = (select max(ICode) from "
                       "IPPatientD)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!tst::pressSave(c.save, c.refusal, transfertest::snapshot, printed)) {
            EXPECT_EQ(rowsOf(newest), QStringList{c.stayNow});
        }
        ui::forms().unloadAll();
    }
}

// A stay begins only once its patient is born, and never decades back (a
// slip in the four digits of the year would charge centuries of
// bed-days): on the admission, transfer and discharge screens alike. The
// day a patient was registered bounds nothing: one brought in at night,
// or already in a bed on the program's first day, is registered after,
// often with the date of birth the registration proposes, that day.
TEST_P(OneBedOnePatient, NoStayBeginsBeforeItsPatientWasBornOrDecadesBack)
{
    transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("8"), 400, 80);
    iptest::patient(1020, QStringLiteral("Baby Sen"), QStringLiteral("T"), QDate(2026, 12, 13));
    // Bina Shah was registered today, arriving today as the form proposes.
    exec(QStringLiteral("update RegM set Dt = ?, DOA = ? where Icode = 1005"), {QDate(2026, 12, 14), QDate(2026, 12, 14)});
    // Older data dated Dev Sen's and Eshan Roy's stays in the year 1027, and
    // Dev Sen's birth in 2026.
    exec(QStringLiteral("update IPPatientD set DOA = ? where RFIcode in (1007, 1009)"), {QDate(1027, 12, 11)});
    exec(QStringLiteral("update RegM set DOB = ? where Icode = 1007"), {QDate(2026, 12, 1)});
    // Gita Rao was brought in last night and registered this morning, her
    // date of birth left as the registration proposes it, today.
    iptest::patient(1022, QStringLiteral("Gita Rao"), QStringLiteral("T"), QDate(2026, 12, 14));
    exec(QStringLiteral("update RegM set Dt = ? where Icode = 1022"), {QDate(2026, 12, 14)});
    transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("9"), 400, 80);
    const QString now = QStringLiteral(" is more than 10 years before now, 14/12/2026 09:15. Correct the date and time.");
    const QString born = QStringLiteral(". Correct the date and time, or the patient's date of birth.");
    pressEach({
        {"an admission in the year 1027", [] { admit(1005, "Ward B", "8", "15/03/1027", "10:00"); },
         "Admission dated 15/03/1027 10:00" + now},
        {"an admission in the year 27", [] { admit(1005, "Ward B", "8", "15/03/0027", "10:00"); },
         "Admission dated 15/03/0027 10:00" + now},
        {"an admission before the patient was born", [] { admit(1020, "Ward B", "8", "12/12/2026", "23:00"); },
         "Admission dated 12/12/2026 23:00 is before patient 1020 was born, on 13/12/2026" + born},
        {"a transfer out of a stay dated in 1027", [] { transfer(1009, "Ward A", "1", "15/03/1028", "10:00"); },
         "Transfer dated 15/03/1028 10:00" + now},
        {"a transfer before the patient was born", [] { transfer(1007, "Ward A", "1", "30/11/2026", "10:00"); },
         "Transfer dated 30/11/2026 10:00 is before patient 1007 was born, on 01/12/2026" + born},
        {"a discharge of a stay dated in 1027", [] { discharge(1009, "15/03/1028", "10:00"); },
         "Discharge dated 15/03/1028 10:00" + now},
        {"an admission from before the day the patient was registered",
         [] { admit(1005, "Ward B", "8", "28/11/2026", "10:00"); }, {}},
        {"a baby's admission on the day it was born", [] { admit(1020, "Ward A", "1", "13/12/2026", "23:00"); }, {}},
        {"an admission the night before the patient was registered, her date of birth as proposed",
         [] { admit(1022, "Ward B", "9", "13/12/2026", "23:30"); }, {}},
    });
    EXPECT_EQ(rowsOf(QStringLiteral("select RFIcode, Ward, Bedno, DOA, TOA, Status from IPPatientD where ICode > 7 "
                                    "order by ICode")),
              (QStringList{"1005|Ward B|8|28/11/2026|10:00|ADMITTED", "1020|Ward A|1|13/12/2026|23:00|ADMITTED",
                           "1022|Ward B|9|13/12/2026|23:30|ADMITTED"}));
}

// "Mothers Code" lets a patient into the bed his mother lies in only when
// the number typed is his mother's, as his registration names her (or as
// his stay already carries her): anyone else's number is refused in words,
// into an occupied bed or a free one, and nothing is written.
TEST_P(OneBedOnePatient, MothersCodeOpensOnlyThePatientsOwnMothersBed)
{
    transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("8"), 400, 80);
    exec(QStringLiteral("update RegM set MotherID = 1004 where Icode = 1009"));
    iptest::patient(1021, QStringLiteral("Second baby of Lakshmi"), QStringLiteral("T"), QDate(2026, 12, 12),
                    QStringLiteral("Fever"), QStringLiteral("GENERAL"), 1008);
    admitAt(1021, "Ward B", "8", QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    // Lakshmi's first baby was admitted as hers; its registration has since
    // lost her number.
    exec(QStringLiteral("update RegM set MotherID = 0 where Icode = 1010"));
    const QString refused = QStringLiteral("Mothers Code 1008 is not the mother of patient %1: the registration names "
                                           "%2. Nothing was saved: empty Mothers Code, or record the mother on the "
                                           "patient's registration first.");
    pressEach({
        {"an adult into the bed of a mother and her baby",
         [] { transfer(1007, "Ward B", "4", "14/12/2026", "09:00", "1008"); }, refused.arg(1007).arg(QStringLiteral("no mother"))},
        {"an adult into a free bed, as her baby",
         [] { transfer(1007, "Ward A", "1", "14/12/2026", "09:00", "1008"); }, refused.arg(1007).arg(QStringLiteral("no mother"))},
        {"a patient whose registration names another mother",
         [] { transfer(1009, "Ward B", "4", "14/12/2026", "09:00", "1008"); },
         refused.arg(1009).arg(QStringLiteral("patient 1004 as the mother"))},
        {"her baby as registered", [] { transfer(1021, "Ward B", "4", "14/12/2026", "09:00", "1008"); }, {}},
        {"her baby as its stay names her", [] { transfer(1010, "Ward B", "4", "14/12/2026", "09:05", "1008"); }, {}},
    });
    EXPECT_EQ(rowsOf(QStringLiteral("select RFIcode, Bedno, MotherICode from IPPatientD where Status = 'ADMITTED' and "
                                    "Ward = 'Ward B' order by ICode")),
              (QStringList{"1008|4|0", "1009|6|0", "1021|4|1008", "1010|4|1008"}));
}

// A mother may lie beside her baby whichever of them came to the bed first,
// by a transfer or an admission, and again after she was discharged and
// admitted anew while the baby stayed: a baby is hers when its stay or its
// registration names her. Nothing is recorded but the moves made, and
// nobody else is offered the bed or may take it.
TEST_P(OneBedOnePatient, AMotherTakesHerBabysBed)
{
    transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("8"), 400, 80);
    // The discharges below print the bill, which counts its days first.
    transfertest::bedCalc(1, QStringLiteral("update IPPatientD set NoofDays = NoofDays where 1 = 0"));
    // Lakshmi's newborn, born this morning; Bina's baby, whose stay does not
    // name her while its registration does.
    iptest::patient(1023, QStringLiteral("Newborn of Lakshmi"), QStringLiteral("T"), QDate(2026, 12, 14),
                    QStringLiteral("Fever"), QStringLiteral("GENERAL"), 1008);
    iptest::patient(1024, QStringLiteral("Baby of Bina"), QStringLiteral("T"), QDate(2026, 12, 1),
                    QStringLiteral("Fever"), QStringLiteral("GENERAL"), 1005);
    admitAt(1024, "Ward A", "2", QDateTime(QDate(2026, 12, 14), QTime(7, 0)));
    const QString newest = QStringLiteral("select RFIcode, Ward, Bedno, Status, MotherICode from IPPatientD where ICode > 7 "
                                          "order by ICode");
    ASSERT_EQ(rowsOf(newest), QStringList{"1024|Ward A|2|ADMITTED|0"});
    pressEach({
        {"her baby moves first, to a free bed", [] { transfer(1010, "Ward B", "8", "13/12/2026", "10:00"); }, {}},
        {"she joins it by a transfer", [] { transfer(1008, "Ward B", "8", "13/12/2026", "12:00"); }, {}},
        {"her newborn is admitted beside them", [] { admit(1023, "Ward B", "8", "14/12/2026", "08:00"); }, {}},
        {"a mother is admitted beside the baby her registration names",
         [] { admit(1005, "Ward A", "2", "14/12/2026", "08:10"); }, {}},
        {"she is discharged, her babies stay", [] { discharge(1008, "14/12/2026", "08:30"); }, {}},
        {"she is admitted again into their bed", [] { admit(1008, "Ward B", "8", "14/12/2026", "08:40"); }, {}},
        {"discharged again", [] { discharge(1008, "14/12/2026", "08:50"); }, {}},
        {"admitted elsewhere", [] { admit(1008, "Ward A", "1", "14/12/2026", "08:55"); }, {}},
        {"and back to them by a transfer", [] { transfer(1008, "Ward B", "8", "14/12/2026", "09:00"); }, {}},
    });
    EXPECT_EQ(rowsOf(newest), (QStringList{"1024|Ward A|2|ADMITTED|0", "1010|Ward B|8|ADMITTED|1008",
                                           "1008|Ward B|8|DISCHARGE|0", "1023|Ward B|8|ADMITTED|1008",
                                           "1005|Ward A|2|ADMITTED|0", "1008|Ward B|8|DISCHARGE|0",
                                           "1008|Ward A|1|TRANSFER|0", "1008|Ward B|8|ADMITTED|0"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Ward), trim(bedNo), Occupied from BedM where Active = 'T' order by 1, 2")),
              (QStringList{"Ward A|1|F", "Ward A|2|T", "Ward A|3|T", "Ward B|4|F", "Ward B|5|F", "Ward B|6|T",
                           "Ward B|7|F", "Ward B|8|T"}));

    // Nobody else is offered the bed of a mother and her babies, nor may take it.
    EXPECT_FALSE(transferOffers(1009, "Ward B", "8"));
    EXPECT_FALSE(admissionOffers(1004, "Ward B", "8"));
    EXPECT_FALSE(transferOffers(1008, "Ward A", "2"));
    EXPECT_TRUE(transferOffers(1008, "Ward B", "7"));
    inpatient::TransferRequest t;
    t.patient = 1009;
    t.episode = 6;
    t.name = QStringLiteral("Eshan Roy");
    t.company = QStringLiteral("GENERAL");
    t.toWard = QStringLiteral("Ward B");
    t.toBed = QStringLiteral("8");
    t.date = QStringLiteral("14/12/2026");
    t.time = QStringLiteral("09:10");
    const QStringList before = transfertest::snapshot();
    {
        db::OpenScope r(db::D().R());
        const inpatient::TransferResult res = inpatient::transferPatient(*r, t, Clock::now());
        EXPECT_EQ(res.outcome, inpatient::TransferOutcome::BedOccupied);
        EXPECT_EQ(res.message(), QStringLiteral("Bed already Occupied. Select another Bed"));
    }
    EXPECT_EQ(transfertest::snapshot(), before);
}

TEST_ON_BOTH_ENGINES(OneBedOnePatient);

}  // namespace
