#include "shell/menumaster_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace shell {

namespace {

void insertName(db::Connection& c, const QString& name, const QString& remarks)
{
    db::insertRow(c, schema::table(QStringLiteral("MenuM")),
                  {QStringLiteral("T"), QStringLiteral("INS"), 1, name, QStringLiteral("T"), QStringLiteral("T"), remarks,
                   Clock::today()});
}

void retireName(db::Connection& c, const QString& name)
{
    db::RowReplacement rep;
    rep.table = &schema::table(QStringLiteral("MenuM"));
    rep.variant = db::Replace::MarkFOnly;
    rep.where = QStringLiteral("trim(Name) = ?");
    rep.whereParams = {name};
    db::replaceRows(c, rep);
}

// How the catalogue holds a name, in the words of the message.
QString listedText(int times)
{
    if (times <= 0)
        return {};
    return times == 1 ? QStringLiteral("listed") : QStringLiteral("listed %1 times").arg(times);
}

// Refuses when the catalogue no longer holds the name as often as the
// screen listed it.
void requireListed(db::Connection& c, const QString& name, int listed)
{
    const QString trimmed = rt::trimBlanks(name);
    db::Recordset rs =
        c.execute(QStringLiteral("select count(*) from MenuM where Active = 'T' and trim(Name) = ?"), {trimmed});
    const int now = rs.eof() ? 0 : int(rs.number(0));
    if (now != listed)
        throw db::ChangedElsewhere(QStringLiteral("the right name %1").arg(trimmed),
                                   {db::changeText(QStringLiteral("the catalogue"), listedText(listed), listedText(now))},
                                   QStringLiteral("the list now shows the catalogue as it is"));
}

}  // namespace

void addRightName(db::Connection& c, const QString& name, const QString& remarks)
{
    db::SaveTransaction tx(c, {QStringLiteral("MenuM")});
    insertName(c, name, remarks);
    tx.commit();
}

void removeRightName(db::Connection& c, const QString& name)
{
    db::SaveTransaction tx(c, {QStringLiteral("MenuM")});
    retireName(c, name);
    tx.commit();
}

void addRightName(db::Connection& c, const QString& name, const QString& remarks, int listed)
{
    db::SaveTransaction tx(c, {QStringLiteral("MenuM")});
    requireListed(c, name, listed);
    insertName(c, name, remarks);
    tx.commit();
}

void removeRightName(db::Connection& c, const QString& name, int listed)
{
    db::SaveTransaction tx(c, {QStringLiteral("MenuM")});
    requireListed(c, name, listed);
    retireName(c, name);
    tx.commit();
}

}  // namespace shell
