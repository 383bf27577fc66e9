#include "common/pair/serverstate.h"

namespace db::primary {

QString stateQuery()
{
    // pg_walfile_name names the WAL file by its timeline first (8 hex
    // digits); unlike pg_control_checkpoint it is up to date the moment a
    // standby is promoted, and any role may call it.
    return QStringLiteral(
        "select pg_is_in_recovery(), coalesce(host(inet_server_addr()), ''), current_setting('port'), "
        "to_char(pg_postmaster_start_time() at time zone 'UTC', 'YYYY-MM-DD HH24:MI:SS.US'), "
        "case when pg_is_in_recovery() then 0 "
        "else ('x' || substr(pg_walfile_name(pg_current_wal_lsn()), 1, 8))::bit(32)::int end, "
        "current_setting('synchronous_standby_names') <> '' "
        "and current_setting('synchronous_commit') not in ('off', 'local'), "
        "coalesce(inet_client_port(), 0)");
}

namespace {

bool truth(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("1") || t.startsWith(QLatin1Char('t'), Qt::CaseInsensitive);
}

}  // namespace

State stateOf(const QStringList& row)
{
    State s;
    if (row.size() < 6)
        return s;
    s.answered = true;
    s.standby = truth(row[0]);
    s.address = row[1].trimmed();
    s.port = row[2].trimmed();
    s.started = row[3].trimmed();
    s.timeline = row[4].trimmed().toInt();
    s.waitsForStandby = truth(row[5]);
    if (row.size() > 6)
        s.clientPort = row[6].trimmed().toInt();
    return s;
}

}  // namespace db::primary
