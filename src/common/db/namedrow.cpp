#include "common/db/namedrow.h"

#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/db/recordset.h"

#include <QStringList>

namespace db {

Row::Row(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto& [column, value] : values)
        set(column, value);
}

qsizetype Row::indexOf(const QString& column) const
{
    for (qsizetype i = 0; i < values_.size(); ++i)
        if (values_[i].first.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Row& Row::set(const QString& column, const QVariant& value)
{
    if (const qsizetype i = indexOf(column); i >= 0)
        values_[i].second = value;
    else
        values_.append({column, value});
    return *this;
}

QVariant Row::value(const QString& column) const
{
    const qsizetype i = indexOf(column);
    return i < 0 ? QVariant() : values_[i].second;
}

bool Row::has(const QString& column) const { return indexOf(column) >= 0; }

QVariantList Row::inColumnOrder(const TableDef& table) const
{
    for (const auto& [column, value] : values_)
        if (table.columnIndex(column) < 0)
            throw DbError(errors::BadArgument, QStringLiteral("Table %1 has no column %2").arg(table.name, column));
    QVariantList out;
    out.reserve(qsizetype(table.columns.size()));
    for (const ColumnDef& col : table.columns) {
        const qsizetype i = indexOf(col.name);
        if (i < 0)
            throw DbError(errors::BadArgument,
                          QStringLiteral("A row of %1 was given no value for its column %2").arg(table.name, col.name));
        out << values_[i].second;
    }
    return out;
}

Row Row::of(const Recordset& rs)
{
    Row r;
    for (int i = 0; i < rs.fieldCount(); ++i)
        r.values_.append({rs.fieldName(i), rs.value(i)});
    return r;
}

void checkRow(const TableDef& table, const Row& row)
{
    const QVariantList values = row.inColumnOrder(table);
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& col = table.columns[i];
        const QVariant& v = values[qsizetype(i)];
        if (col.type != ColumnType::Char || !v.isValid())
            continue;
        const int len = int(v.toString().size());
        if (len > col.width)
            throw DbError(errors::FieldTooLong,
                          QStringLiteral("%1 can hold at most %2 characters (%3 given)").arg(col.name).arg(col.width).arg(len));
    }
}

namespace {

QString columnList(const TableDef& table)
{
    QStringList names;
    for (const ColumnDef& col : table.columns)
        names << columnSql(col.name);
    return names.join(QStringLiteral(", "));
}

}  // namespace

void insertRow(Connection& c, const TableDef& table, const Row& row)
{
    checkRow(table, row);
    QString marks;
    for (size_t i = 0; i < table.columns.size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    c.execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(table.name, columnList(table), marks),
              row.inColumnOrder(table));
}

QList<Row> readRows(Connection& c, const TableDef& table, const QString& where, const QVariantList& params)
{
    QStringList all;
    for (const ColumnDef& col : table.columns)
        all << col.name;
    return readRows(c, table, all, where, params);
}

QList<Row> readRows(Connection& c, const TableDef& table, const QStringList& columns, const QString& where,
                    const QVariantList& params)
{
    QStringList names;
    for (const QString& column : columns)
        names << columnSql(column);
    QString sql = QStringLiteral("select %1 from %2").arg(names.join(QStringLiteral(", ")), table.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    QList<Row> out;
    for (Recordset rs = c.execute(sql, params); !rs.eof(); rs.next()) {
        // Named as the caller names them, whatever case the engine gives.
        Row r;
        for (qsizetype i = 0; i < columns.size(); ++i)
            r.set(columns[i], rs.value(int(i)));
        out << r;
    }
    return out;
}

}  // namespace db
