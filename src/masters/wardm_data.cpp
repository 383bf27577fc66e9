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

#include <algorithm>
#include <limits>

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

// A bed of a pair as the bed master lists it: in code order.
struct StoredBed {
    int icode = 0;
    QString number;
    bool occupied = false;
};

std::vector<StoredBed> storedBeds(db::Connection& c, const QString& category, const QString& ward)
{
    db::Recordset rs = c.execute(QStringLiteral("select ICode, trim(bedNo), Occupied from BedM where Active = 'T' "
                                                "and trim(Company) = ? and trim(Ward) = ? order by ICode"),
                                 {category, ward});
    std::vector<StoredBed> out;
    for (; !rs.eof(); rs.next())
        out.push_back({int(rs.number(0)), rs.textOr(1), rs.textOr(2).trimmed() == QLatin1String("T")});
    return out;
}

QString bedName(const QString& number) { return number.isEmpty() ? QStringLiteral("a bed without a number") : number; }

// The pair's beds beyond `beds`, those the bed master would no longer
// show; nothing when the ward keeps every bed stored for it.
std::optional<BedsBeyond> beyond(db::Connection& c, const QString& category, const QString& ward, int beds,
                                 std::vector<int>* codes = nullptr)
{
    const std::vector<StoredBed> stored = storedBeds(c, category, ward);
    if (int(stored.size()) <= std::max(beds, 0))
        return std::nullopt;
    BedsBeyond b{ward, beds, {}, {}, {}};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        b.stored << bedName(stored[i].number);
        if (int(i) < std::max(beds, 0))
            continue;
        b.retired << bedName(stored[i].number);
        if (stored[i].occupied)
            b.occupied << bedName(stored[i].number);
        if (codes)
            codes->push_back(stored[i].icode);
    }
    return b;
}

// The refusal of a ward given fewer beds than are stored for it.
QString lowered(const QString& category, const BedsBeyond& b)
{
    if (!b.occupied.isEmpty())
        return (b.occupied.size() == 1 ? QStringLiteral("Bed %1 of ward %2 is occupied and cannot be removed.")
                                       : QStringLiteral("Beds %1 of ward %2 are occupied and cannot be removed."))
            .arg(b.occupied.join(QStringLiteral(", ")), b.ward);
    return QStringLiteral("Ward %1 of %2 holds %3 beds in the Bed Master (%4): its number of beds cannot be %5 "
                          "unless beds %6 are retired with it.")
        .arg(b.ward, category)
        .arg(b.stored.size())
        .arg(b.stored.join(QStringLiteral(", ")))
        .arg(b.beds)
        .arg(b.retired.join(QStringLiteral(", ")));
}

}  // namespace

QString bedsBeyondQuestion(const QString& category, const std::vector<BedsBeyond>& beyond)
{
    QStringList lines;
    for (const BedsBeyond& b : beyond)
        lines << QStringLiteral("Ward %1 of %2 holds %3 beds in the Bed Master (%4). With %5 beds, %6 %7 retired.")
                     .arg(b.ward, category)
                     .arg(b.stored.size())
                     .arg(b.stored.join(QStringLiteral(", ")))
                     .arg(b.beds)
                     .arg(b.retired.size() == 1 ? QStringLiteral("bed") : QStringLiteral("beds"),
                          b.retired.join(QStringLiteral(", ")) +
                              (b.retired.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")));
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\nSave?");
}

std::vector<BedsBeyond> bedsBeyond(db::Connection& c, const QString& category, const std::vector<WardEntry>& wards,
                                   const std::vector<WardEntry>* shown)
{
    // The number of beds each ward has now: as the save's check, only a
    // ward this save gives fewer (or a new one) is asked about its beds.
    QHash<QString, double> bedsNow;
    for (const WardEntry& w : categoryWards(c, category))
        bedsNow.insert(rt::trimBlanks(w.name), std::max(bedsNow.value(rt::trimBlanks(w.name)), rt::val(w.beds)));
    std::vector<BedsBeyond> out;
    for (const WardEntry& w : wards) {
        const QString name = rt::trimBlanks(w.name);
        const double beds = rt::val(w.beds);
        // Only the wards this save gives another number of beds.
        bool asShown = false;
        if (shown)
            for (const WardEntry& s : *shown)
                asShown = asShown || (rt::trimBlanks(s.name) == name && rt::val(s.beds) == beds);
        if (const auto now = bedsNow.constFind(name); now != bedsNow.cend() && beds >= *now)
            continue;
        if (asShown || beds > std::numeric_limits<int>::max())
            continue;
        if (std::optional<BedsBeyond> b = beyond(c, category, name, int(beds)))
            out.push_back(*b);
    }
    return out;
}

QString saveWards(db::Connection& c, const QString& category, const std::vector<WardEntry>& wards,
                  const std::vector<WardEntry>* shown, const std::vector<BedsBeyond>& retiring)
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
    // Each ward takes its place in the list; another desk's ward keeps the
    // rest as that desk wrote it, stamps and all.
    save.complete = [&](db::Row& row, const db::MergedRow& m, int position) {
        if (m.mine)
            row = rowOf(category, position, wardOf(row));
        else
            row.set(QStringLiteral("ICode"), position);
    };
    // A ward's number of beds is never below the beds the bed master stores
    // for it: a ward this save gives fewer is refused, naming the beds,
    // unless the user agreed to retire those beyond (`retiring`, asked as
    // they stood), which go with this save. Read under the locks the bed
    // master takes, so that no bed master saves beds in between.
    // The beds agreed to be retired, by ward and code: a code is looked for
    // in its own ward, whatever a site's older rows number alike.
    std::vector<std::pair<QString, int>> retired;
    save.check = [&](db::Connection& conn, const QList<db::MergedRow>& merged, const QList<db::Row>& now) {
        std::vector<WardRow> before, after;
        for (const db::Row& r : now)
            before.push_back(wardOf(r));
        for (const db::MergedRow& m : merged)
            after.push_back(wardOf(m.row));
        if (const QString refusal = occupiedWardsRemoved(conn, category, before, after); !refusal.isEmpty())
            return refusal;
        // The number of beds each ward has now: a ward this save does not
        // lower (its advance changed, say) is not asked about its beds.
        QHash<QString, int> bedsNow;
        for (const WardRow& w : before)
            bedsNow.insert(rt::trimBlanks(w.name), std::max(bedsNow.value(rt::trimBlanks(w.name)), w.beds));
        QStringList refusals;
        for (const db::MergedRow& m : merged) {
            if (!m.mine || !m.changed)
                continue;  // another desk's ward, or one this desk left as it was
            const WardRow w = wardOf(m.row);
            if (const auto it = bedsNow.constFind(rt::trimBlanks(w.name)); it != bedsNow.cend() && w.beds >= *it)
                continue;
            std::vector<int> codes;
            const std::optional<BedsBeyond> b = beyond(conn, category, rt::trimBlanks(w.name), w.beds, &codes);
            if (!b)
                continue;
            const auto agreed = std::find_if(retiring.cbegin(), retiring.cend(), [&](const BedsBeyond& r) {
                return rt::trimBlanks(r.ward) == b->ward && r.retired == b->retired && r.beds == b->beds;
            });
            if (agreed == retiring.cend() || !b->occupied.isEmpty())
                refusals << lowered(category, *b);
            else
                for (const int code : codes)
                    retired.emplace_back(b->ward, code);
        }
        if (refusals.isEmpty())
            return QString();
        return refusals.join(QLatin1Char(' ')) + QStringLiteral(" Nothing was saved.");
    };
    db::SaveTransaction tx(c, save.locks);
    if (QString refusal = db::writeAsShown(c, save); !refusal.isEmpty())
        return refusal;
    for (const auto& [ward, code] : retired)
        c.execute(QStringLiteral("update BedM set Active = 'F' "
                                 "where Active = 'T' and ICode = ? and trim(Company) = ? and trim(Ward) = ?"),
                  {code, category, ward});
    tx.commit();
    return {};
}

}  // namespace masters
