#pragma once

// The loads and the save of the department master ("Department Master",
// masters/departmentm.h). Each runs on an open connection; a database
// failure throws db::DbError.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace masters {

// The current departments' names in the order the table returns them, as
// the department master lists them.
QStringList storedDepartmentNames(db::Connection& c);

// A current department as the master shows it.
struct DepartmentRecord {
    QString code, hod;
    std::optional<double> advance;  // nothing when stored without a value
    QString type;
};
std::optional<DepartmentRecord> departmentByName(db::Connection& c, const QString& name);

// The department other than `name` that holds the code already; nothing
// when the code is free.
std::optional<QString> departmentCodeUsedBy(db::Connection& c, const QString& code, const QString& name);

// A department as the master saves it.
struct DepartmentInput {
    QString name, code, hod;
    QString advance;  // as typed: an empty text is 0, -1 stands for no advance
    QString type;     // empty when none is chosen
};
// The caption of the advance box, which names it in a refusal.
inline const QString AdvanceCaption = QStringLiteral("Ward Advance to be collected");
// What the master showed when Enter in the list loaded a department: the
// name and its current row then (nothing for a name that had none).
struct ShownDepartment {
    QString name;
    std::optional<DepartmentRecord> record;
};
// Replaces the department's current row. Returns the message of a refusal
// (nothing written): an advance that is not a number as typed ("1,500" is
// never stored as 1), a text too long for its column; empty when saved.
// With `shown` (the department was loaded under this name) the row is read
// again under the lock first: when another workstation changed it, removed
// it or made it since, nothing is written and db::ChangedElsewhere says so.
QString saveDepartment(db::Connection& c, const DepartmentInput& d, const ShownDepartment* shown = nullptr);

}  // namespace masters
