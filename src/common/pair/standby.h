#pragma once

#include <QString>
#include <QStringList>

// A PostgreSQL primary whose commits wait for a synchronous standby's
// confirmation (see Connection::commit and StandbyWaitLimit): whether one
// answers, what the user is told of a save none confirmed, and how work on
// a terminal keeps a lost standby from costing a wait at every change.
namespace db {

// What the user is told of a change that the primary `server` keeps but no
// standby confirmed within `seconds`: `what` names it ("The save (Receipt
// No 10023)", "su's new password").
QString unconfirmedChange(const QString& what, const QString& server, int seconds);

// What a primary `server` whose commits wait for a synchronous standby
// (`names`: synchronous_standby_names) that does not answer costs each
// save, said the same by --check and by the window at its start.
QString unansweredStandby(const QString& server, const QString& names);

// What a user whose change the wait for a standby stopped (nothing of it
// saved) does if it happens again: "if it happens again, ..." and whom to
// turn to (see db::toReader).
QString ifStoppedAgain();

// A change of rows that is no user's save: the count of a failed password,
// a login's and a logout's stamps. While the scope lives, this thread's
// commits are not saves of the user's, and where the server waits for a
// synchronous standby they are kept on the primary at once, without
// waiting for its confirmation (synchronous_commit local): a login or a
// close is never held still by a standby that does not answer.
class Bookkeeping {
public:
    Bookkeeping();
    ~Bookkeeping();
    Bookkeeping(const Bookkeeping&) = delete;
    Bookkeeping& operator=(const Bookkeeping&) = delete;
    static bool active();
};

// Work for someone who waits at a terminal for each question: while the
// scope lives, a synchronous standby that does not answer costs this
// thread one wait of StandbyWaitLimit, for the first save the person asked
// for. Once the standby is known not to answer (told at the start, or
// learnt from a wait that reached the limit), what is no user's save (a
// statement outside a transaction, Bookkeeping, WholeWork) commits on the
// primary without waiting for it, as does every save after one that the
// limit stopped; the person is told once that no standby confirmed the
// work (takeSaveNotices holds the stopped save's notice).
class OneStandbyWait {
public:
    explicit OneStandbyWait(bool standbyAnswers);
    ~OneStandbyWait();
    OneStandbyWait(const OneStandbyWait&) = delete;
    OneStandbyWait& operator=(const OneStandbyWait&) = delete;

    // Whether a commit of this thread, a user's save or not, is to be kept
    // on the primary without waiting for the standby.
    static bool commitsAtOnce(bool save);
    // A wait for the standby reached the limit.
    static void stopped(bool save);

private:
    OneStandbyWait* previous_;
    bool lost_;
    bool saveStopped_ = false;
};

// How many waits for a standby's confirmation StandbyWaitLimit has stopped
// in this process (each a call of OneStandbyWait::stopped, in a scope or
// not): what tells a command that waited once from one that waited twice,
// without a clock.
int standbyWaitsStopped();

// Saves that were committed on the primary but that no synchronous standby
// confirmed within StandbyWaitLimit seconds: what the user is to be told,
// once, by whatever window ran the save. Taken from any thread.
QStringList takeSaveNotices();

// The seconds a commit on PostgreSQL waits for its standby's confirmation
// (the setting StandbyWaitLimit, default 10; 0 waits as long as it takes).
// It holds only where the server waits for a synchronous standby, for a
// save's commit and a change of rows outside a save that is no
// Bookkeeping; at a terminal, see OneStandbyWait.
int standbyWaitLimit();

// Work that is no user's save and runs to its end, however long a standby
// makes it wait (building the search indexes, the setup's Update, the
// purge and drop of tables): while the scope lives, StandbyWaitLimit stops
// nothing this thread runs.
class WholeWork {
public:
    WholeWork();
    ~WholeWork();
    WholeWork(const WholeWork&) = delete;
    WholeWork& operator=(const WholeWork&) = delete;
    static bool active();
};

// What commits on a server: a transaction, or one statement outside a
// transaction that changes rows (under a time limit of its own, a stored
// text's, or not) or writes otherwise (a schema's change).
enum class Commit { Transaction, RowChange, TimedRowChange, OtherWrite };

// How one commit waits for the synchronous standby that its server waits
// for: the one rule for saves and for statements outside a save.
struct StandbyWait {
    // A user's save (a transaction that is neither WholeWork nor
    // Bookkeeping), told of when no standby confirmed it in time.
    bool save = false;
    // Kept on the primary without waiting for the standby
    // (synchronous_commit local): Bookkeeping, and see OneStandbyWait.
    bool atOnce = false;
    // How long it waits at most (StandbyWaitLimit); 0 waits as long as the
    // server does: WholeWork, a commit kept at once, a statement that
    // changes no rows or that runs under a time limit of its own already.
    int seconds = 0;
};
StandbyWait standbyWait(bool serverWaits, Commit what);

// Adds a notice that takeSaveNotices hands on (the connection's, of a
// commit that no standby confirmed in time).
void addSaveNotice(const QString& text);

}  // namespace db
