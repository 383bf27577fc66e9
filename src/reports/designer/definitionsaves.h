#pragma once

#include "reports/store/saving.h"
#include "reports/store/script.h"

#include <QString>

namespace reports {

// The designer's Save, "Create Report" and "Load Report": the store's
// writes with the questions and messages the user gets around them. Tests
// and the tools that save a definition as the designer does call these.

// Saves `def` as the new current version of its name: asks before
// replacing a name that any stored row bears ("Report [name] Already
// Exists Overwrite ! ", OK or Cancel), refuses an empty section or name
// ("Section or Report Name cannot be blank"), shows a failure ("ERROR No.:
// " and the description) or "Report Saved Successfully".
SaveOutcome SaveDefinition(const ReportDefinition& def);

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
