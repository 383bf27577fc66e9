#include "masters/wardm_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/names.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "masters/numbers.h"
#include "schema/tables.h"

#include <QHash>
#include <QSet>

namespace masters {

std::vector<WardEntry> categoryWards(db::Connection& c, const QString& category)
{
    db::Recordset rs = c.execute(QStringLiteral("select Name, NoofBeds, WardAdvance from WardM "
                                                "where Active = 'T' and trim(Company) = ? order by ICode"),
                                 {rt::trimBlanks(category)});
    std::vector<WardEntry> out;
    for (; !rs.eof(); rs.next())
        out.push_back({rs.textOr(0), rs.textOr(1), rs.textOr(2)});
    return out;
}

std::optional<QString> largestBedCount(db::Connection& c, const QString& ward)
{
    db::Recordset rs =
        c.execute(QStringLiteral("select max(NoofBeds) from WardM where Active = 'T' and trim(Name) = ?"),
                  {rt::trimBlanks(ward)});
    if (rs.rowCount() && !rs.isNull(0))
        return rs.text(0);
    return std::nullopt;
}

namespace {

// A ward as it is written: the numbers as stored.
struct WardRow {
    QString name;
    int beds = 0;
    double advance = 0;
};

WardRow wardOf(const db::Row& r)
{
    return {r.value(QStringLiteral("Name")).toString(), int(r.value(QStringLiteral("NoofBeds")).toDouble()),
            r.value(QStringLiteral("WardAdvance")).toDouble()};
}

// The WardM row of a ward at position `icode` of its category: the
// category and the ward's name without blanks around them, as every
// statement finds a pair.
db::Row rowOf(const QString& category, int icode, const WardRow& w)
{
    return {{QStringLiteral("Active"), QStringLiteral("T")},
            {QStringLiteral("Code"), QStringLiteral("Zem")},
            {QStringLiteral("ICode"), icode},
            {QStringLiteral("Company"), rt::trimBlanks(category)},
            {QStringLiteral("DeptWard"), QStringLiteral("W")},
            {QStringLiteral("Name"), rt::trimBlanks(w.name)},
            {QStringLiteral("NoofBeds"), w.beds},
            {QStringLiteral("WardCharges"), 0.0},
            {QStringLiteral("NursingCharges"), 0.0},
            {QStringLiteral("WardAdvance"), w.advance},
            {QStringLiteral("RegFee"), 0.0},
            {QStringLiteral("RegFee2"), 0.0},
            {QStringLiteral("RegFee3"), 0.0},
            {QStringLiteral("DateUP"), Clock::today()},
            {QStringLiteral("UserID"), Session::userId()}};
}

// A category's wards are told apart by name and, where a name stands twice,
// by their values; the message names a ward and its values.
db::ListRules wardRules()
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    rules.uniqueKey = false;
    rules.compared = {QStringLiteral("NoofBeds"), QStringLiteral("WardAdvance")};
    rules.nameOf = [](const db::Row& r) { return QStringLiteral("ward %1").arg(rt::trimBlanks(r.value(QStringLiteral("Name")).toString())); };
    rules.valueOf = [](const db::Row& r) {
        const WardRow w = wardOf(r);
        return QStringLiteral("%1 beds, advance %2").arg(w.beds).arg(rt::plainNumber(w.advance));
    };
    return rules;
}

// The refusal of a save that would take from the category a ward with a
// patient in it; empty when none would go.
QString occupiedWardsRemoved(db::Connection& c, const QString& category, const std::vector<WardRow>& before,
                             const std::vector<WardRow>& after)
{
    QSet<QString> kept;
    for (const WardRow& w : after)
        kept.insert(rt::trimBlanks(w.name));
    QStringList refusals;
    QSet<QString> asked;
    for (const WardRow& w : before) {
        const QString name = rt::trimBlanks(w.name);
        if (kept.contains(name) || asked.contains(name))
            continue;
        asked.insert(name);
        const QStringList beds = db::firstColumn(
            c.execute(QStringLiteral("select bedNo from BedM where Active = 'T' and Occupied = 'T' "
                                     "and trim(Company) = ? and trim(Ward) = ? order by ICode"),
                      {category, name}));
        if (beds.isEmpty())
            continue;
        refusals << (beds.size() == 1 ? QStringLiteral("Ward %1 has a patient in bed %2 and cannot be removed.")
                                      : QStringLiteral("Ward %1 has patients in beds %2 and cannot be removed."))
                        .arg(name, beds.join(QStringLiteral(", ")));
    }
    if (refusals.isEmpty())
        return {};
    return refusals.join(QLatin1Char(' ')) + QStringLiteral(" Nothing was saved.");
}

}  // namespace

QString saveWards(db::Connection& c, const QString& category, const std::vector<WardEntry>& wards,
                  const std::vector<WardEntry>* shown)
{
    const db::TableDef& wardM = schema::table(QStringLiteral("WardM"));
    db::ShownSave save;
    save.table = &wardM;
    save.variant = db::Replace::MarkPInsertTurnPToF;
    save.where = QStringLiteral("trim(Company) = ?");
    save.whereParams = {category};
    // BedM too: no admission may fill a bed of a ward while it is removed.
    save.locks = {QStringLiteral("BedM"), QStringLiteral("WardM")};
    save.rules = wardRules();
    save.rules.notLoaded = [&](const db::Row&) {
        return QStringLiteral("The wards of %1 are stored: choose the category to load them first. Nothing was saved.")
            .arg(category);
    };
    save.what = QStringLiteral("the wards of %1").arg(category);
    save.reload = QStringLiteral("choose the category again");
    save.loaded = shown != nullptr;
    if (shown)
        for (const WardEntry& w : *shown)
            save.shown << db::ShownRow{{{QStringLiteral("Name"), w.name},
                                        {QStringLiteral("NoofBeds"), w.beds},
                                        {QStringLiteral("WardAdvance"), w.advance}}};

    // Every row is read and checked before anything is written.
    QList<db::Row> edited;
    for (std::size_t i = 0; i < wards.size(); ++i) {
        // The advance is money: the number typed, never the number a text
        // begins with ("1,500" is refused, not stored as 1). The number of
        // beds keeps the numeric value of its text ("12 beds" is 12).
        QString refusal;
        const std::optional<double> advance =
            typedAmount(QStringLiteral("Ward Advance"), wards[i].advance, Sign::Any, refusal);
        if (!advance)
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(QString::number(i + 1), refusal);
        try {
            const WardRow w{wards[i].name, rt::toInt32(rt::val(wards[i].beds)), *advance};
            const db::Row row = rowOf(category, int(i), w);
            db::checkRow(wardM, row,
                         {{QStringLiteral("Company"), QStringLiteral("Patient Category")},
                          {QStringLiteral("Name"), QStringLiteral("Ward Name")}});
            edited << row;
        } catch (const db::DbError& e) {
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(i + 1).arg(e.description());
        } catch (const rt::OverflowError&) {
            return QStringLiteral("Row %1: the number of beds is out of range. Nothing was saved.").arg(i + 1);
        }
    }
    save.edited = db::withOrigins(save.rules, save.shown, edited);
    save.complete = [&](db::Row& row, const db::MergedRow&, int position) { row = rowOf(category, position, wardOf(row)); };
    save.check = [&](db::Connection& conn, const QList<db::MergedRow>& merged, const QList<db::Row>& now) {
        std::vector<WardRow> before, after;
        for (const db::Row& r : now)
            before.push_back(wardOf(r));
        for (const db::MergedRow& m : merged)
            after.push_back(wardOf(m.row));
        return occupiedWardsRemoved(conn, category, before, after);
    };
    return db::saveAsShown(c, save);
}

}  // namespace masters
