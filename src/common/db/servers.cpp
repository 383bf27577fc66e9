#include "common/db/servers.h"

#include "common/db/connection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace db {

namespace {

QString attributeKey(const QString& attribute)
{
    return attribute.section(QLatin1Char('='), 0, 0).trimmed();
}

bool isKey(const QString& attribute, const char* key)
{
    return attributeKey(attribute).compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString sessionTarget(ServerChoice choice)
{
    return choice == ServerChoice::PreferStandby ? QStringLiteral("prefer-standby") : QStringLiteral("read-write");
}

QString pqoptWithTarget(const QString& pqopt, const QString& target)
{
    QString inner = pqopt.trimmed();
    if (inner.startsWith(QLatin1Char('{')) && inner.endsWith(QLatin1Char('}')))
        inner = inner.mid(1, inner.size() - 2);
    QStringList options;
    for (const QString& o : inner.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!isKey(o, "target_session_attrs"))
            options << o;
    options << QStringLiteral("target_session_attrs=") + target;
    return options.join(QLatin1Char(' '));
}

QString dataSourceValue(const QString& dataSource, const QString& key)
{
    // Where unixODBC looks for a data source: the user's file (ODBCINI, or
    // ~/.odbc.ini), then the system's (in ODBCSYSINI, or /etc). Read here as
    // plain text: asking unixODBC's own reader would fill its cache of the
    // files, which the driver manager then trusts even after ODBCINI changes.
    const QString sysDir = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    const QStringList files{qEnvironmentVariable("ODBCINI", QDir::homePath() + QStringLiteral("/.odbc.ini")),
                            sysDir + QStringLiteral("/odbc.ini")};
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inSection = false, found = false;
        for (const QString& raw : QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inSection = line.mid(1).section(QLatin1Char(']'), 0, 0).trimmed().compare(dataSource,
                                                                                       Qt::CaseInsensitive) == 0;
                found = found || inSection;
                continue;
            }
            if (inSection && line.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return line.section(QLatin1Char('='), 1).trimmed();
        }
        if (found)
            return {};  // the user's data source hides the system's of the same name
    }
    return {};
}

QString withSessionTarget(const QString& connectionString, const QString& target)
{
    QStringList kept;
    QString pqopt, dsn;
    for (const QString& a : connectionAttributes(connectionString)) {
        if (a.trimmed().isEmpty())
            continue;
        if (isKey(a, "pqopt")) {
            pqopt = a.section(QLatin1Char('='), 1);
            continue;
        }
        if (isKey(a, "DSN") && dsn.isNull())
            dsn = a.section(QLatin1Char('='), 1).trimmed();
        kept << a;
    }
    // The string's own options take the place of its data source's, as the
    // driver reads them.
    if (pqopt.isNull() && !dsn.isEmpty())
        pqopt = dataSourceValue(dsn, QStringLiteral("pqopt"));
    kept << QStringLiteral("pqopt={%1}").arg(pqoptWithTarget(pqopt, target));
    return kept.join(QLatin1Char(';')) + QLatin1Char(';');
}

bool writes(const QString& sql)
{
    static const QRegularExpression verb(
        QStringLiteral("^(?:\\s|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*(insert|update|delete|merge|lock|create|alter|drop|"
                       "truncate|grant|revoke|comment|copy|reindex|vacuum|cluster|refresh|call|do)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return verb.match(sql).hasMatch();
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
