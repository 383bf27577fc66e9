/*
 * Saves a report definition as a new version of its name in ReportM and ReportD, and reads back
 * the version that is current. The rows are built and checked for width first; then one
 * transaction checks what the caller expected to find, marks the name's old rows 'F', inserts the
 * new ones as 'S' and turns 'S' into 'T'. Readers take only 'T' rows, so that last step makes the
 * new version visible. A version is compared by its rows as texts, so the reading order has to be
 * the same each time.
 */
#include "reports/store/saving.h"

#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/namedrow.h"
#include "common/db/transaction.h"
#include "common/db/wholeversion.h"
#include "common/runtime.h"
#include "reports/store/storedrows.h"
#include "schema/tables.h"

namespace reports {

namespace {

// Counts rows whatever their Active mark, so a name with only superseded rows is still taken.
bool nameStored(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(QStringLiteral("select count(*) from ReportM where ") + SameName, {name});
    return !rs.eof() && rs.number(0) > 0;
}

// The current rows of a name in ReportM or ReportD, every column read by its
// name, in `order`.
QList<db::Row> currentRows(db::Connection& c, const QString& table, const QString& name, const QString& order)
{
    // `order` becomes part of the SQL text, so it must be a column list fixed in the code; only
    // the name is bound.
    return db::readRows(c, schema::table(table), QStringLiteral("Active = 'T' and %1 order by %2").arg(SameName, order),
                        {name});
}

// Each row as one text, its values in the table's column order.
QStringList rowTexts(const QList<db::Row>& rows)
{
    QStringList texts;
    for (const db::Row& row : rows) {
        QStringList values;
        // A missing value gets a word of its own so that it differs from an empty text: "a",
        // missing, empty gives "a|<null>|".
        for (const auto& [column, v] : row.values())
            values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        texts << values.join(QLatin1Char('|'));
    }
    return texts;
}

// The versions in the refusal's words: when each was saved, as far as the
// time of day tells them apart.
QStringList versionChanges(const StoredVersion& shown, const StoredVersion& now)
{
    const auto said = [](const StoredVersion& v) {
        return v.rows.isEmpty() ? QString() : QStringLiteral("saved at %1").arg(v.savedAt);
    };
    // Two versions saved at the same time of day read alike here, and the list is then empty even
    // if their rows differ.
    if (said(shown) == said(now))
        return {};
    return {db::changeText(QStringLiteral("its stored version"), said(shown), said(now))};
}

}  // namespace

bool definitionNameStored(const QString& name)
{
    db::OpenScope c(db::D().C());
    return nameStored(*c, name);
}

StoredVersion storedVersion(db::Connection& c, const QString& name)
{
    StoredVersion v;
    v.name = name;
    const QList<db::Row> master = currentRows(c, QStringLiteral("ReportM"), name, QStringLiteral("Section, Code, Icode"));
    // Sorting down to Detail keeps rows with equal keys in a steady order, so an unchanged version
    // gives equal texts at each reading.
    const QList<db::Row> details = currentRows(c, QStringLiteral("ReportD"), name,
                                               QStringLiteral("FldName, Sl, Times, Code, ICode, RFCode, Detail"));
    v.rows = rowTexts(master) + rowTexts(details);
    // writeVersion puts the time of the save in ReportM's Code; the rows of ReportD hold "REC"
    // there instead.
    if (!master.isEmpty())
        v.savedAt = rt::trimBlanks(rt::valueText(master.first().value(QStringLiteral("Code"))));
    return v;
}

StoredVersion storedVersion(const QString& name)
{
    db::OpenScope c(db::D().C());
    return storedVersion(*c, name);
}

namespace {

// The version's rows, checked against their columns before anything is
// opened or written.
struct Version {
    std::vector<StoredRow> rows;
    db::Row master;
};

Version checkedVersion(const ReportDefinition& def)
{
    Version v{definitionRows(def), reportMRow(def)};
    checkWidths(v.rows, v.master);
    return v;
}

SaveOutcome writeVersion(db::Connection& c, const ReportDefinition& def, const Version& version,
                         const SaveExpectation& expected, StoredVersion* written)
{
    const db::TableDef& tableD = schema::table(QStringLiteral("ReportD"));
    const db::TableDef& tableM = schema::table(QStringLiteral("ReportM"));
    // Opened before the checks, so that they and the writes belong to one transaction; a return
    // before the commit stores nothing.
    db::SaveTransaction tx(c, {QStringLiteral("ReportM"), QStringLiteral("ReportD")});
    // Nothing is written over a version that the user has not seen.
    if (expected.nameFree && nameStored(c, def.FreportName))
        return SaveOutcome::NameTaken;
    if (expected.shown) {
        // Filled by `shown.now` and read by `shown.changes`, which therefore has the stored
        // version to describe only after `now` has run.
        StoredVersion now;
        db::WholeVersion shown;
        shown.what = QStringLiteral("the report %1").arg(rt::trimBlanks(def.FreportName));
        shown.reload = QStringLiteral("choose the report again in the Report list to load the version stored now");
        shown.opened = expected.shown->rows;
        shown.now = [&](db::Connection& conn) {
            now = storedVersion(conn, def.FreportName);
            return now.rows;
        };
        shown.changes = [&](const QStringList&) { return versionChanges(*expected.shown, now); };
        db::requireWholeVersion(c, shown);
    }
    // The highest number is reused, not raised, so Icode does not tell versions apart; the Active
    // mark does.
    const int icode = highestIcode(c);
    // Every earlier row of the name is superseded, whatever its state.
    markRowsOfName(c, QStringLiteral("ReportD"), def.FreportName, QStringLiteral("F"));
    markRowsOfName(c, QStringLiteral("ReportM"), def.FreportName, QStringLiteral("F"));
    // Inserted only after the old rows are marked: markRowsOfName goes by name alone and would
    // turn these to 'F' as well.
    for (const StoredRow& r : version.rows)
        db::insertRow(c, tableD,
                      {{QStringLiteral("Active"), QStringLiteral("S")},
                       {QStringLiteral("Code"), QStringLiteral("REC")},
                       {QStringLiteral("ICode"), icode},
                       {QStringLiteral("RFCode"), 1},
                       {QStringLiteral("Name"), def.FreportName},
                       {QStringLiteral("Sl"), r.sl},
                       {QStringLiteral("Times"), r.times},
                       {QStringLiteral("FldName"), r.key},
                       {QStringLiteral("Detail"), r.detail}});
    db::Row m = version.master;
    m.set(QStringLiteral("Active"), QStringLiteral("S"))
        .set(QStringLiteral("Code"), saveTimeText())
        .set(QStringLiteral("Icode"), icode);
    db::insertRow(c, tableM, m);
    makeStagedCurrent(c, QStringLiteral("ReportD"));
    makeStagedCurrent(c, QStringLiteral("ReportM"));
    // Read after the staged rows became 'T', since storedVersion sees no others, and before the
    // commit, so that it is this save's version.
    if (written)
        *written = storedVersion(c, def.FreportName);
    tx.commit();
    return SaveOutcome::Saved;
}

}  // namespace

void markRowsOfName(db::Connection& c, const QString& table, const QString& name, const QString& active)
{
    const db::TableDef& t = schema::table(table);
    db::checkValue(t, QStringLiteral("Active"), active);
    // The mark is bound first and the name second, as their placeholders stand in the statement.
    c.execute(QStringLiteral("update %1 set Active = ? where ").arg(t.name) + SameName, {active, name});
}

void makeStagedCurrent(db::Connection& c, const QString& table)
{
    // No name is asked for: every 'S' row of the table becomes current, so a caller must stage
    // only what it means to publish.
    c.execute(QStringLiteral("update %1 set Active = 'T' where Active = 'S'").arg(schema::table(table).name));
}

SaveOutcome writeDefinition(const ReportDefinition& def, const SaveExpectation& expected, StoredVersion* written)
{
    if (def.FSection.isEmpty() || def.FreportName.isEmpty())
        return SaveOutcome::Blank;
    // Done before the connection is opened, so a value that is too long throws without reaching
    // the database.
    const Version version = checkedVersion(def);
    db::OpenScope c(db::D().C());
    return writeVersion(*c, def, version, expected, written);
}

SaveOutcome writeDefinition(db::Connection& c, const ReportDefinition& def, const SaveExpectation& expected,
                            StoredVersion* written)
{
    if (def.FSection.isEmpty() || def.FreportName.isEmpty())
        return SaveOutcome::Blank;
    return writeVersion(c, def, checkedVersion(def), expected, written);
}

}  // namespace reports
