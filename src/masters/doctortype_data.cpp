#include "masters/doctortype_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/typednumber.h"
#include "masters/numbers.h"
#include "schema/tables.h"

#include <QSet>

#include <array>

namespace masters {

namespace {

using Amounts = std::array<double, 3>;
using PairKey = QPair<QString, QString>;

// A fee row's three amounts as the grid shows them: a missing row or amount
// as 0, a stored one as the text the grid wrote, read back as typed.
Amounts shownAmounts(const DoctorTypeFees& f)
{
    const std::optional<double> stored[3] = {f.regAmt, f.amount, f.share};
    Amounts out{};
    for (int k = 0; k < 3; ++k)
        out[k] = stored[k] ? rt::typedNumber(rt::plainNumber(*stored[k])).value_or(*stored[k]) : 0.0;
    return out;
}

// Fees in the words of a refusal: "Regn Amt 50, Amount 300, Doc Share 200".
QString feesText(const Amounts& a)
{
    QStringList parts;
    for (int k = 0; k < 3; ++k)
        parts << DoctorTypeFeeHeadings[k] + QLatin1Char(' ') + rt::plainNumber(a[k]);
    return parts.join(QStringLiteral(", "));
}

}  // namespace

std::vector<WardPair> wardPairs(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select company, name from wardM where active = 'T' order by company,name"));
    std::vector<WardPair> out;
    for (; !rs.eof(); rs.next())
        out.push_back({rs.textOr(0), rs.textOr(1)});
    return out;
}

QString saveDoctorTypeFees(db::Connection& c, const QString& type, const QString& visit,
                           const std::vector<DoctorTypeFeeRow>& rows, const std::optional<LoadedFees>& loaded)
{
    const db::TableDef& table = schema::table(QStringLiteral("DoctorTypeM"));
    QList<QVariantList> values;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DoctorTypeFeeRow& r = rows[i];
        // A fee is the number typed, never the number a text begins with
        // ("1.2.3" is refused, not stored as 1.2). A minus stays possible:
        // the cells take one on purpose.
        QString refusal;
        std::optional<double> amounts[3];
        const QString* texts[3] = {&r.regAmt, &r.amount, &r.share};
        for (int k = 0; k < 3; ++k) {
            amounts[k] = typedAmount(DoctorTypeFeeHeadings[k], *texts[k], Sign::Any, refusal);
            if (!amounts[k])
                return QStringLiteral("Row %1: %2. Nothing was saved.").arg(QString::number(i + 1), refusal);
        }
        const QVariantList row{QStringLiteral("T"),  QStringLiteral("R"), 1,        type,
                               r.pair.category,      r.pair.ward,         visit,    *amounts[0],
                               *amounts[1],          *amounts[2],         Session::userId(), Clock::today()};
        try {
            db::checkRow(table, row);
        } catch (const db::DbError& e) {
            return e.description() + QStringLiteral(". Nothing was saved.");
        }
        values << row;
    }
    db::RowReplacement rep;
    rep.table = &table;
    rep.variant = db::Replace::MarkFInsert;
    rep.where = QStringLiteral("Name = ? and visittype = ?");
    rep.whereParams = {type, visit};
    db::SaveTransaction tx(c, {table.name});

    // Amounts shown for another slice were loaded by no screen: they are
    // written as the grid holds them, over the slice as it stands.
    const bool asLoaded = loaded && loaded->type == type && loaded->visit == visit;
    QSet<PairKey> decided, kept;
    QStringList refused;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WardPair& p = rows[i].pair;
        const PairKey pair{p.category, p.ward};
        // A pair held twice is one pair: its first row decides.
        if (!decided.contains(pair)) {
            decided.insert(pair);
            const DoctorTypeFees now = doctorTypeFees(c, type, p.category, p.ward, visit);
            const DoctorTypeFees before = asLoaded ? loaded->pairs.value(pair) : now;
            const Amounts typed{values[i][7].toDouble(), values[i][8].toDouble(), values[i][9].toDouble()};
            const Amounts shown = shownAmounts(before), nowShown = shownAmounts(now);
            if (nowShown != shown) {
                // Another workstation changed the pair: its fees stand unless
                // the user changed them too, and then only where both agree.
                if (typed == shown)
                    kept.insert(pair);
                else if (nowShown != typed)
                    refused << db::changeText(p.category + QStringLiteral(" / ") + p.ward, feesText(shown),
                                              now.found ? feesText(nowShown) : QString());
            }
        }
        if (!kept.contains(pair))
            rep.rows << values[i];
    }
    if (!refused.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("the fees of %1 for %2").arg(type, visit), refused,
                                   QStringLiteral("press Clear, then choose the doctor type and the visit type again"));
    for (const PairKey& pair : kept) {
        rep.where += QStringLiteral(" and not (Company = ? and ward = ?)");
        rep.whereParams << pair.first << pair.second;
    }
    db::replaceRows(c, rep);
    tx.commit();
    return {};
}

}  // namespace masters
