/*
 * Passes statement texts, column names and messages between Qt strings and ODBC, by narrow or wide
 * calls as the utf8 flag says. The ODBC return codes go back unchanged, so checking them is left
 * to the caller.
 */
#include "common/db/drivertext.h"

#include <QByteArray>
#include <QStringDecoder>

#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>

namespace db::odbc {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with two-byte SQLWCHAR");

// The pointer leads into the string's own buffer and is good only while that string lives
// unchanged. The cast drops const because ODBC declares its input texts without it.
SQLWCHAR* wide(const QString& s)
{
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(s.utf16()));
}

SQLCHAR* narrow(const QByteArray& s)
{
    return const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(s.constData()));
}

// The most bytes of a column's name that are read.
constexpr SQLSMALLINT NameBytes = 1024;

}  // namespace

SQLRETURN prepareStatement(SQLHSTMT stmt, const QString& sql, bool utf8)
{
    if (!utf8)
        return SQLPrepareW(stmt, wide(sql), SQLINTEGER(sql.size()));
    // The named array keeps the buffer alive through the call, and the length passed counts bytes,
    // not characters.
    const QByteArray bytes = sql.toUtf8();
    return SQLPrepare(stmt, narrow(bytes), SQLINTEGER(bytes.size()));
}

SQLRETURN executeDirect(SQLHSTMT stmt, const QString& sql, bool utf8)
{
    if (!utf8)
        return SQLExecDirectW(stmt, wide(sql), SQLINTEGER(sql.size()));
    const QByteArray bytes = sql.toUtf8();
    return SQLExecDirect(stmt, narrow(bytes), SQLINTEGER(bytes.size()));
}

SQLRETURN describeColumn(SQLHSTMT stmt, SQLUSMALLINT i, bool utf8, QString& name, SQLSMALLINT& sqlType,
                         SQLULEN& size, SQLSMALLINT& scale, SQLSMALLINT& nullable)
{
    SQLSMALLINT length = 0;
    if (utf8) {
        SQLCHAR bytes[NameBytes];
        const SQLRETURN r = SQLDescribeCol(stmt, i, bytes, NameBytes, &length, &sqlType, &size, &scale, &nullable);
        // ODBC reports the full length even when it cuts the name to the buffer: for 1500 bytes,
        // the 1023 before the closing null are read. On failure the name is left untouched.
        if (SQL_SUCCEEDED(r))
            name = QString::fromUtf8(reinterpret_cast<const char*>(bytes), std::clamp<SQLSMALLINT>(length, 0, NameBytes - 1));
        return r;
    }
    SQLWCHAR units[NameBytes / 2];
    const SQLRETURN r = SQLDescribeColW(stmt, i, units, NameBytes / 2, &length, &sqlType, &size, &scale, &nullable);
    if (SQL_SUCCEEDED(r))
        name = QString::fromUtf16(reinterpret_cast<const char16_t*>(units), std::clamp<SQLSMALLINT>(length, 0, NameBytes / 2 - 1));
    return r;
}

QString driverMessage(const char16_t* units, qsizetype count, bool utf8)
{
    const QString asGiven = QString::fromUtf16(units, count);
    // Units C3 A9 pass both tests and decode to "é". A lone E9 passes them too but is not valid
    // UTF-8, so the message comes back as given.
    if (!utf8 || std::any_of(units, units + count, [](char16_t u) { return u > 0xFF; }) ||
        std::none_of(units, units + count, [](char16_t u) { return u > 0x7F; }))
        return asGiven;
    QByteArray bytes(count, Qt::Uninitialized);
    std::transform(units, units + count, bytes.begin(), [](char16_t u) { return char(u); });
    // Stateless makes a sequence cut off at the end count as an error instead of being held for
    // more input.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString read = decode.decode(bytes);
    return decode.hasError() ? asGiven : read;
}

}  // namespace db::odbc
