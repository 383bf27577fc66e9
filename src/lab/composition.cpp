#include "lab/composition.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "masters/tariffs.h"
#include "schema/tables.h"

#include <algorithm>

namespace lab {

namespace {

// The first column of a select's rows, as texts.
QStringList namesFrom(const QString& sql)
{
    db::OpenScope r(db::D().R());
    return db::firstColumn(r->execute(sql));
}

// A list by position, as mergeChanges takes it: keys that sort as numbers,
// each row as the words that name it in a message, a blank row empty.
QString keyOf(int position)
{
    return QStringLiteral("%1").arg(position, 5, 10, QLatin1Char('0'));
}

db::Keyed keyed(const std::vector<CompositionRow>& rows)
{
    db::Keyed k;
    int p = 0;
    for (const CompositionRow& r : rows) {
        const QStringList cells{rt::trimBlanks(r.type), rt::trimBlanks(r.name), rt::trimBlanks(r.labType),
                                rt::trimBlanks(r.normalValue), rt::trimBlanks(r.normalResult)};
        k.insert(keyOf(++p), cells.join(QString()).isEmpty() ? QStringLiteral("") : cells.join(QStringLiteral(" / ")));
    }
    return k;
}

}  // namespace

QStringList chargeNames()
{
    db::OpenScope r(db::D().R());
    return masters::tariffs::currentNames(*r, masters::tariffs::Tariff::Lab);
}

QStringList labDepartments()
{
    return namesFrom(QStringLiteral("select Name from LabsTypeM where Active = 'T' order by Name"));
}

std::vector<CompositionRow> loadComposition(const QString& charge)
{
    db::OpenScope r(db::D().R());
    return loadComposition(*r, charge);
}

std::vector<CompositionRow> loadComposition(db::Connection& c, const QString& charge)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select Type, Name, LabType, NormalValue, NormalResult from LabGroupM "
                       "where Active = 'T' and trim(Charge) = ? order by priority"),
        {rt::trimBlanks(charge)});
    std::vector<CompositionRow> rows;
    for (; !rs.eof(); rs.next())
        rows.push_back({rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3), rs.textOr(4)});
    return rows;
}

void saveComposition(db::Connection& c, const QString& charge, const std::vector<CompositionRow>& loaded,
                     const std::vector<CompositionRow>& rows)
{
    const db::TableDef& table = schema::table(QStringLiteral("LabGroupM"));
    const QDate today = Clock::today();
    const QString time = rt::timeText(Clock::time());
    const db::Keyed shown = keyed(loaded);
    // A blank row that the grid holds below the loaded list is where the
    // next test may go, not a change: it gives way to a test that another
    // desk put there.
    db::Keyed edited = keyed(rows);
    for (int p = int(loaded.size()) + 1; p <= int(rows.size()); ++p)
        if (edited.value(keyOf(p)).isEmpty())
            edited.remove(keyOf(p));

    db::SaveTransaction tx(c, {table.name});
    const std::vector<CompositionRow> stored = loadComposition(c, charge);
    const db::Keyed now = keyed(stored);
    const db::Keyed merged = db::mergeChanges(
        QStringLiteral("the test list of %1").arg(rt::trimBlanks(charge)), shown, edited, now,
        QStringLiteral("choose the charge again in Charged as to load its list"),
        [](const QString& key) { return QStringLiteral("the test in row %1").arg(key.toInt()); });
    const QStringList mine = db::changedKeys(shown, edited);

    db::RowReplacement rep;
    rep.table = &table;
    rep.variant = db::Replace::MarkFInsert;
    rep.where = QStringLiteral("trim(Charge) = ?");
    rep.whereParams = {rt::trimBlanks(charge)};
    const int last = std::max(int(rows.size()), merged.isEmpty() ? 0 : merged.lastKey().toInt());
    for (int p = 1; p <= last; ++p) {
        const QString key = keyOf(p);
        const bool inGrid = p <= int(rows.size());
        // The grid's own row where this user changed it or where it still
        // stands as loaded; the row as stored now where another desk changed
        // or added it; a blank one where the list has none, so that the
        // priorities run 1..n without a gap.
        CompositionRow row;
        if (mine.contains(key) && edited.contains(key))
            row = rows[p - 1];
        else if (merged.contains(key) && !(inGrid && shown.contains(key) && shown.value(key) == now.value(key)))
            row = stored[p - 1];
        else if (inGrid)
            row = rows[p - 1];
        rep.rows << QVariantList{QStringLiteral("T"), QStringLiteral("Zem"), p,          row.labType,
                                 row.type,            charge,               row.name,   row.name,
                                 row.normalValue,     row.normalResult,     p,          Session::userId(),
                                 today,               time};
    }
    db::replaceRows(c, rep);
    tx.commit();
}

std::vector<ComponentTest> componentTests(const QString& charge)
{
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(
        QStringLiteral("select LabType, Type, Name, NormalValue, NormalResult, priority from LabGroupM "
                       "where Active = 'T' and trim(Charge) = ? and trim(Test) <> '' order by priority"),
        {rt::trimBlanks(charge)});
    std::vector<ComponentTest> tests;
    for (; !rs.eof(); rs.next())
        tests.push_back({rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3), rs.textOr(4), rt::valueText(rs.value(5))});
    return tests;
}

}  // namespace lab
