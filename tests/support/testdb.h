#pragma once

#include "common/db/connection.h"
#include "common/db/namedrow.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Test failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tst {

enum class Engine { SQLite, PostgreSQL };

// The moment the fixed clock of every test stands at.
QDateTime fixedNow();

// A row given as a value for each of `table`'s columns in their order, as
// a test writes a fixture row briefly; the program itself names them.
db::Row inColumnOrder(const db::TableDef& table, const QVariantList& values);

// Whether a fetched value came back as a number (whole or not).
inline bool isNumber(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
}

// A new, empty database for one test: a new SQLite file through the ODBC
// driver, or a new database in the throw-away PostgreSQL cluster named by
// CORVALENTA_TEST_PG (a connection string to its postgres database).
class FreshDatabase {
public:
    explicit FreshDatabase(Engine engine);
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    static bool available(Engine engine);
    const QString& connectionString() const { return connectionString_; }

private:
    Engine engine_;
    QString connectionString_;
    QString pgName_;
    QTemporaryDir dir_;
};

// Each test gets a fresh database (the data environment points at it), a
// fixed clock and scripted message boxes; at its end every open form is
// unloaded and the database dropped.
class DbTestBase : public ::testing::Test {
protected:
    void startDatabase(Engine engine);
    void TearDown() override;

    db::Connection& R();
    const QString& connectionString() const { return db_->connectionString(); }

    std::unique_ptr<FreshDatabase> db_;
};

// Runs on both engines: instantiate with TEST_ON_BOTH_ENGINES(Suite).
class DbTest : public DbTestBase, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override { startDatabase(GetParam()); }
    Engine engine() const { return GetParam(); }
};

// Form and logic tests: SQLite only.
class SqliteTest : public DbTestBase {
protected:
    void SetUp() override { startDatabase(Engine::SQLite); }
};

std::string engineName(const ::testing::TestParamInfo<Engine>& info);

// A login role of the PostgreSQL test cluster that owns a test database and
// the tables in it, as the plain role that the README recommends for the
// workstations: no superuser, no member of any role. Made from the
// database's superuser connection string; dropped again at the end.
class PlainRole {
public:
    explicit PlainRole(const QString& superuserConnection);
    ~PlainRole();
    PlainRole(const PlainRole&) = delete;
    PlainRole& operator=(const PlainRole&) = delete;
    const QString& name() const { return name_; }
    // The database's connection string, logging in as the role.
    QString connectionString() const;

private:
    QString superuser_;
    QString name_;
};

// Writes the ini file `path` with one user data source `name` that reaches
// the database of `connectionString` (one attribute a line), as the run
// command registers "Corvalenta"; `before` goes first (comments, say).
void writeDataSource(const QString& path, const QString& name, const QString& connectionString,
                     const QByteArray& before = {});
inline void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::SQLite ? "SQLite" : "PostgreSQL"); }

}  // namespace tst

#define TEST_ON_BOTH_ENGINES(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(tst::Engine::SQLite, tst::Engine::PostgreSQL), \
                             tst::engineName)
