#pragma once

#include <QString>
#include <vector>

namespace db {

enum class ColumnType { Char, Integer, Float, DateTime };

struct ColumnDef {
    QString name;
    ColumnType type;
    int width = 0;  // characters, for Char columns
};

// A table as data: the CREATE text is made from it, and writers check the
// widths of their text values against it before a statement runs.
struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;

    int columnIndex(const QString& column) const;
    const ColumnDef& column(const QString& column) const;
};

}  // namespace db
