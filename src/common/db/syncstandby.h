#pragma once

#include <QString>

// Whether a synchronous standby answers the primary that an open connection
// reached: asked at the start of the check and of the terminal commands, so
// that they say so and wait for it once (see standby.h).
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

}  // namespace db
