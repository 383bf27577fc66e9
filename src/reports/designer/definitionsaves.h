#pragma once

#include "reports/store/saving.h"
#include "reports/store/script.h"

#include <QString>

#include <optional>

namespace reports {

// The designer's Save, "Create Report" and "Load Report": the store's
// writes with the questions and messages the user gets around them. Tests
// and the tools that save a definition as the designer does call these.

// Saves `def` as the new current version of its name: asks before
// replacing a name that any stored row bears ("Report [name] Already
// Exists Overwrite ! ", OK or Cancel), refuses an empty section or name
// ("Section or Report Name cannot be blank"), shows a failure ("ERROR No.:
// " and the description) or "Report Saved Successfully".
// When `def` shows a stored version of its name (shownVersion) and
// another workstation has saved the name since, nothing is written and the
// refusal says so (ChangedElsewhere); the definition stays as it is. A name
// stored nowhere when the save began that another workstation saves before
// this one writes is asked about as any stored name is, and written over
// only after OK. A definition that keeps the version it shows (the report
// window's) keeps the one its save wrote.
SaveOutcome SaveDefinition(ReportDefinition& def);
// The same for a definition that keeps nothing of the save (a tool's).
SaveOutcome SaveDefinition(const ReportDefinition& def);

// For a load of `name`: the version stored now, read before the definition
// is, so that a save between the two is taken for a change (nothing when it
// cannot be read).
std::optional<StoredVersion> versionBeforeLoad(const QString& name);

// Writes the script of `def` into the output file t.prn; when the output
// folder refuses it or the file cannot be written it shows "Detected Error
// 1002: " with the reason and returns false. The caller shows the file in the viewer and closes the
// designer.
bool ExportDefinition(const ReportDefinition& def);

// Runs the script in `folder`/`fileName` (see importScript) and shows the
// path followed by " - Updated Successfully", or "Detected Error 1008: "
// and why it did not run.
bool ImportScript(const QString& folder, const QString& fileName, QString& lineBuffer);

}  // namespace reports
