#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

namespace detail {
struct Table;
}

// The result of a select, fetched whole: its row count is known at once and
// it stands on its first row. Fields are read by position from 0.
class Recordset {
public:
    Recordset() = default;
    // A recordset of values held in memory.
    Recordset(QStringList names, std::vector<QVariantList> rows, std::vector<int> sqlTypes = {});
    // A recordset fetched from the database (copies share the values).
    explicit Recordset(std::shared_ptr<const detail::Table> table);

    int rowCount() const { return rowCount_; }
    int fieldCount() const;
    QString fieldName(int i) const;
    // The field's ODBC SQL type (SQL_CHAR, SQL_VARCHAR, ...); 0 when unknown
    // (a recordset made in memory).
    int sqlType(int i) const;
    // A fixed-width text column (char(n)), whose value PostgreSQL pads with blanks.
    bool isFixedChar(int i) const;

    // Position: 0 .. rowCount()-1, or rowCount() at the end.
    int position() const { return pos_; }
    bool eof() const { return pos_ >= rowCount(); }
    void next() { if (pos_ < rowCount()) ++pos_; }
    void move(int rows);
    void moveFirst() { pos_ = 0; }

    // The raw value of a field of the current row; a Null is an invalid QVariant.
    QVariant value(int field) const;
    bool isNull(int field) const;
    // The field as text, trimmed of blanks; a Null is an error ("Invalid use of Null").
    QString text(int field) const;
    // The field as text, or `fallback` when it is Null.
    QString textOr(int field, const QString& fallback = {}) const;
    // The field as a number (a text field by its numeric value); a Null is an error.
    double number(int field) const;
    // The field as a date; a Null is an error.
    QDate date(int field) const;
    // The field as a date, or `fallback` when it is Null or cannot be read as one.
    QDate dateOr(int field, const QDate& fallback = {}) const;
    QDateTime dateTime(int field) const;

    // Every row as a list of values (made on first call for a fetched recordset).
    const std::vector<QVariantList>& rows() const;

    // Bytes the values take in memory.
    std::size_t byteSize() const;

private:
    QVariant cell(int field) const;
    void checkCell(int field) const;

    std::shared_ptr<const detail::Table> table_;
    mutable std::shared_ptr<const std::vector<QVariantList>> rows_;
    int rowCount_ = 0;
    int pos_ = 0;
};

// One result fetched in pieces (the FETCHes of one cursor), gathered into
// one recordset: the driver's fetcher appends each piece's rows to the
// gathered columns as they come (odbc::Session::executeEach), so that no row
// is held twice, and only the rows gathered and the driver's copy of the
// piece at hand are held at once.
class Gathering {
public:
    Gathering();
    // The table the pieces are appended to.
    const std::shared_ptr<detail::Table>& table() { return table_; }
    int rows() const;
    // Bytes the rows gathered take in memory.
    std::size_t bytes() const;
    // The rows gathered, as one recordset; the gathering is over.
    Recordset result();

private:
    std::shared_ptr<detail::Table> table_;
};

}  // namespace db
