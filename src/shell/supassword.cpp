#include "shell/supassword.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/password.h"
#include "schema/attempts.h"
#include "schema/masterpassword.h"
#include "shell/login.h"
#include "shell/startcheck.h"
#include "shell/usermaster_data.h"

#include <algorithm>

namespace shell {

namespace {
const QString Su = QStringLiteral("su");
const QString NothingChanged = QStringLiteral(" Nothing was changed.");
const QString NoSu = QStringLiteral("There is no user su in this database.");
const QString InputEnded = QStringLiteral("No answer: the input ended.");
const QString NothingToProveWith = QStringLiteral(
    "su's password is not stored as the program's digest and the database holds no master password, so nothing can "
    "prove the right to change it: what an older installation stored can be read back by whoever reaches the "
    "database as this computer does. No proof is asked.");

QString dbRefusal(const db::DbError& e)
{
    return QStringLiteral("ERROR No.: %1 %2").arg(e.number(), e.description()) + NothingChanged;
}
}  // namespace

QString proveSuPasswordChange(const QString& proof)
{
    try {
        attempts::Guarded master;
        {
            db::OpenScope r(db::D().R());
            if (!userDepartment(*r, Su))
                return NoSu + NothingChanged;
            // The master password first, counted for su: su's own refused
            // logins never hold it back, since a su locked out by them is
            // the very case this is for.
            if (schema::hasMasterPassword(*r))
                master = schema::checkMasterPassword(*r, proof, Su);
        }
        if (master.accepted)
            return {};
        const login::Attempt a = login::check(Su, proof);
        if (login::loggedIn(a))
            return {};
        // What could not be checked for a wait may still be the right
        // answer: the longer wait is said, after which both are checked.
        if (const int wait = std::max(master.waitSeconds, a.waitSeconds); wait > 0)
            return attempts::waitMessage(wait) + NothingChanged;
        if (!a.uncounted.isEmpty())
            return a.uncounted + NothingChanged;
        if (!master.uncounted.isEmpty())
            return master.uncounted + NothingChanged;
        if (a.outcome == login::Outcome::NotADigest)
            return QStringLiteral("su's password is not stored as the program's digest, so only the master password "
                                  "proves the right, and that is not the master password.") +
                   NothingChanged;
        return QStringLiteral("That is neither su's password nor the master password.") + NothingChanged;
    } catch (const db::DbError& e) {
        return dbRefusal(e);
    }
}

bool suPasswordProvable()
{
    db::OpenScope r(db::D().R());
    const db::Recordset rs =
        r->execute(QStringLiteral("select Password from UserMaster where Active = 'T' and trim(Name) = ?"), {Su});
    // Without su there is nothing to change: the proof's check says so.
    if (rs.rowCount() == 0)
        return true;
    for (db::Recordset row = rs; !row.eof(); row.next())
        if (password::isDigest(row.textOr(0)))
            return true;
    return schema::hasMasterPassword(*r);
}

QString storeSuPassword(const QString& newPassword)
{
    if (const QString refused = password::loginLengthRefusal(newPassword); !refused.isEmpty())
        return refused + NothingChanged;
    if (newPassword.isEmpty())
        return QStringLiteral("The new password is empty.") + NothingChanged;
    try {
        db::OpenScope r(db::D().R());
        const std::optional<UserRow> su = userRow(*r, Su);
        if (!su)
            return NoSu + NothingChanged;
        // The save also forgets every failure counted against su.
        if (saveUser(*r, Su, newPassword, su->department, *su) != UserSave::Saved)
            return QStringLiteral("su could not be saved.") + NothingChanged;
    } catch (const db::DbError& e) {
        return dbRefusal(e);
    }
    return {};
}

int suPasswordDialogue(const dialogue::Ask& ask, const dialogue::Say& say)
{
    if (!databaseHolds(say, QStringLiteral("UserMaster")))
        return 1;
    const TerminalSaves saves;
    bool provable = true;
    try {
        provable = suPasswordProvable();
    } catch (const db::DbError& e) {
        say(dbRefusal(e));
        return 1;
    }
    if (!provable) {
        say(NothingToProveWith);
    } else {
        // The proof is checked before the new password is asked for, so
        // that nobody types a new password twice only to learn that the
        // first answer was wrong.
        const QString proof =
            ask(QStringLiteral("su's current password (whole, as it was chosen) or the master password: "), true);
        if (proof.isNull()) {
            say(InputEnded + NothingChanged);
            return 1;
        }
        if (const QString refused = proveSuPasswordChange(proof); !refused.isEmpty()) {
            say(refused);
            return 1;
        }
    }
    const std::optional<QString> chosen =
        dialogue::newPassword(ask, say, QStringLiteral("New password of su"), password::loginLengthRefusal);
    if (!chosen) {
        say(InputEnded + NothingChanged);
        return 1;
    }
    saves.sayWaitAhead(say, QStringLiteral("su's new password"));
    if (const QString refused = storeSuPassword(*chosen); !refused.isEmpty()) {
        say(refused);
        return 1;
    }
    say(QStringLiteral("su's password is changed: log in as su with it."));
    saves.sayUnconfirmed(say, QStringLiteral("su's new password"));
    return 0;
}

}  // namespace shell
