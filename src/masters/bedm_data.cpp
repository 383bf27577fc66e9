#include "masters/bedm_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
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

// A bed as it is written: its number without blanks, the charges as numbers.
struct BedRow {
    QString bedNo;
    double charges = 0;
    double nursing = 0;
};

std::vector<BedRow> rowsOf(const std::vector<BedEntry>& stored)
{
    std::vector<BedRow> out;
    for (const BedEntry& b : stored)
        out.push_back({rt::trimBlanks(b.bedNo), rt::val(b.charges), rt::val(b.nursing)});
    return out;
}

// The rows of a pair keyed by their place in the list ("00001" is the
// first), each as the text the merge compares and the message shows.
db::Keyed keyed(const std::vector<BedRow>& rows)
{
    db::Keyed out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.insert(QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                   QStringLiteral("bed %1, bed charge %2, nursing charge %3")
                       .arg(rows[i].bedNo.isEmpty() ? QStringLiteral("without a number") : rows[i].bedNo,
                            rt::plainNumber(rows[i].charges), rt::plainNumber(rows[i].nursing)));
    return out;
}

// The rows to write: the pair's rows as they are now, with the rows this
// user changed since the screen showed them laid over them. Refuses the
// save when the pair is no longer what the screen showed.
std::vector<BedRow> merged(db::Connection& c, const QString& category, const QString& ward, const ShownPair& shown,
                           const std::vector<BedRow>& edited)
{
    const QString what = QStringLiteral("the beds of %1 / %2").arg(category, ward);
    const QString reload = QStringLiteral("pick the ward again");
    db::Recordset pair = c.execute(QStringLiteral("select NoofBeds from WardM where Active = 'T' "
                                                  "and trim(Company) = ? and trim(Name) = ? order by ICode"),
                                   {category, ward});
    if (!pair.rowCount())
        throw db::ChangedElsewhere(what, {db::changeText(QStringLiteral("the ward"), ward, {})}, reload);
    const QString count = pair.textOr(0, QStringLiteral("0"));
    if (count != shown.bedCount)
        throw db::ChangedElsewhere(what, {db::changeText(QStringLiteral("Total Beds"), shown.bedCount, count)}, reload);

    const std::vector<BedRow> now = rowsOf(storedPairBeds(c, category, ward));
    const db::Keyed loadedRows = keyed(rowsOf(shown.stored)), editedRows = keyed(edited);
    const auto rowName = [](const QString& key) { return QStringLiteral("row %1").arg(key.toInt()); };
    const db::Keyed result = db::mergeChanges(what, loadedRows, editedRows, keyed(now), reload, rowName);
    const QStringList mine = db::changedKeys(loadedRows, editedRows);
    std::vector<BedRow> out;
    for (auto it = result.cbegin(); it != result.cend(); ++it) {
        const std::size_t i = std::size_t(it.key().toInt() - 1);
        out.push_back(mine.contains(it.key()) ? edited[i] : now[i]);
    }
    return out;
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
    auto rowFor = [&](const BedRow& b) {
        return QVariantList{QStringLiteral("T"), QStringLiteral("INS"), 0, b.bedNo, category, ward,
                            QStringLiteral("ROOM"), QStringLiteral(" "), QStringLiteral("DEPT"), QStringLiteral("F"),
                            0.0, b.charges, b.nursing, 0.0, Session::userId(), Clock::today()};
    };

    // Every row is read and checked before anything is written.
    std::vector<BedRow> edited;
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
        edited.push_back({rt::trimBlanks(beds[i].bedNo), *charge, *nursing});
        try {
            db::checkRow(bedM, rowFor(edited.back()));
        } catch (const db::DbError& e) {
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(i + 1).arg(e.description());
        }
    }
    const int bedNoField = bedM.columnIndex(QStringLiteral("bedNo"));
    const int icodeField = bedM.columnIndex(QStringLiteral("ICode"));
    const int ailmentField = bedM.columnIndex(QStringLiteral("Ailgnment"));
    const int deptField = bedM.columnIndex(QStringLiteral("Dept"));
    const int occupiedField = bedM.columnIndex(QStringLiteral("Occupied"));

    // WardM too: the pair's number of beds stays as compared until the commit.
    db::SaveTransaction tx(c, {QStringLiteral("BedM"), QStringLiteral("WardM")});
    const std::vector<BedRow> toWrite = shown ? merged(c, category, ward, *shown, edited) : edited;
    QList<QVariantList> rows;
    for (const BedRow& b : toWrite)
        rows << rowFor(b);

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

    int next = db::nextNumber(c, {QStringLiteral("BedM"), QStringLiteral("ICode"), QStringLiteral("bed row")},
                              int(rows.size()));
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
