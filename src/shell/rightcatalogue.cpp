/*
 * Reads the active rows of MenuM, as bare names or as names with their remarks.
 */
#include "shell/rightcatalogue.h"

#include "common/db/names.h"
#include "common/db/recordset.h"

namespace shell {

QStringList rightCatalogue(db::Connection& c)
{
    return db::firstColumn(c.execute(QStringLiteral("select Name from MenuM where Active = 'T'")));
}

QList<RightListing> rightListings(db::Connection& c)
{
    QList<RightListing> out;
    // Rows without a name are left out; two rows of one name both stay.
    for (db::Recordset rs = c.execute(QStringLiteral("select Name, Remarks from MenuM where Active = 'T'")); !rs.eof();
         rs.next())
        if (!rs.isNull(0))
            out << RightListing{rs.text(0), rs.textOr(1)};
    return out;
}

}  // namespace shell
