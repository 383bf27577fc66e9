#include "common/db/servers.h"

#include "common/db/audience.h"
#include "common/db/connstring.h"
#include "common/db/odbcini.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace db {

QString sessionTarget(ServerChoice choice)
{
    return choice == ServerChoice::PreferStandby ? QStringLiteral("prefer-standby") : QStringLiteral("read-write");
}

QString pqoptWithTarget(const QString& pqopt, const QString& target)
{
    QList<Attribute> options;
    for (const Attribute& o : libpqOptions(pqopt))
        if (!o.is("target_session_attrs"))
            options << o;
    options << Attribute(QStringLiteral("target_session_attrs=") + target);
    return optionsText(options);
}

namespace {

// psqlODBC keeps Port and Servername in fixed buffers (10 and 256 bytes with
// the terminating zero) and hands libpq what fits: `Port=55439,55440`
// reached libpq as "55439,554". A longer list goes to libpq through `pqopt`
// instead, and the driver's own attribute is left empty, since the driver
// refuses a `port` or `host` in `pqopt` beside a Port or Servername of its
// own. An empty attribute in the string also hides the data source's.
struct DriverList {
    const char* attribute;
    const char* alias;  // another name the driver reads it under
    const char* libpqKey;
    int driverKeeps;
};
constexpr DriverList driverLists[] = {{"Port", "Port", "port", 9}, {"Servername", "Server", "host", 255}};

// A list as libpq reads it: items separated by commas, without blanks.
QString libpqList(const QString& value)
{
    QStringList items = value.split(QLatin1Char(','));
    for (QString& item : items)
        item = item.trimmed();
    return items.join(QLatin1Char(','));
}

}  // namespace

QString withSessionTarget(const QString& connectionString, const QString& target)
{
    // The lists, of the string or else of its data source, that the driver
    // would cut.
    QList<const DriverList*> moved;
    QList<Attribute> options;
    for (const DriverList& l : driverLists) {
        QString value = connectionValue(connectionString, l.attribute);
        if (value.isEmpty())
            value = connectionValue(connectionString, l.alias);
        if (value.toLocal8Bit().size() > l.driverKeeps) {
            moved << &l;
            options << Attribute(QStringLiteral("%1=%2").arg(QLatin1String(l.libpqKey), libpqList(value)));
        }
    }
    const auto isMoved = [&](const Attribute& attributeOrOption, bool libpqSide) {
        for (const DriverList* l : moved)
            if (libpqSide ? attributeOrOption.is(l->libpqKey)
                          : attributeOrOption.is(l->attribute) || attributeOrOption.is(l->alias))
                return true;
        return false;
    };
    ConnectionStringWriter kept;
    QString pqopt, dsn;
    for (const Attribute& a : connectionAttributes(connectionString)) {
        if (a.blank() || isMoved(a, false))
            continue;
        if (a.is("pqopt")) {
            pqopt = a.writtenValue();
            continue;
        }
        if (a.is("DSN") && dsn.isNull())
            dsn = a.writtenValue().trimmed();
        kept.add(a);
    }
    for (const DriverList* l : moved)
        kept.add(QLatin1String(l->attribute), QString());
    // The string's own options take the place of its data source's, as the
    // driver reads them.
    if (pqopt.isNull() && !dsn.isEmpty())
        pqopt = dataSourceValue(dsn, QStringLiteral("pqopt"));
    for (const Attribute& o : libpqOptions(pqoptWithTarget(pqopt, target)))
        if (!isMoved(o, true))
            options << o;
    return kept.addOptions(options).text();
}

QString serverName(const QString& host, const QString& port)
{
    return QStringLiteral("%1 (port %2)").arg(host, port.isEmpty() ? QStringLiteral("5432") : port);
}

DbError refusedConnection(const DbError& e)
{
    static const struct {
        const char* says;  // in libpq's words
        const char* state;
    } states[] = {
        {"the database system is starting up", "is starting up"},
        {"the database system is shutting down", "is shutting down"},
        {"the database system is in recovery mode", "is recovering after a failure"},
        {"the database system is not yet accepting connections", "is recovering and not yet ready"},
        {"the database system is not accepting connections", "is not taking connections"},
        {"session is read-only", "is a standby that only reads (no server of the list accepts saves)"},
        {"server is in hot standby mode", "is a standby that only reads (no server of the list accepts saves)"},
        {"Connection refused", "is not running, or not reachable"},
        {"No such file or directory", "is not running"},
        // Stopped, or its machine or the network frozen: it takes the
        // connection and says nothing.
        {"timeout expired", "did not answer in time (a connection is given %1 seconds)"},
    };
    const QString& said = e.description();
    if (!said.contains(QLatin1String("connection to server")))
        return e;  // not libpq's word on a connection it tried
    const char* state = nullptr;
    for (const auto& s : states)
        if (said.contains(QLatin1String(s.says), Qt::CaseInsensitive)) {
            state = s.state;
            break;
        }
    if (!state)
        return e;
    // libpq names the server it tried as the data source lists it: a
    // socket in a folder, or a host and a port.
    static const QRegularExpression where(QStringLiteral(
        "connection to server (?:on socket \"([^\"]*)/\\.s\\.PGSQL\\.(\\d+)\"|at \"([^\"]+)\"[^,]*, port (\\d+))"));
    const QRegularExpressionMatch m = where.match(said);
    QString server = QStringLiteral("of the data source");
    if (m.hasMatch())
        server = m.capturedLength(2) == 0 ? serverName(m.captured(3), m.captured(4))
                 : m.capturedLength(1) == 0   ? serverName(QStringLiteral("/"), m.captured(2))
                                              : serverName(m.captured(1), m.captured(2));
    return DbError(e.number(),
                   QStringLiteral("The database server %1 %2, so it took no connection: nothing of this was done, and "
                                  "nothing was saved. %3\n(%4)")
                       .arg(server,
                            QString::fromLatin1(state).replace(QLatin1String("%1"), QString::number(ConnectionSeconds)),
                            toReader(QStringLiteral("Try again in a moment; if it goes on, tell the administrator."),
                                     QStringLiteral("Try again in a moment; if it goes on, look at the server and its "
                                                    "log.")),
                            said.trimmed()),
                   e.sqlState());
}

QString standbyRefusal(const QString& server)
{
    return QStringLiteral("The database server %1 is a standby, which only reads: nothing can be saved until it is "
                          "promoted or the primary is back. The program keeps looking for the writable server; "
                          "save again in a moment.")
        .arg(server);
}

QString reportStandbyRefusal(const QString& server)
{
    return QStringLiteral("Reports read from the standby %1 (ReportServer=prefer-standby), which cannot change the "
                          "database: this statement was not run. A report whose statements write runs with "
                          "ReportServer=primary.")
        .arg(server);
}

}  // namespace db
