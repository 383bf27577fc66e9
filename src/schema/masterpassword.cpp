#include "schema/masterpassword.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/password.h"
#include "schema/tables.h"

namespace schema {

namespace {

// The stored values of the current rows; a database made by a run cut short
// may hold the seed twice.
QStringList storedValues(db::Connection& c)
{
    return db::firstColumn(c.execute(QStringLiteral("select pwd from SUPwdM where Active = 'T'")));
}

// An empty value and the digest of an empty text both mean "none".
bool holdsPassword(const QString& stored)
{
    return !stored.isEmpty() && !password::matchesStoredForm(stored, QString());
}

}  // namespace

bool isMasterPassword(db::Connection& open, const QString& typed)
{
    if (typed.isEmpty())
        return false;
    for (const QString& stored : storedValues(open))
        if (holdsPassword(stored) && password::matchesStoredForm(stored, typed))
            return true;
    return false;
}

bool hasMasterPassword(db::Connection& open)
{
    for (const QString& stored : storedValues(open))
        if (holdsPassword(stored))
            return true;
    return false;
}

void storeMasterPassword(db::Connection& open, const QString& newPassword)
{
    const QString digest = password::hash(newPassword);
    db::RowReplacement rep;
    rep.table = &table(QStringLiteral("SUPwdM"));
    rep.variant = db::Replace::MarkFInsert;
    rep.rows = {{QStringLiteral("T"), QStringLiteral("RR1"), 1, QStringLiteral("SYSTEM"), digest, digest, Clock::today()}};
    db::SaveTransaction tx(open, {QStringLiteral("SUPwdM")});
    db::replaceRows(open, rep);
    tx.commit();
}

}  // namespace schema
