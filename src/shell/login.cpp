#include "shell/login.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/names.h"
#include "common/runtime.h"
#include "common/password.h"

namespace login {

Attempt check(const QString& name, const QString& typedPassword)
{
    Attempt a;
    QString stored;
    try {
        db::OpenScope r(db::D().R());
        db::Recordset rs = r->execute(QStringLiteral("select Password from UserMaster where Active = 'T' and Name = ?"), {name});
        if (rs.rowCount() == 0)
            return a;
        stored = rs.textOr(0);
    } catch (const db::DbError&) {
        return a;
    }
    if (!password::verify(stored, typedPassword)) {
        a.outcome = Outcome::WrongPassword;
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

void recordLogin(const QString& name)
{
    db::OpenScope r(db::D().R());
    r->execute(QStringLiteral("update UserMaster set Code = ?, DateLogin = ?, Icode = 1 where Active = 'T' and Name = ?"),
               {rt::timeText(Clock::time()), Clock::today(), name});
}

void recordLogout(const QString& name)
{
    db::OpenScope r(db::D().R());
    r->execute(QStringLiteral("update UserMaster set Datelogout = ?, Icode = 0 where Active = 'T' and Name = ?"),
               {Clock::today(), name});
}

QString message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::UnknownUser:
        return QStringLiteral("UnAuthorised User...");
    case Outcome::WrongPassword:
        return QStringLiteral("Incorrect Password...");
    case Outcome::NoRights:
        return QStringLiteral("Rights Not Assigned ...");
    case Outcome::Accepted:
        break;
    }
    return {};
}

}  // namespace login
