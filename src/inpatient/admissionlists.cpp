/*
 * Finds a ward's free beds for admission, ignoring blanks around the ward; the final sort replaces
 * the query's Company order.
 */
#include "inpatient/admissionlists.h"

#include "common/db/names.h"
#include "common/runtime.h"

namespace inpatient {

QStringList freeBeds(db::Connection& c, const QString& ward)
{
    return db::sortedIgnoringCase(db::firstColumn(c.execute(
        QStringLiteral("select bedNo from BedM where Active = 'T' and trim(Ward) = ? and Occupied = 'F' order by Company"),
        {rt::trimBlanks(ward)})));
}

}  // namespace inpatient
