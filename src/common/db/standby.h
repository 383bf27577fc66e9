#pragma once

#include <QString>

// A PostgreSQL primary whose commits wait for a synchronous standby's
// confirmation (see Connection::commit and StandbyWaitLimit): whether one
// answers, what the user is told of a save none confirmed, and how work on
// a terminal keeps a lost standby from costing a wait at every change.
namespace db {

class Connection;

// What the server of an open connection waits for at each commit.
struct SynchronousStandby {
    // A commit there waits for a synchronous standby's confirmation
    // (synchronous_standby_names set, and synchronous_commit neither off nor
    // local). Never on SQLite, nor on a standby.
    bool awaited = false;
    QString names;  // synchronous_standby_names, as the server holds it
    // A standby streams to the server as a synchronous one (true where none
    // is awaited). A role that may not see how each standby streams (only
    // superusers and members of pg_read_all_stats may) counts any standby
    // that streams, so that only a server that no standby reaches at all is
    // said to have none.
    bool answers = true;
};

// Asks the server of `open` (any role may); a server that cannot say is
// taken as one whose standby answers. Throws nothing.
SynchronousStandby synchronousStandby(Connection& open);

// What the user is told of a change that the primary `server` keeps but no
// standby confirmed within `seconds`: `what` names it ("The save (Receipt
// No 10023)", "su's new password").
QString unconfirmedChange(const QString& what, const QString& server, int seconds);

// A change of rows that is no user's save although it runs in a
// transaction of its own (the count of a failed password): while the scope
// lives, this thread's commits are not saves of the user's (see
// OneStandbyWait).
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

}  // namespace db
