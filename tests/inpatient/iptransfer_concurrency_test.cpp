// Several workstations moving, admitting and discharging patients at once,
// on both engines: each in-patient save stands or falls whole, and a bed or
// a stay number is never given twice.
#include "iptransfer_fixture.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "inpatient/admitted.h"
#include "inpatient/ipdischarge_data.h"
#include "inpatient/iptransfer_data.h"
#include "registration/admission.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <iostream>
#include <memory>

using tst::rowsOf;
using tst::scalar;

namespace {

// Races in-patient saves against each other by starting this same test program again as separate
// processes, one for each job. runAll passes the database and a job string through two environment
// variables; the worker test reads them, performs one transfer, admission or discharge, and prints
// its outcome behind a marker. runAll collects those outcomes in job order, and the tests compare
// them with the rows left in the shared database. The last two tests need no race and call the
// saves directly, to fix the order of two saves or to make one fail midway.
const char* const WorkerDb = "CORVALENTA_IP_WORKER_DB";
const char* const WorkerJob = "CORVALENTA_IP_WORKER_JOB";

// Admits a registered patient the way the admission screen writes it, in
// the in-patient lock order; refuses an occupied bed.
bool admitNow(db::Connection& c, int patient, const QString& ward, const QString& bedNo)
{
    // The occupancy check and both new numbers come after this point, so they are read under the
    // same transaction as the writes. Checked earlier, two workers could both find the bed free.
    db::SaveTransaction tx(c, {QStringLiteral("BedM"), QStringLiteral("IPPatientD"), QStringLiteral("RegD"),
                               QStringLiteral("RegM")});
    if (c.execute(QStringLiteral("select count(*) from BedM where Active = 'T' and Ward = ? and bedNo = ? and "
                                 "Occupied = 'T'"),
                  {ward, bedNo})
            .number(0) > 0)
        return false;
    const QDate today = Clock::today();
    // Two numbers are drawn: one for the episode in RegD and one for the stay in IPPatientD. They
    // run separately because a transfer adds a stay to an existing episode. The designated
    // initialisers must keep the order in which the members are declared.
    tst::admit(c, {.episode = {.icode = db::nextNumber(c, QStringLiteral("RegD"), QStringLiteral("ICode")),
                               .patient = patient,
                               .name = QStringLiteral("W"),
                               .doa = today,
                               .toa = QDateTime(today, QTime(10, 0)),
                               .dod = today,
                               .tod = Clock::now(),
                               .amount = 0,
                               .paid = 0,
                               .company = QStringLiteral("GENERAL"),
                               .ward = ward,
                               .bed = bedNo,
                               .ailment = QStringLiteral("Fever"),
                               .motherCal = QStringLiteral("F"),
                               .mother = 0,
                               .age = 30,
                               .doctor = QStringLiteral("Dr. Rao"),
                               .department = QStringLiteral("Medicine")},
                   .stay = {.icode = db::nextNumber(c, QStringLiteral("IPPatientD"), QStringLiteral("ICode")),
                            .toa = QStringLiteral("10:00"),
                            .dod = today,
                            .tod = QStringLiteral("10:00:00"),
                            .days = 0.0,
                            .charges = 400.0,
                            .nCharges = 80.0,
                            .others = 0.0,
                            .nDays = 0.0}});
    // The early return for an occupied bed never gets here, so that transaction ends uncommitted
    // and the worker reports "refused".
    tx.commit();
    return true;
}

// One workstation's job: "transfer:patient:ward:bed", "admit:patient:ward:bed"
// or "discharge:patient". Prints its outcome.
TEST(InpatientWorker, RunsOneJob)
{
    // In an ordinary run the variable is unset and the test skips itself; only runAll sets it.
    const QString dataSource = qEnvironmentVariable(WorkerDb);
    if (dataSource.isEmpty())
        GTEST_SKIP() << "runs only as a worker of the concurrent in-patient tests";
    db::D().configure(dataSource);
    // "transfer:2003:Ward B:9" splits into the job, patient 2003, the ward and the bed, so a ward
    // name must not contain a colon. value() gives an empty string past the end, which lets
    // "discharge:5000" go without ward and bed.
    const QStringList job = qEnvironmentVariable(WorkerJob).split(QLatin1Char(':'));
    const int patient = job.value(1).toInt();
    QString outcome;
    {
        db::OpenScope r(db::D().R());
        if (job[0] == QLatin1String("admit")) {
            outcome = admitNow(*r, patient, job.value(2), job.value(3)) ? QStringLiteral("done") : QStringLiteral("refused");
        } else {
            // The open admission is read before the save starts, as a screen would load it.
            // Another worker can close it in between, so the save itself has to notice that the
            // episode is no longer open.
            const auto stay = registration::openAdmission(*r, patient);
            if (!stay) {
                outcome = QStringLiteral("notfound");
            } else if (job[0] == QLatin1String("transfer")) {
                inpatient::TransferRequest req;
                req.patient = patient;
                req.episode = stay->episode;
                req.name = stay->name;
                req.company = stay->company;
                req.toWard = job.value(2);
                req.toBed = job.value(3);
                req.date = QStringLiteral("15/03/2025");
                req.time = QStringLiteral("14:30");
                const auto res = inpatient::transferPatient(*r, req, Clock::now());
                // The refusal text travels with the outcome, so a test can tell an occupied bed
                // from any other reason.
                outcome = res.outcome == inpatient::TransferOutcome::Done ? QStringLiteral("done")
                                                                          : QStringLiteral("refused:") + res.message();
            } else {
                const inpatient::DischargeMoment at{QDate(2025, 3, 20), QTime(11, 45)};
                // The && stops at the first failure: if the stamp does not succeed, the discharge
                // is not attempted and the job reports "notfound".
                const bool done =
                    inpatient::stampDischarge(*r, patient, stay->episode, at, Clock::now()).outcome ==
                        inpatient::DischargeOutcome::Done &&
                    inpatient::dischargePatient(*r, patient, stay->episode, at, Clock::now()).outcome ==
                        inpatient::DischargeOutcome::Done;
                outcome = done ? QStringLiteral("done") : QStringLiteral("notfound");
            }
        }
    }
    // runAll searches the output for this marker, since GoogleTest prints its own lines around it.
    std::cout << "OUTCOME=" << outcome.toStdString() << std::endl;
    // The scope that held the connection open has ended by now, so nothing is using it when it is
    // dropped.
    db::D().R().disconnect();
}

class ConcurrentInpatient : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip raised in the base set-up only returns from that function. Without this check the
        // lines below would go on to write wards and beds for an engine that is not being tested.
        if (IsSkipped())
            return;
        transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), 40);
        transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), 40);
        // Both wards get beds 1 to 30 but at different charges. The tests use numbers up to 18, so
        // jobs compete for a bed only where a test means them to.
        for (int b = 1; b <= 30; ++b) {
            transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QString::number(b), 300, 50, 0);
            transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QString::number(b), 400, 80, 12.5);
        }
    }

    // Runs the jobs as processes all at once; the outcome each printed.
    QStringList runAll(const QStringList& jobs)
    {
        // The parent lets go of its own connection first, so that only the workers are connected
        // while they race.
        db::D().R().disconnect();
        std::vector<std::unique_ptr<QProcess>> procs;
        for (const QString& job : jobs) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The worker inherits the whole system environment plus these two variables, so it
            // finds its libraries and drivers as the parent does.
            env.insert(QString::fromLatin1(WorkerDb), connectionString());
            env.insert(QString::fromLatin1(WorkerJob), job);
            p->setProcessEnvironment(env);
            // Error output is merged in, so a failing worker's messages appear in the exit code
            // check below.
            p->setProcessChannelMode(QProcess::MergedChannels);
            // start() returns without waiting for the job, and all processes are started before
            // the first wait. Waiting inside this loop would run the jobs one after another and
            // remove the race.
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=InpatientWorker.RunsOneJob")});
            procs.push_back(std::move(p));
        }
        QStringList outcomes;
        for (auto& p : procs) {
            // Each wait allows up to 240000 ms, four minutes. The other workers keep running
            // meanwhile, so waiting in job order costs no overlap.
            EXPECT_TRUE(p->waitForFinished(240000));
            const QString out = QString::fromLocal8Bit(p->readAll());
            EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
            const qsizetype at = out.indexOf(QStringLiteral("OUTCOME="));
            // The marker is 8 characters long, so the value starts at at + 8 and ends at the line
            // break: "OUTCOME=done" followed by more test output gives "done". A worker that died
            // before printing has no marker and counts as "crashed".
            outcomes << (at < 0 ? QStringLiteral("crashed") : out.mid(at + 8).section(QLatin1Char('\n'), 0, 0));
        }
        return outcomes;
    }
};

TEST_P(ConcurrentInpatient, OneFreeBedGoesToOneTransfer)
{
    for (int p = 0; p < 8; ++p) {
        transfertest::patient(2000 + p, QStringLiteral("Patient %1").arg(p));
        transfertest::admit(2000 + p, p + 1, p + 1, QStringLiteral("Ward A"), QString::number(p + 1));
    }
    const QStringList before = rowsOf(QStringLiteral("select * from IPPatientD order by ICode"));
    QStringList jobs;
    // All eight patients, in beds 1 to 8 of Ward A, ask for the same bed 9 in Ward B.
    for (int p = 0; p < 8; ++p)
        jobs << QStringLiteral("transfer:%1:Ward B:9").arg(2000 + p);
    const QStringList outcomes = runAll(jobs);
    EXPECT_EQ(outcomes.count(QStringLiteral("done")), 1) << outcomes.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(outcomes.count(QStringLiteral("refused:Bed already Occupied. Select another Bed")), 7)
        << outcomes.join(QLatin1Char(',')).toStdString();
    // The transfer closes the old stay as TRANSFER and adds a new one: 8 stays at the start plus 1
    // makes 9.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD")).toInt(), 9);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD where Status = 'TRANSFER'")).toInt(), 1);
    // Which patient wins is up to timing, so the check is only that the one now in Ward B is also
    // the one whose old stay was closed.
    EXPECT_EQ(rowsOf(QStringLiteral("select RFIcode from IPPatientD where Ward = 'Ward B'")),
              rowsOf(QStringLiteral("select RFIcode from IPPatientD where Status = 'TRANSFER'")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Ward = 'Ward A' and Occupied = 'T'")).toInt(), 7);
    // The seven refused patients' rows are as they were.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD where Status = 'ADMITTED' and Ward = 'Ward A'"))
                  .toInt(),
              7);
    EXPECT_EQ(before.size(), 8);
}

TEST_P(ConcurrentInpatient, TransfersAndAdmissionsTakeDistinctStayNumbers)
{
    QStringList jobs;
    for (int p = 0; p < 8; ++p) {
        transfertest::patient(3000 + p, QStringLiteral("Moved %1").arg(p));
        transfertest::admit(3000 + p, p + 1, p + 1, QStringLiteral("Ward A"), QString::number(p + 1));
        transfertest::patient(4000 + p, QStringLiteral("New %1").arg(p));
        // Transfers go to Ward B beds 1 to 8 and admissions to Ward A beds 11 to 18. No two jobs
        // want the same bed, so all 16 must succeed and the stay numbers are what they compete
        // for.
        jobs << QStringLiteral("transfer:%1:Ward B:%2").arg(3000 + p).arg(p + 1)
             << QStringLiteral("admit:%1:Ward A:%2").arg(4000 + p).arg(p + 11);
    }
    const QStringList outcomes = runAll(jobs);
    EXPECT_EQ(outcomes.count(QStringLiteral("done")), 16) << outcomes.join(QLatin1Char(',')).toStdString();
    // 8 starting stays, 8 from transfers and 8 from admissions make 24. Count, distinct count and
    // maximum all being 24 means no number was repeated or left out.
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*), count(distinct ICode), max(ICode) from IPPatientD")),
              QStringList{QStringLiteral("24|24|24")});
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*), count(distinct RFIcode) from IPPatientD where Status = 'ADMITTED'")),
              QStringList{QStringLiteral("16|16")});
    // The 8 beds the moved patients left are free again, which leaves 8 occupied in Ward B and 8
    // in Ward A.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Occupied = 'T'")).toInt(), 16);
}

TEST_P(ConcurrentInpatient, DischargeRacingATransferLeavesNothingHeld)
{
    QStringList jobs;
    for (int p = 0; p < 4; ++p) {
        transfertest::patient(5000 + p, QStringLiteral("Racer %1").arg(p));
        transfertest::admit(5000 + p, p + 1, p + 1, QStringLiteral("Ward A"), QString::number(p + 1));
        // Alternate which job starts first.
        const QString t = QStringLiteral("transfer:%1:Ward B:%2").arg(5000 + p).arg(p + 1);
        const QString d = QStringLiteral("discharge:%1").arg(5000 + p);
        // Even p starts the discharge first and odd p the transfer. Start order only tilts the
        // race, so either save may still get in first.
        jobs << (p % 2 ? t : d) << (p % 2 ? d : t);
    }
    const QStringList outcomes = runAll(jobs);
    // Only crashes are ruled out here, because a transfer that loses to the discharge rightly
    // reports something other than "done". The end state below must be the same either way.
    EXPECT_EQ(outcomes.count(QStringLiteral("crashed")), 0) << outcomes.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD where Status = 'ADMITTED'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Occupied = 'T'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegD where Status = 'A'")).toInt(), 0);
    // This covers the stays closed by a transfer as well as the last one of each patient.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD where Code <> 'OUT'")).toInt(), 0);
}

TEST_P(ConcurrentInpatient, EitherOrderOfDischargeAndTransferEndsDischarged)
{
    transfertest::patient(6000, QStringLiteral("First"));
    transfertest::admit(6000, 1, 1, QStringLiteral("Ward A"), QStringLiteral("1"));
    transfertest::patient(6001, QStringLiteral("Second"));
    transfertest::admit(6001, 2, 2, QStringLiteral("Ward A"), QStringLiteral("2"));
    const inpatient::DischargeMoment at{QDate(2025, 3, 20), QTime(11, 45)};
    auto request = [](int patient, int episode, const QString& bedNo) {
        inpatient::TransferRequest r;
        r.patient = patient;
        r.episode = episode;
        r.company = QStringLiteral("GENERAL");
        r.toWard = QStringLiteral("Ward B");
        r.toBed = bedNo;
        r.date = QStringLiteral("15/03/2025");
        r.time = QStringLiteral("14:30");
        return r;
    };
    db::OpenScope r(db::D().R());
    // Transfer first, then the discharge (of the screen loaded before it).
    EXPECT_EQ(inpatient::transferPatient(*r, request(6000, 1, QStringLiteral("1")), Clock::now()).outcome,
              inpatient::TransferOutcome::Done);
    // The transfer gave the patient a new stay but kept episode 1, so a discharge screen loaded
    // earlier still names the right admission.
    EXPECT_EQ(inpatient::dischargePatient(*r, 6000, 1, at, Clock::now()).outcome, inpatient::DischargeOutcome::Done);
    // Discharge first, then the transfer: refused, nothing written.
    EXPECT_EQ(inpatient::dischargePatient(*r, 6001, 2, at, Clock::now()).outcome, inpatient::DischargeOutcome::Done);
    EXPECT_EQ(inpatient::transferPatient(*r, request(6001, 2, QStringLiteral("2")), Clock::now()).outcome,
              inpatient::TransferOutcome::NotFound);
    // Stamping a closed admission is refused in the same way as transferring it.
    EXPECT_EQ(inpatient::stampDischarge(*r, 6001, 2, at, Clock::now()).outcome, inpatient::DischargeOutcome::NotFound);
    r->close();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD where Status = 'ADMITTED'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Occupied = 'T'")).toInt(), 0);
    // Two admissions plus the one stay added by the first patient's transfer; the refused transfer
    // added none.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD")).toInt(), 3);
}

TEST_P(ConcurrentInpatient, AFailureInsideASaveLeavesTheDatabaseAsBefore)
{
    transfertest::patient(7000, QStringLiteral("Failing"));
    transfertest::admit(7000, 1, 1, QStringLiteral("Ward A"), QStringLiteral("1"));
    const QStringList before = transfertest::snapshot();
    inpatient::TransferRequest req;
    req.patient = 7000;
    req.episode = 1;
    req.name = QString(60, QLatin1Char('x'));  // too long for the stay row: fails after the first writes
    req.company = QStringLiteral("GENERAL");
    req.toWard = QStringLiteral("Ward B");
    req.toBed = QStringLiteral("3");
    req.date = QStringLiteral("15/03/2025");
    req.time = QStringLiteral("14:30");
    {
        db::OpenScope r(db::D().R());
        EXPECT_ANY_THROW(inpatient::transferPatient(*r, req, Clock::now()));
        // The exception must also end the transaction. Left open, it would keep the first writes
        // pending on this connection.
        EXPECT_FALSE(r->inTransaction());
    }
    EXPECT_EQ(transfertest::snapshot(), before);

    // The discharge's last write fails: the four before it are undone.
    tst::exec(QStringLiteral("alter table RegD rename to RegD_gone"));
    {
        db::OpenScope r(db::D().R());
        EXPECT_ANY_THROW(inpatient::dischargePatient(*r, 7000, 1, {QDate(2025, 3, 20), QTime(11, 45)}, Clock::now()));
    }
    // The table gets its name back before the comparison, so that the rename itself does not count
    // as a difference.
    tst::exec(QStringLiteral("alter table RegD_gone rename to RegD"));
    EXPECT_EQ(transfertest::snapshot(), before);
}

// TEST_P bodies do not run until they are instantiated; this line supplies the engines for every
// test of the fixture.
TEST_ON_BOTH_ENGINES(ConcurrentInpatient);

}  // namespace
