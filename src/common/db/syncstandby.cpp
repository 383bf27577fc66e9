#include "common/db/syncstandby.h"

#include "common/db/connection.h"

namespace db {

SynchronousStandby synchronousStandby(Connection& open)
{
    SynchronousStandby s;
    if (open.dialect().engine != Engine::PostgreSQL || open.onStandby() || !open.waitsForStandby())
        return s;
    try {
        // Each standby that streams has a row; to a role that may not see
        // how it streams, its sync_state is null. Read from the function
        // under pg_stat_replication rather than the view, which joins every
        // session's activity, which no role of the program needs to read.
        const Recordset rs = open.execute(QStringLiteral(
            "select current_setting('synchronous_standby_names'), "
            "(select count(*) from pg_catalog.pg_stat_get_wal_senders() "
            "where sync_state in ('sync', 'quorum') or sync_state is null)"));
        s.awaited = true;
        s.names = rs.textOr(0).trimmed();
        s.answers = rs.number(1) > 0;
    } catch (const DbError&) {
        s = {};
    }
    return s;
}

}  // namespace db
