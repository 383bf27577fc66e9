#include "common/db/odbcbind.h"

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
void* keep(Parameters::Slot& storage, const T& value)
{
    static_assert(sizeof(T) <= sizeof(Parameters::Slot::scalar));
    std::memcpy(storage.scalar, &value, sizeof(T));
    return storage.scalar;
}

}  // namespace

Parameters::Parameters(int datetimePrecision, SQLHSTMT stmt, const QVariantList& values)
    : storage_(size_t(values.size())), indicators_(size_t(values.size()), 0)
{
    for (int i = 0; i < values.size() && complete_; ++i)
        complete_ = bind(datetimePrecision, stmt, SQLUSMALLINT(i + 1), values[i], storage_[size_t(i)],
                         indicators_[size_t(i)]);
}

bool Parameters::bind(int datetimePrecision, SQLHSTMT stmt, SQLUSMALLINT n, const QVariant& v, Slot& storage,
                      SQLLEN& ind)
{
    const bool null = v.isNull();
    if (null)
        ind = SQL_NULL_DATA;
    SQLLEN* nullInd = null ? &ind : nullptr;
    SQLRETURN r = SQL_ERROR;
    switch (v.typeId()) {
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        DATE_STRUCT s{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_DATE, SQL_DATE, 0, 0, keep(storage, s), 0, nullInd);
        break;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        TIME_STRUCT s{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second())};
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_TIME, SQL_TIME, 0, 0, keep(storage, s), 0, nullInd);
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
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP,
                             SQLULEN(datetimePrecision), SQLSMALLINT(precision), keep(storage, s), 0, nullInd);
        break;
    }
    case QMetaType::Int:
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, keep(storage, v.toInt()), 0,
                             nullInd);
        break;
    case QMetaType::UInt:
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_ULONG, SQL_NUMERIC, 15, 0, keep(storage, v.toUInt()), 0,
                             nullInd);
        break;
    case QMetaType::Double:
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, keep(storage, v.toDouble()), 0,
                             nullInd);
        break;
    case QMetaType::LongLong:
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                             keep(storage, qint64(v.toLongLong())), 0, nullInd);
        break;
    case QMetaType::ULongLong:
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_UBIGINT, SQL_BIGINT, 0, 0,
                             keep(storage, quint64(v.toULongLong())), 0, nullInd);
        break;
    case QMetaType::Bool:
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0,
                             keep(storage, static_cast<unsigned char>(v.toBool())), 0, nullInd);
        break;
    case QMetaType::QByteArray:
        storage.bytes = v.toByteArray();
        if (!null)
            ind = storage.bytes.size();
        r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, SQLULEN(storage.bytes.size()), 0,
                             storage.bytes.data(), storage.bytes.size(), &ind);
        break;
    default:
        if (!null || v.typeId() == QMetaType::QString) {
            // A text, or any other value by its text.
            storage.text = v.toString();
            const SQLLEN bytes = storage.text.size() * SQLLEN(sizeof(char16_t));
            if (!null)
                ind = bytes;
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR, bytes > 254 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                                 0, 0, const_cast<ushort*>(storage.text.utf16()), bytes, &ind);
        } else {
            // A Null with no type, bound as Qt's driver binds it.
            storage.scalar[0] = 0;
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 1, 0, storage.scalar, 1, &ind);
        }
        break;
    }
    return SQL_SUCCEEDED(r);
}

}  // namespace db::odbc
