#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace db::odbc {

// The values of a statement bound to its "?" markers as Qt's ODBC driver
// binds them, so that every engine reads the same types from the layer as
// before; they lie here while the statement runs. A timestamp is bound
// with the column size that the driver gives its type.
class Parameters {
public:
    Parameters(int datetimePrecision, SQLHSTMT stmt, const QVariantList& values);
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;

    // Whether the driver took every value; binding stops at the first it
    // refuses, whose diagnostics the statement keeps.
    bool complete() const { return complete_; }

    // Where one value lies while the statement runs.
    struct Slot {
        alignas(8) char scalar[sizeof(TIMESTAMP_STRUCT)];
        QString text;
        QByteArray bytes;
    };

private:
    static bool bind(int datetimePrecision, SQLHSTMT stmt, SQLUSMALLINT n, const QVariant& v, Slot& storage,
                     SQLLEN& ind);

    std::vector<Slot> storage_;
    std::vector<SQLLEN> indicators_;
    bool complete_ = true;
};

}  // namespace db::odbc
