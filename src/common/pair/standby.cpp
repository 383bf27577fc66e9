#include "common/pair/standby.h"

#include "common/audience.h"
#include "common/settings.h"

#include <atomic>
#include <mutex>

namespace db {

namespace {

std::mutex noticesMutex;
QStringList saveNotices;
thread_local int wholeWorks = 0;

}  // namespace

void addSaveNotice(const QString& text)
{
    std::lock_guard lock(noticesMutex);
    saveNotices << text;
}

QStringList takeSaveNotices()
{
    std::lock_guard lock(noticesMutex);
    QStringList out;
    out.swap(saveNotices);
    return out;
}

WholeWork::WholeWork() { ++wholeWorks; }
WholeWork::~WholeWork() { --wholeWorks; }
bool WholeWork::active() { return wholeWorks > 0; }

int standbyWaitLimit()
{
    bool ok = false;
    const int seconds = InstallSettings::value(QStringLiteral("StandbyWaitLimit")).toString().trimmed().toInt(&ok);
    return ok && seconds >= 0 ? seconds : 10;
}

QString unconfirmedChange(const QString& what, const QString& server, int seconds)
{
    return QStringLiteral("%1 is stored on the database server %2, but no standby confirmed it within %3 seconds: "
                          "were %2 lost now, the save could be lost with it. Do not save it again. %4: is it running, "
                          "does it reach the primary, and is it the one that synchronous_standby_names names? Until "
                          "one confirms, each save waits %3 seconds.")
        .arg(what, server.isEmpty() ? QStringLiteral("(the primary)") : server)
        .arg(seconds)
        .arg(toReader(QStringLiteral("Tell the administrator to check the standby"),
                      QStringLiteral("Check the standby")));
}

QString unansweredStandby(const QString& server, const QString& names)
{
    const int seconds = standbyWaitLimit();
    return QStringLiteral("%1 waits at each commit for a synchronous standby (synchronous_standby_names: %2), and none "
                          "answers: ")
               .arg(server, names) +
           (seconds > 0 ? QStringLiteral("each save waits %1 seconds (StandbyWaitLimit) and is then said to be stored on "
                                         "this server alone, unconfirmed.")
                              .arg(seconds)
                        : QStringLiteral("with StandbyWaitLimit 0, each save waits until one does."));
}

QString ifStoppedAgain()
{
    return toReader(QStringLiteral("if it happens again, tell the administrator."),
                    QStringLiteral("if it happens again, see to the synchronous standby that the server waits for "
                                   "(corvalenta --check names it)."));
}

namespace {
thread_local int bookkeepings = 0;
thread_local OneStandbyWait* oneWait = nullptr;
std::atomic<int> waitsStopped{0};
}  // namespace

int standbyWaitsStopped() { return waitsStopped.load(); }

Bookkeeping::Bookkeeping() { ++bookkeepings; }
Bookkeeping::~Bookkeeping() { --bookkeepings; }
bool Bookkeeping::active() { return bookkeepings > 0; }

OneStandbyWait::OneStandbyWait(bool standbyAnswers) : previous_(oneWait), lost_(!standbyAnswers)
{
    oneWait = this;
}

OneStandbyWait::~OneStandbyWait() { oneWait = previous_; }

bool OneStandbyWait::commitsAtOnce(bool save)
{
    return oneWait && oneWait->lost_ && (!save || oneWait->saveStopped_);
}

void OneStandbyWait::stopped(bool save)
{
    ++waitsStopped;
    if (!oneWait)
        return;
    oneWait->lost_ = true;
    oneWait->saveStopped_ = oneWait->saveStopped_ || save;
}

StandbyWait standbyWait(bool serverWaits, Commit what)
{
    StandbyWait w;
    const bool whole = WholeWork::active();
    const bool bookkeeping = Bookkeeping::active();
    w.save = what == Commit::Transaction && !whole && !bookkeeping;
    if (!serverWaits)
        return w;
    // Bookkeeping (a login's stamps, the count of a failed password) is no
    // save that anybody is told of: waiting for a standby that does not
    // answer, it would hold a login still for StandbyWaitLimit at each of
    // its writes without a word. It is kept on the primary at once and
    // reaches the standby as the standby takes it.
    w.atOnce = bookkeeping || OneStandbyWait::commitsAtOnce(w.save);
    // A statement under a time limit of its own (a stored text's) keeps
    // that limit; one that changes no rows (building an index) is no
    // user's work and runs to its end.
    const bool limited = what == Commit::Transaction || what == Commit::RowChange;
    w.seconds = limited && !w.atOnce && !whole ? standbyWaitLimit() : 0;
    return w;
}

}  // namespace db
