// A program that forgets to put the guard of stored texts in place still
// connects, but runs no administrator's stored text on SQLite, rather than
// run it without the rules that keep it from reading what it may not.
#include "support/testdb.h"

#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "guard/storedsql.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

class UnguardedProgram : public tst::SqliteTest {};

TEST_F(UnguardedProgram, ConnectsButRunsNoStoredQuery)
{
    const QString query = QStringLiteral("select 1");
    // This test program put the guard in place: the query runs here.
    {
        db::OpenScope r(R());
        EXPECT_EQ(db::executeStoredSelect(*r, query).rowCount(), 1);
    }

    QProcess program;
    program.start(QStringLiteral(UNGUARDED_QUERY), {connectionString(), query});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 3) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(
        "Stored queries are not run: the program started without the guard of stored texts")))
        << said.toStdString();
}

}  // namespace
