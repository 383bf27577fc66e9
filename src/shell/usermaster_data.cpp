#include "shell/usermaster_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/password.h"
#include "schema/attempts.h"
#include "schema/tables.h"

#include <QHash>

namespace shell {

namespace {

// A user's row as the messages name its values. The stored password is
// never said: only whether it is still the one the screen read.
db::Shown shownValues(const UserRow& row, const QString& passwordShown)
{
    return {{QStringLiteral("the department"), row.department},
            {QStringLiteral("the password"),
             row.password == passwordShown ? QStringLiteral("as loaded") : QStringLiteral("changed")}};
}

// Refuses a save of a user the screen showed when the user's row is gone
// or another workstation changed it since.
void requireUserAsShown(db::Connection& c, const QString& name, const UserRow& shown)
{
    const std::optional<UserRow> now = userRow(c, name);
    if (!now)
        throw db::ChangedElsewhere(shownUserWhat(name), {db::changeText(QStringLiteral("the user"), name, QString())},
                                   shownUserReload());
    db::requireAsShown(shownUserWhat(name), shownValues(shown, shown.password), shownValues(*now, shown.password),
                       shownUserReload());
}

UserSave writeUser(db::Connection& c, const QString& name, const QString& typedPassword, const QString& department,
                   bool isNew, const UserRow* shown)
{
    // The user could never type it at the login.
    if (!password::loginLengthRefusal(typedPassword).isEmpty())
        return UserSave::TooLong;
    db::SaveTransaction tx(c, {QStringLiteral("UserMaster")});
    if (shown)
        requireUserAsShown(c, name, *shown);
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

void writeRights(db::Connection& c, const QString& name, const QStringList& rights)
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
    db::replaceRows(c, rep);
}

// A list of rights by key: a right granted twice is two keys, its first
// and its second grant, so that a second grant is a change of its own.
const QChar KeyMark(u'\n');

QStringList rightKeys(const QStringList& rights)
{
    QHash<QString, int> seen;
    QStringList keys;
    for (const QString& r : rights)
        keys << r + KeyMark + QString::number(++seen[r]);
    return keys;
}

db::Keyed keyedRights(const QStringList& rights)
{
    db::Keyed keyed;
    const QStringList keys = rightKeys(rights);
    for (int i = 0; i < rights.size(); ++i)
        keyed.insert(keys[i], rights[i]);
    return keyed;
}

}  // namespace

QString shownUserWhat(const QString& name) { return QStringLiteral("the user %1").arg(name); }

QString shownUserReload() { return QStringLiteral("choose the user again to load what is stored now"); }

std::optional<UserRow> userRow(db::Connection& c, const QString& name)
{
    db::Recordset user = c.execute(
        QStringLiteral("select Department, Password from UserMaster where Active = 'T' and Name = ?"), {name});
    if (!user.rowCount())
        return std::nullopt;
    return UserRow{user.textOr(0), user.textOr(1)};
}

std::optional<QString> userDepartment(db::Connection& c, const QString& name)
{
    const std::optional<UserRow> row = userRow(c, name);
    if (!row)
        return std::nullopt;
    return row->department;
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
    return writeUser(c, name, typedPassword, department, isNew, nullptr);
}

UserSave saveUser(db::Connection& c, const QString& name, const QString& typedPassword, const QString& department,
                  const UserRow& shown)
{
    return writeUser(c, name, typedPassword, department, false, &shown);
}

void saveUserRights(db::Connection& c, const QString& name, const QStringList& rights)
{
    db::SaveTransaction tx(c, {QStringLiteral("UserMenuM")});
    writeRights(c, name, rights);
    tx.commit();
}

void saveUserRights(db::Connection& c, const QString& name, const QStringList& shown, const QStringList& edited,
                    bool userShown)
{
    db::SaveTransaction tx(c, {QStringLiteral("UserMenuM"), QStringLiteral("UserMaster")});
    // Rights of a user who is no longer there would grant nothing to anyone
    // until a new user of that name is made.
    if (userShown && !userRow(c, name))
        throw db::ChangedElsewhere(shownUserWhat(name), {db::changeText(QStringLiteral("the user"), name, QString())},
                                   shownUserReload());
    const QStringList nowRights = userRights(c, name);
    const db::Keyed merged =
        db::mergeChanges(QStringLiteral("the rights of %1").arg(name), keyedRights(shown), keyedRights(edited),
                         keyedRights(nowRights), shownUserReload(),
                         [](const QString& key) { return key.section(KeyMark, 0, 0); });
    // The user's own order first, then what was granted elsewhere meanwhile.
    QStringList rights;
    const QStringList editedKeys = rightKeys(edited);
    for (int i = 0; i < edited.size(); ++i)
        if (merged.contains(editedKeys[i]))
            rights << edited[i];
    const QStringList nowKeys = rightKeys(nowRights);
    for (int i = 0; i < nowRights.size(); ++i)
        if (merged.contains(nowKeys[i]) && !editedKeys.contains(nowKeys[i]))
            rights << nowRights[i];
    writeRights(c, name, rights);
    tx.commit();
}

}  // namespace shell
