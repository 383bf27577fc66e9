#include "reports/store/saving.h"

#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "reports/store/storedrows.h"
#include "schema/tables.h"

namespace reports {

bool definitionNameStored(const QString& name)
{
    db::OpenScope c(db::D().C());
    db::Recordset rs = c->execute(QStringLiteral("select count(*) from ReportM where rtrim(Name) = rtrim(?)"), {name});
    return !rs.eof() && rs.number(0) > 0;
}

SaveOutcome writeDefinition(const ReportDefinition& def)
{
    if (def.FSection.isEmpty() || def.FreportName.isEmpty())
        return SaveOutcome::Blank;

    const std::vector<StoredRow> rows = definitionRows(def);
    const QStringList master = reportMValues(def);
    checkWidths(rows, master);

    const db::TableDef& tableD = schema::table(QStringLiteral("ReportD"));
    const db::TableDef& tableM = schema::table(QStringLiteral("ReportM"));
    db::OpenScope c(db::D().C());
    db::SaveTransaction tx(*c, {QStringLiteral("ReportM"), QStringLiteral("ReportD")});
    const int icode = highestIcode(*c);
    // Every earlier row of the name is superseded, whatever its state.
    c->execute(QStringLiteral("update ReportD set Active = 'F' where rtrim(Name) = rtrim(?)"), {def.FreportName});
    c->execute(QStringLiteral("update ReportM set Active = 'F' where rtrim(Name) = rtrim(?)"), {def.FreportName});
    for (const StoredRow& r : rows)
        db::insertRow(*c, tableD,
                      {QStringLiteral("S"), QStringLiteral("REC"), icode, 1, def.FreportName, r.sl, r.times, r.key,
                       r.detail});
    QVariantList m{QStringLiteral("S"), saveTimeText(), icode};
    for (const QString& v : master)
        m << v;
    db::insertRow(*c, tableM, m);
    c->execute(QStringLiteral("update ReportD set Active = 'T' where Active = 'S'"));
    c->execute(QStringLiteral("update ReportM set Active = 'T' where Active = 'S'"));
    tx.commit();
    return SaveOutcome::Saved;
}

}  // namespace reports
