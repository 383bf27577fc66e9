#include "shell/masterpasswordchange.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "schema/attempts.h"
#include "schema/maintenance.h"
#include "schema/masterpassword.h"
#include "shell/login.h"
#include "shell/startcheck.h"

namespace shell {

namespace {
const QString NothingChanged = QStringLiteral(" Nothing was changed.");
const QString InputEnded = QStringLiteral("No answer: the input ended.");
// Nobody is logged in on a terminal: a master password typed there counts
// for su, as --su-password counts its own, so that neither command gives
// more guesses than the other, and the count of a name that is a current
// user is kept until it is taken back.
const QString CountedFor = QStringLiteral("su");

QString dbRefusal(const db::DbError& e)
{
    return QStringLiteral("ERROR No.: %1 %2").arg(e.number(), e.description()) + NothingChanged;
}

// Stores the new password over the one the change was proved against
// (`current`, empty where none was set), or says that another workstation
// changed it meanwhile.
QString storeNewMasterPassword(const QString& current, const QString& newPassword)
{
    if (newPassword.isEmpty())
        return QStringLiteral("The new master password is empty.") + NothingChanged;
    try {
        db::OpenScope r(db::D().R());
        if (!schema::replaceMasterPassword(*r, current, newPassword))
            return QStringLiteral("Another workstation changed the master password since the current one was "
                                  "checked here.") +
                   NothingChanged + QStringLiteral(" Type the master password now in force to change it.");
    } catch (const db::DbError& e) {
        return dbRefusal(e);
    }
    return {};
}
}  // namespace

QString proveMasterPasswordChange(const MasterPasswordChange& change)
{
    try {
        bool set = false;
        attempts::Guarded master;
        {
            db::OpenScope r(db::D().R());
            set = schema::hasMasterPassword(*r);
            if (set)
                master = schema::checkMasterPassword(*r, change.current, CountedFor);
        }
        if (set) {
            if (master.accepted)
                return {};
            if (master.waitSeconds > 0)
                return attempts::waitMessage(master.waitSeconds) + NothingChanged;
            if (!master.uncounted.isEmpty())
                return master.uncounted + NothingChanged;
            return QStringLiteral("That is not the current master password.") + NothingChanged;
        }
        // A user whom anybody can log in as gives no one the right to choose it.
        if (change.userPassword.isEmpty())
            return QStringLiteral("A user without a password cannot set the master password: give the user a "
                                  "password in \"User Master\" first.") +
                   NothingChanged;
        const login::Attempt a = login::check(change.userName, change.userPassword);
        if (a.outcome == login::Outcome::Waiting)
            return attempts::waitMessage(a.waitSeconds) + NothingChanged;
        if (a.outcome != login::Outcome::Accepted || !a.rights.contains(QStringLiteral("User Master")))
            return QStringLiteral("The first master password is set by a user who holds \"User Master\".") +
                   NothingChanged;
    } catch (const db::DbError& e) {
        return dbRefusal(e);
    }
    return {};
}

QString changeMasterPassword(const MasterPasswordChange& change)
{
    if (change.newPassword.isEmpty())
        return QStringLiteral("The new master password is empty.") + NothingChanged;
    if (const QString refused = proveMasterPasswordChange(change); !refused.isEmpty())
        return refused;
    return storeNewMasterPassword(change.current, change.newPassword);
}

int masterPasswordDialogue(const dialogue::Ask& ask, const dialogue::Say& say)
{
    if (!databaseHolds(say, QStringLiteral("SUPwdM")))
        return 1;
    const TerminalSaves saves;
    bool set = false;
    bool plain = false;
    try {
        db::OpenScope r(db::D().R());
        set = schema::hasMasterPassword(*r);
        plain = !set && schema::holdsPlainMasterPassword(*r);
    } catch (const db::DbError& e) {
        say(QStringLiteral("ERROR No.: %1 %2").arg(e.number(), e.description()));
        return 1;
    }
    MasterPasswordChange change;
    if (set) {
        change.current = ask(QStringLiteral("Current master password: "), true);
    } else {
        say(plain ? schema::plainMasterPasswordNotice() +
                        QStringLiteral(" A user who holds \"User Master\" sets a new one.")
                  : QStringLiteral("No master password is set yet: a user who holds \"User Master\" sets the first one."));
        change.userName = ask(QStringLiteral("User name: "), false);
        change.userPassword = ask(QStringLiteral("Password: "), true);
    }
    if (set ? change.current.isNull() : change.userPassword.isNull()) {
        say(InputEnded + NothingChanged);
        return 1;
    }
    // The proof is checked before the new password is asked for, so that
    // nobody types a new password twice only to learn that the first
    // answer was wrong.
    if (const QString refused = proveMasterPasswordChange(change); !refused.isEmpty()) {
        say(refused);
        return 1;
    }
    const std::optional<QString> chosen = dialogue::newPassword(ask, say, QStringLiteral("New master password"));
    if (!chosen) {
        say(InputEnded + NothingChanged);
        return 1;
    }
    saves.sayWaitAhead(say, QStringLiteral("the new master password"));
    const QString refused = storeNewMasterPassword(change.current, *chosen);
    if (!refused.isEmpty()) {
        say(refused);
        return 1;
    }
    say(QStringLiteral("The master password is changed."));
    saves.sayUnconfirmed(say, QStringLiteral("The new master password"));
    return 0;
}

}  // namespace shell
