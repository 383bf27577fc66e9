#include "inpatient/admissionlists.h"

#include "common/db/names.h"
#include "common/runtime.h"

#include <algorithm>

namespace inpatient {

QStringList freeBeds(db::Connection& c, const QString& ward)
{
    // Not db::sortedNames: a bed number of two categories stays listed twice.
    QStringList beds = db::firstColumn(c.execute(
        QStringLiteral("select bedNo from BedM where Active = 'T' and trim(Ward) = ? and Occupied = 'F' order by Company"),
        {rt::trimBlanks(ward)}));
    std::stable_sort(beds.begin(), beds.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return beds;
}

}  // namespace inpatient
