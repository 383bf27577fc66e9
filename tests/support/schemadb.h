#pragma once

#include "support/testdb.h"

class QComboBox;
class QListWidget;

namespace tst {

// Brings the test's database up to the program's schema version with the
// default seeds (starting numbers 10001 and 1001, su with an empty password).
void createSchema();

// The stored form of a password (password::hash), made once per password
// and test program: for rows a test sets up, where the cost of a new digest
// (about 0.1 s) would buy nothing.
QString digestOf(const QString& password);

// A fresh database with every table and seed, on SQLite.
class SchemaTest : public SqliteTest {
protected:
    void SetUp() override;
};

// The same on both engines.
class SchemaDbTest : public DbTest {
protected:
    void SetUp() override;
};

// Stores the installation's master password in the test's database, as an
// administrator does (an empty one unlocks nothing).
void setMasterPassword(const QString& master);

// Logs a user in as an accepted login does, without the main window: the
// user's current rights in UserMenuM become `rights` ("Login" aside), since
// rights are read from there at every check (rows already so are left
// alone), and the session names the user with that list. An empty user
// logs out.
void logIn(const QString& user, const QStringList& rights);

// Moves every counted password failure (UserMasterD) this many seconds into
// the past, as if that much time had gone by: the waits are measured on the
// database's clock, which the test's clock does not move. A row written by an
// earlier version keeps its form (local time, whole seconds).
void ageFailures(int seconds);

// Whether `shown` is the message of a wait for failed passwords of at most
// `seconds` and at least one: a machine busy with other work may take a
// second or more to come from the last failure to the next attempt, and
// the wait counts down on the database's clock meanwhile.
bool isWaitOfAtMost(const QString& shown, int seconds);

// Runs one statement on R (test set-up rows).
void exec(const QString& sql, const QVariantList& params = {});

// The entries of a list or combo box, in order.
QStringList itemsOf(const QComboBox* box);
QStringList itemsOf(const QListWidget* list);

// One value of the first row that a select returns, for assertions.
QVariant scalar(const QString& sql, const QVariantList& params = {});
// Every row of a select, its fields as text joined by "|".
QStringList rowsOf(const QString& sql, const QVariantList& params = {});
// Every column of the current journal rows (LedgerM) of one source code,
// the narration in brackets so that its blanks show, ordered by `orderBy`.
QStringList journalRows(const QString& code, const QString& orderBy = QStringLiteral("Icode"));

}  // namespace tst
