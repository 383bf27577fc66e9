#include "common/db/namedrow.h"

#include "common/characters.h"
#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/db/recordset.h"

#include <QStringList>

namespace db {

Row::Row(std::initializer_list<std::pair<QString, QVariant>> values)
{
    values_.reserve(qsizetype(values.size()));
    for (const auto& [column, value] : values)
        set(column, value);
}

qsizetype Row::indexOf(const QString& column) const
{
    for (qsizetype i = 0; i < values_.size(); ++i)
        if (sameColumnName(values_[i].first, column))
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
    // A save names its values in the table's order, nearly always: each
    // column is looked for at its own place first. When every column of the
    // table is found and the row holds no more values than the table has
    // columns, no value can name a column the table lacks; otherwise the
    // row is checked whole, and refused as below.
    QVariantList out;
    out.reserve(qsizetype(table.columns.size()));
    for (size_t k = 0; k < table.columns.size(); ++k) {
        const QString& name = table.columns[k].name;
        const qsizetype at = qsizetype(k);
        const qsizetype i = at < values_.size() && sameColumnName(values_[at].first, name) ? at : indexOf(name);
        if (i < 0)
            break;
        out << values_[i].second;
    }
    if (out.size() == values_.size() && size_t(out.size()) == table.columns.size())
        return out;

    for (const auto& [column, value] : values_)
        if (table.columnIndex(column) < 0)
            throw DbError(errors::BadArgument, QStringLiteral("Table %1 has no column %2").arg(table.name, column));
    // A row made from a result may name a column twice: the first counts.
    out.clear();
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

namespace {

void checkWidth(const ColumnDef& col, const QVariant& v, const Captions& captions = {})
{
    if (col.type != ColumnType::Char || !v.isValid())
        return;
    // Counted as the engines count a column's width: an emoji is one.
    const int len = rt::characterCount(v.toString());
    if (len <= col.width)
        return;
    QString what = col.name;
    for (const auto& [column, caption] : captions)
        if (sameColumnName(column, col.name))
            what = caption;
    throw DbError(errors::FieldTooLong, tooLongText(what, col.width, len));
}

// The row's values in the table's order, once checked as checkRow says.
QVariantList checkedValues(const TableDef& table, const Row& row, const Captions& captions = {})
{
    QVariantList values = row.inColumnOrder(table);
    for (size_t i = 0; i < table.columns.size(); ++i)
        checkWidth(table.columns[i], values.at(qsizetype(i)), captions);
    return values;
}

}  // namespace

QString tooLongText(const QString& what, int width, int given)
{
    return QStringLiteral("%1 can hold at most %2 %3 (%4 given)")
        .arg(what)
        .arg(width)
        .arg(width == 1 ? QStringLiteral("character") : QStringLiteral("characters"))
        .arg(given);
}

void checkValue(const TableDef& table, const QString& column, const QVariant& value)
{
    checkWidth(table.column(column), value);
}

void checkRow(const TableDef& table, const Row& row, const Captions& captions)
{
    (void)checkedValues(table, row, captions);
}

void insertRow(Connection& c, const TableDef& table, const Row& row)
{
    const QVariantList values = checkedValues(table, row);
    // Written straight into one text: a save runs several of these.
    QString sql;
    sql.reserve(32 + table.name.size() + qsizetype(table.columns.size()) * 16);
    sql += QLatin1String("insert into ") + table.name + QLatin1String(" (");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            sql += QLatin1String(", ");
        sql += columnSql(table.columns[i].name);
    }
    sql += QLatin1String(") values (");
    for (size_t i = 0; i < table.columns.size(); ++i)
        sql += i ? QLatin1String(",?") : QLatin1String("?");
    sql += QLatin1Char(')');
    c.execute(sql, values);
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
