#include "reports/designer/definitionsaves.h"

#include "common/runtime.h"
#include "common/ui/msgbox.h"
#include "common/ui/steps.h"

namespace reports {

SaveOutcome SaveDefinition(const ReportDefinition& def)
{
    bool stored = false;
    if (!ui::runHandler([&] { stored = definitionNameStored(def.FreportName); }))
        return SaveOutcome::Failed;
    if (stored) {
        const QString question =
            QStringLiteral("Report [") + rt::trimBlanks(def.FreportName) + QStringLiteral("] Already Exists Overwrite ! ");
        if (ui::msgBox(question, ui::Buttons::OkCancel) != ui::Answer::Ok)
            return SaveOutcome::Cancelled;
    }
    SaveOutcome outcome = SaveOutcome::Failed;
    if (!ui::runHandler([&] { outcome = writeDefinition(def); }))
        return SaveOutcome::Failed;
    ui::msgBox(outcome == SaveOutcome::Blank ? QStringLiteral("Section or Report Name cannot be blank")
                                             : QStringLiteral("Report Saved Successfully"));
    return outcome;
}

bool ExportDefinition(const ReportDefinition& def)
{
    if (const std::optional<QString> reason = exportScript(def)) {
        ui::msgBox(QStringLiteral("Detected Error 1002: ") + *reason);
        return false;
    }
    return true;
}

bool ImportScript(const QString& folder, const QString& fileName, QString& lineBuffer)
{
    const QString path = scriptPath(folder, fileName);
    if (const std::optional<QString> reason = importScript(path, lineBuffer)) {
        ui::msgBox(QStringLiteral("Detected Error 1008: ") + *reason);
        return false;
    }
    ui::msgBox(path + QStringLiteral(" - Updated Successfully"));
    return true;
}

}  // namespace reports
