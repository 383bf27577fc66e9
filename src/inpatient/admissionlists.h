#pragma once

// The bed lookups of the admission form. The form's other lists (categories,
// wards, doctors) are the masters' (masters/lookups.h).

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

namespace inpatient {

// The free bed numbers of a ward, one entry per current bed row whatever its
// category, so a number the ward has in two categories is listed twice,
// sorted as such a list sorts (letter case ignored).
QStringList freeBeds(db::Connection& c, const QString& ward);

}  // namespace inpatient
