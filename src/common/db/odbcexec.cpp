#include "common/db/odbcexec.h"

#include "common/db/schemachanges.h"

#include "common/db/columns.h"
#include "common/db/dberror.h"
#include "common/db/drivertext.h"
#include "common/db/guardhooks.h"
#include "common/db/interrupt.h"
#include "common/db/odbcbind.h"
#include "common/db/odbctypes.h"
#include "common/db/resident.h"
#include "common/db/schemachanges.h"
#include "common/db/sqltext.h"

#include <QAtomicInt>
#include <QByteArray>

#include <algorithm>
#include <optional>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace db::odbc {

namespace {

// Whether an administrator's stored text runs on this thread, and how far
// SQLite's memory grew since it began, as the guard of stored texts tells
// (without it no stored text runs).
bool storedTextRunning()
{
    const GuardHooks* guard = guardHooks();
    return guard && guard->storedTextRunning();
}

long long storedMemoryGrowth()
{
    const GuardHooks* guard = guardHooks();
    return guard ? guard->storedMemoryGrowth() : 0;
}

// The diagnostic records of one handle, as Qt's driver joins them: the
// messages separated by blanks, and the native number of the last. `state`
// takes the SQLSTATE of the first record, unless it holds one already.
void appendDiagnostics(SQLSMALLINT type, SQLHANDLE handle, bool utf8, QString& text, int& native, QString& state)
{
    if (!handle)
        return;
    QString result;
    std::vector<SQLWCHAR> message(SQL_MAX_MESSAGE_LENGTH);
    SQLWCHAR sqlState[SQL_SQLSTATE_SIZE + 1];
    for (SQLSMALLINT i = 1;; ++i) {
        SQLINTEGER code = 0;
        SQLSMALLINT length = 0;
        SQLRETURN r = SQLGetDiagRecW(type, handle, i, sqlState, &code, nullptr, 0, &length);
        if (SQL_SUCCEEDED(r) && length >= SQLSMALLINT(message.size()))
            message.resize(size_t(length) + 1);
        r = SQLGetDiagRecW(type, handle, i, sqlState, &code, message.data(), SQLSMALLINT(message.size()), &length);
        if (!SQL_SUCCEEDED(r))
            break;
        native = int(code);
        if (state.isEmpty())
            state = QString::fromUtf16(reinterpret_cast<const char16_t*>(sqlState), SQL_SQLSTATE_SIZE);
        qsizetype n = std::min<qsizetype>(length, qsizetype(message.size()));
        if (n > 0 && message[size_t(n - 1)] == 0)
            --n;
        const QString one = driverMessage(reinterpret_cast<const char16_t*>(message.data()), n, utf8);
        if (result != one) {
            if (!result.isEmpty())
                result += QLatin1Char(' ');
            result += one;
        }
    }
    if (!result.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += result;
    }
}

// The failure of a call on the connection or on one of its statements. The
// SQLSTATE is the statement's own when it has one: the connection's records
// may be left from an earlier call.
DbError failure(const DriverInfo& driver, SQLHSTMT stmt, const char* what)
{
    QString text, dbcState, stmtState;
    int native = -1;
    appendDiagnostics(SQL_HANDLE_DBC, driver.hdbc, driver.narrowUtf8, text, native, dbcState);
    appendDiagnostics(SQL_HANDLE_STMT, stmt, driver.narrowUtf8, text, native, stmtState);
    text = text.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("QODBC: ") + QString::fromLatin1(what);
    return DbError(native != -1 ? QString::number(native) : QStringLiteral("-1"), text,
                   stmtState.isEmpty() ? dbcState : stmtState);
}

class Statement {
public:
    explicit Statement(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_)))
            h_ = nullptr;
    }
    ~Statement()
    {
        if (h_)
            SQLFreeHandle(SQL_HANDLE_STMT, h_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT get() const { return h_; }

private:
    SQLHSTMT h_ = nullptr;
};

using detail::Column;
using detail::Kind;
using detail::keptAsText;

// Texts longer than this are not bound but read a cell at a time.
constexpr SQLULEN MaxBoundChars = 1024;
// The most of a long value that one SQLGetData takes.
constexpr size_t PartBytes = 1 << 20;
// Room for a number as SQLite spells it ("-1.23456789012346e+308" and less).
constexpr SQLULEN NumberChars = 24;
// The most room a block of rows takes, and the most rows it holds.
constexpr size_t BlockBytes = 256 * 1024;
constexpr SQLULEN MaxBlockRows = 512;

struct Binding {
    Kind kind = Kind::Variant;
    SQLSMALLINT cType = SQL_C_BINARY;
    SQLLEN width = 0;  // bytes of one cell; 0 when the column is read cell by cell
    // A Spelled column that the driver described as text: its first value
    // is a text or Null.
    bool describedAsText = false;
    std::vector<char> buffer;
    std::vector<SQLLEN> indicators;
};

thread_local ResultBound* bound = nullptr;

class Fetcher {
public:
    Fetcher(const DriverInfo& driver, SQLHSTMT stmt) : driver_(driver), stmt_(stmt), bound_(ResultBound::current()) {}

    // The rows of the statement's result, as a recordset of their own, or
    // appended to `into` (a result of the same columns fetched before: the
    // next piece of one cursor), which then holds them instead.
    Recordset fetch(SQLSMALLINT columnCount, const std::shared_ptr<detail::Table>& into = nullptr)
    {
        auto table = into ? into : std::make_shared<detail::Table>();
        before_ = table->rows;
        describe(columnCount, *table);
        // The drivers know the size of a result they hold whole; it is only
        // a hint for the room to make, never the row count.
        SQLLEN expected = 0;
        if (SQL_SUCCEEDED(SQLRowCount(stmt_, &expected)) && expected > 0)
            for (size_t c = 0; c < bindings_.size(); ++c)
                table->columns[c].reserve(before_ + size_t(std::min<SQLLEN>(expected, 1 << 20)), textHint_[c]);
        // A block holds the rows the driver says it holds, one when it does
        // not say, up to a block's room: a one-row result makes room for one
        // row. A block that comes back full past that count doubles for the
        // next fetch, so that room grows with the rows that come.
        const SQLULEN told = SQLULEN(std::max<SQLLEN>(expected, 0));
        const SQLULEN most = mostRows();
        SQLULEN fetched = 0;
        SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        bindColumns(std::clamp<SQLULEN>(told, 1, most));
        for (;;) {
            const SQLRETURN r = SQLFetch(stmt_);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                throw failure(driver_, stmt_, "Unable to fetch next");
            const bool block = rows_ > 1;
            if (block && r == SQL_SUCCESS_WITH_INFO &&
                std::any_of(status_.begin(), status_.begin() + qsizetype(fetched),
                            [](SQLUSMALLINT s) { return s == SQL_ROW_ERROR; }))
                throw failure(driver_, stmt_, "Unable to fetch next");
            const SQLULEN n = block ? fetched : 1;
            for (size_t c = 0; c < bindings_.size(); ++c)
                take(SQLUSMALLINT(c + 1), n, block, table->columns[c]);
            if (table->rows == 0)
                settleFirstTexts(*table);
            table->rows += n;
            taken_ = table->rows - before_;
            checkBound();
            if (n == rows_ && rows_ < most && taken_ > told)
                bindColumns(std::min(rows_ * 2, most));
        }
        if (into)
            return {};  // the gathering gives back its room once every piece is in
        for (Column& c : table->columns)
            c.finish();
        return Recordset(std::move(table));
    }

private:
    // The memory the result holds, as the process holds it: its values
    // with what keeps them apart (a text's end, a null's bit), and on
    // SQLite what SQLite's memory grew by since the stored text began to
    // run, since the driver holds every row there before it hands it over.
    void checkBound()
    {
        if (bound_)
            bound_->check(taken_, valueBytes_ + taken_ * bindings_.size() / 8 + storedMemoryGrowth());
    }

    // Learns the result's columns and binds what can be bound; the columns
    // of a table that holds rows already must be the same.
    void describe(SQLSMALLINT count, detail::Table& into)
    {
        detail::Table described;
        detail::Table& table = into.columns.empty() ? into : described;
        table.names.reserve(count);
        table.sqlTypes.reserve(size_t(count));
        table.columns.reserve(size_t(count));
        bindings_.reserve(size_t(count));
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            QString name;
            SQLSMALLINT sqlType = 0, scale = 0, nullable = 0;
            SQLULEN size = 0;
            if (!SQL_SUCCEEDED(describeColumn(stmt_, i, driver_.narrowUtf8, name, sqlType, size, scale, nullable)))
                throw failure(driver_, stmt_, "Unable to describe column");
            SQLLEN isUnsigned = SQL_FALSE;
            SQLColAttributeW(stmt_, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
            Kind kind = kindOf(sqlType, isUnsigned == SQL_FALSE);
            // A computed column whose type the driver took from its first
            // value is read as text (binary data stays bytes).
            bool describedAsText = false;
            if (driver_.computedByFirstValue && kind != Kind::Variant && !ofTable(i)) {
                describedAsText = kind == Kind::Text;
                kind = Kind::Spelled;
                size = std::max(size, NumberChars);
            }
            table.names << name;
            // SQLite's driver describes a char(n) column as varchar: its
            // declared type tells it, so that a reader trims its values'
            // blanks on both engines alike.
            sqlType = describedType(stmt_, i, sqlType, driver_.charAsVarchar);
            table.sqlTypes.push_back(sqlType);
            textHint_.push_back(size > 0 && size <= 64 ? size_t(size) : 16);
            const bool fixedChar = sqlType == SQL_CHAR || sqlType == SQL_WCHAR;
            table.columns.emplace_back(kind, fixedChar && size > 0 && size <= MaxBoundChars ? int(size) : 0);

            Binding b;
            b.kind = kind;
            b.describedAsText = describedAsText;
            b.cType = cTypeOf(kind, driver_.textAsUtf8);
            if (driver_.bindColumns) {
                if (keptAsText(kind)) {
                    const bool longText = sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR;
                    if (!longText && size > 0 && size <= MaxBoundChars)
                        b.width = driver_.textAsUtf8 ? SQLLEN(size * 3 + 1) : SQLLEN((size + 1) * sizeof(SQLWCHAR));
                } else if (kind != Kind::Variant) {
                    b.width = detail::fixedSize(kind);
                }
            }
            bindings_.push_back(std::move(b));
        }
        if (&table == &into)
            return;
        const bool same = described.columns.size() == into.columns.size() &&
                          std::equal(described.columns.begin(), described.columns.end(), into.columns.begin(),
                                     [](const Column& a, const Column& b) {
                                         return a.kind() == b.kind() && a.padWidth() == b.padWidth();
                                     });
        if (!same)
            throw DbError(errors::BadArgument, QStringLiteral("The pieces of one result differ in their columns."));
    }

    // Whether column `i` is a column of a table (not computed), as the
    // driver tells by the table it names for it.
    bool ofTable(SQLUSMALLINT i)
    {
        SQLWCHAR table[2] = {};
        SQLSMALLINT bytes = 0;
        return SQL_SUCCEEDED(SQLColAttributeW(stmt_, i, SQL_DESC_BASE_TABLE_NAME, table, sizeof table, &bytes, nullptr)) &&
               bytes > 0;
    }

    // A computed column that begins with a text (trim, a joined name, a
    // stored date) is an expression of texts: every value of it is a text,
    // as the driver describes it, though it may spell a number ("12").
    void settleFirstTexts(detail::Table& table)
    {
        for (size_t c = 0; c < bindings_.size(); ++c)
            if (bindings_[c].describedAsText && !table.columns[c].isNull(0))
                table.columns[c].readAsText();
    }

    // The most rows that one fetch takes at once: as many as fit a block's
    // room, where the driver fetches several rows and some column is bound.
    SQLULEN mostRows() const
    {
        size_t rowBytes = 0;
        for (const Binding& b : bindings_)
            rowBytes += b.width > 0 ? size_t(b.width) + sizeof(SQLLEN) : 0;
        if (!driver_.blockRows || rowBytes == 0)
            return 1;
        return std::clamp<SQLULEN>(BlockBytes / rowBytes, 1, MaxBlockRows);
    }

    // Binds what can be bound, with room for `rows` rows at each fetch.
    void bindColumns(SQLULEN rows)
    {
        rows_ = rows;
        for (size_t c = 0; c < bindings_.size(); ++c) {
            Binding& b = bindings_[c];
            if (b.width == 0)
                continue;
            b.buffer.resize(size_t(b.width) * rows);
            b.indicators.resize(rows);
            if (!SQL_SUCCEEDED(SQLBindCol(stmt_, SQLUSMALLINT(c + 1), b.cType, b.buffer.data(), b.width, b.indicators.data())))
                throw failure(driver_, stmt_, "Unable to bind column");
        }
        if (rows > 1) {
            status_.resize(rows);
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0);
        }
    }

    void appendText(Column& column, const char* data, SQLLEN bytes)
    {
        // Kept as UTF-8 after the place where it ends: a text fetched as
        // UTF-16 counts a byte a unit, as it is kept when it is plain ASCII.
        valueBytes_ += sizeof(std::uint32_t) + size_t(std::max<SQLLEN>(bytes, 0)) / (driver_.textAsUtf8 ? 1 : sizeof(char16_t));
        if (driver_.textAsUtf8) {
            // A trailing NUL some drivers add is not part of the value.
            if (bytes > 0 && data[bytes - 1] == 0)
                --bytes;
            column.appendUtf8(data, size_t(bytes));
        } else {
            auto units = size_t(bytes) / sizeof(char16_t);
            const auto* text = reinterpret_cast<const char16_t*>(data);
            if (units > 0 && text[units - 1] == 0)
                --units;
            column.appendUtf16(text, units);
        }
    }

    // The values of column `c` in the `n` rows just fetched.
    void take(SQLUSMALLINT c, SQLULEN n, bool block, Column& column)
    {
        const Binding& b = bindings_[c - 1];
        if (b.width == 0) {
            for (SQLULEN row = 0; row < n; ++row)
                readCell(c, row, block, column);
            return;
        }
        const SQLLEN terminator = keptAsText(b.kind) ? (driver_.textAsUtf8 ? 1 : SQLLEN(sizeof(SQLWCHAR))) : 0;
        for (SQLULEN row = 0; row < n; ++row) {
            const SQLLEN ind = b.indicators[row];
            const char* cell = b.buffer.data() + row * SQLULEN(b.width);
            if (ind == SQL_NULL_DATA)
                appendNull(column);
            else if (!keptAsText(b.kind))
                appendFixed(column, b.kind, cell);
            else if (ind == SQL_NO_TOTAL || ind > b.width - terminator)
                readCell(c, row, block, column);  // longer than its column said
            else
                appendText(column, cell, ind);
        }
    }

    // One cell read on its own with SQLGetData, in parts if it is long: a
    // text goes into its column part by part, binary data into its array
    // made once to the size the driver says, so that a long value is never
    // held twice here beside the driver's copy.
    void readCell(SQLUSMALLINT c, SQLULEN row, bool block, Column& column)
    {
        if (block && !SQL_SUCCEEDED(SQLSetPos(stmt_, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
            throw failure(driver_, stmt_, "Unable to fetch next");
        const Binding& b = bindings_[c - 1];
        SQLLEN ind = 0;
        if (!keptAsText(b.kind) && b.kind != Kind::Variant) {
            alignas(8) char value[sizeof(TIMESTAMP_STRUCT)] = {};
            const SQLRETURN r = SQLGetData(stmt_, c, b.cType, value, sizeof value, &ind);
            if (!SQL_SUCCEEDED(r) || ind == SQL_NULL_DATA)
                appendNull(column);
            else
                appendFixed(column, b.kind, value);
            return;
        }
        const bool binary = b.kind == Kind::Variant;
        const bool wideText = !binary && b.cType != SQL_C_CHAR;
        const SQLLEN terminator = binary ? 0 : (wideText ? SQLLEN(sizeof(SQLWCHAR)) : 1);
        // The bytes of the value taken so far, counted as the column keeps
        // them (a text fetched as UTF-16 a byte a unit).
        const std::size_t counted = valueBytes_;
        const auto takePart = [&](const char* data, std::size_t bytes) {
            if (binary) {
                binaryValue_.append(data, qsizetype(bytes));
                valueBytes_ += bytes;
            } else if (wideText) {
                column.appendUtf16Part(reinterpret_cast<const char16_t*>(data), bytes / sizeof(char16_t));
                valueBytes_ += bytes / sizeof(char16_t);
            } else {
                column.appendUtf8Part(data, bytes);
                valueBytes_ += bytes;
            }
            checkBound();
        };
        binaryValue_.clear();
        piece_.resize(4096);
        for (;;) {
            const SQLRETURN r = SQLGetData(stmt_, c, b.cType, piece_.data(), SQLLEN(piece_.size()), &ind);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r)) {
                // As Qt's driver: an unreadable value reads as empty.
                binaryValue_.clear();
                if (!binary)
                    column.dropTextParts();
                valueBytes_ = counted;
                break;
            }
            if (ind == SQL_NULL_DATA) {
                appendNull(column);
                return;
            }
            if (r == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind > SQLLEN(piece_.size()) - terminator)) {
                if (binary && binaryValue_.isEmpty() && ind != SQL_NO_TOTAL)
                    binaryValue_.reserve(qsizetype(ind));
                takePart(piece_.data(), piece_.size() - size_t(terminator));
                if (ind != SQL_NO_TOTAL && size_t(ind) > piece_.size() * 2)
                    piece_.resize(std::min<size_t>(size_t(ind) + size_t(terminator), PartBytes));
                continue;
            }
            takePart(piece_.data(), size_t(ind));
            break;
        }
        if (binary) {
            valueBytes_ += sizeof(QVariant);
            column.appendVariant(QByteArray(std::exchange(binaryValue_, QByteArray())));
        } else {
            valueBytes_ += sizeof(std::uint32_t);
            column.endTextValue();
        }
    }

    void appendNull(Column& column)
    {
        valueBytes_ += keptAsText(column.kind()) ? sizeof(std::uint32_t)
                       : column.kind() == Kind::Variant ? sizeof(QVariant)
                                                        : size_t(detail::fixedSize(column.kind()));
        column.appendNull();
    }

    void appendFixed(Column& column, Kind kind, const void* value)
    {
        valueBytes_ += size_t(detail::fixedSize(kind));
        column.appendFixed(value);
    }

    const DriverInfo& driver_;
    SQLHSTMT stmt_;
    ResultBound* bound_;
    // The rows the table held before this result, and those it took since.
    std::size_t before_ = 0;
    std::size_t taken_ = 0;
    // The bytes of the values fetched so far, as the columns keep them.
    std::size_t valueBytes_ = 0;
    QByteArray binaryValue_;  // the binary value being read in parts
    std::vector<Binding> bindings_;
    SQLULEN rows_ = 1;  // the rows one fetch takes now
    std::vector<SQLUSMALLINT> status_;  // each of them fetched or not
    std::vector<size_t> textHint_;  // bytes to reserve for a text of each column
    std::vector<char> piece_;
};

}  // namespace

namespace {

// The resident memory is looked at each megabyte the result grows.
constexpr std::size_t LookEvery = 1 << 20;

}  // namespace

ResultBound::ResultBound(std::size_t rows, std::size_t bytes, std::size_t held, long long residentAtStart)
    : previous_(bound), rows_(rows), bytes_(bytes), held_(held), residentAtStart_(residentAtStart),
      nextLook_(residentAtStart < 0 ? LookEvery : 0)
{
    bound = this;
}

ResultBound::~ResultBound() { bound = previous_; }

ResultBound* ResultBound::current() { return bound; }

void ResultBound::check(std::size_t rows, std::size_t bytes)
{
    if (rows > rows_) {
        outgrown_ = Outgrown::Rows;
    } else if (bytes + held_ > bytes_) {
        outgrown_ = Outgrown::Bytes;
    } else if (residentAtStart_ != 0 && bytes >= nextLook_) {
        nextLook_ = bytes + LookEvery;
        const long long now = residentBytes();
        if (residentAtStart_ < 0) {
            residentAtStart_ = now > 0 ? std::max<long long>(now - (long long)(bytes + held_), 1) : 0;
            return;
        }
        if (now - residentAtStart_ <= (long long)bytes_)
            return;
        outgrown_ = Outgrown::Bytes;
    } else {
        return;
    }
    throw DbError(errors::BadArgument, QStringLiteral("The result is larger than the program takes from one query."));
}

namespace {

DriverInfo describeDriver(void* hdbc, const Dialect& dialect)
{
    DriverInfo info;
    info.hdbc = hdbc;
    info.textAsUtf8 = dialect.textFetchedAsUtf8();
    info.narrowUtf8 = dialect.narrowCallsTakeUtf8();
    info.charAsVarchar = dialect.describesCharAsVarchar();
    info.computedByFirstValue = dialect.typesComputedColumnsByFirstValue();
    SQLUINTEGER getData = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr))) {
        const SQLUINTEGER needed = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
        info.bindColumns = (getData & needed) == needed;
        info.blockRows = info.bindColumns && (getData & SQL_GD_BLOCK);
    }
    // The timestamp's column size, read as Qt's driver reads it.
    Statement stmt(hdbc);
    if (stmt.get() && SQL_SUCCEEDED(SQLGetTypeInfo(stmt.get(), SQL_TIMESTAMP)) && SQL_SUCCEEDED(SQLFetch(stmt.get()))) {
        SQLINTEGER size = 0;
        if (SQLGetData(stmt.get(), 3, SQL_INTEGER, &size, sizeof size, nullptr) == SQL_SUCCESS)
            info.datetimePrecision = int(size);
    }
    return info;
}

constexpr size_t MaxPrepared = 32;

// Frees a statement handle unless it is handed back to be kept.
struct Owned {
    SQLHSTMT stmt;
    ~Owned()
    {
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    SQLHSTMT release()
    {
        SQLHSTMT s = stmt;
        stmt = nullptr;
        return s;
    }
};

}  // namespace

bool changesSchema(const QString& sql, Engine engine)
{
    // Of several statements, any one may.
    const sql::Kind kind = sql::kindOf(sql, engine).kind;
    return kind == sql::Kind::SchemaChange || kind == sql::Kind::Several;
}

Session::Session(void* hdbc, const Dialect& dialect)
    : driver_(describeDriver(hdbc, dialect)), cancelAtDriver_(dialect.engine != Engine::SQLite), engine_(dialect.engine),
      schemaGeneration_(schemaGeneration())
{
}

Session::~Session()
{
    dropPrepared();
}

void Session::dropPrepared()
{
    for (const Prepared& p : prepared_)
        SQLFreeHandle(SQL_HANDLE_STMT, p.stmt);
    prepared_.clear();
}

std::optional<Session::Prepared> Session::takePrepared(const QString& sql)
{
    if (const SchemaChanges changes = schemaChangesSince(schemaGeneration_); !changes.none()) {
        for (auto it = prepared_.begin(); it != prepared_.end();) {
            if (changes.touch(it->names)) {
                SQLFreeHandle(SQL_HANDLE_STMT, it->stmt);
                it = prepared_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto it = prepared_.rbegin(); it != prepared_.rend(); ++it) {
        if (it->sql == sql) {
            Prepared p = std::move(*it);
            prepared_.erase(std::next(it).base());
            return p;
        }
    }
    return std::nullopt;
}

void Session::keepPrepared(Prepared kept, bool fetched)
{
    // Back to the state of a newly prepared statement, but for its markers'
    // bindings, which stay with their buffers (`bound`) for the next values.
    if (fetched) {
        SQLFreeStmt(kept.stmt, SQL_CLOSE);
        SQLFreeStmt(kept.stmt, SQL_UNBIND);
        SQLSetStmtAttr(kept.stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(kept.stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(kept.stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    }
    if (prepared_.size() >= MaxPrepared) {
        SQLFreeHandle(SQL_HANDLE_STMT, prepared_.front().stmt);
        prepared_.erase(prepared_.begin());
    }
    prepared_.push_back(std::move(kept));
}

Recordset Session::execute(const QString& sql, const QVariantList& params)
{
    Recordset result;
    run(sql, params, false, [&](SQLHSTMT stmt, SQLSMALLINT columns, int) { result = Fetcher(driver_, stmt).fetch(columns); });
    return result;
}

std::vector<Recordset> Session::executeEach(const QString& sql, const QVariantList& params, Gathering* into, int gather)
{
    std::vector<Recordset> results;
    run(sql, params, true, [&](SQLHSTMT stmt, SQLSMALLINT columns, int i) {
        if (into && i == gather) {
            Fetcher(driver_, stmt).fetch(columns, into->table());
            results.emplace_back();
        } else {
            results.push_back(Fetcher(driver_, stmt).fetch(columns));
        }
    });
    return results;
}

template <typename Take>
void Session::run(const QString& sql, const QVariantList& params, bool several, Take take)
{
    requireWholeText(sql, QStringLiteral("The statement"));
    Owned owned{nullptr};
    const bool keep = !params.isEmpty() && !storedTextRunning();
    SQLRETURN r;
    std::unique_ptr<Parameters> bound;
    QSet<QString> names;
    if (params.isEmpty()) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, driver_.hdbc, &owned.stmt)))
            throw failure(driver_, nullptr, "Unable to allocate statement handle");
    } else {
        // An administrator's stored text is prepared afresh under its own
        // rules and never kept: a statement prepared under the program's
        // rules must not serve it, nor it a statement of the program's.
        if (std::optional<Prepared> kept = keep ? takePrepared(sql) : std::nullopt) {
            owned.stmt = kept->stmt;
            bound = std::move(kept->bound);
            names = std::move(kept->names);
        } else {
            if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, driver_.hdbc, &owned.stmt)))
                throw failure(driver_, nullptr, "Unable to allocate statement handle");
            if (!SQL_SUCCEEDED(prepareStatement(owned.stmt, sql, driver_.narrowUtf8)))
                throw failure(driver_, owned.stmt, "Unable to prepare statement");
            if (keep)
                names = namesIn(sql, engine_);
        }
        if (!bound)
            bound = std::make_unique<Parameters>();
        if (!bound->bind(driver_.datetimePrecision, owned.stmt, params))
            throw failure(driver_, owned.stmt, "Unable to bind variable");
    }
    bool fetched = false;
    try {
        RunningStatement running(cancelAtDriver_ ? owned.stmt : nullptr, socket_);
        r = params.isEmpty() ? executeDirect(owned.stmt, sql, driver_.narrowUtf8) : SQLExecute(owned.stmt);
        if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
            throw failure(driver_, owned.stmt, "Unable to execute statement");
        for (int i = 0;;) {
            SQLSMALLINT columns = 0;
            SQLNumResultCols(owned.stmt, &columns);
            if (columns > 0) {
                take(owned.stmt, columns, i++);
                fetched = true;
            }
            if (!several)
                break;
            // The next result's columns are its own: nothing of this one's
            // bindings (whose buffers are gone) stays.
            SQLFreeStmt(owned.stmt, SQL_UNBIND);
            SQLSetStmtAttr(owned.stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
            SQLSetStmtAttr(owned.stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
            SQLSetStmtAttr(owned.stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
            r = SQLMoreResults(owned.stmt);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                throw failure(driver_, owned.stmt, "Unable to fetch next");
        }
    } catch (const DbError&) {
        // Whatever the driver made of the stop, the user is told he stopped it.
        if (interrupt::requested())
            throw interrupt::cancelledError();
        throw;
    }
    // (A kept statement that failed is freed with `owned`: the next run
    // prepares it afresh, as the tables are then.)
    if (keep)
        keepPrepared({sql, owned.release(), std::move(bound), std::move(names)}, fetched);
}

void Session::begin()
{
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(driver_.hdbc, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0)))
        throw failure(driver_, nullptr, "Unable to disable autocommit");
}

// Back to autocommit after a transaction. A connection that stays in
// manual commit would swallow every later statement in a transaction never
// committed, so when that fails the connection counts as dead.
void Session::endTransaction()
{
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(driver_.hdbc, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0)))
        unusable_ = true;
}

void Session::commit()
{
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, driver_.hdbc, SQL_COMMIT))) {
        // Read before the next call on the connection clears the diagnostics.
        const DbError e = failure(driver_, nullptr, "Unable to commit transaction");
        endTransaction();
        throw e;
    }
    endTransaction();
}

void Session::commitAsStatement()
{
    try {
        execute(QStringLiteral("COMMIT"), {});
    } catch (const DbError&) {
        // Whatever the server made of it, nothing of the transaction is
        // left open.
        rollback();
        throw;
    }
    endTransaction();
}

void Session::rollback()
{
    SQLEndTran(SQL_HANDLE_DBC, driver_.hdbc, SQL_ROLLBACK);
    endTransaction();
}

bool Session::dead() const
{
    if (unusable_)
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(driver_.hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr)) &&
           dead == SQL_CD_TRUE;
}

}  // namespace db::odbc
