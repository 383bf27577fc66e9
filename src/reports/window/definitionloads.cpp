#include "reports/window/definitionloads.h"

#include "common/db/dberror.h"
#include "common/ui/msgbox.h"

namespace reports {

QStringList FillSections()
{
    try {
        return readSections();
    } catch (const db::DbError& e) {
        ui::msgBox(QStringLiteral("Detected Error 1005: Switching To Manual Control. ") + e.description());
        return {};
    }
}

QStringList ReportNamesOf(const QString& section)
{
    try {
        return readReportNames(section);
    } catch (const db::DbError& e) {
        ui::msgBox(QStringLiteral("Detected Error 1006: ") + e.description());
        return {};
    }
}

QStringList ListReportNames(const QString& section, ReportDefinition& def)
{
    QStringList names = ReportNamesOf(section);
    def.FreportName.clear();
    def.FSection = section;
    return names;
}

LoadOutcome LoadDefinition(ReportDefinition& def, const QString& name, const QString& typedPassword, bool forSystem)
{
    const DefinitionRead read = readDefinition(def, name, typedPassword, forSystem);
    switch (read.outcome) {
    case LoadOutcome::Refused:
        ui::msgBox(read.reason.isEmpty() ? QStringLiteral("Incorrect Password") : read.reason);
        break;
    case LoadOutcome::Failed:
        ui::msgBox(QStringLiteral("Detected Error 1008: ") + read.reason);
        break;
    case LoadOutcome::DetailsFailed:
        ui::msgBox(QStringLiteral("Detected Error 1010: ") + read.reason);
        break;
    case LoadOutcome::Loaded:
    case LoadOutcome::NotFound:
        break;
    }
    return read.outcome;
}

}  // namespace reports
