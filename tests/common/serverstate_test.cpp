// What a PostgreSQL server says of itself is read in one place, whichever
// path fetched it: the watch's probe takes each column as the driver's text
// ("1", "0"), a connection through its recordset (a truth value as "true").
#include "support/testdb.h"

#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "common/db/serverstate.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(ServerState, EachColumnIsReadAlikeWhicheverPathFetchedIt)
{
    struct Case {
        const char* what;
        QStringList row;
        bool answered, standby;
        QString address, port, started;
        int timeline;
        bool waits;
    };
    const Case cases[] = {
        {"a primary over TCP, as the driver's text",
         {"0", "10.0.0.5", "5432", "2026-12-16 08:00:00.000001", "3", "1"}, true, false, "10.0.0.5", "5432",
         "2026-12-16 08:00:00.000001", 3, true},
        {"a standby over a socket, as a recordset's truth values",
         {"true", "", "5433", "2026-12-16 08:00:00.5", "0", "false"}, true, true, "", "5433", "2026-12-16 08:00:00.5",
         0, false},
        {"a primary, psqlODBC's bools as characters", {"f", "", "5432", "x", "1", "t"}, true, false, "", "5432", "x", 1,
         true},
        {"padding is no part of a value", {" 1 ", " ::1 ", " 5432 ", " s ", " 12 ", " 0 "}, true, true, "::1", "5432", "s",
         12, false},
        {"a row short of the statement's columns is no answer", {"0", "", "5432", "x", "1"}, false, false, "", "", "", 0,
         false},
        {"nothing fetched", {}, false, false, "", "", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const db::primary::State s = db::primary::stateOf(c.row);
        EXPECT_EQ(s.answered, c.answered);
        EXPECT_EQ(s.standby, c.standby);
        EXPECT_EQ(s.address, c.address);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.started, c.started);
        EXPECT_EQ(s.timeline, c.timeline);
        EXPECT_EQ(s.waitsForStandby, c.waits);
    }
}

class ServerStateOnServer : public tst::DbTestBase {
protected:
    void SetUp() override { startDatabase(tst::Engine::PostgreSQL); }
};

// The connection learns of its server what the statement's row says, column
// by column: a primary, its port in the name it gives the server, and no
// synchronous standby to wait for on the test cluster.
TEST_F(ServerStateOnServer, TheConnectionTakesWhatTheServerSaysOfItself)
{
    db::OpenScope r(db::D().R());
    const db::Recordset rs = r->execute(db::primary::stateQuery());
    QStringList row;
    for (int i = 0; i < rs.fieldCount(); ++i)
        row << rs.textOr(i);
    const db::primary::State said = db::primary::stateOf(row);
    ASSERT_TRUE(said.answered);
    EXPECT_FALSE(said.standby);
    EXPECT_GE(said.timeline, 1);
    EXPECT_EQ(said.started.size(), 26) << said.started.toStdString();  // to the microsecond, in UTC
    EXPECT_FALSE(r->onStandby());
    EXPECT_EQ(r->waitsForStandby(), said.waitsForStandby);
    EXPECT_TRUE(r->server().endsWith(QStringLiteral("(port %1)").arg(said.port))) << r->server().toStdString();
}

}  // namespace
