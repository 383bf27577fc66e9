#include "masters/wardm_data.h"

#include "common/clock.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "masters/numbers.h"
#include "schema/tables.h"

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

QString saveWards(db::Connection& c, const QString& category, const std::vector<WardEntry>& wards)
{
    const db::TableDef& wardM = schema::table(QStringLiteral("WardM"));

    // Every row is made and checked before anything is written.
    QList<QVariantList> rows;
    for (std::size_t i = 0; i < wards.size(); ++i) {
        // The advance is money: the number typed, never the number a text
        // begins with ("1,500" is refused, not stored as 1). The number of
        // beds keeps the numeric value of its text ("12 beds" is 12).
        QString refusal;
        const std::optional<double> advance =
            typedAmount(QStringLiteral("Ward Advance"), wards[i].advance, Sign::Any, refusal);
        if (!advance)
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(QString::number(i + 1), refusal);
        QVariantList row;
        try {
            row = {QStringLiteral("T"), QStringLiteral("Zem"), int(i), category, QStringLiteral("W"), wards[i].name,
                   rt::toInt32(rt::val(wards[i].beds)), 0.0, 0.0, *advance, 0.0, 0.0, 0.0,
                   Clock::today(), Session::userId()};
            db::checkRow(wardM, row);
        } catch (const db::DbError& e) {
            return QStringLiteral("Row %1: %2. Nothing was saved.").arg(i + 1).arg(e.description());
        } catch (const rt::OverflowError&) {
            return QStringLiteral("Row %1: the number of beds is out of range. Nothing was saved.").arg(i + 1);
        }
        rows << row;
    }

    db::SaveTransaction tx(c, {QStringLiteral("WardM")});
    db::RowReplacement rep;
    rep.table = &wardM;
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("trim(Company) = ?");
    rep.whereParams = {category};
    rep.rows = rows;
    db::replaceRows(c, rep);
    tx.commit();
    return {};
}

}  // namespace masters
