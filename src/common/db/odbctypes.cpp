/*
 * Turns the SQL type an ODBC driver describes into the kind a column is kept as, and that kind
 * into the C type its values are fetched as: a signed SQL_BIGINT becomes Kind::LongLong, which is
 * fetched as SQL_C_SBIGINT. A separate step corrects the described type, asking the statement for
 * the declared type name where a char(n) was told as varchar. Nothing here keeps state between
 * calls.
 */
#include "common/db/odbctypes.h"

#include <QStringView>

#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>

namespace db::odbc {

using detail::Kind;

detail::Kind kindOf(SQLSMALLINT sqlType, bool isSigned)
{
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Kind::Double;
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIT:
        return isSigned ? Kind::Int : Kind::UInt;
    // A tinyint is unsigned whatever `isSigned` says, unlike the other integers.
    case SQL_TINYINT:
        return Kind::UInt;
    case SQL_BIGINT:
        return isSigned ? Kind::LongLong : Kind::ULongLong;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return Kind::Date;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return Kind::Time;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return Kind::DateTime;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_GUID:
    case SQL_LONGVARCHAR:
        return Kind::Text;
    default:
        return Kind::Variant;  // binary data, read as bytes
    }
}

SQLSMALLINT cTypeOf(detail::Kind kind, bool utf8)
{
    switch (kind) {
    case Kind::Int:
        return SQL_C_SLONG;
    case Kind::UInt:
        return SQL_C_ULONG;
    case Kind::LongLong:
        return SQL_C_SBIGINT;
    case Kind::ULongLong:
        return SQL_C_UBIGINT;
    case Kind::Double:
        return SQL_C_DOUBLE;
    case Kind::Date:
        return SQL_C_DATE;
    case Kind::Time:
        return SQL_C_TIME;
    case Kind::DateTime:
        return SQL_C_TIMESTAMP;
    case Kind::Text:
    case Kind::Spelled:
        return utf8 ? SQL_C_CHAR : SQL_C_WCHAR;
    case Kind::Variant:
        break;
    }
    return SQL_C_BINARY;
}

namespace {

// Whether the result column's declared type is char(n) or character(n).
bool declaredFixedChar(SQLHSTMT stmt, SQLUSMALLINT column)
{
    SQLWCHAR type[32] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, column, SQL_DESC_TYPE_NAME, type, sizeof type, &bytes, nullptr)))
        return false;
    // `bytes` counts bytes, so "char(10)" comes as 16 and is 8 characters long. A longer name is
    // cut in the buffer but reported at its full length; the clamp to 31 keeps the view inside.
    QStringView name = QStringView(reinterpret_cast<const char16_t*>(type),
                                   std::clamp<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 0, 31))
                           .trimmed();
    // char, character, nchar or ncharacter, with its width or without;
    // not varchar, nor "character varying".
    if (name.startsWith(u'n', Qt::CaseInsensitive))
        name = name.sliced(1);
    // The longer word goes first: tried as "char", "character(5)" would leave "acter(5)" and be
    // turned down.
    for (const QLatin1StringView word : {QLatin1StringView("character"), QLatin1StringView("char")})
        if (name.startsWith(word, Qt::CaseInsensitive)) {
            // "char (3)" leaves "(3)" and counts; "character varying(20)" leaves "varying(20)" and
            // does not.
            const QStringView rest = name.sliced(word.size()).trimmed();
            return rest.isEmpty() || rest.startsWith(u'(');
        }
    return false;
}

}  // namespace

SQLSMALLINT describedType(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, bool charAsVarchar)
{
    // The declared name is asked for last, so other columns cost no extra driver call.
    if (charAsVarchar && (type == SQL_VARCHAR || type == SQL_WVARCHAR) && declaredFixedChar(stmt, column))
        return type == SQL_VARCHAR ? SQL_CHAR : SQL_WCHAR;
    return type;
}

}  // namespace db::odbc
