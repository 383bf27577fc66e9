#pragma once

// An administrator's stored texts on PostgreSQL, connected as the test
// cluster's superuser or as a plain role that owns the tables and for which
// the superuser has run the guard's statements (as `--guard-sql` prints
// them): a few tables of the program, two of them with secrets, and the
// time limits of one second.

#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/names.h"
#include "common/settings.h"
#include "guard/pgguard.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tst {

enum class As { Superuser, PlainRole };

inline std::string roleName(const ::testing::TestParamInfo<As>& i)
{
    return i.param == As::Superuser ? std::string("Superuser") : std::string("PlainRole");
}

// The program's tables, as far as these tests are concerned: LabReportM is
// one the database does not hold (yet).
inline const QStringList ProgramTables{QStringLiteral("People"),      QStringLiteral("UserMaster"),
                                       QStringLiteral("SUPwdM"),      QStringLiteral("UserMasterD"),
                                       QStringLiteral("UserMenuM"),   QStringLiteral("LabReportM")};

class PgGuardTest : public DbTestBase, public ::testing::WithParamInterface<As> {
protected:
    void SetUp() override
    {
        if (!FreshDatabase::available(Engine::PostgreSQL))
            GTEST_SKIP() << "CORVALENTA_TEST_PG is not set";
        startDatabase(Engine::PostgreSQL);
        {
            db::OpenScope r(R());
            for (const char* sql :
                 {"create table People (Name char(20), N integer)",
                  "insert into People values ('Asha', 1), ('Ravi', 2)",
                  "create table UserMaster (Active char(1), Name char(20), Password char(20), PPassword char(20))",
                  "insert into UserMaster values ('T', 'su', '$secretdigest', '')",
                  "create table SUPwdM (Active char(1), pwd char(20), UserId char(20))",
                  "insert into SUPwdM values ('T', '$masterdigest', '$masterdigest')",
                  "create table UserMasterD (Code char(10), Name char(20), Icode integer)",
                  "create table UserMenuM (UserName char(20), Name char(40))"})
                r->execute(QString::fromLatin1(sql));
            db::guard::prepare(*r, ProgramTables);
        }
        if (GetParam() == As::PlainRole) {
            plain_ = std::make_unique<PlainRole>(connectionString());
            for (const QString& statement : db::guard::setupStatements(plain_->name(), QStringLiteral("public"), ProgramTables))
                db::guard::runSetupStatement(*db::OpenScope(R()), statement);
            db::D().configure(plain_->connectionString());
            db::OpenScope w(db::D().R());
            db::guard::prepare(*w, ProgramTables);
        }
        settings_ = qgetenv("CORVALENTA_SETTINGS");
        qputenv("CORVALENTA_SETTINGS", QFile::encodeName(dir_.filePath(QStringLiteral("settings.ini"))));
        InstallSettings::setValue(QStringLiteral("QueryTimeLimit"), 1);
        InstallSettings::setValue(QStringLiteral("ReportTimeLimit"), 1);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            qputenv("CORVALENTA_SETTINGS", settings_);
            db::D().R().disconnect();
            db::D().C().disconnect();
            plain_.reset();
        }
        DbTestBase::TearDown();
    }

    // The workstation's connection: the superuser's, or the plain role's.
    db::Connection& workstation() { return db::D().R(); }

    std::unique_ptr<PlainRole> plain_;
    QTemporaryDir dir_;
    QByteArray settings_;
};

// What a session holds besides its rows, a line each: every setting, the
// prepared statements (but the program's own calls of the guard and the
// reads of stored queries that the guard keeps), advisory
// locks, listened channels and temporary objects, and the role.
inline QStringList sessionState(db::Connection& c)
{
    db::OpenScope w(c);
    return db::firstColumn(w->execute(QStringLiteral(
        "select name || '=' || setting from pg_settings "
        "union all select name || ': ' || statement from pg_prepared_statements "
        "  where statement not like '%corvalenta_guard.%' and name !~ '^corvalenta_guard_r[0-9a-f]{40}e?$' "
        "union all select 'advisory locks: ' || count(*) from pg_locks "
        "  where locktype = 'advisory' and pid = pg_backend_pid() "
        "union all select 'listening: ' || count(*) from pg_listening_channels() "
        "union all select 'temporary: ' || count(*) from pg_class where relnamespace = pg_my_temp_schema() "
        "union all select 'role: ' || current_user")));
}

// The lines of `after` that are not in `before` and the other way round.
inline std::string changes(const QStringList& before, const QStringList& after)
{
    QStringList out;
    for (const QString& line : after)
        if (!before.contains(line))
            out << QStringLiteral("+ ") + line;
    for (const QString& line : before)
        if (!after.contains(line))
            out << QStringLiteral("- ") + line;
    return out.join(QLatin1Char('\n')).toStdString();
}

}  // namespace tst
