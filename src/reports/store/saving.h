#pragma once

#include "reports/store/reportdefinition.h"

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace reports {

enum class SaveOutcome {
    Saved,             // "Report Saved Successfully"
    Cancelled,         // the overwrite question was not answered OK
    Blank,             // "Section or Report Name cannot be blank"
    Failed,            // a value too long or a database failure, shown as "ERROR No.: "
    NameTaken,         // a name stored nowhere when the save began was saved meanwhile: nothing written
    ChangedElsewhere,  // the version shown was replaced meanwhile: nothing written, the refusal shown
};

// The two steps of a save, on the report window's connection C. A failure
// is thrown (db::DbError, or the error of a value too long for its column)
// and never shown: the designer asks and tells the user
// (reports/designer/definitionsaves.h).

// Whether any stored row, current or not, bears the name `name`: a save
// under it replaces a definition, which the user is asked about first.
bool definitionNameStored(const QString& name);

// The current version of a name as it is stored (see StoredVersion).
StoredVersion storedVersion(db::Connection& c, const QString& name);
StoredVersion storedVersion(const QString& name);

// What a save expects to find under the name when it writes.
struct SaveExpectation {
    // The name was stored nowhere when the save began (the user was not
    // asked to overwrite it): a version saved meanwhile gives NameTaken.
    bool nameFree = false;
    // The version the designer shows: when another version is current now,
    // db::ChangedElsewhere is thrown.
    std::optional<StoredVersion> shown;
};

// The steps of a save that mark rows, in ReportM or ReportD (`table`),
// inside the caller's transaction: every row of the name `name` takes the
// mark `active`, whatever trailing blanks either side has (a save
// supersedes the earlier rows with 'F'); the staged rows ('S') become
// current ('T'). A mark longer than its column is refused (db::DbError).
void markRowsOfName(db::Connection& c, const QString& table, const QString& name, const QString& active);
void makeStagedCurrent(db::Connection& c, const QString& table);

// Stores `def` as the new current version of its name: refuses an empty
// section or name (Blank) and any value longer than its column, then in one
// transaction checks `expected`, supersedes every row of the name, writes
// the new version and makes it current (Saved). A failure or a refusal
// leaves the previous version current. The definition itself is not
// changed; `written`, when given, receives the version as stored by the
// save.
SaveOutcome writeDefinition(const ReportDefinition& def, const SaveExpectation& expected = {},
                            StoredVersion* written = nullptr);
// The same on an open connection (another workstation's save, in tests).
SaveOutcome writeDefinition(db::Connection& c, const ReportDefinition& def, const SaveExpectation& expected = {},
                            StoredVersion* written = nullptr);

}  // namespace reports
