#pragma once

// A row of a table by its columns' names, as every save writes one and as
// the saves read back what they compare: no value stands for a column by
// its place in a list, so that a table's column order (the schema's) and a
// writer's idea of it can never drift apart unseen.

#include "common/db/tabledef.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace db {

class Connection;
class Recordset;

class Row {
public:
    Row() = default;
    Row(std::initializer_list<std::pair<QString, QVariant>> values);

    // Sets a column's value (names compare ignoring case, as the engines
    // read unquoted names); a column set again takes the new value.
    Row& set(const QString& column, const QVariant& value);
    // The column's value; an invalid QVariant (a Null) when it is not set.
    QVariant value(const QString& column) const;
    bool has(const QString& column) const;
    const QList<std::pair<QString, QVariant>>& values() const { return values_; }

    // The values in `table`'s column order. Throws DbError naming a column
    // the table does not have, or one of the table's columns not set.
    QVariantList inColumnOrder(const TableDef& table) const;

    // The current record of `rs` as a row, by the names of its fields.
    static Row of(const Recordset& rs);

private:
    qsizetype indexOf(const QString& column) const;
    QList<std::pair<QString, QVariant>> values_;
};

// The words a refusal names a column by where its screen shows it under
// another name: the caption of its box or the heading of its grid column
// ({"MSubject", "Subject"}). A column not named here is named as it is.
using Captions = QList<std::pair<QString, QString>>;

// The one refusal of a text longer than its column: "<what> can hold at
// most <width> characters (<given> given)", "1 character" for a width of 1.
QString tooLongText(const QString& what, int width, int given);

// Checks a row against its table before anything is written: every column
// of the table set and no other, and no text longer than its column.
// Throws DbError naming the column, by its caption where `captions` gives
// one.
void checkRow(const TableDef& table, const Row& row, const Captions& captions = {});
// The same for one value of the table's column `column`.
void checkValue(const TableDef& table, const QString& column, const QVariant& value);

// Inserts one row, naming its columns.
void insertRow(Connection& c, const TableDef& table, const Row& row);

// The rows of `table` that `where` selects (with `params` bound), every
// column read by its name.
QList<Row> readRows(Connection& c, const TableDef& table, const QString& where, const QVariantList& params = {});
// The same, only the columns named (each a column of `table`).
QList<Row> readRows(Connection& c, const TableDef& table, const QStringList& columns, const QString& where,
                    const QVariantList& params = {});

}  // namespace db
