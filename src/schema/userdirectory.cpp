/*
 * Both lookups query UserMaster afresh on the caller's connection and count only rows with Active
 * = 'T', so other rows are neither listed nor found.
 */
#include "schema/userdirectory.h"

#include "common/db/names.h"
#include "common/runtime.h"

namespace users {

QStringList names(db::Connection& c)
{
    return db::firstColumn(c.execute(QStringLiteral("select Name from UserMaster where Active = 'T'")));
}

bool exists(db::Connection& c, const QString& name)
{
    const db::Recordset rs = c.execute(
        QStringLiteral("select count(*) from UserMaster where Active = 'T' and trim(Name) = ?"), {rt::trimBlanks(name)});
    return rs.number(0) != 0;
}

}  // namespace users
