#pragma once

// What an SQLite connection of this process may do, whoever opened it: the
// SQLite ODBC driver runs on the SQLite library the program links, so every
// connection it opens passes through here before the driver sees it.
//
// - No statement on any connection calls a function that SQLite itself does
//   not define (the driver adds blob_export and blob_import, which read and
//   write files), nor load_extension or fts3_tokenizer, which reach native
//   code; ATTACH (and with it VACUUM INTO), which creates files, is refused;
//   extension loading is off and the connection is defensive (no writable
//   schema, no raw page writes).
// - While a ReadOnly scope lives on a thread, a statement that thread
//   prepares may only read: SELECT, reading columns, recursive common table
//   expressions and those functions; anything else is refused when the
//   statement is prepared.
// - While a scope with a time limit lives on a thread, a statement that
//   runs on that thread stops once the limit has passed, and its locks go
//   with it; so does every statement of a thread whose work the user has
//   cancelled (db::Interrupt).
//
// The refusals come from SQLite when a statement is prepared ("not
// authorized"), so they hold whatever the text looks like.

#include <chrono>

namespace db::sqliteguard {

// Makes every SQLite connection opened from now on in this process come
// under the rules above. Safe to call more than once.
void install();

// Around the opening of one ODBC connection: the SQLite connection that
// the driver opened under it on this thread, if the driver runs on the
// program's SQLite library (null otherwise: the rules do not reach it).
class Opening {
public:
    Opening();
    ~Opening();
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;
    // The connection opened, with extension loading switched off again
    // (the driver switches it on after the connection was opened).
    void* sealed() const;

private:
    void* previous_;
};

enum class Mode { Writable, ReadOnly };

// The rules for the statements this thread prepares and runs while the
// scope lives. A limit of zero is none.
class Scope {
public:
    Scope(Mode mode, std::chrono::milliseconds limit);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    // Whether the limit stopped a statement.
    bool stopped() const;

private:
    Mode previousMode_;
    bool previousLimited_;
    std::chrono::steady_clock::time_point previousDeadline_;
    bool previousStopped_;
};

}  // namespace db::sqliteguard
