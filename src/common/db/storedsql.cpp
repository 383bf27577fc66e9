#include "common/db/storedsql.h"

#include "common/db/dberror.h"
#include "common/db/sqltext.h"

#include <sqlite3.h>

namespace db {

namespace {

DbError notOneStatement(const QString& sql)
{
    return DbError(errors::BadArgument, QStringLiteral("Only one statement may be run here: %1").arg(sql));
}

bool blankOrComments(const QString& text)
{
    for (const sql::Piece& p : sql::read(text, Engine::SQLite)) {
        if (p.kind == sql::Piece::Comment)
            continue;
        if (p.kind != sql::Piece::Code || !QStringView(text).sliced(p.begin, p.end - p.begin).trimmed().isEmpty())
            return false;
    }
    return true;
}

// SQLite's own reading of the text (the library its ODBC driver runs on):
// the first ";" that ends a statement for SQLite is followed by nothing but
// blanks and comments.
bool sqliteReadsOneStatement(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype p = utf8.indexOf(';'); p >= 0; p = utf8.indexOf(';', p + 1)) {
        if (sqlite3_complete(utf8.left(p + 1).constData()))
            return blankOrComments(QString::fromUtf8(utf8.mid(p + 1)));
    }
    return true;
}

// The text as the server reads it before anything is bound: each "?"
// marker stands for a Null.
QString withNulls(const QString& text, const QVariantList& params)
{
    if (params.isEmpty())
        return text;
    QString out;
    for (const sql::Piece& p : sql::read(text, Engine::PostgreSQL)) {
        const QString piece = text.mid(p.begin, p.end - p.begin);
        out += p.kind == sql::Piece::Code ? QString(piece).replace(QLatin1Char('?'), QStringLiteral("NULL")) : piece;
    }
    return out;
}

Recordset readOnlyOnSqlite(Connection& c, const QString& sql, const QVariantList& params)
{
    if (!sqliteReadsOneStatement(sql))
        throw notOneStatement(sql);
    const auto writable = [&c] {
        endStrayTransaction(c);
        c.execute(QStringLiteral("PRAGMA query_only = OFF"));
    };
    c.execute(QStringLiteral("PRAGMA query_only = ON"));
    Recordset rs;
    try {
        rs = c.execute(sql, params);
    } catch (...) {
        writable();
        throw;
    }
    writable();
    return rs;
}

Recordset readOnlyOnPostgres(Connection& c, const QString& sql, const QVariantList& params)
{
    c.beginTransaction();
    try {
        c.execute(QStringLiteral("SET TRANSACTION READ ONLY"));
        // The server prepares the text as a read-only cursor without running
        // it: several statements, a statement that writes (a writable common
        // table expression too) or one that ends the transaction is refused.
        c.execute(QStringLiteral("select query_to_xmlschema(?, true, false, '') is not null"), {withNulls(sql, params)});
        Recordset rs = c.execute(sql, params);
        c.rollback();
        return rs;
    } catch (...) {
        c.rollback();
        throw;
    }
}

}  // namespace

bool isSingleQuery(const QString& sql, Engine engine)
{
    if (!isSingleStatement(sql, engine))
        return false;
    // The first word of code, past blanks and comments.
    for (const sql::Piece& p : sql::read(sql, engine)) {
        if (p.kind == sql::Piece::Comment)
            continue;
        if (p.kind != sql::Piece::Code)
            return false;
        const QStringView code = QStringView(sql).sliced(p.begin, p.end - p.begin).trimmed();
        if (code.isEmpty())
            continue;
        const auto inWord = [](QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$'); };
        qsizetype n = 0;
        while (n < code.size() && inWord(code[n]))
            ++n;
        const QStringView word = code.first(n);
        return word.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0 ||
               word.compare(QLatin1String("with"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

bool isSingleStatement(const QString& sql, Engine engine) { return sql::holdsOneStatement(sql, engine); }

Recordset executeStoredSelect(Connection& c, const QString& sql, const QVariantList& params)
{
    if (!isSingleQuery(sql, c.dialect().engine))
        throw DbError(errors::BadArgument, QStringLiteral("Only a single SELECT statement may be stored and run: %1").arg(sql));
    return executeReadOnly(c, sql, params);
}

Recordset executeReadOnly(Connection& c, const QString& sql, const QVariantList& params)
{
    if (!isSingleStatement(sql, c.dialect().engine))
        throw notOneStatement(sql);
    return runReadOnly(c, sql, params);
}

Recordset runReadOnly(Connection& c, const QString& sql, const QVariantList& params)
{
    if (c.dialect().engine == Engine::SQLite)
        return readOnlyOnSqlite(c, sql, params);
    return readOnlyOnPostgres(c, sql, params);
}

void endStrayTransaction(Connection& c)
{
    if (c.inTransaction())
        return;
    try {
        c.execute(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        // None was open.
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
