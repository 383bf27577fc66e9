#pragma once

// The master lists that screens of every folder choose from: categories and
// their wards, doctors, departments, doctor types and visit types. Each
// reads the current rows (Active 'T') on an open connection and gives one
// trimmed entry per row returned (a select of distinct names lists a name
// once), a Null left out; `how` says whether the screen lists them in the
// order the database returns them, which is by name, or sorted as a sorted
// list box keeps them.
//
// The stock items' names are read in masters/stockitems.h.

#include "common/db/connection.h"
#include "common/db/names.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace masters {

using db::Listed;

// Every category (Company) that has a current ward, by category.
QStringList categories(db::Connection& c, Listed how);
// The out-patient wards (no beds) of a category.
QStringList outpatientWards(db::Connection& c, const QString& category, Listed how);
// The in-patient wards of a category: those with beds (NoofBeds above 0).
QStringList inpatientWards(db::Connection& c, const QString& category, Listed how);
// Every ward's name, of whatever category.
QStringList wardNames(db::Connection& c, Listed how);
// The names of the wards with beds (NoofBeds above 0), of whatever category.
QStringList inpatientWardNames(db::Connection& c, Listed how);

QStringList doctorNames(db::Connection& c, Listed how);
// A current doctor's department (Specialist) and doctor type.
struct DoctorInfo {
    QString specialist, doctorType;
};
std::optional<DoctorInfo> doctorByName(db::Connection& c, const QString& name);

QStringList departmentNames(db::Connection& c, Listed how);
// The departments of doctors (Type 'Doctor').
QStringList doctorDepartmentNames(db::Connection& c, Listed how);
// Each doctor type once.
QStringList doctorTypeNames(db::Connection& c, Listed how);

// The fees of a doctor type for a patient category, ward and visit type:
// registration fee, fee per visit and the doctor's share, from the first
// current DoctorTypeM row; each nothing when stored without a value, and
// `found` false when there is no current row.
struct DoctorTypeFees {
    bool found = false;
    std::optional<double> regAmt, amount, share;
};
DoctorTypeFees doctorTypeFees(db::Connection& c, const QString& doctorType, const QString& category,
                              const QString& ward, const QString& visitType);

// The visit types in the order of their codes (ICode), as the visit form
// offers them.
QStringList visitTypes(db::Connection& c);
// The visit types by name.
QStringList visitTypeNames(db::Connection& c, Listed how);

}  // namespace masters
