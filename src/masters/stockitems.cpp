#include "masters/stockitems.h"

#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace masters::items {

namespace {

QString lookupTable(Lookup which)
{
    return which == Lookup::Units ? QStringLiteral("UnitsM") : QStringLiteral("CategoryM");
}

}  // namespace

QStringList itemNames(db::Connection& c, db::Listed how)
{
    return db::listed(
        db::firstColumn(c.execute(QStringLiteral("select Name from ItemsM where Active = 'T' order by Name"))), how);
}

std::optional<Item> storedItem(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(QStringLiteral("select BatchNo, SPrice, PPrice, Stock, Expiry, Units, Category, Issue "
                                                "from ItemsM where Active = 'T' and Name = ?"),
                                 {name});
    if (rs.eof())
        return std::nullopt;
    auto number = [&](int field) { return rs.isNull(field) ? 0.0 : rs.number(field); };
    Item item;
    item.name = name;
    item.batchNo = rt::trimBlanks(rs.textOr(0));
    item.sellingPrice = number(1);
    item.purchasePrice = number(2);
    item.stock = number(3);
    item.issue = number(7);
    if (!rs.isNull(4))
        item.expiry = rs.date(4);
    item.units = rt::trimBlanks(rs.textOr(5));
    item.category = rt::trimBlanks(rs.textOr(6));
    return item;
}

std::optional<SaleFields> saleFields(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select SPrice, BatchNo, Expiry from ItemsM where Active = 'T' and trim(Name) = ?"),
        {rt::trimBlanks(name)});
    if (rs.eof())
        return std::nullopt;
    SaleFields f;
    f.sellingPrice = rs.isNull(0) ? 0.0 : rs.number(0);
    f.batchNo = rt::trimBlanks(rs.textOr(1));
    if (!rs.isNull(2))
        f.expiry = rs.date(2);
    return f;
}

void addIssued(db::Connection& c, const QString& name, double quantity)
{
    c.execute(QStringLiteral("update ItemsM set Issue = coalesce(Issue, 0) + ? where Active = 'T' and trim(Name) = ?"),
              {quantity, rt::trimBlanks(name)});
}

void saveItem(db::Connection& c, const Item& item, std::optional<double> loadedIssue, const QString& timeText,
              const QString& user, const QDate& today)
{
    const db::TableDef& table = schema::table(QStringLiteral("ItemsM"));
    QVariantList row{QStringLiteral("T"), timeText,        1,          item.name,          item.batchNo,
                     item.sellingPrice,   item.purchasePrice, item.stock, item.issue,      item.expiry,
                     item.units,          item.category,   user,       today};
    db::checkRow(table, row);

    db::SaveTransaction tx(c, {table.name});
    if (loadedIssue) {
        // Issues billed since the item was loaded stay counted.
        db::Recordset rs =
            c.execute(QStringLiteral("select Issue from ItemsM where Active = 'T' and Name = ?"), {item.name});
        const double storedIssue = rs.eof() || rs.isNull(0) ? 0.0 : rs.number(0);
        row[8] = storedIssue + (item.issue - *loadedIssue);
    }
    db::RowReplacement rep;
    rep.table = &table;
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("Name = ?");
    rep.whereParams = {item.name};
    rep.rows = {row};
    db::replaceRows(c, rep);
    tx.commit();
}

void addLookupName(db::Connection& c, Lookup which, const QString& name)
{
    db::RowReplacement rep;
    rep.table = &schema::table(lookupTable(which));
    rep.variant = db::Replace::MarkMInsertKeepM;
    rep.where = QStringLiteral("Name = ?");
    rep.whereParams = {name};
    rep.rows = {{QStringLiteral("T"), QStringLiteral("INS"), 1, name}};
    db::SaveTransaction tx(c, {rep.table->name});
    db::replaceRows(c, rep);
    tx.commit();
}

QStringList lookupNames(db::Connection& c, Lookup which)
{
    return db::firstColumn(c.execute(QStringLiteral("select Name from %1 where Active = 'T'").arg(lookupTable(which))));
}

}  // namespace masters::items
