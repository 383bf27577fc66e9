#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {

// The result of a select, fetched whole: its row count is known at once and
// it stands on its first row. Fields are read by position from 0.
class Recordset {
public:
    Recordset() = default;
    Recordset(QStringList names, std::vector<QVariantList> rows, std::vector<int> sqlTypes = {})
        : names_(std::move(names)), rows_(std::move(rows)), sqlTypes_(std::move(sqlTypes)) {}

    int rowCount() const { return int(rows_.size()); }
    int fieldCount() const { return int(names_.size()); }
    QString fieldName(int i) const;
    // The field's ODBC SQL type (SQL_CHAR, SQL_VARCHAR, ...); 0 when unknown
    // (a recordset made in memory).
    int sqlType(int i) const;
    // A fixed-width text column (char(n)), whose value PostgreSQL pads with blanks.
    bool isFixedChar(int i) const;

    // Position: 0 .. rowCount()-1, or rowCount() at the end.
    int position() const { return pos_; }
    bool eof() const { return pos_ >= rowCount(); }
    bool bof() const { return pos_ < 0; }
    void next() { if (pos_ < rowCount()) ++pos_; }
    void move(int rows);
    void moveFirst() { pos_ = 0; }

    // The raw value of a field of the current row; a Null is an invalid QVariant.
    QVariant value(int field) const;
    bool isNull(int field) const { return !value(field).isValid(); }
    // The field as text, trimmed of blanks; a Null is an error ("Invalid use of Null").
    QString text(int field) const;
    // The field as text, or `fallback` when it is Null.
    QString textOr(int field, const QString& fallback = {}) const;
    // The field as a number (a text field by its numeric value); a Null is an error.
    double number(int field) const;
    // The field as a date; a Null is an error.
    QDate date(int field) const;
    QDateTime dateTime(int field) const;

    const std::vector<QVariantList>& rows() const { return rows_; }

private:
    const QVariant& cell(int field) const;

    QStringList names_;
    std::vector<QVariantList> rows_;
    std::vector<int> sqlTypes_;
    int pos_ = 0;
};

}  // namespace db
