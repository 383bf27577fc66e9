#include "masters/departmentm_data.h"

#include "common/clock.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "masters/numbers.h"
#include "schema/tables.h"

namespace masters {

QStringList storedDepartmentNames(db::Connection& c)
{
    return db::firstColumn(c.execute(QStringLiteral("select Name from DepartmentM where Active = 'T'")));
}

std::optional<DepartmentRecord> departmentByName(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select Code, HOD, Advance, Type from DepartmentM where Active = 'T' and Name = ?"), {name});
    if (!rs.rowCount())
        return std::nullopt;
    DepartmentRecord d{rs.textOr(0), rs.textOr(1), std::nullopt, rs.textOr(3)};
    if (!rs.isNull(2))
        d.advance = rs.number(2);
    return d;
}

std::optional<QString> departmentCodeUsedBy(db::Connection& c, const QString& code, const QString& name)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select Name from DepartmentM where Active = 'T' and Code = ? and Name <> ?"), {code, name});
    if (!rs.rowCount())
        return std::nullopt;
    return rs.textOr(0);
}

QString saveDepartment(db::Connection& c, const DepartmentInput& d)
{
    QString refusal;
    const std::optional<double> advance = typedAmount(AdvanceCaption, d.advance, Sign::Any, refusal);
    if (!advance)
        return refusal + QStringLiteral(". Nothing was saved.");
    const db::TableDef& table = schema::table(QStringLiteral("DepartmentM"));
    const QVariantList row{QStringLiteral("T"), d.code,   1,   d.name, QStringLiteral("IN"), d.hod, *advance, 0.0,
                           d.type,              Clock::today()};
    try {
        db::checkRow(table, row);
    } catch (const db::DbError& e) {
        return e.description() + QStringLiteral(". Nothing was saved.");
    }
    db::RowReplacement rep;
    rep.table = &table;
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("Name = ?");
    rep.whereParams = {d.name};
    rep.rows = {row};
    db::SaveTransaction tx(c, {table.name});
    db::replaceRows(c, rep);
    tx.commit();
    return {};
}

}  // namespace masters
