#pragma once

// The lists and lookups of the admission form, each trimmed and, where the
// form keeps a list in alphabetical order, sorted as such a list sorts
// (letter case ignored).

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace inpatient {

// Every category that has a current ward.
QStringList admissionCategories(db::Connection& c);
// The in-patient wards (NoofBeds not 0) of a category.
QStringList inpatientWards(db::Connection& c, const QString& company);
// The free bed numbers of a ward, one entry per current bed row whatever its
// category, so a number the ward has in two categories is listed twice.
QStringList freeBeds(db::Connection& c, const QString& ward);
// The current doctors' names.
QStringList admissionDoctors(db::Connection& c);
// The department (Specialist) of a current doctor, or nothing.
std::optional<QString> doctorDepartment(db::Connection& c, const QString& doctor);

}  // namespace inpatient
