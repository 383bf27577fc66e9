#pragma once

// The workstation's memory as the system counts it: what an administrator's
// stored query may take of it is measured so (db::StoredResultBytes), the
// values it brought and whatever the driver, SQLite and the allocator hold
// for them besides, not estimated from its rows alone.

namespace db {

// The bytes of the process's memory that are resident now; 0 where the
// system does not say (then only what the program counts itself holds).
long long residentBytes();

}  // namespace db
