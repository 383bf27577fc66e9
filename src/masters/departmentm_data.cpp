/*
 * Reads and saves departments in DepartmentM, where Active = 'T' marks a current row and names are
 * matched without the blanks around them. A caller loads a record with departmentByName, keeps it
 * as a ShownDepartment and hands it back to saveDepartment. The save builds the shown row and the
 * typed row with the same helper and gives both to db::saveAsShown. Whether a code is free is a
 * separate question: saveDepartment does not call departmentCodeUsedBy.
 */
#include "masters/departmentm_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "masters/numbers.h"
#include "schema/tables.h"

namespace masters {

namespace {

// A department's row as the master shows and saves it.
db::Row rowOf(const QString& name, const DepartmentRecord& d)
{
    // Serves both the typed and the loaded department, so the two rows can differ only in their
    // values. A missing advance becomes a null QVariant and stays distinct from 0.
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("Code"), d.code},
            {QStringLiteral("HOD"), d.hod},
            {QStringLiteral("Advance"), d.advance ? QVariant(*d.advance) : QVariant()},
            {QStringLiteral("Type"), d.type}};
}

// A department is known by its name; its values are named by their captions.
db::ListRules departmentRules(const QString& name)
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    // A new value of the master needs its column here, a caption below and an entry in rowOf. The
    // fixed columns that saveDepartment adds, such as ICode and RegFee, are not compared.
    rules.compared = {QStringLiteral("Code"), QStringLiteral("HOD"), QStringLiteral("Advance"), QStringLiteral("Type")};
    rules.captions = {{QStringLiteral("code"), QStringLiteral("Code")},
                      {QStringLiteral("hod"), QStringLiteral("H O D Name")},
                      {QStringLiteral("advance"), AdvanceCaption},
                      {QStringLiteral("type"), QStringLiteral("Dept. Type")}};
    rules.nameOf = [](const db::Row&) { return QStringLiteral("the department"); };
    rules.valueOf = [](const db::Row& r) { return db::cellText(r.value(QStringLiteral("Name"))); };
    // The name is captured by value because the rules are used after this function has returned.
    rules.notLoaded = [name](const db::Row&) {
        return QStringLiteral("The department %1 is stored: press Enter in the Department list to load it first. "
                              "Nothing was saved.")
            .arg(name);
    };
    return rules;
}

}  // namespace

QStringList storedDepartmentNames(db::Connection& c)
{
    return db::firstColumn(c.execute(QStringLiteral("select Name from DepartmentM where Active = 'T'")));
}

std::optional<DepartmentRecord> departmentByName(db::Connection& c, const QString& name)
{
    db::Recordset rs =
        c.execute(QStringLiteral("select Code, HOD, Advance, Type from DepartmentM where Active = 'T' and trim(Name) = ?"),
                  {rt::trimBlanks(name)});
    if (!rs.rowCount())
        return std::nullopt;
    DepartmentRecord d{rs.textOr(0), rs.textOr(1), std::nullopt, rs.textOr(3)};
    // A null advance stays without a value; read as 0 it would make the shown row differ from the
    // stored one.
    if (!rs.isNull(2))
        d.advance = rs.number(2);
    return d;
}

std::optional<QString> departmentCodeUsedBy(db::Connection& c, const QString& code, const QString& name)
{
    // A code is one department's, compared without blanks around it as the
    // screens show it ("NEU " is NEU on either engine).
    db::Recordset rs =
        c.execute(QStringLiteral("select Name from DepartmentM where Active = 'T' and trim(Code) = ? and trim(Name) <> ?"),
                  {rt::trimBlanks(code), rt::trimBlanks(name)});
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
    // A department is known by its name without blanks around it, as
    // PostgreSQL compares a padded name: "Cardiology " is Cardiology on
    // either engine.
    const QString name = rt::trimBlanks(d.name);
    const db::TableDef& table = schema::table(QStringLiteral("DepartmentM"));
    db::Row row = rowOf(name, {d.code, d.hod, *advance, d.type});
    row.set(QStringLiteral("Active"), QStringLiteral("T"))
        .set(QStringLiteral("ICode"), 1)
        .set(QStringLiteral("Location"), QStringLiteral("IN"))
        .set(QStringLiteral("RegFee"), 0.0)
        .set(QStringLiteral("dateUP"), Clock::today());
    // A value the table cannot take comes back as a refusal text, like a bad advance. Exceptions
    // from saveAsShown below are not caught here and reach the caller.
    try {
        db::checkRow(table, row);
    } catch (const db::DbError& e) {
        return e.description() + QStringLiteral(". Nothing was saved.");
    }
    db::ShownSave save;
    save.table = &table;
    save.variant = db::Replace::MarkPInsertTurnPToF;
    save.where = QStringLiteral("trim(Name) = ?");
    save.whereParams = {name};
    save.rules = departmentRules(name);
    save.what = QStringLiteral("the department %1").arg(name);
    save.reload = QStringLiteral("press Enter in the Department list to load it again");
    // Loaded under this name: its row then, or none when the master found none.
    save.loaded = shown && rt::trimBlanks(shown->name) == name;
    // Three cases follow. Not loaded: loaded is false and shown is empty. Loaded but not found:
    // loaded is true and shown is empty. Loaded with a row: shown holds that row and the edited
    // row points at index 0, where the other two cases use -1.
    if (save.loaded && shown->record)
        save.shown << db::ShownRow{rowOf(name, *shown->record)};
    save.edited = {db::EditedRow{row, save.shown.isEmpty() ? -1 : 0}};
    save.complete = [&](db::Row& r, const db::MergedRow& m, int) {
        if (m.mine)
            r.set(QStringLiteral("dateUP"), Clock::today());
    };
    db::saveAsShown(c, save);
    return {};
}

}  // namespace masters
