#pragma once

#include <QString>
#include <vector>

namespace db {

enum class ColumnType { Char, Integer, Float, DateTime };

struct ColumnDef {
    QString name;
    ColumnType type;
    int width = 0;  // characters, for Char columns
    // A text whose trailing blanks are part of the value: the engines that
    // pad fixed-width text (PostgreSQL) store it as varchar instead.
    bool keepsBlanks = false;
};

// A table as data: the CREATE text is made from it, and writers check the
// widths of their text values against it before a statement runs.
struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;

    int columnIndex(const QString& column) const;
    const ColumnDef& column(const QString& column) const;
};

// A column's name as a statement writes it: "Group", a reserved word of
// SQL on both engines, in quotes; every other name as it is.
QString columnSql(const QString& name);

}  // namespace db
