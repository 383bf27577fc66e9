#include "masters/itemsm_data.h"

#include "common/db/asshown.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "masters/numbers.h"
#include "schema/tables.h"

#include <QSet>

namespace masters::items {

namespace {

QString lookupTable(Lookup which)
{
    return which == Lookup::Units ? QStringLiteral("UnitsM") : QStringLiteral("CategoryM");
}

// An item's row as the form shows it and saves it.
db::Row rowOf(const Item& item)
{
    return {{QStringLiteral("Name"), item.name},
            {QStringLiteral("BatchNo"), item.batchNo},
            {QStringLiteral("SPrice"), item.sellingPrice},
            {QStringLiteral("PPrice"), item.purchasePrice},
            {QStringLiteral("Stock"), item.stock},
            {QStringLiteral("Issue"), item.issue},
            {QStringLiteral("Expiry"), item.expiry.isValid() ? QVariant(item.expiry) : QVariant()},
            {QStringLiteral("Units"), item.units},
            {QStringLiteral("Category"), item.category}};
}

// An item is known by its name, its values named by their boxes' captions;
// its batch (number, expiry, prices, purchase) moves as one, as the table
// says. Issue is the bills' running count: never compared, and a save adds
// to it what the user added to the box. An item whose name is typed, not
// picked, is written over with what the form holds, its issues kept, where
// it stood when the form listed its items.
db::ListRules itemRules()
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    rules.compared = {QStringLiteral("BatchNo"), QStringLiteral("Units"), QStringLiteral("Expiry"),
                      QStringLiteral("Category"), QStringLiteral("SPrice"), QStringLiteral("PPrice"),
                      QStringLiteral("Stock")};
    rules.counted = {QStringLiteral("Issue")};
    rules.unloaded = db::ListRules::Unloaded::Replace;
    rules.captions = {{QStringLiteral("batchno"), QStringLiteral("Batch No.")}, {QStringLiteral("units"), QStringLiteral("Units")},
                      {QStringLiteral("expiry"), QStringLiteral("Expiry")},    {QStringLiteral("category"), QStringLiteral("Category")},
                      {QStringLiteral("sprice"), QStringLiteral("Selling Rate")}, {QStringLiteral("pprice"), QStringLiteral("Pur. Rate")},
                      {QStringLiteral("stock"), QStringLiteral("Purchase")}};
    rules.valueText = [](const QString& column, const QVariant& v) {
        if (column.compare(QLatin1String("Expiry"), Qt::CaseInsensitive) == 0)
            return v.isNull() || !v.isValid() ? QString() : rt::dateText(v.toDate());
        return db::cellText(v);
    };
    rules.nameOf = [](const db::Row&) { return QStringLiteral("the item"); };
    rules.valueOf = [](const db::Row& r) { return db::cellText(r.value(QStringLiteral("Name"))); };
    return rules;
}

}  // namespace

std::optional<Item> storedItem(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(QStringLiteral("select BatchNo, SPrice, PPrice, Stock, Expiry, Units, Category, Issue "
                                                "from ItemsM where Active = 'T' and trim(Name) = ?"),
                                 {rt::trimBlanks(name)});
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
    // An item is known by its name without blanks around it, as PostgreSQL
    // compares a padded name: "Dolo " is the item Dolo on either engine.
    out.name = rt::trimBlanks(typed.name);
    out.batchNo = typed.batchNo;
    out.expiry = expiry;
    out.units = typed.units;
    out.category = typed.category;
    return {};
}

QString saveItem(db::Connection& c, const ItemEntry& typed, const std::optional<Item>& loaded, const QString& timeText,
                 const QString& user, const QDate& today, const QStringList* listed)
{
    Item item;
    if (QString refusal = readItem(typed, item); !refusal.isEmpty())
        return refusal;
    const db::TableDef& table = schema::table(QStringLiteral("ItemsM"));
    const auto stamped = [&](db::Row& row) {
        row.set(QStringLiteral("Active"), QStringLiteral("T"));
        row.set(QStringLiteral("Code"), timeText);
        row.set(QStringLiteral("ICode"), 1);
        row.set(QStringLiteral("UserId"), user);
        row.set(QStringLiteral("Dateup"), today);
    };
    db::Row row = rowOf(item);
    stamped(row);
    db::checkRow(table, row);

    db::ShownSave save;
    save.table = &table;
    save.variant = db::Replace::MarkPInsertTurnPToF;
    save.where = QStringLiteral("trim(Name) = ?");
    save.whereParams = {item.name};
    save.rules = itemRules();
    QSet<QString> stood;
    if (listed) {
        for (const QString& n : *listed)
            stood.insert(rt::trimBlanks(n));
        save.rules.stoodAtLoad = [&](const db::Row& r) { return stood.contains(db::cellText(r.value(QStringLiteral("Name")))); };
    }
    save.what = QStringLiteral("the item %1").arg(rt::trimBlanks(item.name));
    save.reload = QStringLiteral("pick it again from the Item Name list");
    save.loaded = loaded.has_value();
    if (loaded)
        save.shown << db::ShownRow{rowOf(*loaded)};
    save.edited = {db::EditedRow{row, loaded ? 0 : -1}};
    save.complete = [&](db::Row& r, const db::MergedRow& m, int) {
        if (m.mine)
            stamped(r);
    };
    db::saveAsShown(c, save);
    return {};
}

void addLookupName(db::Connection& c, Lookup which, const QString& typedName)
{
    // A unit or a category is known by its name without blanks around it:
    // "Strip " replaces Strip on either engine, never stands beside it.
    const QString name = rt::trimBlanks(typedName);
    db::RowReplacement rep;
    rep.table = &schema::table(lookupTable(which));
    rep.variant = db::Replace::MarkMInsertKeepM;
    rep.where = QStringLiteral("trim(Name) = ?");
    rep.whereParams = {name};
    rep.rows = {db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                        {QStringLiteral("Code"), QStringLiteral("INS")},
                        {QStringLiteral("ICode"), 1},
                        {QStringLiteral("Name"), name}}};
    db::SaveTransaction tx(c, {rep.table->name});
    db::replaceRows(c, rep);
    tx.commit();
}

QStringList lookupNames(db::Connection& c, Lookup which)
{
    return db::firstColumn(c.execute(QStringLiteral("select Name from %1 where Active = 'T'").arg(lookupTable(which))));
}

}  // namespace masters::items
