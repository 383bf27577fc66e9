#include "reports/store/saving.h"

#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "reports/store/storedrows.h"
#include "schema/tables.h"

namespace reports {

namespace {

// Names match whatever trailing blanks either side has.
const QString SameName = QStringLiteral("rtrim(Name) = rtrim(?)");

bool nameStored(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(QStringLiteral("select count(*) from ReportM where ") + SameName, {name});
    return !rs.eof() && rs.number(0) > 0;
}

QStringList rowTexts(const db::Recordset& rs)
{
    QStringList rows;
    for (const QVariantList& row : rs.rows()) {
        QStringList values;
        for (const QVariant& v : row)
            values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// The versions in the refusal's words: when each was saved, as far as the
// time of day tells them apart.
QStringList versionChanges(const StoredVersion& shown, const StoredVersion& now)
{
    const auto said = [](const StoredVersion& v) {
        return v.rows.isEmpty() ? QString() : QStringLiteral("saved at %1").arg(v.savedAt);
    };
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
    const db::Recordset master = c.execute(
        QStringLiteral("select * from ReportM where Active = 'T' and ") + SameName +
            QStringLiteral(" order by Section, Code, Icode"),
        {name});
    const db::Recordset details = c.execute(
        QStringLiteral("select * from ReportD where Active = 'T' and ") + SameName +
            QStringLiteral(" order by FldName, Sl, Times, Code, ICode, RFCode, Detail"),
        {name});
    v.rows = rowTexts(master) + rowTexts(details);
    if (!master.eof())
        v.savedAt = master.textOr(1);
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
    QStringList master;
};

Version checkedVersion(const ReportDefinition& def)
{
    Version v{definitionRows(def), reportMValues(def)};
    checkWidths(v.rows, v.master);
    return v;
}

SaveOutcome writeVersion(db::Connection& c, const ReportDefinition& def, const Version& version,
                         const SaveExpectation& expected, StoredVersion* written)
{
    const db::TableDef& tableD = schema::table(QStringLiteral("ReportD"));
    const db::TableDef& tableM = schema::table(QStringLiteral("ReportM"));
    db::SaveTransaction tx(c, {QStringLiteral("ReportM"), QStringLiteral("ReportD")});
    // Nothing is written over a version that the user has not seen.
    if (expected.nameFree && nameStored(c, def.FreportName))
        return SaveOutcome::NameTaken;
    if (expected.shown) {
        const StoredVersion now = storedVersion(c, def.FreportName);
        if (now.rows != expected.shown->rows)
            throw db::ChangedElsewhere(QStringLiteral("the report %1").arg(rt::trimBlanks(def.FreportName)),
                                       versionChanges(*expected.shown, now),
                                       QStringLiteral("choose the report again in the Report list to load the "
                                                      "version stored now"));
    }
    const int icode = highestIcode(c);
    // Every earlier row of the name is superseded, whatever its state.
    c.execute(QStringLiteral("update ReportD set Active = 'F' where ") + SameName, {def.FreportName});
    c.execute(QStringLiteral("update ReportM set Active = 'F' where ") + SameName, {def.FreportName});
    for (const StoredRow& r : version.rows)
        db::insertRow(c, tableD,
                      {QStringLiteral("S"), QStringLiteral("REC"), icode, 1, def.FreportName, r.sl, r.times, r.key,
                       r.detail});
    QVariantList m{QStringLiteral("S"), saveTimeText(), icode};
    for (const QString& v : version.master)
        m << v;
    db::insertRow(c, tableM, m);
    c.execute(QStringLiteral("update ReportD set Active = 'T' where Active = 'S'"));
    c.execute(QStringLiteral("update ReportM set Active = 'T' where Active = 'S'"));
    if (written)
        *written = storedVersion(c, def.FreportName);
    tx.commit();
    return SaveOutcome::Saved;
}

}  // namespace

SaveOutcome writeDefinition(const ReportDefinition& def, const SaveExpectation& expected, StoredVersion* written)
{
    if (def.FSection.isEmpty() || def.FreportName.isEmpty())
        return SaveOutcome::Blank;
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
