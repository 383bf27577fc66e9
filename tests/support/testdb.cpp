/*
 * Gives each test a database of its own and takes it away again. FreshDatabase supplies the
 * database, DbTestBase points the data environment at it and sets up clock and message boxes, and
 * PlainRole hands a PostgreSQL database to an ordinary role. Databases and roles of the cluster
 * are made and dropped over one shared administrative connection, and a common counter keeps their
 * names apart.
 */
#include "testdb.h"

#include "common/clock.h"
#include "common/connstring.h"
#include "common/db/dataenv.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/scaling.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace tst {

db::Row inColumnOrder(const db::TableDef& table, const QVariantList& values)
{
    // A short or long list is refused at once, before values could land under the wrong column
    // names.
    if (values.size() != qsizetype(table.columns.size()))
        throw std::invalid_argument(QStringLiteral("%1 takes %2 values, not %3")
                                        .arg(table.name).arg(table.columns.size()).arg(values.size()).toStdString());
    db::Row row;
    for (size_t i = 0; i < table.columns.size(); ++i)
        row.set(table.columns[i].name, values[qsizetype(i)]);
    return row;
}

namespace {

QString pgAdminString()
{
    return qEnvironmentVariable("CORVALENTA_TEST_PG");
}

// One administrative connection to the cluster, kept for the whole run.
QSqlDatabase pgAdmin()
{
    // Qt keeps connections by name, so later calls find the one made by the first.
    const QString name = QStringLiteral("corvalenta-test-admin");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    // Its driver logs off too: while any connection of the process has
    // them on, every disconnect writes to the driver's log file.
    db.setDatabaseName(db::withDriverLogsOff(pgAdminString()));
    if (!db.open())
        throw std::runtime_error(("cannot reach the test cluster: " + db.lastError().text()).toStdString());
    db::keepPostgresLogsOff(pgAdminString());
    return db;
}

void pgExec(const QString& sql)
{
    QSqlQuery q(pgAdmin());
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

// Together with the process id this makes names unique even when several test programs share the
// cluster.
int serial = 0;

}  // namespace

QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30));
}

bool FreshDatabase::available(Engine engine)
{
    // Only asks whether a cluster is named. One that is named but cannot be reached makes the test
    // fail with an exception, not skip.
    return engine == Engine::SQLite || !pgAdminString().isEmpty();
}

FreshDatabase::FreshDatabase(Engine engine) : engine_(engine)
{
    if (engine == Engine::SQLite) {
        connectionString_ = QStringLiteral("Driver=SQLite3;Database=%1;Timeout=30000;")
                                .arg(dir_.filePath(QStringLiteral("test.db")));
        return;
    }
    // For process 4711 the first name is corv_t4711_1. The drop before the create clears what an
    // earlier process with the same id may have left.
    pgName_ = QStringLiteral("corv_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    pgExec(QStringLiteral("drop database if exists %1").arg(pgName_));
    pgExec(QStringLiteral("create database %1").arg(pgName_));
    QString cs = pgAdminString();
    // The setting has to contain Database=postgres, in any letter case, for the new name to take
    // its place.
    cs.replace(QStringLiteral("Database=postgres"), QStringLiteral("Database=") + pgName_, Qt::CaseInsensitive);
    connectionString_ = cs;
}

FreshDatabase::~FreshDatabase()
{
    if (engine_ == Engine::PostgreSQL && !pgName_.isEmpty()) {
        // An exception that left a destructor would end the whole test program.
        try {
            pgExec(QStringLiteral("drop database if exists %1 with (force)").arg(pgName_));
        } catch (...) {
        }
    }
}

void DbTestBase::startDatabase(Engine engine)
{
    // The skip returns from this method only, so a derived SetUp must ask IsSkipped before it goes
    // on. TearDown still runs, with db_ null.
    if (!FreshDatabase::available(engine))
        GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
    db_ = std::make_unique<FreshDatabase>(engine);
    db::D().configure(db_->connectionString());
    Clock::set(fixedNow());
    ui::script::begin();
}

void DbTestBase::TearDown()
{
    // Forms go first, while their connections and database still exist. Both connections are
    // closed before db_ is reset, which drops the database or removes its folder.
    ui::forms().unloadAll();
    QCoreApplication::processEvents();
    ui::forgetPlaces();  // the next test opens every screen where it first opens
    ui::script::end();
    Clock::reset();
    db::D().R().disconnect();
    db::D().C().disconnect();
    db_.reset();
}

db::Connection& DbTestBase::R()
{
    return db::D().R();
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

PlainRole::PlainRole(const QString& superuserConnection)
    : superuser_(superuserConnection), name_(QStringLiteral("corv_plain_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial))
{
    pgExec(QStringLiteral("drop role if exists %1").arg(name_));
    pgExec(QStringLiteral("create role %1 login").arg(name_));
    db::Connection c(QStringLiteral("owner"));
    c.setDataSource(superuser_);
    db::OpenScope open(c);
    c.execute(QStringLiteral("alter database %1 owner to %2")
                  .arg(c.execute(QStringLiteral("select current_database()")).text(0), name_));
    // Covers the tables that exist now, so the schema has to be created before the role; later
    // tables belong to whoever creates them.
    db::Recordset tables = c.execute(QStringLiteral("select quote_ident(tablename) from pg_tables where schemaname = 'public'"));
    for (; !tables.eof(); tables.next())
        c.execute(QStringLiteral("alter table %1 owner to %2").arg(tables.text(0), name_));
}

PlainRole::~PlainRole()
{
    try {
        {
            db::Connection c(QStringLiteral("owner"));
            c.setDataSource(superuser_);
            db::OpenScope open(c);
            // Reassigning first saves the tables, which the next statement would otherwise drop.
            // PostgreSQL refuses to drop a role that still owns anything. The database must still
            // exist at this point.
            c.execute(QStringLiteral("reassign owned by %1 to current_user").arg(name_));
            c.execute(QStringLiteral("drop owned by %1").arg(name_));
        }
        pgExec(QStringLiteral("drop role if exists %1").arg(name_));
    } catch (const std::exception&) {
    }
}

QString PlainRole::connectionString() const
{
    QString cs = superuser_;
    cs.replace(QStringLiteral("Username=postgres"), QStringLiteral("Username=") + name_, Qt::CaseInsensitive);
    return cs;
}

void writeDataSource(const QString& path, const QString& name, const QString& connectionString, const QByteArray& before)
{
    QFile ini(path);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // `before` needs its own line end, or the section name would not start a line.
    ini.write(before + "[" + name.toUtf8() + "]\n");
    for (const db::Attribute& a : db::connectionAttributes(connectionString))
        if (!a.blank())
            ini.write(a.text().toUtf8() + "\n");
}

}  // namespace tst
