#include "common/pair/servers.h"

#include "common/audience.h"
#include "common/connstring.h"
#include "common/odbcini.h"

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

QString standbyRefusal(const QString& server)
{
    // A command on the terminal has ended by the time this is read: it
    // looks for nothing more.
    return QStringLiteral("The database server %1 is a standby, which only reads: nothing can be saved until it is "
                          "promoted or the primary is back. %2")
        .arg(server, toReader(QStringLiteral("The program keeps looking for the writable server; save again in a "
                                             "moment."),
                              QStringLiteral("Run the command again once a server of the data source takes saves.")));
}

QString reportStandbyRefusal(const QString& server)
{
    return QStringLiteral("Reports read from the standby %1 (ReportServer=prefer-standby), which cannot change the "
                          "database: this statement was not run. A report whose statements write runs with "
                          "ReportServer=primary.")
        .arg(server);
}

}  // namespace db
