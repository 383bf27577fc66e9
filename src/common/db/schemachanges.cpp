/*
 * Works out from a statement's tokens which tables it changes, and keeps a numbered log of such
 * changes for the whole process. noteSchemaChange cuts the text at semicolons, has tablesOf read
 * each part, and stores the united names under the next generation. schemaChangesSince unites the
 * entries newer than the caller's number and moves that number on. Wherever the words or the log
 * do not suffice, the answer is every table, so a reader forgets too much rather than too little.
 */
#include "common/db/schemachanges.h"

#include "common/db/sqltext.h"

#include <deque>
#include <mutex>
#include <optional>

namespace db::odbc {

namespace {

// A name as the engine reads it from a token: a word, or a quoted name's
// content; none for anything else.
std::optional<QString> nameAt(const QString& text, const std::vector<sql::Piece>& pieces, const sql::Token& t)
{
    if (t.kind == sql::Token::Word)
        return t.text;
    const sql::Piece& p = pieces[t.piece];
    // In lower case, so that a quoted name matches the same name written otherwise in another
    // text.
    if (t.kind == sql::Token::Other && p.kind == sql::Piece::Name)
        return text.mid(p.contentBegin(), p.contentEnd() - p.contentBegin()).toLower();
    return std::nullopt;
}

// The tables one statement (tokens [from, to)) changes, or none when its
// words do not say.
std::optional<QSet<QString>> tablesOf(const QString& text, const std::vector<sql::Piece>& pieces,
                                      const std::vector<sql::Token>& tokens, std::size_t from, std::size_t to)
{
    // An empty string past the end or for a token that is no word, so the steps below may compare,
    // and run `i` beyond `to`, without checking first.
    const auto word = [&](std::size_t i) {
        return i < to && tokens[i].kind == sql::Token::Word ? tokens[i].text : QString();
    };
    // A possibly qualified name at i (schema.table: the table), and where it ends.
    const auto nameFrom = [&](std::size_t& i) -> std::optional<QString> {
        // Each part after a dot takes the place of the one before: main.wardm gives wardm. With no
        // token left there is no name.
        std::optional<QString> name;
        while (i < to) {
            name = nameAt(text, pieces, tokens[i]);
            if (!name)
                return std::nullopt;
            ++i;
            if (i < to && tokens[i].kind == sql::Token::Sign && tokens[i].text == QLatin1String("."))
                ++i;
            else
                break;
        }
        return name;
    };
    const auto skip = [&](std::size_t& i, std::initializer_list<const char*> words) {
        // Goes round until a whole pass matches nothing, so the words may stand in any order and
        // number.
        for (bool more = true; more;) {
            more = false;
            for (const char* w : words)
                if (word(i) == QLatin1String(w)) {
                    ++i;
                    more = true;
                }
        }
    };
    std::size_t i = from;
    const QString verb = word(i++);
    QSet<QString> tables;
    if (verb == QLatin1String("create")) {
        skip(i, {"or", "replace", "temp", "temporary", "unlogged", "global", "local", "unique", "virtual"});
        const QString what = word(i++);
        if (what == QLatin1String("index")) {
            // The table follows ON; the index's own name changes no text's rows.
            while (i < to && word(i) != QLatin1String("on"))
                ++i;
            // Steps over ON: "create unique index i on wardm (a)" gives wardm. Without an ON, `i`
            // ends past `to`, no name is found, and the change counts for every table.
            ++i;
            skip(i, {"only"});
        } else if (what == QLatin1String("table") || what == QLatin1String("view")) {
            skip(i, {"if", "not", "exists"});
        } else {
            return std::nullopt;
        }
        const std::optional<QString> name = nameFrom(i);
        if (!name)
            return std::nullopt;
        tables << *name;
        return tables;
    }
    if (verb == QLatin1String("alter")) {
        const QString what = word(i++);
        if (what != QLatin1String("table") && what != QLatin1String("view"))
            return std::nullopt;
        skip(i, {"if", "exists", "only"});
        const std::optional<QString> name = nameFrom(i);
        if (!name)
            return std::nullopt;
        tables << *name;
        // A table renamed: texts over its new name learnt nothing of it yet,
        // but one may have been learnt of another table of that name.
        for (std::size_t k = i; k + 1 < to; ++k)
            if (word(k) == QLatin1String("rename") && word(k + 1) == QLatin1String("to")) {
                // TO must follow RENAME directly, so "rename column a to b" adds no name, while
                // "alter table a rename to b" gives both a and b.
                std::size_t at = k + 2;
                if (const std::optional<QString> renamed = nameFrom(at))
                    tables << *renamed;
                else
                    return std::nullopt;
            }
        return tables;
    }
    if (verb == QLatin1String("drop")) {
        const QString what = word(i++);
        if (what == QLatin1String("index"))
            return tables;  // no text's rows change with an index
        if (what != QLatin1String("table") && what != QLatin1String("view"))
            return std::nullopt;
        skip(i, {"if", "exists"});
        // "drop table a, b cascade" gives a and b: the list ends at the first name that no comma
        // follows.
        while (i < to) {
            const std::optional<QString> name = nameFrom(i);
            if (!name)
                return std::nullopt;
            tables << *name;
            if (i < to && tokens[i].kind == sql::Token::Sign && tokens[i].text == QLatin1String(","))
                ++i;
            else
                break;
        }
        return tables;
    }
    return std::nullopt;
}

struct Noted {
    int generation;
    std::optional<QSet<QString>> tables;  // none: every table
};

// The changes noted lately, the oldest first; a cache further behind than
// these lets everything go.
constexpr std::size_t KeptChanges = 256;

// Guards both `noted` and `generation`; they change together, so the numbers in the log run
// without a gap.
std::mutex mutex;
std::deque<Noted> noted;
int generation = 0;

}  // namespace

QSet<QString> namesIn(const QString& text, Engine engine)
{
    const std::vector<sql::Piece> pieces = sql::read(text, engine);
    QSet<QString> names;
    for (const sql::Token& t : sql::tokensOf(text, pieces))
        if (const std::optional<QString> name = nameAt(text, pieces, t))
            names << *name;
    return names;
}

void noteSchemaChange(const QString& statement, Engine engine)
{
    const std::vector<sql::Piece> pieces = sql::read(statement, engine);
    const std::vector<sql::Token> tokens = sql::tokensOf(statement, pieces);
    // Starts as an empty set, not as none: none means every table, and one unclear statement makes
    // it so for the whole text and ends the loop.
    std::optional<QSet<QString>> tables = QSet<QString>();
    for (std::size_t from = 0; from < tokens.size() && tables;) {
        std::size_t to = from;
        while (to < tokens.size() && !(tokens[to].kind == sql::Token::Sign && tokens[to].text == QLatin1String(";")))
            ++to;
        // Nothing stands between two semicolons; tablesOf would find no verb there and answer
        // every table.
        if (to > from) {
            if (const std::optional<QSet<QString>> these = tablesOf(statement, pieces, tokens, from, to))
                *tables += *these;
            else
                tables.reset();
        }
        from = to + 1;
    }
    std::lock_guard lock(mutex);
    // Noted even when the set is empty, as after dropping an index: the generation grows, but no
    // name is let go.
    noted.push_back({++generation, std::move(tables)});
    if (noted.size() > KeptChanges)
        noted.pop_front();
}

int schemaGeneration()
{
    std::lock_guard lock(mutex);
    return generation;
}

SchemaChanges schemaChangesSince(int& since)
{
    std::lock_guard lock(mutex);
    SchemaChanges changes;
    if (since == generation)
        return changes;
    // Whether the next change the caller needs has left the log. With the oldest entry at 5, a
    // caller at 4 still finds all it missed, but one at 3 has lost change 4.
    if (noted.empty() || noted.front().generation > since + 1) {
        changes.all = true;
    } else {
        for (const Noted& n : noted) {
            if (n.generation <= since)
                continue;
            if (!n.tables) {
                changes.all = true;
                break;
            }
            changes.tables += *n.tables;
        }
    }
    // Set under the same lock as the reading, so a change noted afterwards is left for the next
    // call.
    since = generation;
    return changes;
}

}  // namespace db::odbc
