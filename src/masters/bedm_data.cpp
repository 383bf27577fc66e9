#include "masters/bedm_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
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

namespace masters {

namespace {

// Who lies in an occupied bed, as the admission recorded it.
struct Occupant {
    QVariant ailment;
    QVariant dept;
};

// The pair's stored beds in code order, as the lists are built from them.
std::vector<BedEntry> storedPairBeds(db::Connection& c, const QString& category, const QString& ward)
{
    const QString zero = QStringLiteral("0");
    db::Recordset beds = c.execute(QStringLiteral("select bedNo, Charges, NCharges from BedM where Active = 'T' "
                                                  "and trim(Company) = ? and trim(Ward) = ? order by ICode"),
                                   {category, ward});
    std::vector<BedEntry> out;
    for (; !beds.eof(); beds.next())
        out.push_back({beds.textOr(0), beds.textOr(1, zero), beds.textOr(2, zero)});
    return out;
}

// A pair's beds are told apart by their numbers and, where a number
// stands twice (or none is typed), by their charges.
db::ListRules bedRules()
{
    db::ListRules rules;
    rules.key = {QStringLiteral("bedNo")};
    rules.uniqueKey = false;
    rules.compared = {QStringLiteral("Charges"), QStringLiteral("NCharges")};
    rules.nameOf = [](const db::Row& r) {
        const QString bed = db::cellText(r.value(QStringLiteral("bedNo")));
        return bed.isEmpty() ? QStringLiteral("a bed without a number") : QStringLiteral("bed %1").arg(bed);
    };
    rules.valueOf = [](const db::Row& r) {
        return QStringLiteral("bed charge %1, nursing charge %2")
            .arg(db::cellText(r.value(QStringLiteral("Charges"))), db::cellText(r.value(QStringLiteral("NCharges"))));
    };
    return rules;
}

db::Row bedRow(const QString& bedNo, const QVariant& charges, const QVariant& nursing)
{
    return {{QStringLiteral("bedNo"), rt::trimBlanks(bedNo)},
            {QStringLiteral("Charges"), charges},
            {QStringLiteral("NCharges"), nursing}};
}

}  // namespace

QStringList bedMasterWards(db::Connection& c, const QString& category)
{
    return db::firstColumn(c.execute(
        QStringLiteral("select Name from WardM where Active = 'T' and trim(Company) = ? order by ICode"), {category}));
}

QString wardBedCount(db::Connection& c, const QString& category, const QString& ward)
{
    db::Recordset pair = c.execute(QStringLiteral("select NoofBeds from WardM where Active = 'T' "
                                                  "and trim(Company) = ? and trim(Name) = ? order by ICode"),
                                   {category, ward});
    return pair.rowCount() ? pair.textOr(0, QStringLiteral("0")) : QStringLiteral("0");
}

PairBeds pairBeds(db::Connection& c, const QString& category, const QString& ward, int count)
{
    PairBeds result;
    std::vector<BedEntry>& out = result.rows;
    const QString zero = QStringLiteral("0");
    result.storedRows = storedPairBeds(c, category, ward);
    if (!result.storedRows.empty()) {
        result.stored = true;
        for (int k = 1; k <= count; ++k)
            out.push_back(std::size_t(k) <= result.storedRows.size() ? result.storedRows[std::size_t(k - 1)]
                                                                    : BedEntry{QString(), zero, zero});
        return result;
    }
    db::Recordset known = c.execute(QStringLiteral("select trim(bedNo) from BedM where Active = 'T' "
                                                   "and trim(Ward) = ? group by trim(bedNo) order by min(ICode)"),
                                    {ward});
    for (int k = 1; k <= count; ++k) {
        QString bed;
        if (!known.eof()) {
            bed = known.textOr(0);
            known.next();
        }
        out.push_back({bed, zero, zero});
    }
    return result;
}

QString saveBeds(db::Connection& c, const QString& category, const QString& ward, const std::vector<BedEntry>& beds,
                 const ShownPair* shown)
{
    const db::TableDef& bedM = schema::table(QStringLiteral("BedM"));
    // A bed row as this save writes it; its code, and its occupant where it
    // has one, are set once the list is known.
    const auto completed = [&](db::Row& row) {
        row.set(QStringLiteral("Active"), QStringLiteral("T"))
            .set(QStringLiteral("Code"), QStringLiteral("INS"))
            .set(QStringLiteral("ICode"), 0)
            .set(QStringLiteral("Company"), category)
            .set(QStringLiteral("Ward"), ward)
            .set(QStringLiteral("RoomNo"), QStringLiteral("ROOM"))
            .set(QStringLiteral("Ailgnment"), QStringLiteral(" "))
            .set(QStringLiteral("Dept"), QStringLiteral("DEPT"))
            .set(QStringLiteral("Occupied"), QStringLiteral("F"))
            .set(QStringLiteral("Advance"), 0.0)
            .set(QStringLiteral("Others"), 0.0)
            .set(QStringLiteral("UserID"), Session::userId())
            .set(QStringLiteral("DateUp"), Clock::today());
    };

    // Every row is read and checked before anything is written.
    QList<db::Row> edited;
    for (std::size_t i = 0; i < beds.size(); ++i) {
        // A charge is the number typed, never the number a text begins
        // with: "1,500" is refused, not stored as 1 and billed every day.
        QString refusal;
        const std::optional<double> charge =
            typedAmount(QStringLiteral("Bed Charges"), beds[i].charges, Sign::AtLeastZero, refusal);
        const std::optional<double> nursing =
            charge ? typedAmount(QStringLiteral("Nursing Charge"), beds[i].nursing, Sign::AtLeastZero, refusal)
                   : std::nullopt;
        if (!charge || !nursing)
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(QString::number(i + 1), refusal);
        db::Row row = bedRow(beds[i].bedNo, *charge, *nursing);
        completed(row);
        try {
            db::checkRow(bedM, row);
        } catch (const db::DbError& e) {
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(i + 1).arg(e.description());
        }
        edited << row;
    }

    db::ShownSave save;
    save.table = &bedM;
    save.variant = db::Replace::MarkPInsertTurnPToF;
    save.where = QStringLiteral("trim(Company) = ? and trim(Ward) = ?");
    save.whereParams = {category, ward};
    // WardM too: the pair's number of beds stays as compared until the commit.
    save.locks = {QStringLiteral("BedM"), QStringLiteral("WardM")};
    save.rules = bedRules();
    save.rules.notLoaded = [&](const db::Row&) {
        return QStringLiteral("The beds of %1 / %2 are stored: pick the ward to load them first. Nothing was saved.")
            .arg(category, ward);
    };
    save.what = QStringLiteral("the beds of %1 / %2").arg(category, ward);
    save.reload = QStringLiteral("pick the ward again");
    save.loaded = shown != nullptr;
    // The lists show the pair's stored beds up to its number of beds; those
    // stored beyond it they hold back, and this save never retires them
    // unseen (the check below refuses them in words).
    QSet<QString> beyond;
    if (shown) {
        const std::size_t listed = std::size_t(std::max(0.0, rt::val(shown->bedCount)));
        for (std::size_t i = 0; i < shown->stored.size(); ++i) {
            const BedEntry& b = shown->stored[i];
            if (i < listed)
                save.shown << db::ShownRow{bedRow(b.bedNo, rt::val(b.charges), rt::val(b.nursing))};
            else
                beyond.insert(rt::trimBlanks(b.bedNo));
        }
    }
    save.edited = db::withOrigins(save.rules, save.shown, edited);
    // The pair the screen showed must still be there, with as many beds.
    save.before = [&](db::Connection& conn) {
        if (!shown)
            return;
        db::NamedRecord pair;
        pair.table = &schema::table(QStringLiteral("WardM"));
        pair.where = QStringLiteral("trim(Company) = ? and trim(Name) = ?");
        pair.whereParams = {category, ward};
        pair.order = QStringLiteral("ICode");
        pair.rules.compared = {QStringLiteral("NoofBeds")};
        pair.rules.captions = {{QStringLiteral("noofbeds"), QStringLiteral("Total Beds")}};
        pair.rules.nameOf = [](const db::Row&) { return QStringLiteral("the ward"); };
        pair.rules.valueOf = [&](const db::Row&) { return ward; };
        pair.shown = {{QStringLiteral("NoofBeds"), shown->bedCount}};
        pair.what = save.what;
        pair.reload = save.reload;
        db::requireAsShown(conn, pair);
    };

    // The occupants of this pair's beds, and of the ward's beds in any
    // category (an admission marks a bed in every category at once); the
    // codes of the rows written.
    QHash<QString, Occupant> own, elsewhere;
    int next = 0;
    save.check = [&](db::Connection& conn, const QList<db::MergedRow>& merged, const QList<db::Row>&) {
        db::Recordset occ = conn.execute(
            QStringLiteral("select trim(bedNo), Ailgnment, Dept, trim(Company) from BedM where Active = 'T' "
                           "and Occupied = 'T' and trim(Ward) = ? order by ICode"),
            {ward});
        for (; !occ.eof(); occ.next()) {
            const Occupant who{occ.value(1), occ.value(2)};
            if (occ.textOr(3) == category)
                own.insert(occ.textOr(0), who);
            else if (!elsewhere.contains(occ.textOr(0)))
                elsewhere.insert(occ.textOr(0), who);
        }
        const int count = int(rt::val(wardBedCount(conn, category, ward)));
        // The beds stored beyond the ward's number of beds, which the lists
        // did not show, stand as they are: a save that would keep them in a
        // ward of fewer beds is refused, naming them.
        QStringList held, heldOccupied;
        for (const db::MergedRow& m : merged) {
            const QString bed = db::cellText(m.row.value(QStringLiteral("bedNo")));
            if (m.mine || !beyond.contains(bed))
                continue;
            held << (bed.isEmpty() ? QStringLiteral("a bed without a number") : bed);
            if (own.contains(bed))
                heldOccupied << bed;
        }
        if (!heldOccupied.isEmpty())
            return (heldOccupied.size() == 1 ? QStringLiteral("Bed %1 of ward %2 is occupied and cannot be removed.")
                                             : QStringLiteral("Beds %1 of ward %2 are occupied and cannot be removed."))
                       .arg(heldOccupied.join(QStringLiteral(", ")), ward) +
                   QStringLiteral(" Nothing was saved.");
        if (!held.isEmpty())
            return (held.size() == 1 ? QStringLiteral("Bed %1 of ward %2 of %3 is stored beyond its %4 Total Beds, and "
                                                      "this list does not show it.")
                                     : QStringLiteral("Beds %1 of ward %2 of %3 are stored beyond its %4 Total Beds, "
                                                      "and this list does not show them."))
                       .arg(held.join(QStringLiteral(", ")), ward, category)
                       .arg(count) +
                   QStringLiteral(" Nothing was saved: give the ward as many beds in the Ward Master to show them, "
                                  "then pick the ward again.");
        // A pair holds no more beds than the ward master gives it, and no
        // bed number twice: the admission offers each number as one bed.
        if (merged.size() > count)
            return QStringLiteral("The ward %1 of %2 has %3 beds, and this save would leave %4 in it: pick the ward "
                                  "again. Nothing was saved.")
                .arg(ward, category)
                .arg(count)
                .arg(merged.size());
        QSet<QString> numbers;
        for (const db::MergedRow& m : merged) {
            const QString bed = db::cellText(m.row.value(QStringLiteral("bedNo")));
            if (bed.isEmpty())
                continue;
            if (numbers.contains(bed))
                return QStringLiteral("Bed %1 stands twice in the ward %2 of %3: give each bed its own number. "
                                      "Nothing was saved.")
                    .arg(bed, ward, category);
            numbers.insert(bed);
        }
        // An occupied bed of the pair must not disappear with this save.
        QSet<QString> kept;
        for (const db::MergedRow& m : merged)
            kept.insert(db::cellText(m.row.value(QStringLiteral("bedNo"))));
        QStringList lost;
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (!kept.contains(it.key()))
                lost << it.key();
        if (!lost.isEmpty()) {
            lost.sort();
            return (lost.size() == 1 ? QStringLiteral("Bed %1 of ward %2 is occupied and cannot be removed.")
                                     : QStringLiteral("Beds %1 of ward %2 are occupied and cannot be removed."))
                       .arg(lost.join(QStringLiteral(", ")), ward) +
                   QStringLiteral(" Nothing was saved.");  // rolled back: nothing written
        }
        next = db::nextNumber(conn, {QStringLiteral("BedM"), QStringLiteral("ICode"), QStringLiteral("bed row")},
                              int(merged.size()));
        return QString();
    };
    // This desk's beds are written as this save writes a bed; a bed another
    // desk wrote keeps what that desk wrote, stamps and all. Each takes the
    // next code, and a bed that stays keeps its occupant.
    save.complete = [&](db::Row& row, const db::MergedRow& m, int position) {
        if (m.mine) {
            const db::Row values = bedRow(row.value(QStringLiteral("bedNo")).toString(),
                                          row.value(QStringLiteral("Charges")), row.value(QStringLiteral("NCharges")));
            row = values;
            completed(row);
        }
        row.set(QStringLiteral("ICode"), next + position);
        const QString bed = db::cellText(row.value(QStringLiteral("bedNo")));
        const auto it = own.constFind(bed);
        const auto other = elsewhere.constFind(bed);
        if (it != own.cend() || other != elsewhere.cend()) {
            const Occupant& who = it != own.cend() ? *it : *other;
            row.set(QStringLiteral("Occupied"), QStringLiteral("T"))
                .set(QStringLiteral("Ailgnment"), who.ailment)
                .set(QStringLiteral("Dept"), who.dept);
        }
    };
    return db::saveAsShown(c, save);
}

}  // namespace masters
