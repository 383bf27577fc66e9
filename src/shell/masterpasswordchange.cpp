#include "shell/masterpasswordchange.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "schema/maintenance.h"
#include "schema/masterpassword.h"
#include "shell/login.h"
#include "shell/startcheck.h"

namespace shell {

namespace {
const QString NothingChanged = QStringLiteral(" Nothing was changed.");
}  // namespace

QString changeMasterPassword(const MasterPasswordChange& change)
{
    if (change.newPassword.isEmpty())
        return QStringLiteral("The new master password is empty.") + NothingChanged;
    try {
        bool set = false;
        bool currentRight = false;
        QString wait;
        {
            db::OpenScope r(db::D().R());
            set = schema::hasMasterPassword(*r);
            currentRight = set && schema::isMasterPassword(*r, change.current);
            wait = schema::masterPasswordWait(*r);
        }
        if (set && !currentRight)
            return (wait.isEmpty() ? QStringLiteral("That is not the current master password.") : wait) + NothingChanged;
        if (!set) {
            // A user whom anybody can log in as gives no one the right to choose it.
            if (change.userPassword.isEmpty())
                return QStringLiteral("A user without a password cannot set the master password: give the user a "
                                      "password in \"User Master\" first.") +
                       NothingChanged;
            const login::Attempt a = login::check(change.userName, change.userPassword);
            if (a.outcome != login::Outcome::Accepted || !a.rights.contains(QStringLiteral("User Master")))
                return QStringLiteral("The first master password is set by a user who holds \"User Master\".") +
                       NothingChanged;
        }
        db::OpenScope r(db::D().R());
        schema::storeMasterPassword(*r, change.newPassword);
    } catch (const db::DbError& e) {
        return QStringLiteral("ERROR No.: %1 %2").arg(e.number(), e.description()) + NothingChanged;
    }
    return {};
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
        say(QStringLiteral("No answer: the input ended.") + NothingChanged);
        return 1;
    }
    const std::optional<QString> chosen = dialogue::newPassword(ask, say, QStringLiteral("New master password"));
    if (!chosen) {
        say(QStringLiteral("No answer: the input ended.") + NothingChanged);
        return 1;
    }
    change.newPassword = *chosen;
    const QString refused = changeMasterPassword(change);
    if (!refused.isEmpty()) {
        say(refused);
        return 1;
    }
    say(QStringLiteral("The master password is changed."));
    saves.sayUnconfirmed(say, QStringLiteral("The new master password"));
    return 0;
}

}  // namespace shell
