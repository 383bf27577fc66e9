// What a PostgreSQL server says of itself is read in one place, whichever
// path fetched it: the watch's probe takes each column as the driver's text
// ("1", "0"), a connection through its recordset (a truth value as "true").

#include "common/pair/serverstate.h"

#include "common/audience.h"
#include "common/pair/servers.h"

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

// A save refused on a standby: a workstation is told the program looks on
// for the writable server; the administrator's command, which has ended by
// the time he reads it, tells him to run it again.
TEST(ServerState, AStandbysRefusalSaysWhatItsReaderDoesNext)
{
    const struct {
        bool administrator;
        const char* ends;
    } cases[] = {
        {false, "The program keeps looking for the writable server; save again in a moment."},
        {true, "Run the command again once a server of the data source takes saves."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.administrator ? "terminal" : "window");
        db::setAdministratorReads(c.administrator);
        const QString said = db::standbyRefusal(QStringLiteral("db2 (port 5432)"));
        db::setAdministratorReads(false);
        EXPECT_EQ(said, QStringLiteral("The database server db2 (port 5432) is a standby, which only reads: nothing can "
                                       "be saved until it is promoted or the primary is back. ") +
                            QLatin1String(c.ends));
    }
}
