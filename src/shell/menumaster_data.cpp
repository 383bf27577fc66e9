#include "shell/menumaster_data.h"

#include "common/clock.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "schema/tables.h"

namespace shell {

void addRightName(db::Connection& c, const QString& name, const QString& remarks)
{
    db::SaveTransaction tx(c, {QStringLiteral("MenuM")});
    db::insertRow(c, schema::table(QStringLiteral("MenuM")),
                  {QStringLiteral("T"), QStringLiteral("INS"), 1, name, QStringLiteral("T"), QStringLiteral("T"), remarks,
                   Clock::today()});
    tx.commit();
}

void removeRightName(db::Connection& c, const QString& name)
{
    db::RowReplacement rep;
    rep.table = &schema::table(QStringLiteral("MenuM"));
    rep.variant = db::Replace::MarkFOnly;
    rep.where = QStringLiteral("trim(Name) = ?");
    rep.whereParams = {name};
    db::SaveTransaction tx(c, {QStringLiteral("MenuM")});
    db::replaceRows(c, rep);
    tx.commit();
}

}  // namespace shell
