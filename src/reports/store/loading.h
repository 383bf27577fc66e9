#pragma once

#include "reports/store/reportdefinition.h"

#include <QString>
#include <QStringList>

namespace reports {

// The three reads behind the report window's selection bar. Each opens the
// window's connection C for its queries and closes it again, and shows its
// own message when the database fails.

// The sections of the current definitions, trimmed, each once, for the
// "Department" list. On a failure it shows "Detected Error 1005: Switching
// To Manual Control. " with the description and gives an empty list.
QStringList FillSections();

// The names of the current definitions of `section`, trimmed, ordered by
// name, for the "Report " list (which the caller clears and refills). On a
// failure it shows "Detected Error 1006: " with the description and gives
// an empty list.
QStringList ReportNamesOf(const QString& section);

// A pick in the "Department" list: the names of ReportNamesOf(section); it
// also sets the definition's FSection to `section` and empties its
// FreportName.
QStringList ListReportNames(const QString& section, ReportDefinition& def);

enum class LoadOutcome {
    Loaded,         // the whole definition was read
    DetailsFailed,  // its ReportM row was read, its ReportD rows could not be ("Detected Error 1010: ")
    NotFound,       // no name, or no current definition of that name
    Refused,        // "Incorrect Password"
    Failed,         // the ReportM row could not be read ("Detected Error 1008: ")
};

// Loads the current definition `name` into `def` when `typedPassword` (as
// typed, not trimmed) opens it: the installation's master password opens
// every definition, otherwise the definition's own stored password must
// match. The queries and the column and parameter lists are emptied first,
// whatever follows; a definition that is read replaces every list, and each
// single value whose row is missing keeps what it held. After Loaded or
// DetailsFailed the window selects def.FSection and def.FreportName in its
// lists (without running ListReportNames or another load). A load for the
// program's own printing entries (`forSystem`) opens every definition, as
// the master password does, without any password being typed.
LoadOutcome LoadDefinition(ReportDefinition& def, const QString& name, const QString& typedPassword,
                           bool forSystem = false);

}  // namespace reports
