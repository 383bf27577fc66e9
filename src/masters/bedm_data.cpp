#include "masters/bedm_data.h"

#include "common/clock.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "masters/numbers.h"
#include "schema/tables.h"

#include <QHash>
#include <QSet>

namespace masters {

namespace {

// Who lies in an occupied bed, as the admission recorded it.
struct Occupant {
    QVariant ailment;
    QVariant dept;
};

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
    db::Recordset beds = c.execute(QStringLiteral("select bedNo, Charges, NCharges from BedM where Active = 'T' "
                                                  "and trim(Company) = ? and trim(Ward) = ? order by ICode"),
                                   {category, ward});
    if (beds.rowCount()) {
        result.stored = true;
        for (int k = 1; k <= count; ++k) {
            if (!beds.eof()) {
                out.push_back({beds.textOr(0), beds.textOr(1, zero), beds.textOr(2, zero)});
                beds.next();
            } else {
                out.push_back({QString(), zero, zero});
            }
        }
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

QString saveBeds(db::Connection& c, const QString& category, const QString& ward, const std::vector<BedEntry>& beds)
{
    const db::TableDef& bedM = schema::table(QStringLiteral("BedM"));

    // Every row is made and checked before anything is written.
    QList<QVariantList> rows;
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
        const QVariantList row{QStringLiteral("T"),
                               QStringLiteral("INS"),
                               0,
                               rt::trimBlanks(beds[i].bedNo),
                               category,
                               ward,
                               QStringLiteral("ROOM"),
                               QStringLiteral(" "),
                               QStringLiteral("DEPT"),
                               QStringLiteral("F"),
                               0.0,
                               *charge,
                               *nursing,
                               0.0,
                               Session::userId(),
                               Clock::today()};
        try {
            db::checkRow(bedM, row);
        } catch (const db::DbError& e) {
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(i + 1).arg(e.description());
        }
        rows << row;
    }
    const int bedNoField = bedM.columnIndex(QStringLiteral("bedNo"));
    const int icodeField = bedM.columnIndex(QStringLiteral("ICode"));
    const int ailmentField = bedM.columnIndex(QStringLiteral("Ailgnment"));
    const int deptField = bedM.columnIndex(QStringLiteral("Dept"));
    const int occupiedField = bedM.columnIndex(QStringLiteral("Occupied"));

    db::SaveTransaction tx(c, {QStringLiteral("BedM")});

    // The occupants of this pair's beds, and of the ward's beds in any
    // category (an admission marks a bed in every category at once).
    QHash<QString, Occupant> own, elsewhere;
    db::Recordset occ = c.execute(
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

    // An occupied bed of the pair must not disappear with this save.
    QSet<QString> kept;
    for (const QVariantList& row : rows)
        kept.insert(row[bedNoField].toString().trimmed());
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

    int next = db::nextNumber(c, QStringLiteral("BedM"), QStringLiteral("ICode"));
    for (QVariantList& row : rows) {
        row[icodeField] = next++;
        const QString bed = row[bedNoField].toString().trimmed();
        const auto it = own.constFind(bed);
        const auto other = elsewhere.constFind(bed);
        if (it != own.cend() || other != elsewhere.cend()) {
            const Occupant& who = it != own.cend() ? *it : *other;
            row[occupiedField] = QStringLiteral("T");
            row[ailmentField] = who.ailment;
            row[deptField] = who.dept;
        }
    }

    db::RowReplacement rep;
    rep.table = &bedM;
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("trim(Company) = ? and trim(Ward) = ?");
    rep.whereParams = {category, ward};
    rep.rows = rows;
    db::replaceRows(c, rep);
    tx.commit();
    return {};
}

}  // namespace masters
