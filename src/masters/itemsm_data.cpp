#include "masters/itemsm_data.h"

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
