#include "schema/attempts.h"

#include "common/characters.h"
#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "common/pair/standby.h"
#include "common/runtime.h"

#include <algorithm>

namespace attempts {

namespace {

const QString EarlierStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// UserMasterD.Name is char(20): a longer name, which no user can have, is
// counted under its first 20 characters. A name is counted without blanks
// around it, as the login knows the user: "nurse1 " counts as nurse1 on
// either engine, and the lookups by the stored name can use its index.
constexpr int NameWidth = 20;

QString storedName(const QString& name) { return rt::cutToWidth(rt::trimBlanks(name), NameWidth); }

QString code(Kind kind)
{
    return kind == Kind::Login ? QStringLiteral("LOGIN") : QStringLiteral("MASTER");
}

// What the database holds of a name.
struct Count {
    bool counted = false;  // a row exists
    int failures = 0;      // in a row
    QDateTime last;        // the time of the last one
};

Count counted(db::Connection& open, Kind kind, const QString& name)
{
    db::Recordset rs = open.execute(
        QStringLiteral("select Icode, Menu from UserMasterD where Active = 'T' and Code = ? and Name = ?"),
        {code(kind), storedName(name)});
    Count c;
    for (; !rs.eof(); rs.next()) {
        c.counted = true;
        c.failures = std::max(c.failures, int(rs.number(0)));
        const QDateTime at = stampTime(rs.textOr(1));
        if (at.isValid() && (!c.last.isValid() || at > c.last))
            c.last = at;
    }
    return c;
}

QDateTime databaseNow(db::Connection& open)
{
    return stampTime(open.execute(QStringLiteral("select ") + open.dialect().clockText()).textOr(0));
}

int secondsLeft(const Count& c, const QDateTime& now)
{
    const int wait = waitAfter(c.failures);
    if (wait == 0 || !c.last.isValid() || !now.isValid())
        return 0;
    // Whole seconds, rounded up: a wait with a moment left is not over. A
    // last failure that lies ahead of the clock (written by a server whose
    // clock was ahead) makes the name wait no longer than its wait.
    const qint64 ms = now.msecsTo(c.last.addSecs(wait));
    return int(std::clamp<qint64>(ms > 0 ? (ms + 999) / 1000 : 0, 0, wait));
}

void countFailure(db::Connection& open, Kind kind, const QString& name, const Count& c, const QDateTime& now)
{
    const QString at = stampText(now);
    if (c.counted)
        open.execute(QStringLiteral("update UserMasterD set Icode = ?, Menu = ? where Active = 'T' and Code = ? and Name = ?"),
                     {c.failures + 1, at, code(kind), storedName(name)});
    else
        open.execute(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', ?, 1, ?, ?)"),
                     {code(kind), storedName(name), at});
}

// Names that are no current user's are counted too (so that the answer
// does not tell which names exist), but once their lock-out is over their
// count matters to nobody: without this, every name ever typed would stay.
// Rows of earlier versions compare by the local time they hold.
void forgetUnknownNames(db::Connection& open, const QDateTime& now)
{
    const QDateTime over = now.addSecs(-LockOutSeconds);
    open.execute(QStringLiteral("delete from UserMasterD where Code in ('LOGIN', 'MASTER') "
                                "and trim(Name) not in (select trim(Name) from UserMaster where Active = 'T' and Name is not null) "
                                "and ((substr(Menu, 11, 1) = 'T' and Menu < ?) or "
                                "(substr(Menu, 11, 1) <> 'T' and Menu < ?) or Menu is null)"),
                 {stampText(over), over.toLocalTime().toString(EarlierStampFormat)});
}

}  // namespace

int waitAfter(int failures)
{
    if (failures < FreeFailures)
        return 0;
    if (failures >= LockOutFailures)
        return LockOutSeconds;
    int wait = FirstWaitSeconds;
    for (int i = FreeFailures; i < failures && wait < LongestWaitSeconds; ++i)
        wait *= 2;
    return std::min(wait, LongestWaitSeconds);
}

Guarded guard(db::Connection& open, Kind kind, const QString& name, const std::function<bool()>& isRight)
{
    Guarded g;
    QString uncounted;
    // Counting, and clearing the count, is bookkeeping: nobody is kept
    // waiting for a standby that does not answer (db::Bookkeeping).
    const db::Bookkeeping counting;
    try {
        db::SaveTransaction tx(open, {QStringLiteral("UserMasterD")});
        const QDateTime now = databaseNow(open);
        const Count c = counted(open, kind, name);
        if ((g.waitSeconds = secondsLeft(c, now)) > 0)
            return g;
        countFailure(open, kind, name, c, now);
        forgetUnknownNames(open, now);
        tx.commit();
    } catch (const db::DbError& e) {
        // A standby, say: nothing can be counted, but what the database
        // holds still makes the name wait.
        uncounted = e.description();
        if ((g.waitSeconds = secondsToWait(open, kind, name)) > 0)
            return g;
    }
    g.accepted = isRight();
    if (g.accepted)
        clear(open, kind, name);
    else
        g.uncounted = uncounted;
    return g;
}

int secondsToWait(db::Connection& open, Kind kind, const QString& name)
{
    try {
        return secondsLeft(counted(open, kind, name), databaseNow(open));
    } catch (const db::DbError&) {
        return 0;
    }
}

int failures(db::Connection& open, Kind kind, const QString& name)
{
    try {
        return counted(open, kind, name).failures;
    } catch (const db::DbError&) {
        return 0;
    }
}

void clear(db::Connection& open, Kind kind, const QString& name)
{
    const db::Bookkeeping counting;
    try {
        open.execute(QStringLiteral("delete from UserMasterD where Code = ? and Name = ?"), {code(kind), storedName(name)});
    } catch (const db::DbError&) {
    }
}

void clearAll(db::Connection& open, const QString& name)
{
    clear(open, Kind::Login, name);
    clear(open, Kind::MasterPassword, name);
}

QString waitMessage(int seconds)
{
    const auto count = [](int n, const char* unit) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? QString() : QStringLiteral("s"));
    };
    const QString wait = seconds <= 90 ? count(seconds, "second") : count((seconds + 59) / 60, "minute");
    return QStringLiteral("Too many failed password attempts for this user name: wait %1 before trying again.").arg(wait);
}

QString stampText(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime stampTime(const QString& stored)
{
    const QString text = stored.trimmed();
    if (text.size() > 10 && text[10] == QLatin1Char('T'))
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    return QDateTime::fromString(text, EarlierStampFormat);
}

}  // namespace attempts
