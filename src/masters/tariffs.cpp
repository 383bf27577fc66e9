#include "masters/tariffs.h"

#include "common/characters.h"
#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/db/names.h"
#include "common/runtime.h"
#include "common/typednumber.h"
#include "schema/tables.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace masters::tariffs {

namespace {

constexpr int NameWidth = 40;

Entry entryOf(const db::Recordset& rs, int printField, int rateField)
{
    return {rt::trimBlanks(rs.textOr(printField)), rs.isNull(rateField) ? 0.0 : rs.number(rateField)};
}

db::Row newRow(const QString& name, const Line& l, const QString& user, const QDate& today)
{
    // A rate is a unit price, not an amount: it keeps the number typed.
    return {{QStringLiteral("Active"), QStringLiteral("T")}, {QStringLiteral("Code"), QStringLiteral("INS")},
            {QStringLiteral("ICode"), 1},                    {QStringLiteral("Company"), l.category},
            {QStringLiteral("Ward"), l.ward},                {QStringLiteral("Name"), name},
            {QStringLiteral("PrintName"), l.printName},      {QStringLiteral("Rate"), l.rate},
            {QStringLiteral("UserID"), user},                {QStringLiteral("DateUp"), today}};
}

using PairKey = QPair<QString, QString>;

// A row as its grid cell shows it: the rate as the text the screen wrote,
// read back as a typed rate is, so that a cell left alone is no change.
Entry asShown(const Entry& e)
{
    return {e.printName, rt::typedNumber(rt::plainNumber(e.rate)).value_or(e.rate)};
}

// A cell's value in the words of a refusal: "150 (ECG Charges)"; none when
// there is no row.
QString valueText(const std::optional<Entry>& e)
{
    if (!e)
        return {};
    const QString rate = rt::plainNumber(e->rate);
    return e->printName.isEmpty() ? rate : QStringLiteral("%1 (%2)").arg(rate, e->printName);
}

QString cellName(const QString& name, const QString& category, const QString& ward)
{
    return QStringLiteral("%1 for %2 / %3").arg(rt::trimBlanks(name), category, ward);
}

template <class K>
std::optional<Entry> rowOf(const QHash<K, Entry>& rows, const K& key)
{
    const auto it = rows.constFind(key);
    return it == rows.constEnd() ? std::nullopt : std::optional<Entry>(*it);
}

}  // namespace

QString tableName(Tariff t)
{
    return t == Tariff::Services ? QStringLiteral("ServiceM") : QStringLiteral("LabM1");
}

const db::TableDef& tableDef(Tariff t)
{
    return schema::table(tableName(t));
}

size_t qHash(const Key& k, size_t seed)
{
    return ::qHashMulti(seed, k.name, k.category, k.ward);
}

QList<Pair> ratePairs(db::Connection& c, PairOrder order)
{
    // One of two fixed orders, never a text from the screen.
    db::Recordset rs =
        c.execute(QStringLiteral("select Company, Name from wardM where active = 'T' and deptward = 'W' order by %1")
                      .arg(order == PairOrder::WardFirst ? QStringLiteral("Name, Company") : QStringLiteral("Company, Name")));
    QList<Pair> out;
    for (; !rs.eof(); rs.next())
        out << Pair{rt::trimBlanks(rs.textOr(0)), rt::trimBlanks(rs.textOr(1))};
    return out;
}

QStringList rateCategories(db::Connection& c)
{
    return db::firstColumn(c.execute(
        QStringLiteral("select trim(company) from wardM where active = 'T' and deptward = 'W' "
                       "group by trim(company) order by min(company)")));
}

QStringList rateWards(db::Connection& c)
{
    return db::firstColumn(
        c.execute(QStringLiteral("select trim(name) from wardM where active = 'T' and deptward = 'W' "
                                 "group by trim(name) order by min(name)")));
}

QStringList offeredNames(db::Connection& c, Tariff t, const QString& category, const QString& ward)
{
    db::Recordset rs = c.execute(QStringLiteral("select Name from %1 where Active = 'T' and Rate > 0 "
                                                "and trim(Company) = ? and trim(Ward) = ?")
                                     .arg(tableName(t)),
                                 {rt::trimBlanks(category), rt::trimBlanks(ward)});
    return db::sortedIgnoringCase(db::firstColumn(rs));
}

std::optional<Entry> lookup(db::Connection& c, Tariff t, const QString& name, const QString& category, const QString& ward)
{
    db::Recordset rs = c.execute(QStringLiteral("select PrintName, Rate from %1 where Active = 'T' and trim(Name) = ? "
                                                "and trim(Company) = ? and trim(Ward) = ?")
                                     .arg(tableName(t)),
                                 {rt::trimBlanks(name), rt::trimBlanks(category), rt::trimBlanks(ward)});
    if (rs.eof())
        return std::nullopt;
    return entryOf(rs, 0, 1);
}

QStringList currentNames(db::Connection& c, Tariff t)
{
    QStringList names = db::firstColumn(
        c.execute(QStringLiteral("select distinct Name from %1 where Active = 'T' order by Name").arg(tableName(t))));
    // A name stored with blanks around it is the same name: listed once, where
    // it first comes.
    names.removeDuplicates();
    return names;
}

QHash<Key, Entry> currentRows(db::Connection& c, Tariff t)
{
    db::Recordset rs =
        c.execute(QStringLiteral("select Name, Company, Ward, PrintName, Rate from %1 where Active = 'T'").arg(tableName(t)));
    QHash<Key, Entry> out;
    out.reserve(rs.rowCount());
    for (; !rs.eof(); rs.next()) {
        const Key k{rt::trimBlanks(rs.textOr(0)), rt::trimBlanks(rs.textOr(1)), rt::trimBlanks(rs.textOr(2))};
        if (!out.contains(k))
            out.insert(k, entryOf(rs, 3, 4));
    }
    return out;
}

QHash<QPair<QString, QString>, Entry> currentRowsOf(db::Connection& c, Tariff t, const QString& name)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select Company, Ward, PrintName, Rate from %1 where Active = 'T' and trim(Name) = ?")
            .arg(tableName(t)),
        {rt::trimBlanks(name)});
    QHash<QPair<QString, QString>, Entry> out;
    for (; !rs.eof(); rs.next()) {
        const QPair<QString, QString> k{rt::trimBlanks(rs.textOr(0)), rt::trimBlanks(rs.textOr(1))};
        if (!out.contains(k))
            out.insert(k, entryOf(rs, 2, 3));
    }
    return out;
}

QString tooLong(const QString& name, const QList<Line>& lines)
{
    if (rt::characterCount(name) > NameWidth)
        return QStringLiteral("A name can hold at most %1 characters. Nothing was saved.").arg(NameWidth);
    for (const Line& l : lines)
        if (rt::characterCount(l.printName) > NameWidth)
            return QStringLiteral("A print name can hold at most %1 characters (\"%2\"). Nothing was saved.")
                .arg(NameWidth)
                .arg(l.printName);
    return {};
}

void saveName(db::Connection& c, Tariff t, const QString& typedName, const QList<Line>& lines, const QString& user,
              const QDate& today, const std::optional<LoadedName>& loaded)
{
    // A name is known without blanks around it, as PostgreSQL compares a
    // padded name: "ECG " is ECG on either engine.
    const QString name = rt::trimBlanks(typedName);
    const auto pairRow = [&](const QString& category, const QString& ward, const Entry& e) {
        return db::Row{{QStringLiteral("Company"), category},
                       {QStringLiteral("Ward"), ward},
                       {QStringLiteral("PrintName"), e.printName},
                       {QStringLiteral("Rate"), e.rate}};
    };
    db::ShownSave save;
    save.table = &tableDef(t);
    save.variant = db::Replace::MarkMInsertTurnMToF;
    save.where = QStringLiteral("trim(Name) = ?");
    save.whereParams = {name};
    // A name's rates are told apart by their pair, and compared as the grid
    // shows them: the rate as the text the screen wrote, read back.
    save.rules.key = {QStringLiteral("Company"), QStringLiteral("Ward")};
    save.rules.compared = {QStringLiteral("PrintName"), QStringLiteral("Rate")};
    save.rules.nameOf = [&](const db::Row& r) {
        return cellName(name, db::cellText(r.value(QStringLiteral("Company"))), db::cellText(r.value(QStringLiteral("Ward"))));
    };
    save.rules.valueOf = [](const db::Row& r) {
        return valueText(Entry{db::cellText(r.value(QStringLiteral("PrintName"))), r.value(QStringLiteral("Rate")).toDouble()});
    };
    const QString loadHint = t == Tariff::Services ? QStringLiteral("press Enter in the service name")
                                                   : QStringLiteral("press Enter in the lab test name");
    save.rules.notLoaded = [&](const db::Row&) {
        return QStringLiteral("%1 %2 is stored: %3 to load it first. Nothing was saved.")
            .arg(t == Tariff::Services ? QStringLiteral("The service") : QStringLiteral("The lab test"),
                 rt::trimBlanks(name), loadHint);
    };
    save.what = QStringLiteral("the rates of %1").arg(rt::trimBlanks(name));
    save.reload = loadHint + QStringLiteral(" to load it again");
    // A name typed over the one looked up was loaded by no screen.
    save.loaded = loaded && rt::trimBlanks(loaded->name) == name;

    QSet<PairKey> seen;
    QList<db::Row> edited;
    for (const Line& l : lines) {
        // A pair listed twice (WardM may hold it twice) keeps one current row: the first.
        const PairKey pair{l.category, l.ward};
        if (seen.contains(pair))
            continue;
        seen.insert(pair);
        // A pair without a row shows the name and 0, and is written so unless changed.
        if (save.loaded) {
            const std::optional<Entry> before = rowOf(loaded->rows, pair);
            save.shown << db::ShownRow{pairRow(l.category, l.ward, before ? asShown(*before) : Entry{name, 0}),
                                       before.has_value()};
        }
        edited << pairRow(l.category, l.ward, {l.printName, l.rate});
    }
    save.edited = db::withOrigins(save.rules, save.shown, edited);
    // The rates of a pair that the ward master no longer holds become
    // history; those of a pair it took on since the screen was loaded stay.
    QSet<PairKey> held;
    save.retired = [&](const db::Row& r) {
        return !held.contains({db::cellText(r.value(QStringLiteral("Company"))), db::cellText(r.value(QStringLiteral("Ward")))});
    };
    save.before = [&](db::Connection& conn) {
        for (const Pair& p : ratePairs(conn, PairOrder::CategoryFirst))
            held.insert({p.category, p.ward});
    };
    save.complete = [&](db::Row& row, const db::MergedRow& m, int) {
        if (!m.mine)
            return;
        row = db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                      {QStringLiteral("Code"), QStringLiteral("INS")},
                      {QStringLiteral("ICode"), 1},
                      {QStringLiteral("Company"), row.value(QStringLiteral("Company"))},
                      {QStringLiteral("Ward"), row.value(QStringLiteral("Ward"))},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("PrintName"), row.value(QStringLiteral("PrintName"))},
                      {QStringLiteral("Rate"), row.value(QStringLiteral("Rate"))},
                      {QStringLiteral("UserID"), user},
                      {QStringLiteral("DateUp"), today}};
    };
    db::saveAsShown(c, save);
}

void saveChangedCells(db::Connection& c, Tariff t, const QList<Cell>& cells, const QString& user, const QDate& today)
{
    const db::TableDef& table = tableDef(t);
    // Check every text before the first statement runs.
    for (const Cell& cell : cells)
        db::checkRow(table, newRow(cell.name, cell.line, user, today));

    const auto cellRow = [](const Key& k, const Entry& e) {
        return db::Row{{QStringLiteral("Name"), k.name},        {QStringLiteral("Company"), k.category},
                       {QStringLiteral("Ward"), k.ward},        {QStringLiteral("PrintName"), e.printName},
                       {QStringLiteral("Rate"), e.rate}};
    };
    db::ShownSave save;
    save.table = &table;
    save.variant = db::Replace::MarkMInsertTurnMToF;
    save.changedOnly = true;
    // A cell is told apart by its name and pair; a cell left as the matrix
    // showed it writes nothing, whatever its row holds now.
    save.rules.key = {QStringLiteral("Name"), QStringLiteral("Company"), QStringLiteral("Ward")};
    save.rules.compared = {QStringLiteral("PrintName"), QStringLiteral("Rate")};
    save.rules.nameOf = [](const db::Row& r) {
        return cellName(db::cellText(r.value(QStringLiteral("Name"))), db::cellText(r.value(QStringLiteral("Company"))),
                        db::cellText(r.value(QStringLiteral("Ward"))));
    };
    save.rules.valueOf = [](const db::Row& r) {
        return valueText(Entry{db::cellText(r.value(QStringLiteral("PrintName"))), r.value(QStringLiteral("Rate")).toDouble()});
    };
    save.what = t == Tariff::Services ? QStringLiteral("the rates of the services") : QStringLiteral("the rates of the lab tests");
    save.reload = t == Tariff::Services ? QStringLiteral("press All Services to load them again")
                                        : QStringLiteral("press All Tests to load them again");

    QSet<Key> seen;
    QStringList names;
    for (const Cell& cell : cells) {
        const Key k{rt::trimBlanks(cell.name), cell.line.category, cell.line.ward};
        if (seen.contains(k))
            continue;  // a pair shown twice is written once, from its first cell
        seen.insert(k);
        const Entry typed{cell.line.printName, cell.line.rate};
        int origin = -1;
        if (cell.loaded) {
            // A cell with no row showed a rate of 0 and no print name.
            // A cell left as shown writes nothing, unless it showed a rate
            // of 0 with no row behind it: that row is written as shown.
            const Entry shown = cell.row ? asShown(*cell.row) : Entry{};
            if (typed == shown && cell.row)
                continue;
            origin = int(save.shown.size());
            save.shown << db::ShownRow{cellRow(k, shown), cell.row.has_value()};
        }
        save.edited << db::EditedRow{cellRow(k, typed), origin};
        if (!names.contains(k.name))
            names << k.name;
    }
    if (save.edited.isEmpty())
        return;
    QStringList marks;
    for (const QString& n : names) {
        marks << QStringLiteral("?");
        save.whereParams << n;
    }
    save.where = QStringLiteral("trim(Name) in (%1)").arg(marks.join(QLatin1Char(',')));
    save.complete = [&](db::Row& row, const db::MergedRow&, int) {
        row = newRow(db::cellText(row.value(QStringLiteral("Name"))),
                     Line{row.value(QStringLiteral("Company")).toString(), row.value(QStringLiteral("Ward")).toString(),
                          row.value(QStringLiteral("PrintName")).toString(), row.value(QStringLiteral("Rate")).toDouble()},
                     user, today);
    };
    db::saveAsShown(c, save);
}

bool addRow(db::Connection& c, Tariff t, const QString& category, const QString& ward, const QString& typedName,
            double rate, const QString& user, const QDate& today)
{
    // Known as the rate master and the bills know a rate: by its name and
    // pair without blanks around them, so that " ECG" typed beside the
    // stored ECG is that rate, never a second current one of its pair.
    const QString name = rt::trimBlanks(typedName);
    const QString table = tableName(t);
    db::SaveTransaction tx(c, {table});
    db::Recordset rs = c.execute(QStringLiteral("select Name from %1 where Active = 'T' and trim(Name) = ? "
                                                "and trim(Ward) = ? and trim(Company) = ?")
                                     .arg(table),
                                 {name, rt::trimBlanks(ward), rt::trimBlanks(category)});
    if (!rs.eof())
        return false;
    db::Row row = newRow(name, Line{rt::trimBlanks(category), rt::trimBlanks(ward), name, rate}, user, today);
    row.set(QStringLiteral("Code"), QStringLiteral("INSM"));
    db::insertRow(c, tableDef(t), row);
    tx.commit();
    return true;
}

}  // namespace masters::tariffs
