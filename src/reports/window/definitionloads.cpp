/*
 * Stands between the store's reads and the report window, so that a failed read becomes a message
 * box and a plain result. The two list reads catch db::DbError and give an empty list;
 * LoadDefinition catches nothing itself and picks its message from the outcome that readDefinition
 * returns. The caller's ReportDefinition is the state they share: listing a section's names resets
 * its selection, and a load fills it and may renew the version it shows.
 */
#include "reports/window/definitionloads.h"

#include "common/db/dberror.h"
#include "common/ui/msgbox.h"
#include "reports/designer/definitionsaves.h"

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
    // Runs even when the names could not be read: the definition then has the new section and no
    // report name, beside an empty list.
    def.FreportName.clear();
    def.FSection = section;
    return names;
}

LoadOutcome LoadDefinition(ReportDefinition& def, const QString& name, const QString& typedPassword, bool forSystem)
{
    // Read first: a save that comes between the two reads shows as a change.
    // Only a definition that keeps the version it shows (the window's) asks.
    const bool keeps = def.shownVersion.has_value();
    const std::optional<StoredVersion> version = keeps ? versionBeforeLoad(name) : std::nullopt;
    const DefinitionRead read = readDefinition(def, name, typedPassword, forSystem);
    // Refused, Failed and NotFound leave shownVersion as it was. Where no version was found, a
    // default StoredVersion is put in rather than nullopt, so that the definition still counts as
    // keeping its version at the next load.
    if (keeps && (read.outcome == LoadOutcome::Loaded || read.outcome == LoadOutcome::DetailsFailed))
        def.shownVersion = version.value_or(StoredVersion());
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
