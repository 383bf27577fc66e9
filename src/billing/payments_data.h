#pragma once

// What the voucher screen ("Payments", billing/payments.h) looks up about a
// patient's admissions. Each runs on an open connection; a database
// failure throws db::DbError.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace billing {

// The numbers of a patient's admissions (episodes of IPPatientD), newest
// first, as texts.
QStringList admissionNumbers(db::Connection& c, int patient);

// The status of one admission (the first in status order); nothing when it
// has no current row.
std::optional<QString> admissionStatus(db::Connection& c, int patient, int episode);

}  // namespace billing
