#include "masters/tariffs.h"

#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/db/names.h"
#include "common/runtime.h"
#include "schema/tables.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace masters::tariffs {

namespace {

constexpr int NameWidth = 40;
// Pairs retired by one statement, so that its bound values stay well inside
// every engine's limit.
constexpr int PairsPerStatement = 100;

Entry entryOf(const db::Recordset& rs, int printField, int rateField)
{
    return {rt::trimBlanks(rs.textOr(printField)), rs.isNull(rateField) ? 0.0 : rs.number(rateField)};
}

QVariantList newRow(const QString& name, const Line& l, const QString& user, const QDate& today)
{
    // A rate is a unit price, not an amount: it keeps the number typed.
    return {QStringLiteral("T"), QStringLiteral("INS"), 1, l.category, l.ward, name, l.printName, l.rate, user, today};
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
        QStringLiteral("select distinct company from wardM where active = 'T' and deptward = 'W' order by company")));
}

QStringList rateWards(db::Connection& c)
{
    return db::firstColumn(
        c.execute(QStringLiteral("select distinct name from wardM where active = 'T' and deptward = 'W' order by name")));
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
        QStringLiteral("select Company, Ward, PrintName, Rate from %1 where Active = 'T' and Name = ?").arg(tableName(t)),
        {name});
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
    if (name.size() > NameWidth)
        return QStringLiteral("A name can hold at most %1 characters. Nothing was saved.").arg(NameWidth);
    for (const Line& l : lines)
        if (l.printName.size() > NameWidth)
            return QStringLiteral("A print name can hold at most %1 characters (\"%2\"). Nothing was saved.")
                .arg(NameWidth)
                .arg(l.printName);
    return {};
}

void saveName(db::Connection& c, Tariff t, const QString& name, const QList<Line>& lines, const QString& user,
              const QDate& today)
{
    db::RowReplacement rep;
    rep.table = &tableDef(t);
    rep.variant = db::Replace::MarkMInsertTurnMToF;
    rep.where = QStringLiteral("Name = ?");
    rep.whereParams = {name};
    QSet<QPair<QString, QString>> seen;
    for (const Line& l : lines) {
        // A pair listed twice (WardM may hold it twice) keeps one current row: the first.
        if (seen.contains({l.category, l.ward}))
            continue;
        seen.insert({l.category, l.ward});
        rep.rows << newRow(name, l, user, today);
    }
    db::SaveTransaction tx(c, {rep.table->name});
    db::replaceRows(c, rep);
    tx.commit();
}

int saveChangedCells(db::Connection& c, Tariff t, const QList<Cell>& cells, const QString& user, const QDate& today)
{
    const db::TableDef& table = tableDef(t);
    // Check every text before the first statement runs.
    for (const Cell& cell : cells)
        db::checkRow(table, newRow(cell.name, cell.line, user, today));

    db::SaveTransaction tx(c, {table.name});
    const QHash<Key, Entry> stored = currentRows(c, t);

    // The changed cells, grouped by name so that one statement retires many pairs.
    QMap<QString, QList<Line>> changed;
    QSet<Key> seen;
    for (const Cell& cell : cells) {
        const Key k{rt::trimBlanks(cell.name), cell.line.category, cell.line.ward};
        const auto it = stored.constFind(k);
        if (it != stored.constEnd() && it->rate == cell.line.rate && it->printName == cell.line.printName)
            continue;
        if (seen.contains(k))
            continue;  // a pair shown twice is written once
        seen.insert(k);
        changed[k.name] << cell.line;
    }

    int written = 0;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const QList<Line>& lines = it.value();
        for (qsizetype from = 0; from < lines.size(); from += PairsPerStatement) {
            db::RowReplacement rep;
            rep.table = &table;
            rep.variant = db::Replace::MarkMInsertTurnMToF;
            QStringList pairs;
            rep.whereParams << it.key();
            for (const Line& l : lines.mid(from, PairsPerStatement)) {
                pairs << QStringLiteral("(trim(Company) = ? and trim(Ward) = ?)");
                rep.whereParams << l.category << l.ward;
                rep.rows << newRow(it.key(), l, user, today);
            }
            rep.where = QStringLiteral("trim(Name) = ? and (%1)").arg(pairs.join(QStringLiteral(" or ")));
            db::replaceRows(c, rep);
            written += int(rep.rows.size());
        }
    }
    tx.commit();
    return written;
}

bool addRow(db::Connection& c, Tariff t, const QString& category, const QString& ward, const QString& name, double rate,
            const QString& user, const QDate& today)
{
    const QString table = tableName(t);
    db::SaveTransaction tx(c, {table});
    db::Recordset rs = c.execute(
        QStringLiteral("select Name from %1 where Active = 'T' and Name = ? and Ward = ? and Company = ?").arg(table),
        {name, ward, category});
    if (!rs.eof())
        return false;
    db::insertRow(c, tableDef(t), {QStringLiteral("T"), QStringLiteral("INSM"), 1, category, ward, name, name, rate, user, today});
    tx.commit();
    return true;
}

}  // namespace masters::tariffs
