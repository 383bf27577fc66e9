// What a PostgreSQL server says of itself is read in one place, whichever
// path fetched it: the watch's probe takes each column as the driver's text
// ("1", "0"), a connection through its recordset (a truth value as "true").

#include "common/pair/serverstate.h"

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

}  // namespace
