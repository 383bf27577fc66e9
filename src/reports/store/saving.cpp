#include "reports/store/saving.h"

#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/ui/msgbox.h"
#include "common/ui/steps.h"
#include "reports/store/storedrows.h"
#include "schema/tables.h"

namespace reports {

namespace {

bool nameIsStored(const QString& name)
{
    db::OpenScope c(db::D().C());
    db::Recordset rs = c->execute(QStringLiteral("select count(*) from ReportM where rtrim(Name) = rtrim(?)"), {name});
    return !rs.eof() && rs.number(0) > 0;
}

}  // namespace

SaveOutcome SaveDefinition(const ReportDefinition& def)
{
    bool stored = false;
    if (!ui::runHandler([&] { stored = nameIsStored(def.FreportName); }))
        return SaveOutcome::Failed;
    if (stored) {
        const QString question =
            QStringLiteral("Report [") + rt::trimBlanks(def.FreportName) + QStringLiteral("] Already Exists Overwrite ! ");
        if (ui::msgBox(question, ui::Buttons::OkCancel) != ui::Answer::Ok)
            return SaveOutcome::Cancelled;
    }
    if (def.FSection.isEmpty() || def.FreportName.isEmpty()) {
        ui::msgBox(QStringLiteral("Section or Report Name cannot be blank"));
        return SaveOutcome::Blank;
    }

    const bool saved = ui::runHandler([&] {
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
    });
    if (!saved)
        return SaveOutcome::Failed;
    ui::msgBox(QStringLiteral("Report Saved Successfully"));
    return SaveOutcome::Saved;
}

}  // namespace reports
