#include "lab/composition.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/names.h"
#include "common/db/shownsave.h"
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

// A charge's list is a column of numbered rows (the report prints them in
// that order); a row keeps its number, a blank one included, so each row is
// told apart by it. The message names the row and its values.
const QStringList Compared{QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("LabType"),
                           QStringLiteral("NormalValue"), QStringLiteral("NormalResult")};

db::ListRules compositionRules()
{
    db::ListRules rules;
    rules.key = {QStringLiteral("priority")};
    // A row is one test: its name with its unit, normal value and result
    // move together, as the table says (LabGroupM).
    rules.compared = Compared;
    rules.nameOf = [](const db::Row& r) {
        return QStringLiteral("the test in row %1").arg(db::cellText(r.value(QStringLiteral("priority"))));
    };
    rules.valueOf = [](const db::Row& r) {
        QStringList cells;
        for (const QString& c : Compared)
            cells << db::cellText(r.value(c));
        return cells.join(QString()).isEmpty() ? QString() : cells.join(QStringLiteral(" / "));
    };
    return rules;
}

db::Row shownRow(int priority, const CompositionRow& r)
{
    return {{QStringLiteral("priority"), priority},       {QStringLiteral("Type"), r.type},
            {QStringLiteral("Name"), r.name},             {QStringLiteral("LabType"), r.labType},
            {QStringLiteral("NormalValue"), r.normalValue}, {QStringLiteral("NormalResult"), r.normalResult}};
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

void saveComposition(db::Connection& c, const QString& charge, const std::vector<CompositionRow>* loaded,
                     const std::vector<CompositionRow>& rows)
{
    const db::TableDef& table = schema::table(QStringLiteral("LabGroupM"));
    const QDate today = Clock::today();
    const QString time = rt::timeText(Clock::time());
    const QString name = rt::trimBlanks(charge);
    db::ShownSave save;
    save.table = &table;
    save.variant = db::Replace::MarkFInsert;
    save.where = QStringLiteral("trim(Charge) = ?");
    save.whereParams = {name};
    save.rules = compositionRules();
    save.what = QStringLiteral("the test list of %1").arg(name);
    save.reload = QStringLiteral("choose the charge again in Charged as to load its list");
    save.rules.notLoaded = [&](const db::Row&) {
        return QStringLiteral("The test list of %1 is stored: choose the charge in Charged as to load it first. "
                              "Nothing was saved.")
            .arg(name);
    };
    save.loaded = loaded != nullptr;
    const std::size_t shown = loaded ? loaded->size() : 0;
    for (std::size_t i = 0; i < shown; ++i)
        save.shown << db::ShownRow{shownRow(int(i) + 1, (*loaded)[i])};
    // The blank rows the grid holds below the loaded list are where the
    // next test may go, not stored rows: one left blank gives way to a test
    // that another desk put there.
    for (std::size_t i = shown; i < rows.size(); ++i)
        save.shown << db::ShownRow{shownRow(int(i) + 1, {}), false};
    for (std::size_t i = 0; i < rows.size(); ++i)
        save.edited << db::EditedRow{shownRow(int(i) + 1, rows[i]), int(i)};
    // The rows run 1..n without a gap; this desk's rows bear this save's
    // stamps, another desk's keep that desk's.
    save.complete = [&](db::Row& row, const db::MergedRow& m, int position) {
        const int p = position + 1;
        const QString test = row.value(QStringLiteral("Name")).toString();
        const db::Row stored = row;
        row = db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                      {QStringLiteral("Code"), QStringLiteral("Zem")},
                      {QStringLiteral("ICode"), p},
                      {QStringLiteral("LabType"), row.value(QStringLiteral("LabType"))},
                      {QStringLiteral("Type"), row.value(QStringLiteral("Type"))},
                      {QStringLiteral("Charge"), charge},
                      {QStringLiteral("Test"), test},
                      {QStringLiteral("Name"), test},
                      {QStringLiteral("NormalValue"), row.value(QStringLiteral("NormalValue"))},
                      {QStringLiteral("NormalResult"), row.value(QStringLiteral("NormalResult"))},
                      {QStringLiteral("priority"), p},
                      {QStringLiteral("UserId"), Session::userId()},
                      {QStringLiteral("Dateup"), today},
                      {QStringLiteral("TimeUP"), time}};
        if (!m.mine)
            for (const char* stamp : {"UserId", "Dateup", "TimeUP"})
                row.set(QLatin1String(stamp), stored.value(QLatin1String(stamp)));
    };
    db::saveAsShown(c, save);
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
