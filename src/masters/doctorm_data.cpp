/*
 * Loads and saves one doctor in DoctorM, found by his trimmed name. doctorRecord turns the current
 * row into a DoctorRecord of trimmed texts, and saveDoctor hands the typed record and the one
 * shown earlier, both turned into rows by the same helper, to db::saveAsShown. The test for a code
 * already in use is a callback of that save, so it runs inside it and not before. DoctorBoxes
 * supplies both the columns to compare and their captions.
 */
#include "masters/doctorm_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace masters {

namespace {

// A doctor's columns and the boxes that show them, in the table's order.
const std::pair<const char*, const char*> DoctorBoxes[] = {
    {"Code", "Code"},
    {"Add1", "Address"},
    {"Add2", "Address (second line)"},
    {"City", "City"},
    {"Pin", "Pin"},
    {"Phone", "Phone"},
    {"email", "Email"},
    {"AltAdd1", "Alternate Address"},
    {"AltAdd2", "Alternate Address (second line)"},
    {"AltCity", "Alternate City"},
    {"AltPin", "Alternate Pin"},
    {"AltPhone", "Alternate Phone"},
    {"DoctorType", "Doctor Type"},
    {"Specialist", "Department"},
    {"Qual", "Qualification"},
};

// Used for the typed and for the shown doctor alike, so both rows carry the same columns. A new
// column must be added here, in DoctorBoxes, in DoctorRecord and in doctorRecord.
db::Row rowOf(const DoctorRecord& d)
{
    return {{QStringLiteral("Name"), d.name},         {QStringLiteral("Code"), d.code},
            {QStringLiteral("Add1"), d.add1},         {QStringLiteral("Add2"), d.add2},
            {QStringLiteral("City"), d.city},         {QStringLiteral("Pin"), d.pin},
            {QStringLiteral("Phone"), d.phone},       {QStringLiteral("email"), d.email},
            {QStringLiteral("AltAdd1"), d.altAdd1},   {QStringLiteral("AltAdd2"), d.altAdd2},
            {QStringLiteral("AltCity"), d.altCity},   {QStringLiteral("AltPin"), d.altPin},
            {QStringLiteral("AltPhone"), d.altPhone}, {QStringLiteral("DoctorType"), d.doctorType},
            {QStringLiteral("Specialist"), d.specialist}, {QStringLiteral("Qual"), d.qual}};
}

// A doctor is known by his name; his values are named by their boxes.
db::ListRules doctorRules(const QString& name)
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    for (const auto& [column, caption] : DoctorBoxes) {
        rules.compared << QLatin1String(column);
        // Captions are keyed by the column name in lower case, for example "altadd1" for AltAdd1,
        // while the compared columns keep their spelling.
        rules.captions.insert(QString::fromLatin1(column).toLower(), QLatin1String(caption));
    }
    rules.nameOf = [](const db::Row&) { return QStringLiteral("the doctor"); };
    rules.valueOf = [](const db::Row& r) { return db::cellText(r.value(QStringLiteral("Name"))); };
    rules.notLoaded = [name](const db::Row&) {
        return QStringLiteral("The doctor %1 is stored: press Enter in the Name box to load him first. Nothing was "
                              "saved.")
            .arg(name);
    };
    return rules;
}

}  // namespace

std::optional<DoctorRecord> doctorRecord(db::Connection& c, const QString& name)
{
    const QList<db::Row> rows =
        db::readRows(c, schema::table(QStringLiteral("DoctorM")), QStringLiteral("Active = 'T' and trim(Name) = ?"),
                     {rt::trimBlanks(name)});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    // A null column becomes an empty text, and stored padding is removed, so the record holds what
    // the boxes show.
    const auto f = [&](const char* column) {
        const QVariant v = r.value(QLatin1String(column));
        return v.isNull() ? QString() : rt::trimBlanks(v.toString());
    };
    // Filled by position with texts throughout: the order must match the members of DoctorRecord,
    // as the compiler would not notice two that are swapped.
    return DoctorRecord{f("Name"),     f("Code"),    f("Add1"),    f("Add2"),    f("City"),     f("Pin"),
                        f("Phone"),    f("email"),   f("AltAdd1"), f("AltAdd2"), f("AltCity"),  f("AltPin"),
                        f("AltPhone"), f("DoctorType"), f("Specialist"), f("Qual")};
}

bool saveDoctor(db::Connection& c, const DoctorRecord& typed, const ShownDoctor* shown)
{
    // A doctor is known by his name without blanks around it, on either
    // engine; his code is stored as typed and compared without them, so
    // that "D1 " is the code D1.
    DoctorRecord d = typed;
    d.name = rt::trimBlanks(typed.name);
    const db::TableDef& table = schema::table(QStringLiteral("DoctorM"));
    db::Row row = rowOf(d);
    row.set(QStringLiteral("Active"), QStringLiteral("T"))
        .set(QStringLiteral("ICode"), 1)
        .set(QStringLiteral("DateUp"), Clock::today());
    // A value that does not fit throws here, before the save is set up. It is not caught, so the
    // caller gets the exception and not false.
    db::checkRow(table, row);
    db::ShownSave save;
    save.table = &table;
    save.variant = db::Replace::MarkMInsertTurnMToF;
    save.where = QStringLiteral("trim(Name) = ?");
    save.whereParams = {d.name};
    save.rules = doctorRules(d.name);
    save.what = QStringLiteral("the doctor %1").arg(d.name);
    save.reload = QStringLiteral("press Enter in the Name box to load the doctor again");
    // The shown name is compared as it stands, so the caller must hand it over already trimmed, as
    // loadDoctor does. A different name means the save is treated as not loaded.
    save.loaded = shown && shown->name == d.name;
    if (save.loaded && shown->record)
        save.shown << db::ShownRow{rowOf(*shown->record)};
    // Index 0 ties the typed row to the one shown row; -1 says there is none, either because
    // nothing was loaded or because the name had no row then.
    save.edited = {db::EditedRow{row, save.shown.isEmpty() ? -1 : 0}};
    // No other doctor may hold the code: tested under the save's lock, so
    // that no other workstation can take it in between.
    save.check = [&](db::Connection& conn, const QList<db::MergedRow>&, const QList<db::Row>&) {
        db::Recordset used =
            conn.execute(QStringLiteral("select count(*) from DoctorM where trim(Code) = ? and trim(Name) <> ?"),
                         {rt::trimBlanks(d.code), d.name});
        return used.number(0) > 0 ? QStringLiteral("code taken") : QString();
    };
    // The date is set again only on a merged row marked as mine.
    save.complete = [&](db::Row& r, const db::MergedRow& m, int) {
        if (m.mine)
            r.set(QStringLiteral("DateUp"), Clock::today());
    };
    return db::saveAsShown(c, save).isEmpty();  // false: the code is taken, nothing written
}

}  // namespace masters
