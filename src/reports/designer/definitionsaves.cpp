/*
 * Puts the designer's questions and messages around the store's saves, exports and imports. A save
 * looks the name up, asks before overwriting, and writes under a SaveExpectation that tells the
 * store what the user believed to be there. If the name was taken in the meantime, the loop goes
 * round again and asks. After a successful save, a definition that shows a version takes over the
 * one just written, so its next save is compared with that.
 */
#include "reports/designer/definitionsaves.h"

#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/runtime.h"
#include "common/ui/msgbox.h"
#include "common/ui/steps.h"

namespace reports {

namespace {

// The version that `def` shows of the name it is saved under: none when it
// shows another name's, or none at all.
std::optional<StoredVersion> shownVersionOf(const ReportDefinition& def)
{
    // Trailing blanks do not count: "Stock " matches "Stock", but a definition loaded as "Stock"
    // and renamed "Stock2" gives none, so it is not compared with the old name's version.
    if (!def.shownVersion || def.shownVersion->name.isEmpty() ||
        rt::withoutTrailingBlanks(def.shownVersion->name) != rt::withoutTrailingBlanks(def.FreportName))
        return std::nullopt;
    return def.shownVersion;
}

}  // namespace

std::optional<StoredVersion> versionBeforeLoad(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    try {
        return storedVersion(name);
    } catch (const db::DbError&) {
        return std::nullopt;  // the load meets the same failure and says so
    }
}

SaveOutcome SaveDefinition(ReportDefinition& def)
{
    bool stored = false;
    if (!ui::runHandler([&] { stored = definitionNameStored(def.FreportName); }))
        return SaveOutcome::Failed;
    SaveExpectation expected;
    expected.shown = shownVersionOf(def);
    for (;;) {
        if (stored) {
            const QString question =
                QStringLiteral("Report [") + rt::trimBlanks(def.FreportName) + QStringLiteral("] Already Exists Overwrite ! ");
            if (ui::msgBox(question, ui::Buttons::OkCancel) != ui::Answer::Ok)
                return SaveOutcome::Cancelled;
        }
        // True only while the user has not been asked. A name that appears during the write gives
        // NameTaken, stored turns true, and after OK the second pass writes with nameFree false.
        expected.nameFree = !stored;
        SaveOutcome outcome = SaveOutcome::Failed;
        StoredVersion written;
        bool refused = false;
        const bool ran = ui::runHandler([&] {
            try {
                outcome = writeDefinition(def, expected, &written);
            } catch (const db::ChangedElsewhere&) {
                // Noted before the exception leaves the handler, since the result of runHandler
                // alone would not tell this refusal from another failure. It is therefore tested
                // ahead of ran.
                refused = true;
                throw;  // said in its own words
            }
        });
        if (refused)
            return SaveOutcome::ChangedElsewhere;
        if (!ran)
            return SaveOutcome::Failed;
        // Another designer saved the name first: it is stored now, and
        // written over only when the user says so.
        if (outcome == SaveOutcome::NameTaken) {
            stored = true;
            continue;
        }
        // A definition that shows no version stays without one.
        if (outcome == SaveOutcome::Saved && def.shownVersion)
            def.shownVersion = written;
        ui::msgBox(outcome == SaveOutcome::Blank ? QStringLiteral("Section or Report Name cannot be blank")
                                                 : QStringLiteral("Report Saved Successfully"));
        return outcome;
    }
}

SaveOutcome SaveDefinition(const ReportDefinition& def)
{
    // The copy is not const, so the call below picks the other overload instead of calling this
    // one again. The version written ends with the copy.
    ReportDefinition copy = def;
    return SaveDefinition(copy);
}

bool ExportDefinition(const ReportDefinition& def)
{
    // A returned value is the reason for failure; an empty optional means the script was written.
    if (const std::optional<QString> reason = exportScript(def)) {
        ui::msgBox(QStringLiteral("Detected Error 1002: ") + *reason);
        return false;
    }
    return true;
}

bool ImportScript(const QString& folder, const QString& fileName, QString& lineBuffer)
{
    // The same path is run and then named in the message, so the user sees which script was
    // applied.
    const QString path = scriptPath(folder, fileName);
    if (const std::optional<QString> reason = importScript(path, lineBuffer)) {
        ui::msgBox(QStringLiteral("Detected Error 1008: ") + *reason);
        return false;
    }
    ui::msgBox(path + QStringLiteral(" - Updated Successfully"));
    return true;
}

}  // namespace reports
