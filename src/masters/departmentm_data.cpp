#include "masters/departmentm_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "masters/numbers.h"
#include "schema/tables.h"

namespace masters {

namespace {

// A department's values as the master shows them, named by their captions.
db::Shown shownOf(const DepartmentRecord& d)
{
    return {{QStringLiteral("Code"), d.code},
            {QStringLiteral("H O D Name"), d.hod},
            {AdvanceCaption, d.advance ? rt::plainNumber(*d.advance) : QString()},
            {QStringLiteral("Dept. Type"), d.type}};
}

// Refuses the save when the department's row is no longer as the master
// showed it: changed, removed, or made by another workstation after the
// master found none.
void requireAsShown(db::Connection& c, const ShownDepartment& shown)
{
    const QString name = rt::trimBlanks(shown.name);
    const QString what = QStringLiteral("the department %1").arg(name);
    const QString reload = QStringLiteral("press Enter in the Department list to load it again");
    const std::optional<DepartmentRecord> now = departmentByName(c, shown.name);
    if (now.has_value() != shown.record.has_value()) {
        const QString before = shown.record ? name : QString(), after = now ? name : QString();
        throw db::ChangedElsewhere(what, {db::changeText(QStringLiteral("the department"), before, after)}, reload);
    }
    if (now)
        db::requireAsShown(what, shownOf(*shown.record), shownOf(*now), reload);
}

}  // namespace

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

QString saveDepartment(db::Connection& c, const DepartmentInput& d, const ShownDepartment* shown)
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
    if (shown)
        requireAsShown(c, *shown);
    db::replaceRows(c, rep);
    tx.commit();
    return {};
}

}  // namespace masters
