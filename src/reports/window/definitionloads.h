#pragma once

#include "reports/store/loading.h"

#include <QString>
#include <QStringList>

namespace reports {

// The three reads behind the report window's selection bar, with the
// messages the user gets when the store fails them.

// The sections for the "Department" list. On a failure it shows "Detected
// Error 1005: Switching To Manual Control. " with the description and gives
// an empty list.
QStringList FillSections();

// The names of the current definitions of `section`, for the "Report "
// list (which the caller clears and refills). On a failure it shows
// "Detected Error 1006: " with the description and gives an empty list.
QStringList ReportNamesOf(const QString& section);

// A pick in the "Department" list: the names of ReportNamesOf(section); it
// also sets the definition's FSection to `section` and empties its
// FreportName.
QStringList ListReportNames(const QString& section, ReportDefinition& def);

// Loads the definition `name` into `def` (see readDefinition) and shows why
// it could not: "Incorrect Password" (or how long the master password is
// locked), "Detected Error 1008: " or "Detected Error 1010: " with the
// description. After Loaded or DetailsFailed the window selects
// def.FSection and def.FreportName in its lists (without running
// ListReportNames or another load). A definition whose shown version is
// kept (reports/designer/definitionsaves.h) then shows the version loaded.
LoadOutcome LoadDefinition(ReportDefinition& def, const QString& name, const QString& typedPassword,
                           bool forSystem = false);

}  // namespace reports
