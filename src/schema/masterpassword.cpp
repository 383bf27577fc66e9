#include "schema/masterpassword.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/db/namedrow.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/pair/standby.h"
#include "common/password.h"
#include "common/session.h"
#include "schema/attempts.h"
#include "schema/tables.h"

namespace schema {

namespace {

// The stored values of the current rows; a database made by a run cut short
// may hold the seed twice.
QStringList storedValues(db::Connection& c)
{
    return db::firstColumn(c.execute(QStringLiteral("select pwd from SUPwdM where Active = 'T'")));
}

// An empty value and the digest of an empty text both mean "none"; so does
// a value that is no digest (password::isPlain), which opens nothing.
bool holdsPassword(const QString& stored)
{
    return password::isDigest(stored) && !password::verify(stored, QString());
}

}  // namespace

bool isMasterPassword(db::Connection& open, const QString& typed)
{
    return checkMasterPassword(open, typed, Session::userId()).accepted;
}

attempts::Guarded checkMasterPassword(db::Connection& open, const QString& typed, const QString& countedAs)
{
    if (typed.isEmpty())
        return {};
    QString matched;
    // A typed text that is not empty never matches a value that holds no
    // password (empty, or the digest of an empty text).
    const attempts::Guarded g = attempts::guard(open, attempts::Kind::MasterPassword, countedAs, [&] {
        for (const QString& stored : storedValues(open))
            if (password::verify(stored, typed)) {
                matched = stored;
                return true;
            }
        return false;
    });
    if (!g.accepted)
        return g;
    if (!password::isCurrentDigest(matched)) {
        // An earlier digest is cheaper to guess: once typed, the current
        // digest takes its place (in both columns that held it). A failure
        // to write it changes nothing of the answer.
        const QString digest = password::hash(typed);
        const db::Bookkeeping rehash;
        try {
            open.execute(QStringLiteral("update SUPwdM set UserId = ? where Active = 'T' and UserId = ?"), {digest, matched});
            open.execute(QStringLiteral("update SUPwdM set pwd = ? where Active = 'T' and pwd = ?"), {digest, matched});
        } catch (const db::DbError&) {
        }
    }
    return g;
}

QString masterPasswordWait(db::Connection& open)
{
    const int seconds = attempts::secondsToWait(open, attempts::Kind::MasterPassword, Session::userId());
    return seconds > 0 ? attempts::waitMessage(seconds) : QString();
}

bool hasMasterPassword(db::Connection& open)
{
    for (const QString& stored : storedValues(open))
        if (holdsPassword(stored))
            return true;
    return false;
}

bool holdsPlainMasterPassword(db::Connection& open)
{
    if (hasMasterPassword(open))
        return false;
    for (const QString& stored : storedValues(open))
        if (password::isPlain(stored))
            return true;
    return false;
}

QString plainMasterPasswordNotice()
{
    return QStringLiteral("The master password is stored as an older installation stored it, as typed, and opens "
                          "nothing: whoever could read or write the table could read or choose it.");
}

namespace {

// The new current row, over the current one, inside the caller's transaction.
void writeMasterPassword(db::Connection& open, const QString& newPassword)
{
    const QString digest = password::hash(newPassword);
    const db::Row row{{QStringLiteral("Active"), QStringLiteral("T")},
                      {QStringLiteral("Code"), QStringLiteral("RR1")},
                      {QStringLiteral("ICode"), 1},
                      {QStringLiteral("Name"), QStringLiteral("SYSTEM")},
                      {QStringLiteral("pwd"), digest},
                      {QStringLiteral("UserId"), digest},
                      {QStringLiteral("Dateup"), Clock::today()}};
    db::RowReplacement rep;
    rep.table = &table(QStringLiteral("SUPwdM"));
    rep.variant = db::Replace::MarkFInsert;
    rep.rows = {row};
    db::replaceRows(open, rep);
}

}  // namespace

void storeMasterPassword(db::Connection& open, const QString& newPassword)
{
    db::SaveTransaction tx(open, {QStringLiteral("SUPwdM")});
    writeMasterPassword(open, newPassword);
    tx.commit();
}

bool replaceMasterPassword(db::Connection& open, const QString& current, const QString& newPassword)
{
    db::SaveTransaction tx(open, {QStringLiteral("SUPwdM")});
    // Read again under the lock: a password set now must be the one the
    // change was proved against (a first one set meanwhile is not).
    if (hasMasterPassword(open)) {
        bool opens = false;
        for (const QString& stored : storedValues(open))
            opens = opens || (!current.isEmpty() && password::verify(stored, current));
        if (!opens)
            return false;
    }
    writeMasterPassword(open, newPassword);
    tx.commit();
    return true;
}

}  // namespace schema
