#include "shell/supassword.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/password.h"
#include "schema/masterpassword.h"
#include "shell/login.h"
#include "shell/startcheck.h"
#include "shell/usermaster_data.h"

namespace shell {

namespace {
const QString Su = QStringLiteral("su");
const QString NothingChanged = QStringLiteral(" Nothing was changed.");
}  // namespace

QString changeSuPassword(const SuPasswordChange& change)
{
    if (const QString refused = password::loginLengthRefusal(change.newPassword); !refused.isEmpty())
        return refused + NothingChanged;
    if (change.newPassword.isEmpty())
        return QStringLiteral("The new password is empty.") + NothingChanged;
    try {
        // The master password first: a su whose refused logins make him
        // wait is the very case this is for.
        bool proven = false;
        {
            db::OpenScope r(db::D().R());
            if (!userDepartment(*r, Su))
                return QStringLiteral("There is no user su in this database.") + NothingChanged;
            proven = schema::hasMasterPassword(*r) && schema::isMasterPassword(*r, change.proof);
        }
        if (!proven) {
            const login::Attempt a = login::check(Su, change.proof);
            if (a.outcome == login::Outcome::Waiting)
                return login::message(a) + NothingChanged;
            if (a.outcome != login::Outcome::Accepted && a.outcome != login::Outcome::NoRights)
                return QStringLiteral("That is neither su's password nor the master password.") + NothingChanged;
        }
        db::OpenScope r(db::D().R());
        const QString department = userDepartment(*r, Su).value_or(QString());
        if (saveUser(*r, Su, change.newPassword, department, false) != UserSave::Saved)
            return QStringLiteral("su could not be saved.") + NothingChanged;
    } catch (const db::DbError& e) {
        return QStringLiteral("ERROR No.: %1 %2").arg(e.number(), e.description()) + NothingChanged;
    }
    return {};
}

int suPasswordDialogue(const dialogue::Ask& ask, const dialogue::Say& say)
{
    if (!databaseHolds(say, QStringLiteral("UserMaster")))
        return 1;
    SuPasswordChange change;
    change.proof = ask(QStringLiteral("su's current password (whole, as it was chosen) or the master password: "), true);
    if (change.proof.isNull()) {
        say(QStringLiteral("No answer: the input ended.") + NothingChanged);
        return 1;
    }
    const std::optional<QString> chosen =
        dialogue::newPassword(ask, say, QStringLiteral("New password of su"), password::loginLengthRefusal);
    if (!chosen) {
        say(QStringLiteral("No answer: the input ended.") + NothingChanged);
        return 1;
    }
    change.newPassword = *chosen;
    const QString refused = changeSuPassword(change);
    if (!refused.isEmpty()) {
        say(refused);
        return 1;
    }
    say(QStringLiteral("su's password is changed: log in as su with it."));
    return 0;
}

}  // namespace shell
