/*
 * Turns the bounds of a stored text into errors and reads its time limit from the settings. The
 * functions that run a stored text call in here once a run has failed or been refused; the DbError
 * builders only return the error for the caller to throw, while refuseIfOutgrown throws by itself.
 * One key and one default for each TimeLimit serve both the limit applied and the message that
 * names it.
 */
#include "guard/storedbounds.h"

#include "common/db/odbcexec.h"
#include "common/settings.h"

#include <QRegularExpression>

namespace db {

QString storedSizeRefusal(const QString& sql, StoredUse use, StoredSize size, long long limit)
{
    const QString what = use == StoredUse::Query ? QStringLiteral("query") : QStringLiteral("statement");
    const QString megabytes = QString::number(limit >> 20);
    // The arguments go in with one arg() call, so a "%1" or "%2" within the stored text, as in a
    // LIKE pattern, is not taken for a place to fill.
    if (size == StoredSize::Rows)
        return QStringLiteral("The stored %1 returned more than %2 rows, the most the program takes from one, and "
                              "was stopped: %3")
            .arg(what, QString::number(limit), sql.trimmed());
    return QStringLiteral("The stored %1 took more than %2 MB of the workstation's memory, the most one may take, "
                          "and was stopped: %3")
        .arg(what, megabytes, sql.trimmed());
}

DbError sizeRefused(const QString& sql, StoredUse use, StoredSize size)
{
    return DbError(errors::BadArgument,
                   storedSizeRefusal(sql, use, size, size == StoredSize::Rows ? StoredResultRows : StoredResultBytes));
}

// Called while another error is being handled: when neither bound was outgrown it returns, and the
// caller goes on to judge the original error.
void refuseIfOutgrown(const odbc::ResultBound& bound, const QString& sql, StoredUse use)
{
    if (bound.outgrew() == odbc::ResultBound::Outgrown::Rows)
        throw sizeRefused(sql, use, StoredSize::Rows);
    if (bound.outgrew() == odbc::ResultBound::Outgrown::Bytes)
        throw sizeRefused(sql, use, StoredSize::Memory);
}

DbError timedOut(const QString& sql, TimeLimit limit, const QString& what)
{
    // Exact, since timeLimit gives whole seconds: 5000 ms becomes 5.
    const auto seconds = timeLimit(limit).count() / 1000;
    return DbError(errors::QueryTimeout,
                   QStringLiteral("The %1 ran longer than %2, the limit of the setting %3, and was stopped: %4")
                       .arg(what,
                            seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds),
                            timeLimitKey(limit), sql.trimmed()));
}

DbError notOneStatement(const QString& sql)
{
    return DbError(errors::BadArgument, QStringLiteral("Only one statement may be run here: %1").arg(sql));
}

QString timeLimitKey(TimeLimit limit)
{
    return limit == TimeLimit::Lookup ? QStringLiteral("QueryTimeLimit") : QStringLiteral("ReportTimeLimit");
}

int timeLimitDefault(TimeLimit limit) { return limit == TimeLimit::Lookup ? 5 : 30; }

std::chrono::milliseconds timeLimit(TimeLimit limit)
{
    // The whole seconds the value begins with, so that a remark written
    // after them ("10 ; seconds") does not undo the setting.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d{1,9})"));
    const QRegularExpressionMatch m =
        leading.match(InstallSettings::value(timeLimitKey(limit), timeLimitDefault(limit)).toString());
    // Nine digits at most always fit an int. "0" means no limit, "2.5" gives 2 seconds, and a
    // value such as "-5" or "none" falls back to the default.
    return std::chrono::seconds(m.hasMatch() ? m.captured(1).toInt() : timeLimitDefault(limit));
}

}  // namespace db
