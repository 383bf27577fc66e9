// The admission save without a window, on both engines: the rows of a new
// admission, the refusals that write nothing, and many workstations
// admitting at once.
#include "admission_fixture.h"

#include "common/db/dataenv.h"
#include "inpatient/admitted.h"
#include "inpatient/ipreg_data.h"
#include "registration/admission.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

using tst::rowsOf;
using tst::scalar;

namespace {

const QDateTime Now(QDate(2026, 12, 14), QTime(10, 20, 30));

inpatient::Admission admission(int patient, const QString& ward = QStringLiteral("Ward A"),
                               const QString& bed = QStringLiteral("1"))
{
    inpatient::Admission a;
    a.patient = patient;
    a.name = QStringLiteral("P%1").arg(patient);
    a.dateText = QStringLiteral("14/12/2026");
    a.timeText = QStringLiteral("10:15");
    a.company = QStringLiteral("GENERAL");
    a.ward = ward;
    a.bedNo = bed;
    a.ailment = QStringLiteral("Fever");
    a.motherIdText = QStringLiteral("0");
    a.ageText = QStringLiteral("46");
    a.doctor = QStringLiteral("Dr Iyer");
    a.department = QStringLiteral("Ortho");
    return a;
}

int count(const QString& table)
{
    return scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

class AdmissionSave : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        iptest::standardSite();
    }
    inpatient::AdmissionSaved save(const inpatient::Admission& a, const QDateTime& at = Now)
    {
        db::OpenScope r(R());
        return inpatient::saveAdmission(*r, a, at);
    }
    // Runs a save that must be refused; returns its message.
    QString refused(const inpatient::Admission& a)
    {
        try {
            save(a);
        } catch (const inpatient::AdmissionRefused& e) {
            return e.message();
        }
        return QStringLiteral("(saved)");
    }
};

TEST_P(AdmissionSave, WritesTheEpisodeTheStayTheBedsAndTheDoctors)
{
    iptest::patient(1002, QStringLiteral("P1002"), QStringLiteral("T"));
    inpatient::Admission a = admission(1002);
    a.dateText = QStringLiteral("12/12/2026");  // back-dated: DOD keeps the day of the save
    a.extraDoctors = {QStringLiteral("Dr Rao"), QStringLiteral("Dr Iyer")};
    const inpatient::AdmissionSaved s = save(a);
    EXPECT_EQ(s.episode, 1);
    EXPECT_EQ(s.stay, 1);
    EXPECT_TRUE(s.hasRates);
    EXPECT_EQ(s.charges, 150);
    EXPECT_EQ(s.nCharges, 62.5);

    EXPECT_EQ(rowsOf(QStringLiteral("select Active, code, ICode, RFIcode, Name, DOA, TOA, DOD, TOD, Amount, AmountRecvd, "
                                    "Company, Ward, Bed, Status, Ailgment, Pstatus, MotherCal, MotherICode, Age, Doctor, "
                                    "Department from RegD")),
              QStringList{"T|REG|1|1002|P1002|12/12/2026|12/12/2026 10:15:00|14/12/2026|14/12/2026 10:20:30|0|0|GENERAL|"
                          "Ward A|1|A|Fever|IP|F|0|46|Dr Iyer|Ortho"});
    EXPECT_EQ(rowsOf(QStringLiteral("select * from IPPatientD")),
              QStringList{"T|IP|1|1002|1|P1002|GENERAL|Ward A|1|12/12/2026|10:15|14/12/2026|10:20:30|0|ADMITTED|150|"
                          "62.5|0|0|0"});
    EXPECT_EQ(rowsOf(QStringLiteral("select * from IPSpecialistD")),
              (QStringList{"T|IP|1|1002|1|Dr Rao|14/12/2026|10:20:30", "T|IP|1|1002|1|Dr Iyer|14/12/2026|10:20:30"}));
    EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1002")).toString(), "A");
    EXPECT_EQ(rowsOf(QStringLiteral("select Company, Occupied, Ailgnment, Dept, UserID, DateUp from BedM order by Company")),
              (QStringList{"GENERAL|T|Fever|Ortho|master|05/01/2026", "INSURANCE|T|Fever|Ortho|master|05/01/2026"}));

    db::OpenScope r(R());
    const auto stay = registration::openAdmission(*r, 1002);
    ASSERT_TRUE(stay);
    EXPECT_EQ(stay->episode, 1);
    EXPECT_EQ(stay->ward, "Ward A");
    EXPECT_EQ(stay->bedNo, "1");
    const auto episode = inpatient::openEpisode(*r, 1002);
    ASSERT_TRUE(episode);
    EXPECT_EQ(episode->doctor, "Dr Iyer");
    EXPECT_FALSE(registration::openAdmission(*r, 1003));
    EXPECT_TRUE(inpatient::bedOccupied(*r, QStringLiteral("Ward A"), QStringLiteral("1")));
    inpatient::freeBed(*r, QStringLiteral("Ward A"), QStringLiteral("1"));
    EXPECT_FALSE(inpatient::bedOccupied(*r, QStringLiteral("Ward A"), QStringLiteral("1")));
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from BedM where Occupied = 'F' and "
                                        "coalesce(trim(Ailgnment), '') = '' and coalesce(trim(Dept), '') = ''"))
                  .number(0),
              2);
}

TEST_P(AdmissionSave, NumbersFollowEveryRowAndRatesComeFromTheChosenCategory)
{
    iptest::patient(1002, QStringLiteral("P1002"), QStringLiteral("D"));
    iptest::patient(1003, QStringLiteral("P1003"), QStringLiteral("T"));
    iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("2"), 150, 62.5, 0);
    iptest::bed(QStringLiteral("INSURANCE"), QStringLiteral("Ward A"), QStringLiteral("3"), 300, 80, 20);
    tst::episode({.icode = 7, .active = QStringLiteral("F")});  // retired rows count too
    tst::stay({.icode = 4, .active = QStringLiteral("F")});
    inpatient::Admission a = admission(1002, QStringLiteral("Ward A"), QStringLiteral("2"));
    a.company = QStringLiteral("INSURANCE");  // no INSURANCE row for bed 2: rates 0
    a.motherIdText = QStringLiteral("1001");
    const inpatient::AdmissionSaved s = save(a);
    EXPECT_EQ(s.episode, 8);
    EXPECT_EQ(s.stay, 5);
    EXPECT_FALSE(s.hasRates);
    inpatient::Admission b = admission(1003, QStringLiteral("Ward A"), QStringLiteral("3"));
    b.company = QStringLiteral("INSURANCE");
    const inpatient::AdmissionSaved t = save(b);
    EXPECT_EQ(t.episode, 9);
    EXPECT_EQ(t.stay, 6);
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, RDICode, Charges, NCharges, Others, MotherICode from IPPatientD "
                                    "where Active = 'T' order by ICode")),
              (QStringList{"5|8|0|0|0|1001", "6|9|300|80|20|0"}));
    EXPECT_EQ(scalar(QStringLiteral("select MotherICode from RegD where ICode = 8")).toInt(), 1001);
}

TEST_P(AdmissionSave, RefusalsWriteNothing)
{
    iptest::patient(1002, QStringLiteral("P1002"), QStringLiteral("A"));
    iptest::patient(1003, QStringLiteral("P1003"), QStringLiteral("T"));
    iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("9"), 150, 62.5, 0, "T");
    struct Case {
        const char* what;
        inpatient::Admission a;
        const char* message;
    };
    auto with = [](inpatient::Admission a, auto change) {
        change(a);
        return a;
    };
    const Case cases[] = {
        {"admitted patient", admission(1002), "Wrong Registration Number/ Patient Already Admitted"},
        {"unknown patient", admission(4711), "Wrong Registration Number/ Patient Already Admitted"},
        {"no ward", admission(1003, QString()), "Select Ward and Bed"},
        {"no bed", admission(1003, QStringLiteral("Ward A"), QString()), "Select Ward and Bed"},
        {"occupied bed", admission(1003, QStringLiteral("Ward A"), QStringLiteral("9")),
         "Bed already Occupied. Select another Bed"},
        {"bad date", with(admission(1003), [](auto& a) { a.dateText = QStringLiteral("31/02/2026"); }),
         "Invalid Admission Date or Time"},
        {"masked empty date", with(admission(1003), [](auto& a) { a.dateText = QStringLiteral("__/__/____"); }),
         "Invalid Admission Date or Time"},
        {"bad time", with(admission(1003), [](auto& a) { a.timeText = QStringLiteral("25:10"); }),
         "Invalid Admission Date or Time"},
        {"word time", with(admission(1003), [](auto& a) { a.timeText = QStringLiteral("noon"); }),
         "Invalid Admission Date or Time"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refused(c.a), QString::fromLatin1(c.message)) << c.what;
        EXPECT_EQ(count(QStringLiteral("RegD")), 0) << c.what;
        EXPECT_EQ(count(QStringLiteral("IPPatientD")), 0) << c.what;
        EXPECT_EQ(count(QStringLiteral("IPSpecialistD")), 0) << c.what;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Occupied = 'T'")).toInt(), 1) << c.what;
        EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1003")).toString(), "T") << c.what;
    }
}

TEST_P(AdmissionSave, AFailureAfterTheFirstInsertLeavesNothing)
{
    iptest::patient(1002, QStringLiteral("P1002"), QStringLiteral("T"));
    inpatient::Admission a = admission(1002);
    a.extraDoctors = {QStringLiteral("Dr Rao"), QString(41, QLatin1Char('x'))};  // too long for its column
    EXPECT_ANY_THROW(save(a));
    EXPECT_EQ(count(QStringLiteral("RegD")), 0);
    EXPECT_EQ(count(QStringLiteral("IPPatientD")), 0);
    EXPECT_EQ(count(QStringLiteral("IPSpecialistD")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Occupied = 'T'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1002")).toString(), "T");
}

// One workstation admitting one patient into one bed, as the form's save
// does. Runs only as a child of the tests below.
TEST(AdmissionWorker, Admits)
{
    const QString cs = qEnvironmentVariable("CORVALENTA_IP_WORKER_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the concurrency tests";
    db::D().configure(cs);
    const int patient = qEnvironmentVariableIntValue("CORVALENTA_IP_WORKER_PATIENT");
    const QString bed = qEnvironmentVariable("CORVALENTA_IP_WORKER_BED");
    int code = 0;
    try {
        db::OpenScope r(db::D().R());
        inpatient::saveAdmission(*r, admission(patient, QStringLiteral("Ward A"), bed), QDateTime::currentDateTime());
    } catch (const inpatient::AdmissionRefused&) {
        code = 3;  // refused, as it must be when another took the bed or the patient
    }
    db::D().R().disconnect();
    if (code)
        std::_Exit(code);
}

class AdmissionConcurrency : public AdmissionSave {
protected:
    // Starts the workstations at once: (patient, bed) each; their exit codes.
    std::vector<int> run(const std::vector<std::pair<int, QString>>& jobs)
    {
        db::D().R().disconnect();
        std::vector<std::unique_ptr<QProcess>> procs;
        for (const auto& [patient, bed] : jobs) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("CORVALENTA_IP_WORKER_DB"), connectionString());
            env.insert(QStringLiteral("CORVALENTA_IP_WORKER_PATIENT"), QString::number(patient));
            env.insert(QStringLiteral("CORVALENTA_IP_WORKER_BED"), bed);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AdmissionWorker.Admits")});
            procs.push_back(std::move(p));
        }
        std::vector<int> codes;
        for (auto& p : procs) {
            EXPECT_TRUE(p->waitForFinished(280000));
            codes.push_back(p->exitCode());
        }
        return codes;
    }
};

TEST_P(AdmissionConcurrency, EightPatientsIntoOneBedGiveOneAdmission)
{
    std::vector<std::pair<int, QString>> jobs;
    for (int i = 0; i < 8; ++i) {
        iptest::patient(1002 + i, QStringLiteral("P%1").arg(1002 + i), QStringLiteral("T"));
        jobs.emplace_back(1002 + i, QStringLiteral("1"));
    }
    const std::vector<int> codes = run(jobs);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 3), 7);
    EXPECT_EQ(count(QStringLiteral("RegD")), 1);
    EXPECT_EQ(count(QStringLiteral("IPPatientD where Status = 'ADMITTED' and Bedno = '1'")), 1);
    EXPECT_EQ(count(QStringLiteral("RegM where Status = 'A'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegM m join RegD d on d.RFIcode = m.Icode where m.Status = 'A'"))
                  .toInt(),
              1);
}

TEST_P(AdmissionConcurrency, EightPatientsIntoEightBedsTakeDistinctNumbers)
{
    std::vector<std::pair<int, QString>> jobs;
    for (int i = 0; i < 8; ++i) {
        iptest::patient(1002 + i, QStringLiteral("P%1").arg(1002 + i), QStringLiteral("T"));
        const QString bed = QString::number(10 + i);
        iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), bed, 100, 10, 0);
        jobs.emplace_back(1002 + i, bed);
    }
    const std::vector<int> codes = run(jobs);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 8);
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*), count(distinct ICode), min(ICode), max(ICode) from RegD")),
              QStringList{"8|8|1|8"});
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*), count(distinct ICode), min(ICode), max(ICode), count(distinct Bedno) "
                                    "from IPPatientD where Status = 'ADMITTED'")),
              QStringList{"8|8|1|8|8"});
    // Each stay belongs to the episode of its own patient.
    EXPECT_EQ(count(QStringLiteral("IPPatientD s join RegD d on d.ICode = s.RDICode and d.RFIcode = s.RFIcode")), 8);
}

TEST_P(AdmissionConcurrency, OnePatientFromTwoWorkstationsIsAdmittedOnce)
{
    iptest::patient(1002, QStringLiteral("P1002"), QStringLiteral("T"));
    iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("2"), 100, 10, 0);
    const std::vector<int> codes = run({{1002, QStringLiteral("1")}, {1002, QStringLiteral("2")}});
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 3), 1);
    EXPECT_EQ(count(QStringLiteral("RegD")), 1);
    EXPECT_EQ(count(QStringLiteral("IPPatientD")), 1);
    // Only the bed of the one stay is occupied.
    EXPECT_EQ(count(QStringLiteral("BedM b where Occupied = 'T' and bedNo <> (select Bedno from IPPatientD)")), 0);
    EXPECT_GE(scalar(QStringLiteral("select count(*) from BedM where Occupied = 'T'")).toInt(), 1);
}

TEST_ON_BOTH_ENGINES(AdmissionSave);
TEST_ON_BOTH_ENGINES(AdmissionConcurrency);

}  // namespace
