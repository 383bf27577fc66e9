#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace reports {

// The one reader of a report's header and footer statement lines, for the
// engine that runs them and for the filling in of parameters, which must
// know beforehand whether a line prints its text or runs it as SQL.
//
// A line is a command by its first characters only: the first n characters
// of the line, n the length of the word, compared with the word. Nothing is
// trimmed, so a line that begins with a blank is no command, and what
// follows the word does not matter ("totals" is a "total" line). The case
// counts, except for "SELECT" and "DISPLAY", which are compared upper-cased.
// The definitions that installations keep were written against exactly
// this reading (a "Display" header line prints, a "DISPLAY" one does
// nothing; "INSERT" runs nothing), so a looser match would run or print
// lines that never ran or printed before.

// What a header statement line does.
enum class HeaderLine {
    Display,  // "Display": prints its text from the 9th character on
    Query,    // "SELECT" in any case: prints the rows of the query
    Change,   // "insert", "delete", "update", "create" or "alter": runs
    Nothing,  // any other line
};
HeaderLine headerLine(const QString& stored);

// The commands that a footer statement line is; several may hold at once.
struct FooterLine {
    bool column = false;         // "column": the field that the sum adds
    bool displayInFont = false;  // "DISPLAY" in any case but "display": prints in the line's font
    bool total = false;          // "total": the rows are added
    bool noTotal = false;        // "no total": they are not
    bool clear = false;          // "clear": the sum starts again from 0
    bool end = false;            // "end": the block runs
    bool begin = false;          // "begin": a block starts afresh
    bool display = false;        // "display": prints its text and the sum
    bool print = false;          // "print": prints its text

    // Where the line stands among the blocks of its list (footerLines):
    // inside an open block it is gathered into the block's statement and
    // runs on its own only as the command it is.
    bool gathered = false;
    // For an "end" line: the first line of the block it runs, which goes on
    // to the line before the "end"; the "end" line's own index when no
    // block is open.
    qsizetype blockFrom = 0;

    // Whether the line's text is printed rather than run.
    bool printed() const { return displayInFont || display || print; }
};

// The commands of one footer line, read on its own.
FooterLine footerLine(const QString& stored);

// The footer lines read in order, with their blocks: "begin" opens a block
// (or starts an open one afresh), the lines after it are gathered, and the
// next "end" runs them as one statement; a block still open after the last
// line runs nothing.
std::vector<FooterLine> footerLines(const QStringList& stored);

// The statement that the "end" line at index `end` runs: the lines from
// `from` to the line before it, each followed by one blank.
QString blockText(const QStringList& lines, qsizetype from, qsizetype end);

// How a footer statement (a line outside a block, or a block's text) runs,
// read on its stored text: a query when it begins with "SELECT" in any
// case; a change when it begins with "insert", "delete" or "update", and in
// a block also with "create" or "alter"; otherwise it runs nothing.
enum class FooterStatement { Query, Change, Nothing };
FooterStatement footerStatement(const QString& stored, bool block);

}  // namespace reports
