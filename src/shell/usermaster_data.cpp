#include "shell/usermaster_data.h"

#include "common/attempts.h"
#include "common/clock.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/password.h"
#include "schema/tables.h"

namespace shell {

std::optional<QString> userDepartment(db::Connection& c, const QString& name)
{
    db::Recordset user =
        c.execute(QStringLiteral("select Department from UserMaster where Active = 'T' and Name = ?"), {name});
    if (!user.rowCount())
        return std::nullopt;
    return user.textOr(0);
}

QStringList userRights(db::Connection& c, const QString& name)
{
    return db::firstColumn(c.execute(QStringLiteral("select trim(Name) from UserMenuM where Active = 'T' "
                                                    "and UserName = ? group by trim(Name) order by min(ICode)"),
                                     {name}));
}

UserSave saveUser(db::Connection& c, const QString& name, const QString& typedPassword, const QString& department,
                  bool isNew)
{
    // The user could never type it at the login.
    if (!password::loginLengthRefusal(typedPassword).isEmpty())
        return UserSave::TooLong;
    db::SaveTransaction tx(c, {QStringLiteral("UserMaster")});
    db::Recordset current =
        c.execute(QStringLiteral("select Password from UserMaster where Active = 'T' and Name = ?"), {name});
    // Another workstation may have added the name since the list was read.
    if (isNew && current.rowCount())
        return UserSave::Duplicate;
    QString stored;
    if (!typedPassword.isEmpty())
        stored = password::hash(typedPassword);
    else if (current.rowCount())
        stored = current.textOr(0);  // no password typed: it stays as it is
    else
        return UserSave::BlankPassword;
    const QDate today = Clock::today();
    db::RowReplacement rep;
    rep.table = &schema::table(QStringLiteral("UserMaster"));
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("Name = ?");
    rep.whereParams = {name};
    rep.rows = {{QStringLiteral("T"), QStringLiteral("UPD"), 2, name, stored, QStringLiteral(""), department, today, today,
                 today}};
    db::replaceRows(c, rep);
    tx.commit();
    // The administrator has seen to the user: earlier failed attempts no
    // longer hold the name back.
    attempts::clearAll(c, name);
    return UserSave::Saved;
}

void saveUserRights(db::Connection& c, const QString& name, const QStringList& rights)
{
    const QDate today = Clock::today();
    db::RowReplacement rep;
    rep.table = &schema::table(QStringLiteral("UserMenuM"));
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("UserName = ?");
    rep.whereParams = {name};
    for (int i = 0; i < rights.size(); ++i)
        rep.rows.append({QStringLiteral("T"), QStringLiteral("USR"), i, name, rights[i], rights[i], QStringLiteral("T"),
                         QStringLiteral("T"), today});
    db::SaveTransaction tx(c, {QStringLiteral("UserMenuM")});
    db::replaceRows(c, rep);
    tx.commit();
}

}  // namespace shell
