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
    // A semicolon hidden from a plain quote count by a comment or an escaped
    // quote must not let a second statement through.
    return isSingleStatement(s);
}

bool isSingleStatement(const QString& sql)
{
    QString s = sql.trimmed();
    if (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    const qsizetype n = s.size();
    const auto at = [&](qsizetype i) { return i < n ? s.at(i) : QChar(); };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            for (i += 2; i < n && !(s.at(i) == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')); ++i) {
            }
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // PostgreSQL's E'...' strings take a backslash as an escape.
            const bool escapes = c == QLatin1Char('\'') && i > 0 && s.at(i - 1).toLower() == QLatin1Char('e')
                                 && (i < 2 || !(s.at(i - 2).isLetterOrNumber() || s.at(i - 2) == QLatin1Char('_')));
            for (++i; i < n; ++i) {
                if (escapes && s.at(i) == QLatin1Char('\\')) {
                    ++i;
                } else if (s.at(i) == c) {
                    if (at(i + 1) != c)
                        break;
                    ++i;  // a doubled quote stands for itself
                }
            }
        } else if (c == QLatin1Char(';')) {
            return false;
        }
    }
    return true;
}

Recordset executeStoredSelect(Connection& c, const QString& sql)
{
    if (!isSingleSelect(sql))
        throw DbError(errors::BadArgument, QStringLiteral("Only a single SELECT statement may be stored and run: %1").arg(sql));
    return executeReadOnly(c, sql);
}

Recordset executeReadOnly(Connection& c, const QString& sql)
{
    if (!isSingleStatement(sql))
        throw DbError(errors::BadArgument, QStringLiteral("Only one statement may be run here: %1").arg(sql));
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
