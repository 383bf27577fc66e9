#pragma once

// The master lists that screens of every folder choose from: categories and
// their wards, doctors, departments, doctor types and visit types. Each
// reads the current rows (Active 'T') on an open connection. A list of
// names is trimmed and holds each name once; unless said otherwise it is in
// alphabetical order, letter case ignored (db::sortedNames).
//
// The stock items' names are read in masters/items.h.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace masters {

// Every category (Company) that has a current ward.
QStringList categories(db::Connection& c);
// The out-patient wards (no beds) of a category.
QStringList outpatientWards(db::Connection& c, const QString& category);
// The in-patient wards (with beds) of a category.
QStringList inpatientWards(db::Connection& c, const QString& category);
// Every ward's name, of whatever category.
QStringList wardNames(db::Connection& c);
// The names of the wards with beds, of whatever category.
QStringList inpatientWardNames(db::Connection& c);

QStringList doctorNames(db::Connection& c);
// A current doctor's department (Specialist) and doctor type.
struct DoctorInfo {
    QString specialist, doctorType;
};
std::optional<DoctorInfo> doctorByName(db::Connection& c, const QString& name);

QStringList departmentNames(db::Connection& c);
// The departments of doctors (Type 'Doctor').
QStringList doctorDepartmentNames(db::Connection& c);
QStringList doctorTypeNames(db::Connection& c);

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
// The visit types in alphabetical order.
QStringList visitTypeNames(db::Connection& c);

}  // namespace masters
