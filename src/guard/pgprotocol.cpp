/*
 * Turns names, texts and lists into pieces of SQL source, doubling embedded quotes so that each
 * value stays one token.
 */
#include "guard/pgprotocol.h"

namespace db::guard {

QString quotedName(const QString& name)
{
    // The copy is what replace() edits: a"b comes out as "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString literal(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString literalArray(const QStringList& texts)
{
    QStringList items;
    for (const QString& t : texts)
        items << literal(t);
    // The cast types an empty list, since PostgreSQL refuses a bare array[].
    return QStringLiteral("array[%1]::text[]").arg(items.join(QStringLiteral(", ")));
}

// `once` goes in unquoted, so it must be a number or empty.
QString readTail(const QString& shape, long long cap, const QString& once, bool small, const QString& name, bool keep)
{
    // One arg() for all: a text that holds "%1" must not be filled again.
    return QStringLiteral("%1, %2, %3, %4, %5, %6")
        .arg(literal(shape), QString::number(cap), once.isEmpty() ? QStringLiteral("null") : once,
             small ? QStringLiteral("true") : QStringLiteral("false"), literal(name),
             keep ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace db::guard
