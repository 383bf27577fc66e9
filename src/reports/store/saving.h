#pragma once

#include "reports/store/reportdefinition.h"

namespace reports {

enum class SaveOutcome {
    Saved,      // "Report Saved Successfully"
    Cancelled,  // the overwrite question was not answered OK
    Blank,      // "Section or Report Name cannot be blank"
    Failed,     // a value too long or a database failure, shown as "ERROR No.: "
};

// Stores `def` as the new current version of its name, on the report
// window's connection C: asks before replacing a name that any stored row
// bears, refuses an empty section or name and any value longer than its
// column, then in one transaction supersedes every row of the name, writes
// the new version and makes it current. A failure leaves the previous
// version current. The definition itself is not changed.
SaveOutcome SaveDefinition(const ReportDefinition& def);

}  // namespace reports
