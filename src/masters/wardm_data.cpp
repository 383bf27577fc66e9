#include "masters/wardm_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/names.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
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
                                 {category.trimmed()});
    std::vector<WardEntry> out;
    for (; !rs.eof(); rs.next())
        out.push_back({rs.textOr(0), rs.textOr(1), rs.textOr(2)});
    return out;
}

std::optional<QString> largestBedCount(db::Connection& c, const QString& ward)
{
    db::Recordset rs =
        c.execute(QStringLiteral("select max(NoofBeds) from WardM where Active = 'T' and trim(Name) = ?"), {ward});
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

// The WardM row of a ward at position `icode` of its category.
QVariantList rowOf(const QString& category, int icode, const WardRow& w)
{
    return {QStringLiteral("T"), QStringLiteral("Zem"), icode, category, QStringLiteral("W"), w.name, w.beds,
            0.0, 0.0, w.advance, 0.0, 0.0, 0.0, Clock::today(), Session::userId()};
}

// A ward row as a text that the merge compares and the message shows.
QString rowText(const WardRow& w)
{
    return QStringLiteral("%1 beds, advance %2").arg(w.beds).arg(rt::plainNumber(w.advance));
}

// A list keyed by ward name; a name that stands again in the category is
// told apart by its place among the rows of that name.
const QChar Repeat(0x1f);
QStringList keysOf(const std::vector<WardRow>& rows)
{
    QStringList keys;
    QHash<QString, int> seen;
    for (const WardRow& w : rows) {
        const QString name = w.name.trimmed();
        const int n = ++seen[name];
        keys << (n == 1 ? name : name + Repeat + QString::number(n));
    }
    return keys;
}

db::Keyed keyed(const std::vector<WardRow>& rows, const QStringList& keys)
{
    db::Keyed out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.insert(keys[qsizetype(i)], rowText(rows[i]));
    return out;
}

QString wardNameOf(const QString& key)
{
    const qsizetype at = key.indexOf(Repeat);
    return at < 0 ? QStringLiteral("ward %1").arg(key)
                  : QStringLiteral("ward %1 (%2)").arg(key.left(at), key.mid(at + 1));
}

// Rows as they are stored, read back as numbers.
std::vector<WardRow> storedRows(const std::vector<WardEntry>& wards)
{
    std::vector<WardRow> out;
    for (const WardEntry& w : wards)
        out.push_back({w.name, rt::toInt32(rt::val(w.beds)), rt::val(w.advance)});
    return out;
}

// The list to write: the category's rows now, with what the user changed
// since `shown` laid over them, in the user's order (rows another
// workstation added after them).
std::vector<WardRow> merged(const QString& category, const std::vector<WardRow>& shown,
                            const std::vector<WardRow>& edited, const std::vector<WardRow>& now)
{
    const QStringList shownKeys = keysOf(shown), editedKeys = keysOf(edited), nowKeys = keysOf(now);
    const db::Keyed result =
        db::mergeChanges(QStringLiteral("the wards of %1").arg(category), keyed(shown, shownKeys),
                         keyed(edited, editedKeys), keyed(now, nowKeys), QStringLiteral("choose the category again"),
                         wardNameOf);
    const QStringList mine = db::changedKeys(keyed(shown, shownKeys), keyed(edited, editedKeys));
    std::vector<WardRow> out;
    QSet<QString> placed;
    for (qsizetype i = 0; i < editedKeys.size(); ++i)
        if (result.contains(editedKeys[i]) && !placed.contains(editedKeys[i])) {
            placed.insert(editedKeys[i]);
            out.push_back(mine.contains(editedKeys[i]) ? edited[std::size_t(i)]
                                                      : now[std::size_t(nowKeys.indexOf(editedKeys[i]))]);
        }
    for (qsizetype i = 0; i < nowKeys.size(); ++i)
        if (result.contains(nowKeys[i]) && !placed.contains(nowKeys[i])) {
            placed.insert(nowKeys[i]);
            out.push_back(now[std::size_t(i)]);
        }
    return out;
}

// The refusal of a save that would take from the category a ward with a
// patient in it; empty when none would go.
QString occupiedWardsRemoved(db::Connection& c, const QString& category, const std::vector<WardRow>& before,
                             const std::vector<WardRow>& after)
{
    QSet<QString> kept;
    for (const WardRow& w : after)
        kept.insert(w.name.trimmed());
    QStringList refusals;
    QSet<QString> asked;
    for (const WardRow& w : before) {
        const QString name = w.name.trimmed();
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

    // Every row is read and checked before anything is written.
    std::vector<WardRow> edited;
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
            edited.push_back({wards[i].name, rt::toInt32(rt::val(wards[i].beds)), *advance});
            db::checkRow(wardM, rowOf(category, int(i), edited.back()));
        } catch (const db::DbError& e) {
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(i + 1).arg(e.description());
        } catch (const rt::OverflowError&) {
            return QStringLiteral("Row %1: the number of beds is out of range. Nothing was saved.").arg(i + 1);
        }
    }

    // BedM too: no admission may fill a bed of a ward while it is removed.
    db::SaveTransaction tx(c, {QStringLiteral("BedM"), QStringLiteral("WardM")});
    const std::vector<WardRow> now = storedRows(categoryWards(c, category));
    const std::vector<WardRow> toWrite = shown ? merged(category, storedRows(*shown), edited, now) : edited;
    if (QString refusal = occupiedWardsRemoved(c, category, now, toWrite); !refusal.isEmpty())
        return refusal;  // rolled back: nothing written

    db::RowReplacement rep;
    rep.table = &wardM;
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("trim(Company) = ?");
    rep.whereParams = {category};
    for (std::size_t i = 0; i < toWrite.size(); ++i)
        rep.rows << rowOf(category, int(i), toWrite[i]);
    db::replaceRows(c, rep);
    tx.commit();
    return {};
}

}  // namespace masters
