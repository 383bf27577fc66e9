#pragma once

// The one reader of SQL texts that every substitution of a typed value and
// every "one statement only" check goes through. It splits a text into the
// pieces an engine sees: code, comments, string literals, quoted names and
// the semicolons between statements. SQLite and PostgreSQL read texts
// differently: E'...' strings, $tag$...$tag$ strings, literals continued
// over a line break and nested block comments exist only on PostgreSQL,
// [...] and `...` names and $name, :name, @name variables only on SQLite,
// and a "--" comment ends at a carriage return only on PostgreSQL.

#include "common/db/dialect.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace db::sql {

struct Piece {
    enum Kind {
        Code,       // keywords, names, numbers, operators and blanks
        Comment,    // "--" to the end of the line, or "/*" to "*/"
        String,     // a string literal, with its prefix (E, N, U&, X, B) if any
        Name,       // a quoted name: "...", and on SQLite [...] and `...`
        Separator,  // ";"
        Mark,       // a mark of the caller's own (a placeholder) where code stands
        // A parameter of the engine's own syntax: SQLite's $name, :name,
        // @name and #name (with their "::" and "(...)" parts), PostgreSQL's
        // $1. A "?" stays in the code around it.
        Variable,
    };
    Kind kind = Code;
    qsizetype begin = 0;  // [begin, end) of the text
    qsizetype end = 0;
    // String and Name: what opens and closes it ("E'" and "'", "$q$" and
    // "$q$", "[" and "]"), so that the content lies between
    // begin + opener.size() and end - closer.size() when `closed`.
    QString opener;
    QString closer;
    bool closed = true;
    bool backslashEscapes = false;  // PostgreSQL's E'...': a backslash escapes the next character, a quote too
    // The character that begins an escape inside the content: the backslash
    // of E'...', the backslash or the UESCAPE character of U&'...' and
    // U&"..."; none elsewhere.
    QChar escape;
    // PostgreSQL: one of several literals that the engine reads as one
    // string, because only blanks with a line break (and "--" comments)
    // stand between them; a continuing literal keeps the first one's escapes.
    bool joined = false;

    qsizetype contentBegin() const { return begin + opener.size(); }
    qsizetype contentEnd() const { return closed ? end - closer.size() : end; }
};

// How many characters a mark of the caller's own takes at a position of the
// text where code stands (0: none starts there). A mark is read before
// anything else, so that a placeholder in brackets is not a SQLite name.
using MarkAt = std::function<qsizetype(const QString& text, qsizetype at)>;

// The pieces of `text` as `engine` reads it (an unknown engine is read as
// PostgreSQL reads it). An unterminated string, name or comment runs to
// the end of the text.
std::vector<Piece> read(const QString& text, Engine engine, const MarkAt& mark = {});

// The words and signs of a text's code, read from its pieces: what asks
// which words a statement holds (its kind, where a value may be bound)
// reads them here. A word is in lower case (a name goes on with digits and
// "$"); a sign is its character, and a statement's end (a Separator) is the
// sign ";". A number, a literal, a quoted name, a variable and a mark are
// one Other token each, with no text; comments and blanks make none.
struct Token {
    enum Kind { Word, Sign, Other } kind = Other;
    QString text;
    qsizetype at = 0;       // where it begins in the text
    std::size_t piece = 0;  // the piece that holds it
};
std::vector<Token> tokensOf(const QString& text, const std::vector<Piece>& pieces);

// Whether a text is at most one statement as `engine` reads it: no ";"
// but a last one that only blanks and comments follow (on SQLite, a ";"
// inside the body of a trigger ends no statement).
bool holdsOneStatement(const QString& text, Engine engine);

// The first word of a statement, in lower case, past blanks, comments and
// opening parentheses: "select" for "/* fee */ (select 1)". Empty when the
// text holds no code, or begins with a string, a quoted name or an ODBC
// escape ("{call p}").
QString firstWord(const QString& text, Engine engine);

// What a statement is, as its words tell before it runs. Whatever asks
// which kind of statement a text is asks kindOf: the stored texts' check,
// the standby's refusal of writes, whether a lost statement may be sent
// again, the schema's changes, the binding of typed values.
enum class Kind {
    // No statement: blanks and comments only, or a text that begins with no
    // word that starts a statement on the engine (a literal, a quoted name,
    // an ODBC escape, a word the engine does not take).
    None,
    // Returns rows: SELECT, VALUES, on PostgreSQL TABLE, and WITH whose
    // statement is one of these and whose expressions change no rows.
    Query,
    // INSERT, UPDATE, DELETE, on PostgreSQL MERGE, on SQLite REPLACE; and
    // WITH whose statement is one of these, or (PostgreSQL) one of whose
    // expressions is.
    RowChange,
    // CREATE, ALTER, DROP; on PostgreSQL IMPORT FOREIGN SCHEMA.
    SchemaChange,
    // A command on the workstation's session, or one that runs code or
    // moves data that the text does not show: PREPARE, EXECUTE, DEALLOCATE,
    // DO, CALL, SET, RESET, DISCARD, SHOW, LISTEN, UNLISTEN, NOTIFY, COPY,
    // LOAD and the cursor's DECLARE, FETCH, MOVE and CLOSE. They are read so
    // on both engines: SQLite takes none of them, and a stored text that
    // names one is refused in the program's own words on either.
    Session,
    // The engine's own commands: the transaction's (BEGIN, COMMIT, END,
    // ROLLBACK, SAVEPOINT, RELEASE; START and ABORT on PostgreSQL), EXPLAIN,
    // ANALYZE, VACUUM, REINDEX; on PostgreSQL LOCK, CHECKPOINT, CLUSTER,
    // REFRESH, GRANT, REVOKE, COMMENT, TRUNCATE, SECURITY LABEL and
    // REASSIGN OWNED; on SQLite PRAGMA, ATTACH and DETACH.
    Utility,
    // More than one statement, as holdsOneStatement reads the text.
    Several,
};

struct Statement {
    Kind kind = Kind::None;
    // The first word (firstWord): "with" for a query that begins with WITH.
    QString verb;
    // Whether it may change what the database holds (rows, tables, rights,
    // what another session is told), so that a standby refuses it and a
    // connection lost while it ran cannot tell whether it did. A query
    // reads (what a function that it calls writes is for the read-only
    // transaction of a stored text to refuse), and so does a command of the
    // session or the transaction that stores nothing; EXPLAIN reads on
    // SQLite, and on PostgreSQL unless it ANALYZEs a statement that writes.
    // A text that starts no statement writes nothing (the engine refuses
    // what it cannot read) unless it begins with an ODBC escape, which the
    // driver turns into a statement ("{call p}"); several statements may
    // write.
    bool writes = true;
};

// What `text` is as `engine` reads it.
Statement kindOf(const QString& text, Engine engine);

// What the SQLite ODBC driver finds in a text it is handed, reading it
// knowing only quotes ('...' and "...", a doubled quote staying inside):
// no comments, no names in brackets or backquotes. Outside quotes so read,
// every "?" is a marker to it, and every "{" the start of an escape such as
// {d '2024-01-31'} or {fn ucase(x)}, which it rewrites before SQLite reads
// the text (it cannot be told not to); inside them it changes nothing.
struct DriverSigns {
    std::vector<qsizetype> markers;  // where its "?" markers stand
    bool escape = false;             // a "{" stands outside its quotes
};
DriverSigns driverSigns(const QString& text);

// The text to hand the ODBC driver so that it finds what `engine` reads:
// on SQLite a comment, or a name in brackets or backquotes, that holds a
// quote, a "?" or a "{" goes as blanks (line breaks kept), or as the same
// name in double quotes, which both read alike. Anything else of the text
// stays as it is; on PostgreSQL all of it.
QString forDriver(const QString& text, Engine engine);

// Whether the ODBC driver would rewrite `text` (as forDriver hands it over)
// before the engine reads it: on SQLite a "{" that stands where code does,
// outside every literal, quoted name and comment, so that what SQLite read
// is not what runs. Never on PostgreSQL.
bool rewrittenByDriver(const QString& text, Engine engine);

// Whether an administrator's stored query is one query as `engine` reads
// it: past any blanks, comments and parentheses it begins with SELECT, or
// with WITH (a common table expression) that leads to a query and changes
// no rows (kindOf), and the driver runs it as written (rewrittenByDriver).
// This is the check that the run of a stored query makes
// (db::executeStoredSelect), so a screen that stores such a query checks
// with it too and the two cannot disagree; what keeps a query from writing
// is the engine's own guard.
bool isSingleQuery(const QString& text, Engine engine);

// The text that stands for `value` inside a string or quoted name so that
// the engine reads the value back unchanged and the literal still ends
// where it ended: its closing quote doubled, its escape character doubled;
// none when that cannot be written (a "]" inside a SQLite name in
// brackets). A dollar-quoted string has no escapes: the value goes in as it
// is, and whether the string still ends where it ended is for the caller to
// check on the whole content (dollarQuoteHolds).
std::optional<QString> inside(const Piece& literal, const QString& value);

// Whether `content` can stand between the delimiters of a dollar-quoted
// string without ending it early.
bool dollarQuoteHolds(const Piece& literal, const QString& content);

// Whether the string literal that the piece at `index` is stands where a
// value of any form may stand, rather than as the text of a typed literal
// (PostgreSQL's date '...', interval '...'): a word right before it must be
// one of the keywords that an expression follows.
bool standsAsValue(const std::vector<Piece>& pieces, std::size_t index, const QString& text);

}  // namespace db::sql
