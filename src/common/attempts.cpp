/*
 * Counts failed password attempts for each user name and kind, and turns the count into a waiting
 * time. The count is kept in UserMasterD, in Icode, with the time of the last failure as text in
 * Menu, so it outlives the program run. Recording a failure raises the count, secondsToWait
 * measures what is left of the wait since the last one, and clearing deletes the rows so that
 * counting starts afresh.
 */
#include "common/attempts.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/db/dberror.h"

#include <algorithm>

namespace attempts {

namespace {

// Used both to write Menu and to parse it: times stored in another format would read as invalid,
// and no wait would be found.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString code(Kind kind)
{
    return kind == Kind::Login ? QStringLiteral("LOGIN") : QStringLiteral("MASTER");
}

}  // namespace

int waitAfter(int failures)
{
    if (failures < FreeFailures)
        return 0;
    if (failures >= LockOutFailures)
        return LockOutSeconds;
    // The wait starts at FirstWaitSeconds when failures equals FreeFailures and doubles with each
    // further one, so two more make it four times as long. Doubling can overshoot the longest
    // wait, hence the final min.
    int wait = FirstWaitSeconds;
    for (int i = FreeFailures; i < failures && wait < LongestWaitSeconds; ++i)
        wait *= 2;
    return std::min(wait, LongestWaitSeconds);
}

namespace {

// The failures in a row of a name and the time of the last one.
std::pair<int, QDateTime> counted(db::Connection& open, Kind kind, const QString& name)
{
    db::Recordset rs = open.execute(
        QStringLiteral("select Icode, Menu from UserMasterD where Active = 'T' and Code = ? and Name = ?"),
        {code(kind), name});
    int failures = 0;
    QDateTime last;
    // Several rows may match, so the highest count and the latest valid time are taken, possibly
    // from different rows.
    for (; !rs.eof(); rs.next()) {
        failures = std::max(failures, int(rs.number(0)));
        const QDateTime at = QDateTime::fromString(rs.textOr(1).trimmed(), TimeFormat);
        if (at.isValid() && (!last.isValid() || at > last))
            last = at;
    }
    return {failures, last};
}

}  // namespace

int failures(db::Connection& open, Kind kind, const QString& name)
{
    try {
        return counted(open, kind, name).first;
    } catch (const db::DbError&) {
        return 0;
    }
}

int secondsToWait(db::Connection& open, Kind kind, const QString& name)
{
    try {
        const auto [failures, last] = counted(open, kind, name);
        const int wait = waitAfter(failures);
        if (wait == 0 || !last.isValid())
            return 0;
        const qint64 left = Clock::now().secsTo(last.addSecs(wait));
        // Clamping gives 0 once the wait is over, and never more than the full wait if the clock
        // has been set back since the failure.
        return int(std::clamp<qint64>(left, 0, wait));
    } catch (const db::DbError&) {
        return 0;
    }
}

void recordFailure(db::Connection& open, Kind kind, const QString& name)
{
    const QString at = Clock::now().toString(TimeFormat);
    try {
        const bool counted =
            open.execute(QStringLiteral("select count(*) from UserMasterD where Active = 'T' and Code = ? and Name = ?"),
                         {code(kind), name})
                .number(0) > 0;
        // One statement adds the failure, so that two workstations failing
        // at once both count.
        if (counted)
            open.execute(QStringLiteral("update UserMasterD set Icode = Icode + 1, Menu = ? "
                                        "where Active = 'T' and Code = ? and Name = ?"),
                         {at, code(kind), name});
        else
            open.execute(QStringLiteral("insert into UserMasterD (Active, Code, Icode, Name, Menu) values ('T', ?, 1, ?, ?)"),
                         {code(kind), name, at});
    } catch (const db::DbError&) {
    }
}

void clear(db::Connection& open, Kind kind, const QString& name)
{
    try {
        open.execute(QStringLiteral("delete from UserMasterD where Code = ? and Name = ?"), {code(kind), name});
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
    // Minutes round up so the user is not told too short a wait: 90 stays "90 seconds", 91 gives
    // 150 / 60 = 2 minutes, and 121 gives 3.
    const QString wait = seconds <= 90 ? QStringLiteral("%1 seconds").arg(seconds)
                                       : QStringLiteral("%1 minutes").arg((seconds + 59) / 60);
    return QStringLiteral("Too many failed password attempts for this user name: wait %1 before trying again.").arg(wait);
}

}  // namespace attempts
