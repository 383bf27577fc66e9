/*
 * Reads current ItemsM rows for name lists and sale details, and adds issued quantities to them.
 * Lookups by name trim both the stored name and the one passed in, so blanks around either do not
 * matter.
 */
#include "masters/stockitems.h"

#include "common/db/names.h"
#include "common/runtime.h"

namespace masters::items {

QStringList itemNames(db::Connection& c, db::Listed how)
{
    return db::listed(
        db::firstColumn(c.execute(QStringLiteral("select Name from ItemsM where Active = 'T' order by Name"))), how);
}

std::optional<SaleFields> saleFields(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select SPrice, BatchNo, Expiry from ItemsM where Active = 'T' and trim(Name) = ?"),
        {rt::trimBlanks(name)});
    if (rs.eof())
        return std::nullopt;
    SaleFields f;
    f.sellingPrice = rs.isNull(0) ? 0.0 : rs.number(0);
    f.batchNo = rt::trimBlanks(rs.textOr(1));
    if (!rs.isNull(2))
        f.expiry = rs.date(2);
    return f;
}

void addIssued(db::Connection& c, const QString& name, double quantity)
{
    // The database does the sum within the update, so no total read earlier is written back. Null
    // plus 5 would stay null; coalesce makes it 5.
    c.execute(QStringLiteral("update ItemsM set Issue = coalesce(Issue, 0) + ? where Active = 'T' and trim(Name) = ?"),
              {quantity, rt::trimBlanks(name)});
}

}  // namespace masters::items
