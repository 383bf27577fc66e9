#include "masters/itemsm_data.h"

#include "common/db/asshown.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "masters/numbers.h"
#include "schema/tables.h"

namespace masters::items {

namespace {

QString lookupTable(Lookup which)
{
    return which == Lookup::Units ? QStringLiteral("UnitsM") : QStringLiteral("CategoryM");
}

// An item's values as the form shows them, named by their boxes' captions.
// Issue is left out: the bills change it all day, and a save merges it.
db::Shown shownOf(const Item& item)
{
    return {{QStringLiteral("Batch No."), item.batchNo},
            {QStringLiteral("Units"), item.units},
            {QStringLiteral("Expiry"), item.expiry.isValid() ? rt::dateText(item.expiry) : QString()},
            {QStringLiteral("Category"), item.category},
            {QStringLiteral("Selling Rate"), rt::plainNumber(item.sellingPrice)},
            {QStringLiteral("Pur. Rate"), rt::plainNumber(item.purchasePrice)},
            {QStringLiteral("Purchase"), rt::plainNumber(item.stock)}};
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

QString readItem(const ItemEntry& typed, Item& out)
{
    const QString nothingSaved = QStringLiteral(". Nothing was saved.");
    const QDate expiry = rt::parseDate(typed.expiry);
    if (!expiry.isValid())
        return QStringLiteral("Expiry is not a valid date (dd/mm/yyyy)") + nothingSaved;
    // In the order of the boxes on the screen. Prices below 0 would make a
    // bill line pay the patient; the quantities keep their sign, as stock on
    // hand is never checked.
    const struct {
        const char* caption;
        const QString& text;
        Sign sign;
        double& value;
    } numbers[] = {
        {"Selling Rate", typed.sellingPrice, Sign::AtLeastZero, out.sellingPrice},
        {"Pur. Rate", typed.purchasePrice, Sign::AtLeastZero, out.purchasePrice},
        {"Purchase", typed.purchase, Sign::Any, out.stock},
        {"Issue", typed.issue, Sign::Any, out.issue},
    };
    for (const auto& n : numbers) {
        QString refusal;
        const std::optional<double> v = typedAmount(QString::fromLatin1(n.caption), n.text, n.sign, refusal);
        if (!v)
            return refusal + nothingSaved;
        // Unit prices keep the number typed: a tablet may cost 0.125.
        n.value = *v;
    }
    out.name = typed.name;
    out.batchNo = typed.batchNo;
    out.expiry = expiry;
    out.units = typed.units;
    out.category = typed.category;
    return {};
}

QString saveItem(db::Connection& c, const ItemEntry& typed, const std::optional<Item>& loaded, const QString& timeText,
                 const QString& user, const QDate& today)
{
    Item item;
    if (QString refusal = readItem(typed, item); !refusal.isEmpty())
        return refusal;
    const db::TableDef& table = schema::table(QStringLiteral("ItemsM"));
    QVariantList row{QStringLiteral("T"), timeText,        1,          item.name,          item.batchNo,
                     item.sellingPrice,   item.purchasePrice, item.stock, item.issue,      item.expiry,
                     item.units,          item.category,   user,       today};
    db::checkRow(table, row);

    db::SaveTransaction tx(c, {table.name});
    if (loaded) {
        // The row as it is now, under the lock: the save writes over only
        // what the form showed.
        const QString what = QStringLiteral("the item %1").arg(rt::trimBlanks(item.name));
        const QString reload = QStringLiteral("pick it again from the Item Name list");
        const std::optional<Item> now = storedItem(c, item.name);
        if (!now)  // gone: said, never saved again as a new row
            throw db::ChangedElsewhere(
                what, {db::changeText(QStringLiteral("the item"), rt::trimBlanks(item.name), QString())}, reload);
        db::requireAsShown(what, shownOf(*loaded), shownOf(*now), reload);
        // Issues billed since the item was loaded stay counted.
        row[8] = now->issue + (item.issue - loaded->issue);
    }
    db::RowReplacement rep;
    rep.table = &table;
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("Name = ?");
    rep.whereParams = {item.name};
    rep.rows = {row};
    db::replaceRows(c, rep);
    tx.commit();
    return {};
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
