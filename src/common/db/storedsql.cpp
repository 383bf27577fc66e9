#include "common/db/storedsql.h"

#include "common/db/dberror.h"

namespace db {

bool isSingleSelect(const QString& sql)
{
    QString s = sql.trimmed();
    if (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    if (!s.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return false;
    if (s.size() > 6 && !s[6].isSpace() && s[6] != QLatin1Char('(') && s[6] != QLatin1Char('\'') &&
        s[6] != QLatin1Char('*'))
        return false;
    bool quoted = false;
    for (const QChar c : s) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            return false;
    }
    return true;
}

Recordset executeStoredSelect(Connection& c, const QString& sql)
{
    if (!isSingleSelect(sql))
        throw DbError(errors::BadArgument, QStringLiteral("Only a single SELECT statement may be stored and run: %1").arg(sql));
    if (c.dialect().engine == Engine::SQLite) {
        c.execute(QStringLiteral("PRAGMA query_only = ON"));
        try {
            Recordset rs = c.execute(sql);
            c.execute(QStringLiteral("PRAGMA query_only = OFF"));
            return rs;
        } catch (...) {
            c.execute(QStringLiteral("PRAGMA query_only = OFF"));
            throw;
        }
    }
    c.beginTransaction();
    try {
        c.execute(QStringLiteral("SET TRANSACTION READ ONLY"));
        Recordset rs = c.execute(sql);
        c.rollback();
        return rs;
    } catch (...) {
        c.rollback();
        throw;
    }
}

void executeStoredStatement(Connection& c, const QString& sql)
{
    const QString text = sql.trimmed();
    if (text.isEmpty())
        throw DbError(errors::BadArgument, QStringLiteral("An empty stored statement cannot be run."));
    c.execute(text);
}

}  // namespace db
