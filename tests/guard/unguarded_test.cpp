// A program that forgets to put the guard of stored texts and the order in
// which saves lock the tables in place connects to no database, on SQLite as
// on PostgreSQL, and says which call it missed: the mistake shows on a
// developer's machine as on the shared server, at the first connection.
#include "support/testdb.h"

#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "common/db/transaction.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

class UnguardedProgram : public tst::DbTest {};

TEST_P(UnguardedProgram, IsRefusedAtItsFirstConnection)
{
    // This test program put them in place: it connects and saves under a
    // lock of the table, as the program below would.
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("create table Kept (N integer)"));
        db::SaveTransaction tx(*r, {QStringLiteral("Kept")});
        r->execute(QStringLiteral("insert into Kept values (1)"));
        tx.commit();
    }

    // What the program puts in place at start (see unguarded_query.cpp).
    for (const char* putInPlace : {"nothing", "tables"}) {
        SCOPED_TRACE(putInPlace);
        QProcess program;
        program.start(QStringLiteral(UNGUARDED_QUERY), {connectionString(), QString::fromLatin1(putInPlace)});
        ASSERT_TRUE(program.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitCode(), 3) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("call db::guard::registerGuard() at start, before its first connection")))
            << said.toStdString();
    }
}

TEST_ON_BOTH_ENGINES(UnguardedProgram);

}  // namespace
