#include "common/db/odbcbind.h"

#include "common/characters.h"
#include "common/db/dberror.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace db::odbc {

namespace {

template <typename T>
SQLPOINTER keep(char (&scalar)[sizeof(TIMESTAMP_STRUCT)], const T& value)
{
    static_assert(sizeof(T) <= sizeof(TIMESTAMP_STRUCT));
    std::memcpy(scalar, &value, sizeof(T));
    return scalar;
}

// Copies `size` bytes into `buffer`, which keeps its place unless it must
// grow; never empty, so that an empty value has a place too.
SQLPOINTER copied(std::vector<char>& buffer, const void* data, size_t size)
{
    if (buffer.size() < std::max<size_t>(size, 2))
        buffer.resize(std::max<size_t>(size, 2));
    if (size)
        std::memcpy(buffer.data(), data, size);
    return buffer.data();
}

}  // namespace

void requireWholeText(const QString& text, const QString& what)
{
    // PostgreSQL stores no character of code 0 in a text and answers only
    // with its encoding's error; every engine refuses it alike, in words.
    if (text.contains(QChar(u'\0')))
        throw DbError(errors::BadArgument,
                      QStringLiteral("%1 holds a character of code 0 (NUL), which no database stores in a text. "
                                     "Nothing was written: take it out of that text.")
                          .arg(what));
    if (rt::isWholeText(text))
        return;
    // Shown as far as it reads, the half standing alone as a question mark.
    const QString shown = rt::wholeCharactersOf(text, QLatin1Char('?'));
    const QString cut = rt::cutToWidth(shown, 60);
    throw DbError(errors::BadArgument,
                  QStringLiteral("%1 holds half of a character (of an emoji or of a letter of a rare script), shown "
                                 "here as \"?\": \"%2%3\". No database can store it. Nothing was written: type that text "
                                 "again.")
                      .arg(what, cut, cut.size() < shown.size() ? QStringLiteral("...") : QString()));
}

bool Parameters::bind(int datetimePrecision, SQLHSTMT stmt, const QVariantList& values)
{
    // Before any marker is bound: a driver given half of a character reads
    // past the value's end (PostgreSQL's stores a character nobody typed)
    // or stores a mark in its place (SQLite's).
    for (const QVariant& v : values)
        if (v.typeId() == QMetaType::QString)
            requireWholeText(v.toString(), QStringLiteral("A text"));
    if (!slots_ || count_ != values.size()) {
        // Markers bound before for another count of values must not stay.
        if (slots_)
            SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        slots_ = std::make_unique<Slot[]>(size_t(values.size()));
        count_ = values.size();
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!bindOne(datetimePrecision, stmt, SQLUSMALLINT(i + 1), values[i], slots_[size_t(i)])) {
            // What the driver holds of the bindings is not known now.
            slots_.reset();
            count_ = 0;
            return false;
        }
    }
    return true;
}

bool Parameters::bindOne(int datetimePrecision, SQLHSTMT stmt, SQLUSMALLINT n, const QVariant& v, Slot& slot)
{
    const bool null = v.isNull();
    SQLLEN& ind = slot.ind;
    ind = null ? SQL_NULL_DATA : 0;
    SQLLEN* nullInd = null ? &ind : nullptr;
    Binding b;
    switch (v.typeId()) {
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        DATE_STRUCT s{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        b = {SQL_C_DATE, SQL_DATE, 0, 0, keep(slot.scalar, s), 0, nullInd};
        break;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        TIME_STRUCT s{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second())};
        b = {SQL_C_TIME, SQL_TIME, 0, 0, keep(slot.scalar, s), 0, nullInd};
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        TIMESTAMP_STRUCT s{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day()),
                           SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()), 0};
        const int precision = datetimePrecision - 20;
        if (precision > 0) {
            s.fraction = SQLUINTEGER(t.msec()) * 1000000;
            const int keepDigits = int(std::pow(10.0, 9 - std::min(9, precision)));
            s.fraction = (s.fraction / keepDigits) * keepDigits;
        }
        b = {SQL_C_TIMESTAMP, SQL_TIMESTAMP, SQLULEN(datetimePrecision), SQLSMALLINT(precision), keep(slot.scalar, s), 0,
             nullInd};
        break;
    }
    case QMetaType::Int:
        b = {SQL_C_SLONG, SQL_INTEGER, 0, 0, keep(slot.scalar, v.toInt()), 0, nullInd};
        break;
    case QMetaType::UInt:
        b = {SQL_C_ULONG, SQL_NUMERIC, 15, 0, keep(slot.scalar, v.toUInt()), 0, nullInd};
        break;
    case QMetaType::Double:
        b = {SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, keep(slot.scalar, v.toDouble()), 0, nullInd};
        break;
    case QMetaType::LongLong:
        b = {SQL_C_SBIGINT, SQL_BIGINT, 0, 0, keep(slot.scalar, qint64(v.toLongLong())), 0, nullInd};
        break;
    case QMetaType::ULongLong:
        b = {SQL_C_UBIGINT, SQL_BIGINT, 0, 0, keep(slot.scalar, quint64(v.toULongLong())), 0, nullInd};
        break;
    case QMetaType::Bool:
        b = {SQL_C_BIT, SQL_BIT, 0, 0, keep(slot.scalar, static_cast<unsigned char>(v.toBool())), 0, nullInd};
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        if (!null)
            ind = bytes.size();
        b = {SQL_C_BINARY, SQL_LONGVARBINARY, SQLULEN(bytes.size()), 0,
             copied(slot.bytes, bytes.constData(), size_t(bytes.size())), bytes.size(), &ind};
        break;
    }
    default:
        if (!null || v.typeId() == QMetaType::QString) {
            // A text, or any other value by its text. The driver reads its
            // length from the indicator; the buffer's own length is all the
            // room it has, so that a shorter text later needs no new binding.
            const QString text = v.toString();
            const SQLLEN bytes = text.size() * SQLLEN(sizeof(char16_t));
            if (!null)
                ind = bytes;
            const SQLPOINTER data = copied(slot.bytes, text.utf16(), size_t(bytes));
            const SQLSMALLINT type = bytes > 254 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            b = {SQL_C_WCHAR, type, 0, 0, data, SQLLEN(slot.bytes.size()), &ind};
        } else {
            // A Null with no type, bound as Qt's driver binds it.
            slot.scalar[0] = 0;
            b = {SQL_C_BINARY, SQL_VARBINARY, 1, 0, slot.scalar, 1, &ind};
        }
        break;
    }
    if (slot.isBound && slot.bound == b)
        return true;
    slot.isBound = false;
    const SQLRETURN r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, b.cType, b.sqlType, b.columnSize, b.digits, b.data,
                                         b.bufferLength, b.indicator);
    if (!SQL_SUCCEEDED(r))
        return false;
    slot.bound = b;
    slot.isBound = true;
    return true;
}

}  // namespace db::odbc
