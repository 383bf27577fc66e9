#pragma once

// The load and the save of the doctor master ("Doctor Master",
// masters/doctorm.h). Each runs on an open connection; a database failure
// throws db::DbError. The choice lists are the masters' (masters/lookups.h).

#include "common/db/connection.h"

#include <QString>

#include <optional>

namespace masters {

// A doctor's row of DoctorM, its texts as stored (trimmed).
struct DoctorRecord {
    QString name, code;
    QString add1, add2, city, pin, phone, email;
    QString altAdd1, altAdd2, altCity, altPin, altPhone;
    QString doctorType, specialist, qual;
};

// The current row of a doctor of that name; nothing when none.
std::optional<DoctorRecord> doctorRecord(db::Connection& c, const QString& name);

// What the master showed when it loaded a doctor by name: the name and the
// current row then (nothing for a name that had none).
struct ShownDoctor {
    QString name;
    std::optional<DoctorRecord> record;
};

// Replaces the doctor's rows with `d` as his current row, in one
// transaction with the test that no other doctor holds the code, so that no
// other workstation can take it in between. False when the code is taken
// (nothing written). With `shown` (the doctor was loaded under this name)
// the row is read again under the lock first: when another workstation
// changed it, removed it or made it since, nothing is written and
// db::ChangedElsewhere says so.
bool saveDoctor(db::Connection& c, const DoctorRecord& d, const ShownDoctor* shown = nullptr);

}  // namespace masters
