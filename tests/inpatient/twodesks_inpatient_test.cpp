// Two workstations on one in-patient, on both engines: the admission,
// transfer and discharge screens on this desk (the data environment's R),
// another desk's bed master, admission, registration, transfer or discharge
// committed through the same plain saves on a connection of its own while
// this screen still shows what it loaded.
#include "admission_fixture.h"
#include "iptransfer_fixture.h"
#include "support/printed.h"
#include "support/registrationdesk.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/admitted.h"
#include "inpatient/ipdischarge.h"
#include "inpatient/ipdischarge_data.h"
#include "inpatient/ipreg.h"
#include "inpatient/ipreg_data.h"
#include "inpatient/iptransfer.h"
#include "inpatient/iptransfer_data.h"
#include "masters/bedm_data.h"
#include "registration/admission.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using tst::itemsOf;
using tst::rowsOf;
using tst::scalar;

namespace {

// Another desk: a connection of its own on the test's database, open while
// `work` runs.
void atAnotherDesk(const QString& connectionString, const std::function<void(db::Connection&)>& work)
{
    db::Connection other(QStringLiteral("AnotherDesk"));
    other.setDataSource(connectionString);
    db::OpenScope r(other);
    work(*r);
}

// Bed master's save of GENERAL / Ward A on another desk: the beds as typed there.
void bedMasterSaves(const QString& connectionString, const std::vector<masters::BedEntry>& beds)
{
    atAnotherDesk(connectionString, [&](db::Connection& c) {
        // The ward picked there first, as the bed master loads it.
        const QString count = masters::wardBedCount(c, QStringLiteral("GENERAL"), QStringLiteral("Ward A"));
        const masters::ShownPair shown{
            count, masters::pairBeds(c, QStringLiteral("GENERAL"), QStringLiteral("Ward A"), count.toInt()).storedRows};
        EXPECT_EQ(masters::saveBeds(c, QStringLiteral("GENERAL"), QStringLiteral("Ward A"), beds, &shown), QString());
    });
}

// The admission screen's save on another desk.
void anotherDeskAdmits(const QString& connectionString, int patient, const QString& bedNo)
{
    atAnotherDesk(connectionString, [&](db::Connection& c) {
        inpatient::Admission a;
        a.patient = patient;
        a.name = QStringLiteral("P%1").arg(patient);
        a.dateText = QStringLiteral("14/12/2026");
        a.timeText = QStringLiteral("08:00");
        a.company = QStringLiteral("GENERAL");
        a.ward = QStringLiteral("Ward A");
        a.bedNo = bedNo;
        a.ageText = QStringLiteral("40");
        a.doctor = QStringLiteral("Dr Iyer");
        inpatient::saveAdmission(c, a, Clock::now());
    });
}

// The transfer screen's save on another desk, from the stay it loads there.
void anotherDeskTransfers(const QString& connectionString, int patient, const QString& ward, const QString& bedNo)
{
    atAnotherDesk(connectionString, [&](db::Connection& c) {
        const std::optional<registration::OpenAdmission> stay = registration::openAdmission(c, patient);
        ASSERT_TRUE(stay);
        inpatient::TransferRequest t;
        t.patient = patient;
        t.episode = stay->episode;
        t.from = {stay->stay, stay->ward, stay->bedNo};
        t.name = stay->name;
        t.company = stay->company;
        t.toWard = ward;
        t.toBed = bedNo;
        t.date = QStringLiteral("15/03/2025");
        t.time = QStringLiteral("12:00");
        EXPECT_EQ(inpatient::transferPatient(c, t, Clock::now()).outcome, inpatient::TransferOutcome::Done);
    });
}

// The discharge screen's bill and discharge on another desk.
void anotherDeskDischarges(const QString& connectionString, int patient)
{
    atAnotherDesk(connectionString, [&](db::Connection& c) {
        const std::optional<registration::OpenAdmission> stay = registration::openAdmission(c, patient);
        ASSERT_TRUE(stay);
        const inpatient::ShownStay shown{stay->stay, stay->ward, stay->bedNo};
        const inpatient::DischargeMoment at{QDate(2025, 3, 20), QTime(11, 45)};
        EXPECT_EQ(inpatient::stampDischarge(c, patient, stay->episode, at, Clock::now(), shown).outcome,
                  inpatient::DischargeOutcome::Done);
        EXPECT_EQ(inpatient::dischargePatient(c, patient, stay->episode, at, Clock::now(), shown).outcome,
                  inpatient::DischargeOutcome::Done);
    });
}

class TwoDesks : public transfertest::ScreensOnBothEngines {
protected:
    void SetUp() override
    {
        startScreens({QStringLiteral("IP Registration"), QStringLiteral("IP Transfer"), QStringLiteral("IP Discharge"),
                      QStringLiteral("Patient Registration"), QStringLiteral("Bed Master")});
    }

    // The transfer screen, its patient loaded, filled as a clerk fills it:
    // "Ward B", its bed "6" picked from the buttons, 15/03/2025 at 14:30.
    static void toWardBBed6(inpatient::IPTransfer* f)
    {
        f->FWard->setCurrentIndex(f->FWard->findText(QStringLiteral("Ward B")));
        emit f->FWard->activated(f->FWard->currentIndex());
        for (QPushButton* b : f->BA)
            if (!b->isHidden() && b->text() == QStringLiteral("6"))
                QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_EQ(f->FBedno->text(), QStringLiteral("6"));
        f->FDOD->setText(QStringLiteral("15/03/2025"));
        f->FTOD->setText(QStringLiteral("14:30"));
    }

    // The admission screen filled as a clerk fills it, up to the bed.
    static void admitUpToBed(inpatient::IPReg* f, int patient, const QString& company, const QString& bed)
    {
        typeEnter(f->FRegno, QString::number(patient));
        choose(f->FCompany, company);
        QTest::keyClick(f->FWard, Qt::Key_Return);
        choose(f->FBedno, bed);
    }

    // Every in-patient row cleared, and the admission site laid anew:
    // GENERAL "Ward A" beds "1" (150/50) and "2" (100/40); INSURANCE has the
    // ward but no bed rows of its own; patients 1002 "Asha Rao" and 1003.
    static void admissionSite()
    {
        for (const char* t : {"IPSpecialistD", "IPPatientD", "RegD", "RegM", "BedM", "WardM", "DoctorM"})
            tst::exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        iptest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), 10);
        iptest::ward(QStringLiteral("INSURANCE"), QStringLiteral("Ward A"), 10);
        iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("1"), 150, 50, 0);
        iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("2"), 100, 40, 0);
        iptest::doctor(QStringLiteral("Dr Iyer"), QStringLiteral("Ortho"));
        iptest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("T"));
        iptest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("T"));
    }
    // The transfer site: 1002 "Ravi Kumar" in GENERAL "Ward A" bed "1" (stay
    // 1 of episode 1); "Ward B" beds "4" to "6".
    static void transferSite()
    {
        for (const char* t : {"IPPatientD", "RegD", "RegM", "BedM", "WardM"})
            tst::exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        transfertest::standardSite();
    }

    // Ward|Bedno|Charges|NCharges|Others of the patient's current stay.
    static QStringList admittedStay(int patient)
    {
        return rowsOf(QStringLiteral("select Ward, Bedno, Charges, NCharges, Others from IPPatientD "
                                     "where Active = 'T' and Status = 'ADMITTED' and RFIcode = ?"),
                      {patient});
    }
    static QString occupied(const QString& ward, const QString& bedNo)
    {
        return rowsOf(QStringLiteral("select Occupied from BedM where Active = 'T' and trim(Ward) = ? and "
                                     "trim(bedNo) = ? order by Company"),
                      {ward, bedNo})
            .join(QLatin1Char(';'));
    }

    tst::PrintedDocuments printed;
};

const QString BedsChanged =
    QStringLiteral("Another workstation changed the beds of GENERAL / Ward A since this screen was loaded (%1). "
                   "Nothing was saved: pick the bed again from the refreshed list.");
const QString StayChanged =
    QStringLiteral("Another workstation changed the stay of patient 1002 since this screen was loaded (the stay: "
                   "\"Ward A bed 1 (stay 1)\" on this screen, \"Ward B bed 5 (stay 2)\" now). Nothing was saved: "
                   "press Enter in the Patient ID to load the patient again.");
const QString NotFound = QStringLiteral("Patient is not an IP Patient or patient Not Found ");

TEST_P(TwoDesks, AnAdmissionTakesTheBedAndPatientAsItsScreenShowedThem)
{
    const QString cs = connectionString();
    const struct {
        const char* name;
        QString company;
        std::function<void()> meanwhile;
        QString refusal;       // empty: admitted at once
        QStringList bedsAfter; // the bed list after the refusal
        QString bedAgain;      // picked after the refusal ("": no second try)
        QStringList stay;      // the stay written at last
    } cases[] = {
        {"nothing elsewhere", "GENERAL", nullptr, {}, {}, {}, {"Ward A|1|150|50|0"}},
        // No bed row of its own: the screen shows 0 and the stay is charged 0.
        {"category without bed rows", "INSURANCE", nullptr, {}, {}, {}, {"Ward A|1|0|0|0"}},
        {"bed renamed elsewhere", "GENERAL",
         [&] { bedMasterSaves(cs, {{"A1", "150", "50"}, {"2", "100", "40"}}); },
         BedsChanged.arg("the bed: \"1\" on this screen, none now"), {"2", "A1"}, "A1", {"Ward A|A1|150|50|0"}},
        {"bed removed elsewhere", "GENERAL", [&] { bedMasterSaves(cs, {{"2", "100", "40"}}); },
         BedsChanged.arg("the bed: \"1\" on this screen, none now"), {"2"}, "2", {"Ward A|2|100|40|0"}},
        {"charges changed elsewhere", "GENERAL",
         [&] { bedMasterSaves(cs, {{"1", "200", "50"}, {"2", "100", "40"}}); },
         BedsChanged.arg("the bed charges: \"150\" on this screen, \"200\" now"), {"1", "2"}, "1",
         {"Ward A|1|200|50|0"}},
        {"bed taken elsewhere", "GENERAL", [&] { anotherDeskAdmits(cs, 1003, "1"); },
         "Bed already Occupied. Select another Bed", {"2"}, "2", {"Ward A|2|100|40|0"}},
        {"patient renamed elsewhere", "GENERAL",
         [&] {
             tst::anotherDeskSaves(cs, 1002, [](registration::RegistrationValues& v) { v.name = "Asha R. Rao"; });
         },
         "Another workstation changed the registration of patient 1002 since this screen was loaded (the name: "
         "\"Asha Rao\" on this screen, \"Asha R. Rao\" now). Nothing was saved: press Enter in Reg No to load the "
         "patient again.",
         {"1", "2"}, "1", {"Ward A|1|150|50|0"}},
        {"patient admitted elsewhere", "GENERAL", [&] { anotherDeskAdmits(cs, 1002, "2"); },
         "Wrong Registration Number/ Patient Already Admitted", {"1", "2"}, {}, {"Ward A|2|100|40|0"}},
        // Older data holds a date of birth with a time of day: the screen
        // shows the day, and the save compares it as the screen shows it.
        {"date of birth stored with a time of day", "GENERAL",
         [] {
             tst::exec(QStringLiteral("update RegM set DOB = ? where Icode = 1002"),
                       {QDateTime(QDate(1980, 3, 1), QTime(10, 30))});
         },
         {}, {}, {}, {"Ward A|1|150|50|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        admissionSite();
        printed.clear();
        ui::script::clearShown();
        auto* f = open<inpatient::IPReg>("IPReg");
        admitUpToBed(f, 1002, c.company, QStringLiteral("1"));
        ASSERT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));
        if (c.meanwhile)
            c.meanwhile();
        const QStringList before = transfertest::snapshot();
        QTest::mouseClick(f->BSave, Qt::LeftButton);

        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(ui::script::shown(), QStringList{c.refusal});
            EXPECT_EQ(transfertest::snapshot(), before);  // nothing written
            EXPECT_TRUE(printed.calls().isEmpty());
            // The screen keeps the patient and the choices; the bed list is read again.
            EXPECT_EQ(f->FICode->text(), QStringLiteral("1002"));
            EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));
            EXPECT_EQ(f->FCompany->currentText(), c.company);
            EXPECT_EQ(f->FWard->currentText(), QStringLiteral("Ward A"));
            EXPECT_EQ(itemsOf(f->FBedno), c.bedsAfter);
            EXPECT_TRUE(f->BSave->isEnabled());
            if (!c.bedAgain.isEmpty()) {
                ui::script::clearShown();
                admitUpToBed(f, 1002, c.company, c.bedAgain);
                QTest::mouseClick(f->BSave, Qt::LeftButton);
            }
        }
        if (c.refusal.isEmpty() || !c.bedAgain.isEmpty()) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join('/').toStdString();
            EXPECT_EQ(printed.names(), QStringList{"IP Receipt"});
            const QString bed = c.stay.first().section(QLatin1Char('|'), 1, 1);
            EXPECT_EQ(occupied(QStringLiteral("Ward A"), bed), QStringLiteral("T"));
        }
        EXPECT_EQ(admittedStay(1002), c.stay);
        f->close();
    }
}

TEST_P(TwoDesks, ATransferMovesThePatientOutOfTheStayItsScreenShows)
{
    const QString cs = connectionString();
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        QString refusal;
        QStringList stayAfterRefusal;
    } cases[] = {
        {"nothing elsewhere", nullptr, {}, {}},
        {"transferred elsewhere", [&] { anotherDeskTransfers(cs, 1002, "Ward B", "5"); }, StayChanged,
         {"Ward B|5|400|80|12.5"}},
        {"discharged elsewhere", [&] { anotherDeskDischarges(cs, 1002); }, NotFound, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transferSite();
        ui::script::clearShown();
        auto* f = open<inpatient::IPTransfer>("IPTransfer");
        typeEnter(f->FICode, QStringLiteral("1002"));
        ASSERT_EQ(f->FromBed->text(), QStringLiteral("1"));
        toWardBBed6(f);
        ASSERT_FALSE(HasFatalFailure());
        if (c.meanwhile)
            c.meanwhile();
        const QStringList before = transfertest::snapshot();
        QTest::mouseClick(f->BTransfer, Qt::LeftButton);

        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join('/').toStdString();
            EXPECT_EQ(admittedStay(1002), QStringList{"Ward B|6|400|80|12.5"});
            EXPECT_EQ(occupied(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("F"));
            EXPECT_EQ(occupied(QStringLiteral("Ward B"), QStringLiteral("6")), QStringLiteral("T"));
            f->close();
            continue;
        }
        EXPECT_EQ(ui::script::shown(), QStringList{c.refusal});
        EXPECT_EQ(transfertest::snapshot(), before);  // the other desk's stay stands
        EXPECT_EQ(admittedStay(1002), c.stayAfterRefusal);
        EXPECT_EQ(f->FromBed->text(), QStringLiteral("1"));
        EXPECT_EQ(f->FWard->currentText(), QStringLiteral("Ward B"));
        EXPECT_EQ(f->FBedno->text(), QStringLiteral("6"));
        EXPECT_EQ(f->FDOD->text(), QStringLiteral("15/03/2025"));
        f->close();
    }
}

TEST_P(TwoDesks, ADischargeClosesTheStayItsScreenShows)
{
    const QString cs = connectionString();
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        QString refusal;
    } cases[] = {
        {"nothing elsewhere", nullptr, {}},
        {"transferred elsewhere", [&] { anotherDeskTransfers(cs, 1002, "Ward B", "5"); }, StayChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transferSite();
        printed.clear();
        ui::script::clearShown();
        auto* f = open<inpatient::IPDischarge>("IPDischarge");
        typeEnter(f->FICode, QStringLiteral("1002"));
        ASSERT_TRUE(f->BDischarge->isEnabled());
        if (c.meanwhile)
            c.meanwhile();
        const QStringList before = transfertest::snapshot();
        QTest::mouseClick(f->BDischarge, Qt::LeftButton);

        if (c.refusal.isEmpty()) {
            EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Active = 'T' and Icode = 1002")).toString(),
                      QStringLiteral("D"));
            EXPECT_EQ(occupied(QStringLiteral("Ward A"), QStringLiteral("1")), QStringLiteral("F"));
            EXPECT_EQ(printed.names(), QStringList{"IP BILL1"});
            f->close();
            continue;
        }
        EXPECT_EQ(ui::script::shown(), QStringList{c.refusal});
        EXPECT_EQ(transfertest::snapshot(), before);  // neither stamped nor discharged
        EXPECT_TRUE(printed.calls().isEmpty());
        EXPECT_EQ(occupied(QStringLiteral("Ward B"), QStringLiteral("5")), QStringLiteral("T"));
        EXPECT_EQ(f->FICode->text(), QStringLiteral("1002"));
        EXPECT_TRUE(f->BDischarge->isEnabled());
        f->close();
    }
}

// A ward, a bed and a patient whose names were stored as pasted, ending in a
// white space other than a blank, are read alike by the screen's load and by
// the check under the save's lock: on one desk alone the patient is discharged
// or transferred, and the bed he leaves is free.
TEST_P(TwoDesks, AStayInAWardWhoseNameEndsInOtherWhiteSpaceIsClosedOnOneDesk)
{
    const QString ward = QStringLiteral("Ward A\u00a0"), bedNo = QStringLiteral("1\t");
    for (const bool discharge : {true, false}) {
        SCOPED_TRACE(discharge ? "discharge" : "transfer");
        transferSite();
        tst::exec(QStringLiteral("update WardM set Name = ? where Name = 'Ward A'"), {ward});
        tst::exec(QStringLiteral("update BedM set Ward = ? where Ward = 'Ward A'"), {ward});
        tst::exec(QStringLiteral("update BedM set bedNo = ? where bedNo = '1'"), {bedNo});
        tst::exec(QStringLiteral("update IPPatientD set Ward = ?, Bedno = ?"), {ward, bedNo});
        tst::exec(QStringLiteral("update RegD set Ward = ?, Bed = ?"), {ward, bedNo});
        ASSERT_EQ(occupied(ward, bedNo), QStringLiteral("T"));
        printed.clear();
        ui::script::clearShown();
        if (discharge) {
            // His name, pasted, ends in a no-break space too: shown as stored.
            const QString name = QStringLiteral("Ravi Kumar\u00a0");
            tst::exec(QStringLiteral("update RegM set Name = ? where Icode = 1002"), {name});
            auto* f = open<inpatient::IPDischarge>("IPDischarge");
            typeEnter(f->FICode, QStringLiteral("1002"));
            EXPECT_EQ(f->FName->text(), name);
            ASSERT_TRUE(f->BDischarge->isEnabled());
            QTest::mouseClick(f->BDischarge, Qt::LeftButton);
            EXPECT_EQ(ui::script::shown().filter(QStringLiteral("Nothing was saved")), QStringList());
            EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Active = 'T' and Icode = 1002")).toString(),
                      QStringLiteral("D"));
            EXPECT_EQ(printed.names(), QStringList{"IP BILL1"});
            f->close();
        } else {
            auto* f = open<inpatient::IPTransfer>("IPTransfer");
            typeEnter(f->FICode, QStringLiteral("1002"));
            toWardBBed6(f);
            ASSERT_FALSE(HasFatalFailure());
            QTest::mouseClick(f->BTransfer, Qt::LeftButton);
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
            EXPECT_EQ(admittedStay(1002), QStringList{"Ward B|6|400|80|12.5"});
            f->close();
        }
        EXPECT_EQ(occupied(ward, bedNo), QStringLiteral("F"));
    }
}

TEST_ON_BOTH_ENGINES(TwoDesks);

}  // namespace
