/*
 * Gives a select's rows through a movable position and converts field values as they are read. The
 * values lie in rows_ for a recordset made in memory, or in the columns of table_ for a fetched
 * one; an empty column list tells the readers which to use. Reads at the position pass checkCell
 * first, and the typed getters mostly build on the value that cell returns. A Gathering fills one
 * table piece by piece and hands it over as a fetched recordset.
 */
#include "common/db/recordset.h"

#include "common/db/columns.h"
#include "common/db/dberror.h"
#include "common/runtime.h"

#include <utility>

namespace db {

Recordset::Recordset(QStringList names, std::vector<QVariantList> rows, std::vector<int> sqlTypes)
{
    auto table = std::make_shared<detail::Table>();
    table->names = std::move(names);
    table->sqlTypes = std::move(sqlTypes);
    table->rows = rows.size();
    rowCount_ = int(rows.size());
    rows_ = std::make_shared<const std::vector<QVariantList>>(std::move(rows));
    table_ = std::move(table);
}

// The member table_ is declared before rowCount_, so it is set first and can be read here, when
// the parameter is already moved from. A null table counts as no rows.
Recordset::Recordset(std::shared_ptr<const detail::Table> table)
    : table_(std::move(table)), rowCount_(table_ ? int(table_->rows) : 0)
{
}

int Recordset::fieldCount() const
{
    return table_ ? int(table_->names.size()) : 0;
}

QString Recordset::fieldName(int i) const
{
    if (i < 0 || i >= fieldCount())
        throw DbError(errors::BadArgument, QStringLiteral("Item cannot be found in the collection."));
    return table_->names[i];
}

int Recordset::sqlType(int i) const
{
    fieldName(i);  // the same range check
    // The type list may be empty or shorter than the names; fields beyond it report 0.
    return size_t(i) < table_->sqlTypes.size() ? table_->sqlTypes[size_t(i)] : 0;
}

const std::vector<QVariantList>& Recordset::rows() const
{
    // Built once and then kept, so later calls return the same list. Copies made after that share
    // it; copies made before build their own.
    if (!rows_) {
        auto rows = std::make_shared<std::vector<QVariantList>>();
        rows->reserve(size_t(rowCount_));
        const int n = fieldCount();
        for (int r = 0; r < rowCount_; ++r) {
            QVariantList row;
            row.reserve(n);
            for (int f = 0; f < n; ++f)
                row << table_->columns[size_t(f)].value(size_t(r));
            rows->push_back(std::move(row));
        }
        rows_ = std::move(rows);
    }
    return *rows_;
}

std::size_t Recordset::byteSize() const
{
    if (!table_)
        return 0;
    // For rows held in memory this counts the slots of rows and values, not text that a value
    // keeps elsewhere.
    if (table_->columns.empty() && rows_) {
        std::size_t bytes = rows_->capacity() * sizeof(QVariantList);
        for (const QVariantList& row : *rows_)
            bytes += size_t(row.capacity()) * sizeof(QVariant);
        return bytes;
    }
    std::size_t bytes = 0;
    for (const detail::Column& c : table_->columns)
        bytes += c.bytes();
    return bytes;
}

bool Recordset::isFixedChar(int i) const
{
    const int t = sqlType(i);
    return t == 1 /* SQL_CHAR */ || t == -8 /* SQL_WCHAR */;
}

void Recordset::move(int rows)
{
    // From position 2 of 5 rows, move(3) reaches 5, the end; move(4) throws and leaves the
    // position at 2.
    const long target = long(pos_) + rows;
    if (target < 0 || target > rowCount())
        throw DbError(errors::NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    pos_ = int(target);
}

void Recordset::checkCell(int field) const
{
    // This also covers a recordset without a table: it has no rows, so it throws here before a
    // caller reaches through table_.
    if (pos_ < 0 || pos_ >= rowCount())
        throw DbError(errors::NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (field < 0 || field >= fieldCount())
        throw DbError(errors::BadArgument, QStringLiteral("Item cannot be found in the collection."));
}

QVariant Recordset::cell(int field) const
{
    checkCell(field);
    // A row shorter than the list of names gives an invalid value here, which reads as Null.
    if (table_->columns.empty())
        return (*rows_)[size_t(pos_)].value(field);
    return table_->columns[size_t(field)].value(size_t(pos_));
}

QVariant Recordset::value(int field) const { return cell(field); }

bool Recordset::isNull(int field) const
{
    checkCell(field);
    if (table_->columns.empty())
        return !(*rows_)[size_t(pos_)].value(field).isValid();
    const detail::Column& c = table_->columns[size_t(field)];
    // A value held as it came is null when it is invalid; the others keep a mark.
    return c.kind() == detail::Kind::Variant ? !c.value(size_t(pos_)).isValid() : c.isNull(size_t(pos_));
}

static void throwNull()
{
    throw DbError(errors::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
}

QString Recordset::text(int field) const
{
    const QVariant v = cell(field);
    if (!v.isValid())
        throwNull();
    return rt::valueText(v);
}

QString Recordset::textOr(int field, const QString& fallback) const
{
    // A text read straight from its column: no value made on the way, and no
    // padding put back only to be trimmed again.
    checkCell(field);
    if (!table_->columns.empty()) {
        const detail::Column& c = table_->columns[size_t(field)];
        if (c.kind() == detail::Kind::Text)
            return c.isNull(size_t(pos_)) ? fallback : rt::trimBlanks(c.unpaddedText(size_t(pos_)));
    }
    const QVariant v = cell(field);
    return v.isValid() ? rt::valueText(v) : fallback;
}

double Recordset::number(int field) const
{
    const QVariant v = cell(field);
    if (!v.isValid())
        throwNull();
    // Texts go straight to rt::val; other types convert directly and go through their text only
    // when that conversion fails.
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return rt::val(v.toString());
    default:
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : rt::val(v.toString());
    }
}

QDateTime Recordset::dateTime(int field) const
{
    const QVariant v = cell(field);
    if (!v.isValid())
        throwNull();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A plain date becomes the first moment of that day in local time; anything else is parsed
    // from its text.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QDateTime dt = rt::parseStoredDateTime(v.toString());
    if (!dt.isValid())
        throw DbError(errors::BadArgument, QStringLiteral("Type mismatch: '%1' is not a date").arg(v.toString()));
    return dt;
}

QDate Recordset::date(int field) const
{
    // The date of a date or timestamp as the driver gave it: a local date
    // and time built first would consult the time zone on every row.
    checkCell(field);
    // When the column gives no valid date, dateTime below decides: it throws on a Null and parses
    // a text.
    if (!table_->columns.empty())
        if (const QDate d = table_->columns[size_t(field)].date(size_t(pos_)); d.isValid())
            return d;
    return dateTime(field).date();
}

QDate Recordset::dateOr(int field, const QDate& fallback) const
{
    // This stands outside the try, so a bad position or field still throws; only a value that
    // cannot be read as a date gives the fallback.
    if (isNull(field))
        return fallback;
    try {
        return date(field);
    } catch (const DbError&) {
        return fallback;
    }
}

Gathering::Gathering() : table_(std::make_shared<detail::Table>()) {}

int Gathering::rows() const { return int(table_->rows); }

std::size_t Gathering::bytes() const
{
    std::size_t bytes = 0;
    for (const detail::Column& c : table_->columns)
        bytes += c.usedBytes();
    return bytes;
}

Recordset Gathering::result()
{
    for (detail::Column& c : table_->columns)
        c.finish();
    // A new empty table takes the place of the one handed over, so later use of table() does not
    // touch the recordset's rows. A pointer copied from table() earlier still refers to them and
    // must not be appended to.
    return Recordset(std::exchange(table_, std::make_shared<detail::Table>()));
}

}  // namespace db
