#pragma once

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace db::odbc {

// Throws DbError, in words a clerk can act on, when `text` holds half of a
// pair of UTF-16 units standing alone, or a character of code 0: no such
// text reaches a driver.
// `what` names it at the head of the message ("A text", "The statement").
void requireWholeText(const QString& text, const QString& what);

// The values of a statement bound to its "?" markers as Qt's ODBC driver
// binds them, so that every engine reads the same types from the layer as
// before; they lie here while the statement runs. A timestamp is bound
// with the column size that the driver gives its type.
//
// A kept statement keeps its Parameters too: its next values are written
// into the same buffers, and only a marker whose binding differs (another
// type, a Null after a value, a text that outgrew its buffer) is bound
// again. A save runs the same statements with a hundred values each time,
// and binding them one by one at the driver cost more than the rest of the
// layer's work on them.
class Parameters {
public:
    Parameters() = default;
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;

    // Binds `values` to `stmt`'s markers in order. Whether the driver took
    // every value: binding stops at the first it refuses, whose diagnostics
    // the statement keeps, and the bindings are then forgotten. A text with
    // half of a character is refused first (requireWholeText), nothing bound.
    bool bind(int datetimePrecision, SQLHSTMT stmt, const QVariantList& values);

private:
    // How one marker is bound: a binding the same as before is not made again.
    struct Binding {
        SQLSMALLINT cType = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN columnSize = 0;
        SQLSMALLINT digits = 0;
        SQLPOINTER data = nullptr;
        SQLLEN bufferLength = 0;
        SQLLEN* indicator = nullptr;
        bool operator==(const Binding&) const = default;
    };
    // Where one value lies while the statement runs; it does not move while
    // the statement is kept.
    struct Slot {
        alignas(8) char scalar[sizeof(TIMESTAMP_STRUCT)];
        std::vector<char> bytes;  // a text (UTF-16) or binary value
        SQLLEN ind = 0;
        Binding bound;
        bool isBound = false;
    };

    bool bindOne(int datetimePrecision, SQLHSTMT stmt, SQLUSMALLINT n, const QVariant& v, Slot& slot);

    std::unique_ptr<Slot[]> slots_;
    qsizetype count_ = 0;
};

}  // namespace db::odbc
