/*
 * Runs the cluster script as a child process and drives a pair of PostgreSQL servers through it.
 * The two folders that the script prints when the pair starts are kept as the pair's state: they
 * serve as server names in the connection strings and as arguments to the later halt and stop
 * calls. A script failure comes back as an empty optional, which each caller turns into a failed
 * assertion, a false, or, when stopping, nothing.
 */
#include "support/pgcluster.h"

#include "support/testdb.h"

#include "common/db/dataenv.h"

#include <QProcess>
#include <QThread>

#include <unistd.h>

namespace tst {

std::optional<QStringList> clusterScript(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(PG_TEST_CLUSTER), args);
    // The limit is two minutes; running over it counts as failure just as a crash or a non-zero
    // exit code does.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void StandbyPair::start()
{
    if (!FreshDatabase::available(Engine::PostgreSQL))
        GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
    if (geteuid() != 0)
        GTEST_SKIP() << "the pair is started as root for the postgres user";
    const std::optional<QStringList> dirs = clusterScript({QStringLiteral("pair")});
    // The order matters: the first line printed becomes the primary, the second the standby.
    ASSERT_TRUE(dirs && dirs->size() == 2) << "the pair did not start";
    primary = dirs->at(0);
    standby = dirs->at(1);
    db::D().configure(dataSource());
}

void StandbyPair::stop()
{
    db::D().R().disconnect();
    db::D().C().disconnect();
    db::D().configure();
    for (QString* dir : {&primary, &standby})
        if (!dir->isEmpty()) {
            clusterScript({QStringLiteral("stop"), *dir});
            // An emptied name makes a second stop() pass over this server, as it does one that
            // never started.
            dir->clear();
        }
}

bool StandbyPair::loseStandby() const
{
    if (!clusterScript({QStringLiteral("halt"), standby, QStringLiteral("immediate")}))
        return false;
    // Names the primary alone, so that the count below is the primary's own view.
    db::Connection primaryOnly(QStringLiteral("lost standby"));
    primaryOnly.setDataSource(
        QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=5432;Username=postgres;Database=postgres;").arg(primary));
    // Up to 100 tries with 100 ms between them, so about ten seconds plus the queries before
    // giving up.
    for (int i = 0; i < 100; ++i) {
        db::OpenScope o(primaryOnly);
        if (o->execute(QStringLiteral("select count(*) from pg_stat_replication")).number(0) == 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString StandbyPair::dataSource() const
{
    return QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1,%2;Port=5432;Username=postgres;Database=postgres;")
        .arg(primary, standby);
}

QString StandbyPair::serverOf(const QString& dir)
{
    return dir + QStringLiteral(" (port 5432)");
}

}  // namespace tst
