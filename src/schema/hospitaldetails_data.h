#pragma once

// The hospital's identity row of HospitalM, as "Hospital Details"
// (schema/hospitaldetails.h) shows and saves it and the main window heads
// itself with it. Each runs on an open connection; a database failure
// throws db::DbError.

#include "common/db/connection.h"

#include <QString>

#include <optional>

namespace schema {

struct HospitalIdentity {
    QString name, add1, add2, email;
};

// The first current row; nothing when there is none.
std::optional<HospitalIdentity> hospitalIdentity(db::Connection& c);
// The hospital's name; nothing when there is no current row or no name.
std::optional<QString> hospitalName(db::Connection& c);
// Stores the identity as the current row, keeping the rows there are.
void saveHospitalIdentity(db::Connection& c, const HospitalIdentity& h);
// The same for "Hospital Details", which showed `shown` (as hospitalIdentity
// read it when the screen loaded; nothing when there was no row): refused
// with db::ChangedElsewhere, before anything is written, when another
// workstation has stored other details since, or the first ones.
void saveHospitalIdentity(db::Connection& c, const HospitalIdentity& h, const std::optional<HospitalIdentity>& shown);
// Stores the identity as saveHospitalIdentity(c, h) does, inside a save
// transaction of the caller's that locks HospitalM (`--first-day` writes it
// together with su's rights); nothing is committed or rolled back here.
void writeHospitalIdentity(db::Connection& c, const HospitalIdentity& h);

}  // namespace schema
