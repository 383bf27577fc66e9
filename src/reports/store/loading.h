#pragma once

#include "reports/store/reportdefinition.h"

#include <QString>
#include <QStringList>

namespace reports {

// The reads behind the report window's selection bar. Each opens the
// window's connection C for its queries and closes it again. A failure is
// given back, never shown: the window tells the user (reports/window/
// definitionloads.h).

// The sections of the current definitions, trimmed, each once, for the
// "Department" list. A database failure is thrown as db::DbError.
QStringList readSections();

// The names of the current definitions of `section`, trimmed, ordered by
// name, for the "Report " list. A database failure is thrown as db::DbError.
QStringList readReportNames(const QString& section);

enum class LoadOutcome {
    Loaded,         // the whole definition was read
    DetailsFailed,  // its ReportM row was read, its ReportD rows could not be ("Detected Error 1010: ")
    NotFound,       // no name, or no current definition of that name
    Refused,        // "Incorrect Password"
    Failed,         // the ReportM row could not be read ("Detected Error 1008: ")
};

struct DefinitionRead {
    LoadOutcome outcome = LoadOutcome::NotFound;
    // DetailsFailed and Failed: the database's description. Refused: how
    // long the master password is locked after failed tries, or why a
    // stored password that is no digest opens nothing; empty otherwise.
    QString reason;
};

// Reads the current definition `name` into `def` when `typedPassword` (as
// typed, not trimmed) opens it: the installation's master password opens
// every definition, otherwise the definition's own stored password must
// match (password::matchesStoredForm). A stored password that is no digest
// opens nothing, and the refusal says why (plainPasswordRefusal). The queries and the column and parameter lists are emptied first,
// whatever follows; a definition that is read replaces every list, and each
// single value whose row is missing keeps what it held. A read for the
// program's own printing entries (`forSystem`) opens every definition, as
// the master password does, without any password being typed.
// Why a definition whose stored password is no digest (password::isPlain)
// is refused: it opens with the master password, and a save in the designer
// stores its password as a digest.
QString plainPasswordRefusal();

DefinitionRead readDefinition(ReportDefinition& def, const QString& name, const QString& typedPassword,
                              bool forSystem = false);

}  // namespace reports
