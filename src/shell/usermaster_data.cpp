#include "shell/usermaster_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/password.h"
#include "common/runtime.h"
#include "schema/attempts.h"
#include "schema/tables.h"


namespace shell {

namespace {

db::Row userValues(const QString& name, const QString& department, const QString& password)
{
    return {{QStringLiteral("Name"), name}, {QStringLiteral("Department"), department}, {QStringLiteral("Password"), password}};
}

// A user is known by his name. The stored password is never said, only
// whether it is still the one the screen read.
db::ListRules userRules(const QString& name, const QString& passwordShown)
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    rules.compared = {QStringLiteral("Department"), QStringLiteral("Password")};
    rules.captions = {{QStringLiteral("department"), QStringLiteral("the department")},
                      {QStringLiteral("password"), QStringLiteral("the password")}};
    rules.valueText = [passwordShown](const QString& column, const QVariant& v) {
        if (column.compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
            return db::cellText(v);
        return db::cellText(v) == db::cellText(passwordShown) ? QStringLiteral("as loaded") : QStringLiteral("changed");
    };
    rules.nameOf = [](const db::Row&) { return QStringLiteral("the user"); };
    rules.valueOf = [](const db::Row& r) { return db::cellText(r.value(QStringLiteral("Name"))); };
    rules.notLoaded = [name](const db::Row&) {
        return QStringLiteral("The user %1 is stored: choose the user to load him first. Nothing was saved.").arg(name);
    };
    return rules;
}

UserSave writeUser(db::Connection& c, const QString& typedName, const QString& typedPassword, const QString& department,
                   bool isNew, const UserRow* shown)
{
    // A user is known by his name without blanks around it, as the login
    // reads it on either engine.
    const QString name = rt::trimBlanks(typedName);
    // The user could never type it at the login.
    if (!password::loginLengthRefusal(typedPassword).isEmpty())
        return UserSave::TooLong;
    const db::TableDef& table = schema::table(QStringLiteral("UserMaster"));
    db::SaveTransaction tx(c, {table.name});
    const std::optional<UserRow> current = userRow(c, name);
    // Another workstation may have added the name since the list was read.
    if (isNew && current)
        return UserSave::Duplicate;
    QString stored;
    if (!typedPassword.isEmpty())
        stored = password::hash(typedPassword);
    else if (shown)
        stored = shown->password;  // no password typed: it stays as the screen read it
    else if (!current)
        return UserSave::BlankPassword;
    db::ShownSave save;
    save.table = &table;
    save.variant = db::Replace::MarkPInsertTurnPToF;
    save.where = QStringLiteral("trim(Name) = ?");
    save.whereParams = {name};
    save.rules = userRules(name, shown ? shown->password : QString());
    save.what = shownUserWhat(name);
    save.reload = shownUserReload();
    save.loaded = isNew || shown;
    if (shown)
        save.shown << db::ShownRow{userValues(name, shown->department, shown->password)};
    save.edited = {db::EditedRow{userValues(name, department, stored), shown ? 0 : -1}};
    const QDate today = Clock::today();
    // The user's row as another desk saved it, where this desk changed
    // nothing, stays as that desk wrote it.
    save.complete = [&](db::Row& row, const db::MergedRow& m, int) {
        if (!m.mine)
            return;
        row.set(QStringLiteral("Active"), QStringLiteral("T"))
            .set(QStringLiteral("Code"), QStringLiteral("UPD"))
            .set(QStringLiteral("Icode"), 2)
            .set(QStringLiteral("PPassword"), QStringLiteral(""))
            .set(QStringLiteral("DateLogin"), today)
            .set(QStringLiteral("Datelogout"), today)
            .set(QStringLiteral("Dateup"), today);
    };
    db::writeAsShown(c, save);
    tx.commit();
    // The administrator has seen to the user: earlier failed attempts no
    // longer hold the name back.
    attempts::clearAll(c, name);
    return UserSave::Saved;
}

db::Row rightRow(const QString& right) { return {{QStringLiteral("Name"), right}}; }

}  // namespace

QString shownUserWhat(const QString& name) { return QStringLiteral("the user %1").arg(name); }

QString shownUserReload() { return QStringLiteral("choose the user again to load what is stored now"); }

std::optional<UserRow> userRow(db::Connection& c, const QString& name)
{
    db::Recordset user =
        c.execute(QStringLiteral("select Department, Password from UserMaster where Active = 'T' and trim(Name) = ?"),
                  {rt::trimBlanks(name)});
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
                                     {rt::trimBlanks(name)}));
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

namespace {

// Every grant as it is stored, to be replaced whole.
QStringList storedGrants(db::Connection& c, const QString& name)
{
    return db::firstColumn(
        c.execute(QStringLiteral("select trim(Name) from UserMenuM where Active = 'T' and UserName = ? order by ICode"),
                  {rt::trimBlanks(name)}));
}

}  // namespace

void saveUserRights(db::Connection& c, const QString& name, const QStringList& rights)
{
    saveUserRights(c, name, storedGrants(c, name), rights, false);
}

namespace {

// The one save of a user's rights: in a transaction of its own, or in the
// caller's (`own` false).
void storeUserRights(db::Connection& c, const QString& typedName, const QStringList& shown, const QStringList& edited,
                     bool userShown, bool own)
{
    // A grant names its user without blanks around him, as every reader
    // compares UserName (by its index, with the name so cut).
    const QString name = rt::trimBlanks(typedName);
    db::ShownSave save;
    save.table = &schema::table(QStringLiteral("UserMenuM"));
    save.variant = db::Replace::MarkPInsertTurnPToF;
    save.where = QStringLiteral("UserName = ?");
    save.whereParams = {name};
    save.locks = {QStringLiteral("UserMenuM"), QStringLiteral("UserMaster")};
    // A right is granted or not: granted on two desks at once, it is
    // granted once.
    save.rules.key = {QStringLiteral("Name")};
    save.rules.nameOf = [](const db::Row& r) { return db::cellText(r.value(QStringLiteral("Name"))); };
    save.rules.valueOf = [](const db::Row& r) { return db::cellText(r.value(QStringLiteral("Name"))); };
    save.what = QStringLiteral("the rights of %1").arg(name);
    save.reload = shownUserReload();
    for (const QString& r : shown)
        save.shown << db::ShownRow{rightRow(r)};
    QList<db::Row> rows;
    for (const QString& r : edited)
        rows << rightRow(r);
    save.edited = db::withOrigins(save.rules, save.shown, rows);
    // Rights of a user who is no longer there would grant nothing to anyone
    // until a new user of that name is made.
    save.before = [&](db::Connection& conn) {
        if (!userShown)
            return;
        db::NamedRecord user;
        user.table = &schema::table(QStringLiteral("UserMaster"));
        user.where = QStringLiteral("trim(Name) = ?");
        user.whereParams = {name};
        user.rules.nameOf = [](const db::Row&) { return QStringLiteral("the user"); };
        user.rules.valueOf = [&](const db::Row&) { return name; };
        user.what = shownUserWhat(name);
        user.reload = shownUserReload();
        db::requireAsShown(conn, user);
    };
    const QDate today = Clock::today();
    // The user's own order first, then what was granted elsewhere meanwhile,
    // which keeps what that desk wrote.
    save.complete = [&](db::Row& row, const db::MergedRow& m, int position) {
        if (!m.mine) {
            row.set(QStringLiteral("ICode"), position);
            return;
        }
        const QVariant right = row.value(QStringLiteral("Name"));
        row = db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                      {QStringLiteral("Code"), QStringLiteral("USR")},
                      {QStringLiteral("ICode"), position},
                      {QStringLiteral("UserName"), name},
                      {QStringLiteral("Name"), right},
                      {QStringLiteral("Button"), right},
                      {QStringLiteral("BVisible"), QStringLiteral("T")},
                      {QStringLiteral("BEnable"), QStringLiteral("T")},
                      {QStringLiteral("Dateup"), today}};
    };
    if (own)
        db::saveAsShown(c, save);
    else
        db::writeAsShown(c, save);
}

}  // namespace

void saveUserRights(db::Connection& c, const QString& name, const QStringList& shown, const QStringList& edited,
                    bool userShown)
{
    storeUserRights(c, name, shown, edited, userShown, true);
}

void writeUserRights(db::Connection& c, const QString& name, const QStringList& rights)
{
    storeUserRights(c, name, storedGrants(c, name), rights, false, false);
}

}  // namespace shell
