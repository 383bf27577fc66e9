#pragma once

#include "reports/store/reportdefinition.h"

namespace reports {

enum class SaveOutcome {
    Saved,      // "Report Saved Successfully"
    Cancelled,  // the overwrite question was not answered OK
    Blank,      // "Section or Report Name cannot be blank"
    Failed,     // a value too long or a database failure, shown as "ERROR No.: "
};

// The two steps of a save, on the report window's connection C. A failure
// is thrown (db::DbError, or the error of a value too long for its column)
// and never shown: the designer asks and tells the user
// (reports/designer/definitionsaves.h).

// Whether any stored row, current or not, bears the name `name`: a save
// under it replaces a definition, which the user is asked about first.
bool definitionNameStored(const QString& name);

// Stores `def` as the new current version of its name: refuses an empty
// section or name (Blank) and any value longer than its column, then in one
// transaction supersedes every row of the name, writes the new version and
// makes it current (Saved). A failure leaves the previous version current.
// The definition itself is not changed.
SaveOutcome writeDefinition(const ReportDefinition& def);

}  // namespace reports
