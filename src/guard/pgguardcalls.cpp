#include "guard/pgguardcalls.h"

#include "guard/pgprotocol.h"

namespace db::guard::calls {

namespace {

// Stable functions the stored roles may not call all the same: the
// session's prepared statements (the program's own among them) and its
// cursors (a stored query's own); and those that take a transaction id for
// a transaction that only reads, which a query repeated would spend the
// server's transaction ids with.
const QStringList SessionsOwn{QStringLiteral("pg_catalog.pg_prepared_statement()"),
                              QStringLiteral("pg_catalog.pg_cursor()"), QStringLiteral("pg_catalog.txid_current()"),
                              QStringLiteral("pg_catalog.pg_current_xact_id()")};


QString oids(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << literal(n);
    return QStringLiteral("array(select r::pg_catalog.oid from pg_catalog.unnest(array[%1]::text[]) t, "
                          "lateral pg_catalog.to_regprocedure(t) r where r is not null)")
        .arg(quoted.join(QStringLiteral(", ")));
}

// The functions of pg_proc `p` that SQL can call (a trigger's, a handler's
// or one that takes PostgreSQL's internal values cannot be) outside the
// guard's own schema, and that the stored roles may not call.
QString forbidden()
{
    return QStringLiteral(R"SQL(p.pronamespace <> coalesce(pg_catalog.to_regnamespace('corvalenta_guard')::pg_catalog.oid, 0)
       and p.prorettype <> all (array['pg_catalog.trigger', 'pg_catalog.event_trigger', 'pg_catalog.language_handler',
                                      'pg_catalog.fdw_handler', 'pg_catalog.index_am_handler',
                                      'pg_catalog.table_am_handler', 'pg_catalog.tsm_handler']::pg_catalog.regtype[])
       and not ('pg_catalog.internal'::pg_catalog.regtype::pg_catalog.oid = any (p.proargtypes::pg_catalog.oid[]))
       and (((p.provolatile = 'v' or p.proname like 'pg\_stat\_get\_%') and p.oid <> all (%1))
            or p.oid = any (%2)))SQL")
        .arg(oids(allowedVolatile() + serversState()), oids(SessionsOwn));
}

}  // namespace

const QStringList& allowedVolatile()
{
    static const QStringList names{
        QStringLiteral("pg_catalog.random()"),
        QStringLiteral("pg_catalog.random(integer, integer)"),
        QStringLiteral("pg_catalog.random(bigint, bigint)"),
        QStringLiteral("pg_catalog.random(numeric, numeric)"),
        QStringLiteral("pg_catalog.random_normal(double precision, double precision)"),
        QStringLiteral("pg_catalog.setseed(double precision)"),
        QStringLiteral("pg_catalog.gen_random_uuid()"),
        QStringLiteral("pg_catalog.clock_timestamp()"),
        QStringLiteral("pg_catalog.timeofday()"),
        QStringLiteral("pg_catalog.pg_sleep(double precision)"),
        QStringLiteral("pg_catalog.pg_sleep_for(interval)"),
        QStringLiteral("pg_catalog.pg_sleep_until(timestamp with time zone)"),
        QStringLiteral("pg_catalog.nextval(regclass)"),
        QStringLiteral("pg_catalog.currval(regclass)"),
        QStringLiteral("pg_catalog.setval(regclass, bigint)"),
        QStringLiteral("pg_catalog.setval(regclass, bigint, boolean)"),
        QStringLiteral("pg_catalog.lastval()"),
        QStringLiteral("pg_catalog.lo_create(oid)"),
        QStringLiteral("pg_catalog.lo_creat(integer)"),
        QStringLiteral("pg_catalog.lo_open(oid, integer)"),
        QStringLiteral("pg_catalog.lo_close(integer)"),
        QStringLiteral("pg_catalog.loread(integer, integer)"),
        QStringLiteral("pg_catalog.lowrite(integer, bytea)"),
        QStringLiteral("pg_catalog.lo_lseek(integer, integer, integer)"),
        QStringLiteral("pg_catalog.lo_lseek64(integer, bigint, integer)"),
        QStringLiteral("pg_catalog.lo_tell(integer)"),
        QStringLiteral("pg_catalog.lo_tell64(integer)"),
        QStringLiteral("pg_catalog.lo_truncate(integer, integer)"),
        QStringLiteral("pg_catalog.lo_truncate64(integer, bigint)"),
        QStringLiteral("pg_catalog.lo_unlink(oid)"),
        QStringLiteral("pg_catalog.lo_from_bytea(oid, bytea)"),
        QStringLiteral("pg_catalog.lo_get(oid)"),
        QStringLiteral("pg_catalog.lo_get(oid, bigint, integer)"),
        QStringLiteral("pg_catalog.lo_put(oid, bigint, bytea)"),
        QStringLiteral("pg_catalog.query_to_xml(text, boolean, boolean, text)"),
        QStringLiteral("pg_catalog.query_to_xmlschema(text, boolean, boolean, text)"),
        QStringLiteral("pg_catalog.query_to_xml_and_xmlschema(text, boolean, boolean, text)"),
    };
    return names;
}

const QStringList& serversState()
{
    static const QStringList names{QStringLiteral("pg_catalog.pg_is_in_recovery()"),
                                   QStringLiteral("pg_catalog.pg_current_wal_lsn()"),
                                   QStringLiteral("pg_catalog.pg_last_wal_receive_lsn()"),
                                   QStringLiteral("pg_catalog.pg_last_wal_replay_lsn()"),
                                   QStringLiteral("pg_catalog.pg_stat_get_wal_senders()"),
                                   QStringLiteral("pg_catalog.pg_stat_get_wal_receiver()")};
    return names;
}

QString setupStatement(const QString& caller)
{
    // Every role could call them as PostgreSQL and its extensions made them
    // (pg_init_privs keeps what they gave, where it was not the default, to
    // every role): the connecting role may call them still, whichever
    // connecting role ran this before. A function that PostgreSQL keeps
    // from PUBLIC (pg_read_file, say) is never given to it.
    return QStringLiteral(R"SQL(do $d$
declare
    everyones text;
    theirs text;
begin
    select pg_catalog.string_agg(p.oid::pg_catalog.regprocedure::text, ', ')
      into everyones
      from pg_catalog.pg_proc p
     where %1
       and (not exists (select from pg_catalog.pg_init_privs i
                         where i.objoid = p.oid and i.classoid = 'pg_catalog.pg_proc'::pg_catalog.regclass
                           and i.objsubid = 0)
            or exists (select from pg_catalog.pg_init_privs i, pg_catalog.aclexplode(i.initprivs) a
                        where i.objoid = p.oid and i.classoid = 'pg_catalog.pg_proc'::pg_catalog.regclass
                          and i.objsubid = 0 and a.grantee = 0 and a.privilege_type = 'EXECUTE'));
    if everyones is not null then
        execute 'revoke all on routine ' || everyones || ' from public';
        execute 'grant execute on routine ' || everyones || ' to ' || %2;
    end if;
    select pg_catalog.string_agg(p.oid::pg_catalog.regprocedure::text, ', ')
      into theirs
      from pg_catalog.pg_proc p
     where %1
       and (pg_catalog.has_function_privilege('corvalenta_reader', p.oid, 'execute')
            or pg_catalog.has_function_privilege('corvalenta_writer', p.oid, 'execute'));
    if theirs is not null then
        execute 'revoke all on routine ' || theirs || ' from public, corvalenta_reader, corvalenta_writer';
    end if;
end
$d$)SQL")
        .arg(forbidden(), literal(caller));
}

QString forbiddenCallable()
{
    return QStringLiteral(R"SQL(select pg_catalog.count(*), pg_catalog.string_agg(n, ', ' order by n) filter (where k <= 3)
  from (select p.oid::pg_catalog.regprocedure::text as n,
               pg_catalog.row_number() over (order by p.oid::pg_catalog.regprocedure::text) as k
          from pg_catalog.pg_proc p
         where exists (select from pg_catalog.pg_roles r
                        where r.rolname in ('corvalenta_reader', 'corvalenta_writer')
                          and pg_catalog.has_function_privilege(r.oid, p.oid, 'execute')
                          and pg_catalog.has_schema_privilege(r.oid, p.pronamespace, 'usage'))
           and %1) s)SQL")
        .arg(forbidden());
}

}  // namespace db::guard::calls
