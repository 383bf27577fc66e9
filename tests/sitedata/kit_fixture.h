#pragma once

// A hospital on its first days, on a fresh database of either engine: the
// kit loaded the way an administrator loads it, the hospital's details, the
// beds of two wards, and helpers that save documents through the plain save
// functions that the program's forms call.
#include "kit.h"

#include "reports/window/reportwindow_fixture.h"

#include "billing/pharmacybilling_data.h"
#include "billing/serbill_data.h"
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/session.h"
#include "doctor/docmod_data.h"
#include "inpatient/bedcharges.h"
#include "inpatient/docvisit_data.h"
#include "inpatient/ipdischarge_data.h"
#include "inpatient/ipreg_data.h"
#include "inpatient/iptransfer_data.h"
#include "inpatient/wardmed_data.h"
#include "lab/labrep_data.h"
#include "registration/opreg_data.h"
#include "registration/regnew_data.h"
#include "reports/designer/definitionsaves.h"
#include "support/seeds.h"

#include <functional>

namespace kittest {

inline sitedata::Dialect dialectOf(tst::Engine e)
{
    return e == tst::Engine::SQLite ? sitedata::Dialect::SQLite : sitedata::Dialect::PostgreSQL;
}

// "Load Report" of one file of the kit.
inline void load(const QString& file)
{
    QString buffer;
    ASSERT_TRUE(reports::ImportScript(sitedata::kitFolder(), file, buffer))
        << file.toStdString() << ": " << ui::script::shown().join(QLatin1Char('|')).toStdString();
    ui::script::clearShown();
}

const QString MaternityWard = QStringLiteral("MATERNITY WARD");
const QString LongestWard = QStringLiteral("SEMI PRIVATE WARD AC WITH ATTACHED BATHS");

inline void hospitalAndBeds()
{
    tst::exec(QStringLiteral("insert into HospitalM (Active, Name, Add1, Add2, Phone, Email) values "
                             "('T', 'CITY GENERAL HOSPITAL', '12 Main Road, Anna Nagar', 'Chennai 600040', 'Phone', "
                             "'care@citygeneral.example')"));
    const auto bed = [](const QString& ward, const QString& no, double charges, double nursing, double others) {
        tst::bed({.company = QStringLiteral("GENERAL"),
                  .ward = ward,
                  .bedNo = no,
                  .charges = charges,
                  .nCharges = nursing,
                  .others = others,
                  .userId = QStringLiteral("admin"),
                  .dateUp = QDate(2026, 12, 1)});
    };
    bed(QStringLiteral("GENERAL WARD"), QStringLiteral("G1"), 500, 100, 0);
    bed(QStringLiteral("GENERAL WARD"), QStringLiteral("G2"), 500, 100, 0);
    bed(QStringLiteral("SPECIAL WARD"), QStringLiteral("S1"), 750, 150, 50);
    // The longest names the tables hold: a ward of 40 characters, beds of 10.
    bed(MaternityWard, QStringLiteral("M12"), 1200, 300, 0);
    bed(LongestWard, QStringLiteral("SP-101-A12"), 2250.5, 400, 75);
}

// Registers a patient; `more` may change the values before the save.
inline int registerPatient(const QString& name, const QString& sex, const QString& dob, const QString& add1,
                           const QString& kin,
                           const std::function<void(registration::RegistrationValues&)>& more = {})
{
    registration::RegistrationValues v;
    v.name = name;
    v.dob = dob;
    v.tob = QStringLiteral("06:00");
    v.sex = sex;
    v.add1 = add1;
    v.add2 = QStringLiteral("Anna Nagar");
    v.city = QStringLiteral("Chennai");
    v.pin = QStringLiteral("600040");
    v.phone = QStringLiteral("98400 12345");
    v.religion = QStringLiteral("Hindu");
    v.nation = QStringLiteral("Indian");
    v.company = QStringLiteral("GENERAL");
    v.occupation = QStringLiteral("Teacher");
    v.ailgment = QStringLiteral("Fever");
    v.doa = QStringLiteral("14/12/2026");
    v.toa = QStringLiteral("09:15");
    v.kinName = kin;
    v.kinAdd1 = add1;
    v.kinAdd2 = QStringLiteral("Chennai");
    v.bloodGrp = QStringLiteral("O+");
    v.status = QStringLiteral("T");
    if (more)
        more(v);
    return registration::saveRegistration(db::D().R(), v);
}

struct Admitted {
    int patient = 0;
    int episode = 0;
    int stay = 0;
};

// Where and under whom a patient is admitted.
struct AdmittedTo {
    QString ward = QStringLiteral("GENERAL WARD");
    QString bed = QStringLiteral("G1");
    QString doctor = QStringLiteral("Dr Meera Iyer");
    QString department = QStringLiteral("Medicine");
};

inline Admitted admit(int patient, const QString& name, const QString& date, const QString& time,
                      const AdmittedTo& to = {})
{
    inpatient::Admission a;
    a.patient = patient;
    a.name = name;
    a.dateText = date;
    a.timeText = time;
    a.company = QStringLiteral("GENERAL");
    a.ward = to.ward;
    a.bedNo = to.bed;
    a.ailment = QStringLiteral("Pneumonia");
    a.ageText = QStringLiteral("58");
    a.doctor = to.doctor;
    a.department = to.department;
    a.extraDoctors = {QStringLiteral("Dr Arun Rao")};
    db::OpenScope r(db::D().R());
    const inpatient::AdmissionSaved s = inpatient::saveAdmission(*r, a, Clock::now());
    return {patient, s.episode, s.stay};
}

inline int transfer(const Admitted& a, const QString& name, const QString& ward, const QString& bed,
                    const QString& date, const QString& time)
{
    inpatient::TransferRequest t;
    t.patient = a.patient;
    t.episode = a.episode;
    t.name = name;
    t.company = QStringLiteral("GENERAL");
    t.toWard = ward;
    t.toBed = bed;
    t.date = date;
    t.time = time;
    db::OpenScope r(db::D().R());
    const inpatient::TransferResult res = inpatient::transferPatient(*r, t, Clock::now());
    EXPECT_EQ(res.outcome, inpatient::TransferOutcome::Done) << res.message().toStdString();
    // The transfer screen runs the bed-charge statements after every transfer.
    EXPECT_FALSE(inpatient::RunBedCalculate::run(*r).has_value());
    return res.newStay;
}

// "Process IP Bill": the discharge date and time stamped, then the bed-charge
// statements. The bill is processed at the moment it is dated: a discharge
// dated later than the moment of the save is refused.
inline void processBill(const Admitted& a, const QDate& date, const QTime& time)
{
    db::OpenScope r(db::D().R());
    const inpatient::DischargeResult res =
        inpatient::stampDischarge(*r, a.patient, a.episode, {date, time}, QDateTime(date, time));
    ASSERT_EQ(res.outcome, inpatient::DischargeOutcome::Done) << res.refusal.toStdString();
    const auto failure = inpatient::RunBedCalculate::run(*r);
    ASSERT_FALSE(failure.has_value()) << failure->describe().toStdString();
}

// A hospital on its first day: the kit's reports and the bed-charge
// statements of the engine loaded as an administrator loads them, the
// hospital's details and its beds, and a clerk logged in. No master report
// password is set: the printing entry opens the definitions by itself.
class KitFixture : public windowtest::ReportWindowFixture<tst::SchemaDbTest> {
protected:
    void SetUp() override
    {
        windowtest::ReportWindowFixture<tst::SchemaDbTest>::SetUp();
        if (IsSkipped())
            return;
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Patient Registration")});
        tst::setMasterPassword(QString());
        load(sitedata::allReportsFile());
        load(sitedata::bedCalculateFile(dialectOf(engine())));
        hospitalAndBeds();
    }
    void TearDown() override
    {
        if (!IsSkipped())
            Session::logout();
        windowtest::ReportWindowFixture<tst::SchemaDbTest>::TearDown();
    }
};

}  // namespace kittest
