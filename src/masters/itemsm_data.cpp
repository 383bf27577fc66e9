#include "masters/itemsm_data.h"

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

QString saveItem(db::Connection& c, const ItemEntry& typed, std::optional<double> loadedIssue, const QString& timeText,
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
