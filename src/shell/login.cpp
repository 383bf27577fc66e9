#include "shell/login.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/pair/standby.h"
#include "common/runtime.h"
#include "common/password.h"
#include "common/programname.h"
#include "schema/attempts.h"

namespace login {

Attempt check(const QString& typedName, const QString& typedPassword)
{
    // A user is known by his name without blanks around it, as the user
    // master stores and lists it: "nurse1 " is nurse1 on either engine, and
    // her failures count under that one name.
    const QString name = rt::trimBlanks(typedName);
    Attempt a;
    a.name = name;
    // What a login writes (its counts, a digest made anew) is no save: it
    // waits for no standby (db::Bookkeeping).
    const db::Bookkeeping stamps;
    try {
        db::OpenScope r(db::D().R());
        // Unknown names are counted too, so that the answer tells nobody
        // which names exist.
        bool known = false;
        QString stored;
        const attempts::Guarded g = attempts::guard(*r, attempts::Kind::Login, name, [&] {
            db::Recordset rs =
                r->execute(QStringLiteral("select Password from UserMaster where Active = 'T' and trim(Name) = ?"), {name});
            known = rs.rowCount() > 0;
            stored = known ? rs.textOr(0) : QString();
            // Only a digest is compared: a value that is none could have
            // been read back or written by whoever reaches the table.
            return known && password::verify(stored, typedPassword);
        });
        if (g.waitSeconds > 0) {
            a.outcome = Outcome::Waiting;
            a.waitSeconds = g.waitSeconds;
            return a;
        }
        if (!g.accepted) {
            a.outcome = !known ? Outcome::UnknownUser
                        : password::isDigest(stored) ? Outcome::WrongPassword
                                                     : Outcome::NotADigest;
            a.uncounted = g.uncounted;
            return a;
        }
        if (!password::isCurrentDigest(stored)) {
            // An earlier digest is cheaper to guess: once its password has
            // been typed, the current digest takes its place.
            try {
                r->execute(QStringLiteral("update UserMaster set Password = ? where Active = 'T' and trim(Name) = ? and "
                                          "Password = ?"),
                           {password::hash(typedPassword), name, stored});
            } catch (const db::DbError&) {
            }
        }
    } catch (const db::DbError&) {
        return a;
    }
    try {
        db::OpenScope r(db::D().R());
        a.rights = db::firstColumn(
            r->execute(QStringLiteral("select distinct Name from UserMenuM where Active = 'T' and UserName = ?"), {name}));
    } catch (const db::DbError&) {
        a.rights.clear();
    }
    a.outcome = a.rights.isEmpty() ? Outcome::NoRights : Outcome::Accepted;
    return a;
}

bool loggedIn(const Attempt& attempt)
{
    return attempt.outcome == Outcome::Accepted || attempt.outcome == Outcome::NoRights;
}

void recordLogin(const QString& name)
{
    const db::Bookkeeping stamp;
    db::OpenScope r(db::D().R());
    r->execute(
        QStringLiteral("update UserMaster set Code = ?, DateLogin = ?, Icode = 1 where Active = 'T' and trim(Name) = ?"),
        {rt::timeText(Clock::time()), Clock::today(), rt::trimBlanks(name)});
}

void recordLogout(const QString& name)
{
    const db::Bookkeeping stamp;
    db::OpenScope r(db::D().R());
    r->execute(QStringLiteral("update UserMaster set Datelogout = ?, Icode = 0 where Active = 'T' and trim(Name) = ?"),
               {Clock::today(), rt::trimBlanks(name)});
}

QString notADigestMessage(const QString& name)
{
    const QString who = rt::trimBlanks(name);
    const QString head = QStringLiteral("The password of %1 is not stored as the program's digest (an older "
                                        "installation kept it in a form that can be read back, or kept none), so no "
                                        "password is taken for it. ")
                             .arg(who);
    if (who == QLatin1String("su"))
        return head + QStringLiteral("Set su's password again on the computer that holds the program, with %1.")
                          .arg(programCommand(QStringLiteral("--su-password")));
    return head + QStringLiteral("su, or another user who holds \"User Master\", sets it again there.");
}

QString message(const Attempt& attempt)
{
    if (!attempt.uncounted.isEmpty() &&
        (attempt.outcome == Outcome::UnknownUser || attempt.outcome == Outcome::WrongPassword))
        return attempt.uncounted;
    switch (attempt.outcome) {
    case Outcome::Waiting:
        return attempts::waitMessage(attempt.waitSeconds);
    case Outcome::UnknownUser:
        return QStringLiteral("UnAuthorised User...");
    case Outcome::WrongPassword:
        return QStringLiteral("Incorrect Password...");
    case Outcome::NoRights:
        return QStringLiteral("Rights Not Assigned ...");
    case Outcome::NotADigest:
        return notADigestMessage(attempt.name);
    case Outcome::Accepted:
        break;
    }
    return {};
}

}  // namespace login
