#include "masters/doctortype_data.h"

#include "common/clock.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "masters/numbers.h"
#include "schema/tables.h"

namespace masters {

std::vector<WardPair> wardPairs(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select company, name from wardM where active = 'T' order by company,name"));
    std::vector<WardPair> out;
    for (; !rs.eof(); rs.next())
        out.push_back({rs.textOr(0), rs.textOr(1)});
    return out;
}

QString saveDoctorTypeFees(db::Connection& c, const QString& type, const QString& visit,
                           const std::vector<DoctorTypeFeeRow>& rows)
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
    rep.rows = values;
    db::SaveTransaction tx(c, {table.name});
    db::replaceRows(c, rep);
    tx.commit();
    return {};
}

}  // namespace masters
