/*
 * Prepares a test's database and reads it back as text. The fixtures first let their base class
 * set up the database, then bring it to the current schema; the helpers after that work on the
 * program's shared connection, R, so they need that set-up to have run. Logging in writes rights
 * rows through the same exec and rowsOf that tests use for their own rows and assertions, then
 * sets the session.
 */
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/password.h"
#include "common/runtime.h"
#include "common/session.h"
#include "schema/attempts.h"
#include "schema/maintenance.h"
#include "schema/masterpassword.h"
#include "schema/statements.h"

#include <QComboBox>
#include <QHash>
#include <QListWidget>

namespace tst {

QString digestOf(const QString& password)
{
    // Lives as long as the process and has no lock, so it is for use from one thread.
    static QHash<QString, QString> made;
    auto it = made.constFind(password);
    if (it == made.cend())
        it = made.insert(password, password::hash(password));
    return *it;
}

void createSchema()
{
    db::OpenScope r(db::D().R());
    // The seeds get their digests through digestOf, so later databases in the same program reuse
    // those already made.
    const schema::UpdateResult res =
        schema::updateDatabase(*r, schema::statementList(r->dialect(), schema::currentSeeds(digestOf)));
    // Thrown rather than asserted: an assertion would only return from this function, and the
    // caller would go on with a half-made schema.
    if (!res.ok)
        throw std::runtime_error(QStringLiteral("schema not created: position %1: %2").arg(res.failedPosition).arg(res.error).toStdString());
}

void SchemaTest::SetUp()
{
    SqliteTest::SetUp();
    createSchema();
}

void SchemaDbTest::SetUp()
{
    DbTest::SetUp();
    // A skip in the base set-up only returns from that function, so it has to be asked for here
    // before the database is used.
    if (!IsSkipped())
        createSchema();
}

void setMasterPassword(const QString& master)
{
    db::OpenScope r(db::D().R());
    schema::storeMasterPassword(*r, master);
}

void logIn(const QString& user, const QStringList& rights)
{
    if (!user.isEmpty()) {
        // Repeated rights are dropped too: Login, Billing, Billing leaves just Billing, which
        // gives one row.
        QStringList wanted;
        for (const QString& right : rights)
            if (right != QLatin1String("Login") && !wanted.contains(right))  // "Login" is the fast menu's own entry
                wanted << right;
        QStringList held = rowsOf(QStringLiteral("select distinct trim(Name) from UserMenuM where Active = 'T' and UserName = ?"),
                                  {user});
        held.sort();
        // A sorted copy is compared, since `wanted` must keep the caller's order: the position in
        // it becomes ICode, counted from 0.
        QStringList sortedWanted = wanted;
        sortedWanted.sort();
        // Rows already as wanted are left alone, so that tests of the rights'
        // own rows see only what the screens wrote.
        if (held != sortedWanted) {
            // One differing right replaces the whole set. The old rows stay in the table as
            // inactive, so a query on UserMenuM has to filter on Active.
            exec(QStringLiteral("update UserMenuM set Active = 'F' where Active = 'T' and UserName = ?"), {user});
            for (int i = 0; i < wanted.size(); ++i)
                exec(QStringLiteral("insert into UserMenuM (Active, Code, ICode, UserName, Name, Button, BVisible, BEnable, "
                                    "Dateup) values ('T', 'USR', ?, ?, ?, ?, 'T', 'T', ?)"),
                     {i, user, wanted[i], wanted[i], fixedNow().date()});
        }
    }
    // The session gets the list as given, with "Login" and any repeats still in it.
    Session::login(user, rights);
}

bool isWaitOfAtMost(const QString& shown, int seconds)
{
    // Compares the whole message for each allowed number, with "second" for 1 and "seconds" from 2
    // on. With `seconds` at 3, waits of 1, 2 and 3 match; 0 and 4 do not.
    for (int n = 1; n <= seconds; ++n)
        if (shown == QStringLiteral("Too many failed password attempts for this user name: wait %1 %2 before trying again.")
                         .arg(n)
                         .arg(n == 1 ? QStringLiteral("second") : QStringLiteral("seconds")))
            return true;
    return false;
}

void ageFailures(int seconds)
{
    db::OpenScope r(db::D().R());
    const db::Recordset rs = r->execute(QStringLiteral("select distinct Code, Name, Menu from UserMasterD"));
    for (db::Recordset row = rs; !row.eof(); row.next()) {
        // Kept untrimmed, because the update below finds its row by this exact text.
        const QString menu = row.textOr(2);
        // A row of an earlier version keeps its form: the local time of its
        // workstation, in whole seconds.
        const QDateTime at = attempts::stampTime(menu).addSecs(-seconds);
        // The character after the ten of the date decides: "2026-12-14 09:00:00" has a blank there
        // and is the earlier form, while a T marks the present one. The length test comes first so
        // that a bare date is not read past its end.
        const bool earlier = menu.trimmed().size() <= 10 || menu.trimmed()[10] != QLatin1Char('T');
        r->execute(QStringLiteral("update UserMasterD set Menu = ? where Code = ? and Name = ? and Menu = ?"),
                   {earlier ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : attempts::stampText(at), row.textOr(0),
                    row.textOr(1), menu});
    }
}

void exec(const QString& sql, const QVariantList& params)
{
    db::OpenScope r(db::D().R());
    r->execute(sql, params);
}

QStringList itemsOf(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QVariant scalar(const QString& sql, const QVariantList& params)
{
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(sql, params);
    // No row gives an invalid QVariant, so a test can tell it from a stored 0 or empty text.
    return rs.rowCount() ? rs.value(0) : QVariant();
}

QStringList rowsOf(const QString& sql, const QVariantList& params)
{
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(sql, params);
    QStringList out;
    for (; !rs.eof(); rs.next()) {
        QStringList fields;
        // A null is spelled out so that it does not look like an empty field in the joined line.
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << (rs.isNull(i) ? QStringLiteral("<null>") : rt::valueText(rs.value(i)));
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

QStringList journalRows(const QString& code, const QString& orderBy)
{
    // orderBy is a column name from the test itself, never typed text.
    return rowsOf(QStringLiteral("select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, "
                                 "'[' || Narration || ']', DrAmount, CrAmount, ReceiptNo, Company, Type, UserID, "
                                 "Dateup, TimeUp from LedgerM where Code = ? order by %1")
                      .arg(orderBy),
                  {code});
}

}  // namespace tst
