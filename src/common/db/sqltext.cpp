#include "common/db/sqltext.h"

#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace db::sql {

namespace {

bool identStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

Piece piece(Piece::Kind kind, qsizetype begin, qsizetype end)
{
    Piece p;
    p.kind = kind;
    p.begin = begin;
    p.end = end;
    return p;
}

bool digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Both engines let a name go on with digits and "$" after its first character.
bool identPart(QChar c) { return identStart(c) || digit(c) || c == QLatin1Char('$'); }

class Reader {
public:
    Reader(const QString& text, Engine engine, const MarkAt& mark)
        : s_(text), n_(text.size()), pg_(engine != Engine::SQLite), mark_(mark)
    {
    }

    std::vector<Piece> run()
    {
        qsizetype i = 0;
        while (i < n_) {
            if (mark_) {
                if (const qsizetype m = mark_(s_, i); m > 0) {
                    push(Piece::Mark, i, i + m);
                    i += m;
                    continue;
                }
            }
            i = step(i);
        }
        endCode(n_);
        return std::move(out_);
    }

private:
    QChar at(qsizetype i) const { return i < n_ ? s_.at(i) : QChar(); }

    void endCode(qsizetype upto)
    {
        if (code_ >= 0 && upto > code_)
            out_.push_back(piece(Piece::Code, code_, upto));
        code_ = -1;
    }

    void push(Piece::Kind kind, qsizetype begin, qsizetype end)
    {
        endCode(begin);
        out_.push_back(piece(kind, begin, end));
    }

    // Code goes on from `from`.
    void code(qsizetype from)
    {
        if (code_ < 0)
            code_ = from;
    }

    // A string or name from `begin`; its content starts after `opener`.
    qsizetype quoted(Piece::Kind kind, qsizetype begin, const QString& opener, QChar close, bool backslash,
                     QChar escape = {}, bool joined = false)
    {
        endCode(begin);
        Piece p = piece(kind, begin, n_);
        p.opener = opener;
        p.closer = QString(close);
        p.backslashEscapes = backslash;
        p.escape = escape;
        p.joined = joined;
        p.closed = false;
        // Only a closing quote that is not doubled ends it; a name in
        // brackets has no way to hold its closing bracket.
        const bool doubles = close != QLatin1Char(']');
        for (qsizetype j = begin + opener.size(); j < n_; ++j) {
            const QChar c = s_.at(j);
            if (backslash && c == QLatin1Char('\\')) {
                ++j;
            } else if (c == close) {
                if (doubles && at(j + 1) == close) {
                    ++j;
                    continue;
                }
                p.end = j + 1;
                p.closed = true;
                break;
            }
        }
        out_.push_back(p);
        if (pg_ && p.closed && close != QLatin1Char(']'))
            afterQuoted(kind, close);
        return p.end;
    }

    // PostgreSQL, after a literal or quoted name has closed: a string goes
    // on in the next one when only blanks with a line break (and "--"
    // comments) stand between them, and a U& literal may name its escape
    // character after it (UESCAPE 'c').
    void afterQuoted(Piece::Kind kind, QChar close)
    {
        const std::size_t last = out_.size() - 1;
        if (!out_[last].joined)
            groupStart_ = last;
        const qsizetype end = out_[last].end;
        if (kind == Piece::String && close == QLatin1Char('\'')) {
            if (const qsizetype next = continuation(end); next >= 0) {
                continueAt_ = next;
                continueFrom_ = last;
                return;
            }
        }
        if (!out_[groupStart_].opener.startsWith(QLatin1String("u&"), Qt::CaseInsensitive))
            return;
        if (const QChar e = uescape(end); !e.isNull())
            for (std::size_t k = groupStart_; k <= last; ++k)
                if (out_[k].kind == Piece::String || out_[k].kind == Piece::Name)
                    out_[k].escape = e;
    }

    // The "--" comment at `j` skipped, or `j` when none starts there.
    qsizetype skipLineComment(qsizetype j) const
    {
        if (at(j) != QLatin1Char('-') || at(j + 1) != QLatin1Char('-'))
            return j;
        while (j < n_ && s_.at(j) != QLatin1Char('\n') && s_.at(j) != QLatin1Char('\r'))
            ++j;
        return j;
    }

    // Where the quote of a string that continues the one ending at `from`
    // stands, or -1.
    qsizetype continuation(qsizetype from) const
    {
        static const QString horizontal = QStringLiteral(" \t\f\v");
        static const QString space = QStringLiteral(" \t\n\r\f\v");
        // Past line comments and the blanks of `blanks`.
        const auto skip = [this](qsizetype j, const QString& blanks) {
            for (;;) {
                if (const qsizetype k = skipLineComment(j); k != j)
                    j = k;
                else if (j < n_ && blanks.contains(s_.at(j)))
                    ++j;
                else
                    return j;
            }
        };
        qsizetype j = skip(from, horizontal);
        if (at(j) != QLatin1Char('\n') && at(j) != QLatin1Char('\r'))
            return -1;
        j = skip(j, space);
        return at(j) == QLatin1Char('\'') ? j : -1;
    }

    // The escape character that "UESCAPE 'c'" after `from` names (blanks
    // and comments allowed around the word), or none.
    QChar uescape(qsizetype from) const
    {
        const auto blanks = [this](qsizetype j) {
            for (;;) {
                if (j < n_ && s_.at(j).isSpace()) {
                    ++j;
                } else if (const qsizetype k = skipLineComment(j); k != j) {
                    j = k;
                } else if (at(j) == QLatin1Char('/') && at(j + 1) == QLatin1Char('*')) {
                    j = blockCommentEnd(j);
                } else {
                    return j;
                }
            }
        };
        qsizetype j = blanks(from);
        if (QStringView(s_).sliced(j).left(7).compare(QLatin1String("uescape"), Qt::CaseInsensitive) != 0
            || identPart(at(j + 7)))
            return {};
        j = blanks(j + 7);
        if (at(j) != QLatin1Char('\'') || at(j + 2) != QLatin1Char('\''))
            return {};
        return at(j + 1);
    }

    // The end of the block comment that starts at `i` (nested ones on PostgreSQL).
    qsizetype blockCommentEnd(qsizetype i) const
    {
        int depth = 1;
        qsizetype j = i + 2;
        while (j < n_ && depth > 0) {
            if (s_.at(j) == QLatin1Char('*') && at(j + 1) == QLatin1Char('/')) {
                --depth;
                j += 2;
            } else if (pg_ && s_.at(j) == QLatin1Char('/') && at(j + 1) == QLatin1Char('*')) {
                ++depth;
                j += 2;
            } else {
                ++j;
            }
        }
        return std::min(j, n_);
    }

    // SQLite's variable from `i` ($name, :name, @name, #name, with "::"
    // parts and one "(...)" that runs to a blank or ")"), or 0 when none
    // stands there.
    qsizetype sqliteVariable(qsizetype i) const
    {
        int n = 0;
        qsizetype j = i + 1;
        while (j < n_) {
            const QChar c = s_.at(j);
            if (identPart(c)) {
                ++n;
                ++j;
            } else if (c == QLatin1Char('(') && n > 0) {
                ++j;
                while (j < n_ && !s_.at(j).isSpace() && s_.at(j) != QLatin1Char(')'))
                    ++j;
                if (j < n_ && s_.at(j) == QLatin1Char(')'))
                    ++j;
                break;
            } else if (c == QLatin1Char(':') && at(j + 1) == QLatin1Char(':')) {
                j += 2;
            } else {
                break;
            }
        }
        return n > 0 ? j : 0;
    }

    // PostgreSQL's $tag$...$tag$ from `i`, or 0 when no delimiter stands there.
    qsizetype dollar(qsizetype i)
    {
        qsizetype k = i + 1;
        if (k < n_ && identStart(s_.at(k))) {
            ++k;
            while (k < n_ && (identStart(s_.at(k)) || digit(s_.at(k))))
                ++k;
        }
        if (at(k) != QLatin1Char('$'))
            return 0;
        const QString delimiter = s_.mid(i, k + 1 - i);
        endCode(i);
        Piece p = piece(Piece::String, i, n_);
        p.opener = delimiter;
        p.closer = delimiter;
        const qsizetype close = s_.indexOf(delimiter, k + 1);
        p.closed = close >= 0;
        if (p.closed)
            p.end = close + delimiter.size();
        out_.push_back(p);
        return p.end;
    }

    qsizetype step(qsizetype i)
    {
        const QChar c = s_.at(i);
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            qsizetype j = i + 2;
            while (j < n_ && s_.at(j) != QLatin1Char('\n') && !(pg_ && s_.at(j) == QLatin1Char('\r')))
                ++j;
            push(Piece::Comment, i, j);
            return j;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype j = blockCommentEnd(i);
            push(Piece::Comment, i, j);
            return j;
        }
        if (c == QLatin1Char('\'') && i == continueAt_) {
            // Goes on from the string before, in its kind of quoting.
            Piece& before = out_[continueFrom_];
            before.joined = true;
            return quoted(Piece::String, i, QStringLiteral("'"), c, before.backslashEscapes, before.escape, true);
        }
        if (c == QLatin1Char('\''))
            return quoted(Piece::String, i, QStringLiteral("'"), c, false);
        if (c == QLatin1Char('"'))
            return quoted(Piece::Name, i, QStringLiteral("\""), c, false);
        if (!pg_ && c == QLatin1Char('`'))
            return quoted(Piece::Name, i, QStringLiteral("`"), c, false);
        if (!pg_ && c == QLatin1Char('['))
            return quoted(Piece::Name, i, QStringLiteral("["), QLatin1Char(']'), false);
        if (c == QLatin1Char(';')) {
            push(Piece::Separator, i, i + 1);
            return i + 1;
        }
        if (pg_ && c == QLatin1Char('$') && !digit(at(i + 1))) {
            if (const qsizetype end = dollar(i))
                return end;
        }
        if (pg_ && c == QLatin1Char('$') && digit(at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n_ && digit(s_.at(j)))
                ++j;
            push(Piece::Variable, i, j);
            return j;
        }
        if (!pg_ && (c == QLatin1Char('$') || c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('#'))) {
            if (const qsizetype end = sqliteVariable(i)) {
                push(Piece::Variable, i, end);
                return end;
            }
        }
        if (identStart(c)) {
            qsizetype j = i + 1;
            while (j < n_ && identPart(s_.at(j)))
                ++j;
            // A one-letter word right before a quote is a string's prefix.
            if (j == i + 1) {
                const QChar l = c.toLower();
                if (pg_ && l == QLatin1Char('e') && at(j) == QLatin1Char('\''))
                    return quoted(Piece::String, i, s_.mid(i, 2), QLatin1Char('\''), true, QLatin1Char('\\'));
                if (pg_ && l == QLatin1Char('u') && at(j) == QLatin1Char('&')
                    && (at(j + 1) == QLatin1Char('\'') || at(j + 1) == QLatin1Char('"'))) {
                    const QChar q = at(j + 1);
                    return quoted(q == QLatin1Char('"') ? Piece::Name : Piece::String, i, s_.mid(i, 3), q, false,
                                  QLatin1Char('\\'));
                }
                if (at(j) == QLatin1Char('\'')
                    && (l == QLatin1Char('x') || (pg_ && (l == QLatin1Char('n') || l == QLatin1Char('b')))))
                    return quoted(Piece::String, i, s_.mid(i, 2), QLatin1Char('\''), false);
            }
            code(i);
            return j;
        }
        if (digit(c)) {
            qsizetype j = i + 1;
            while (j < n_ && digit(s_.at(j)))
                ++j;
            code(i);
            return j;
        }
        code(i);
        return i + 1;
    }

    const QString& s_;
    const qsizetype n_;
    const bool pg_;
    const MarkAt& mark_;
    std::vector<Piece> out_;
    qsizetype code_ = -1;
    // PostgreSQL: where the quote of a continuing string stands, and the
    // piece it continues; the first piece of the literal being read.
    qsizetype continueAt_ = -1;
    std::size_t continueFrom_ = 0;
    std::size_t groupStart_ = 0;
};

}  // namespace

std::vector<Piece> read(const QString& text, Engine engine, const MarkAt& mark)
{
    return Reader(text, engine, mark).run();
}

std::vector<Token> tokensOf(const QString& text, const std::vector<Piece>& pieces)
{
    std::vector<Token> out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        if (p.kind == Piece::Comment)
            continue;
        if (p.kind == Piece::Separator) {
            out.push_back({Token::Sign, QStringLiteral(";"), p.begin, k});
            continue;
        }
        if (p.kind != Piece::Code) {
            out.push_back({Token::Other, {}, p.begin, k});
            continue;
        }
        for (qsizetype i = p.begin; i < p.end;) {
            const QChar c = text.at(i);
            qsizetype j = i + 1;
            if (c.isSpace()) {
                i = j;
                continue;
            }
            if (identStart(c) || digit(c)) {
                while (j < p.end && identPart(text.at(j)))
                    ++j;
                if (identStart(c))
                    out.push_back({Token::Word, text.mid(i, j - i).toLower(), i, k});
                else
                    out.push_back({Token::Other, {}, i, k});
            } else {
                out.push_back({Token::Sign, QString(c), i, k});
            }
            i = j;
        }
    }
    return out;
}

bool holdsOneStatement(const QString& text, Engine engine)
{
    bool ended = false;
    for (const Piece& p : read(text, engine)) {
        if (p.kind == Piece::Comment)
            continue;
        if (p.kind == Piece::Code && QStringView(text).sliced(p.begin, p.end - p.begin).trimmed().isEmpty())
            continue;
        if (ended)
            return false;  // anything after the first ";", another ";" too
        // On SQLite a ";" inside the body of CREATE TRIGGER ... BEGIN ... END
        // ends no statement: SQLite's own tokenizer says where one ends.
        ended = p.kind == Piece::Separator &&
                (engine != Engine::SQLite || sqlite3_complete(text.left(p.end).toUtf8().constData()));
    }
    return true;
}

QString firstWord(const QString& text, Engine engine)
{
    const auto word = [](QStringView code) -> QString {
        qsizetype i = 0;
        while (i < code.size() && (code[i].isSpace() || code[i] == QLatin1Char('(')))
            ++i;
        if (i == code.size() || !identStart(code[i]))
            return {};
        qsizetype j = i + 1;
        while (j < code.size() && identPart(code[j]))
            ++j;
        return code.sliced(i, j - i).toString().toLower();
    };
    // Most texts begin with their word: no comment or quote can stand before it.
    const QStringView head = QStringView(text).trimmed();
    if (!head.isEmpty() && identStart(head.front()))
        return word(head);
    for (const Piece& p : read(text, engine)) {
        if (p.kind == Piece::Comment)
            continue;
        if (p.kind != Piece::Code)
            return {};
        const QStringView code = QStringView(text).sliced(p.begin, p.end - p.begin);
        bool open = true;  // nothing but blanks and parentheses
        for (const QChar ch : code)
            open = open && (ch.isSpace() || ch == QLatin1Char('('));
        if (!open)
            return word(code);
    }
    return {};
}

namespace {

// The engines that take a verb as the start of a statement.
enum class Takes { Both, SQLite, PostgreSQL };

struct Verb {
    const char* word;
    Kind kind;
    bool writes;
    Takes takes = Takes::Both;
};

// Every word that starts a statement on either engine, and what it starts.
// A command of the session is read alike on both (Kind::Session).
constexpr Verb Verbs[] = {
    {"select", Kind::Query, false},
    {"values", Kind::Query, false},
    {"table", Kind::Query, false, Takes::PostgreSQL},
    {"with", Kind::Query, false},  // read on: withStatement
    {"insert", Kind::RowChange, true},
    {"update", Kind::RowChange, true},
    {"delete", Kind::RowChange, true},
    {"merge", Kind::RowChange, true, Takes::PostgreSQL},
    {"replace", Kind::RowChange, true, Takes::SQLite},
    {"create", Kind::SchemaChange, true},
    {"alter", Kind::SchemaChange, true},
    {"drop", Kind::SchemaChange, true},
    {"import", Kind::SchemaChange, true, Takes::PostgreSQL},
    {"prepare", Kind::Session, false},
    {"execute", Kind::Session, true},  // a prepared statement may write
    {"deallocate", Kind::Session, false},
    {"do", Kind::Session, true},
    {"call", Kind::Session, true},
    {"set", Kind::Session, false},
    {"reset", Kind::Session, false},
    {"discard", Kind::Session, false},
    {"show", Kind::Session, false},
    {"listen", Kind::Session, false},
    {"unlisten", Kind::Session, false},
    {"notify", Kind::Session, true},  // another session is told
    {"copy", Kind::Session, true},
    {"load", Kind::Session, false},
    {"declare", Kind::Session, false},
    {"fetch", Kind::Session, false},
    {"move", Kind::Session, false},
    {"close", Kind::Session, false},
    {"begin", Kind::Utility, false},
    {"start", Kind::Utility, false, Takes::PostgreSQL},
    {"commit", Kind::Utility, false},
    {"end", Kind::Utility, false},
    {"rollback", Kind::Utility, false},
    {"abort", Kind::Utility, false, Takes::PostgreSQL},
    {"savepoint", Kind::Utility, false},
    {"release", Kind::Utility, false},
    {"explain", Kind::Utility, false},  // read on, on PostgreSQL: explainWrites
    {"analyze", Kind::Utility, true},
    {"analyse", Kind::Utility, true, Takes::PostgreSQL},
    {"vacuum", Kind::Utility, true},
    {"reindex", Kind::Utility, true},
    {"lock", Kind::Utility, true, Takes::PostgreSQL},
    {"checkpoint", Kind::Utility, false, Takes::PostgreSQL},
    {"cluster", Kind::Utility, true, Takes::PostgreSQL},
    {"refresh", Kind::Utility, true, Takes::PostgreSQL},
    {"grant", Kind::Utility, true, Takes::PostgreSQL},
    {"revoke", Kind::Utility, true, Takes::PostgreSQL},
    {"comment", Kind::Utility, true, Takes::PostgreSQL},
    {"truncate", Kind::Utility, true, Takes::PostgreSQL},
    {"security", Kind::Utility, true, Takes::PostgreSQL},
    {"reassign", Kind::Utility, true, Takes::PostgreSQL},
    {"pragma", Kind::Utility, true, Takes::SQLite},
    {"attach", Kind::Utility, true, Takes::SQLite},
    {"detach", Kind::Utility, true, Takes::SQLite},
};

// The verb `word` (in lower case) is on `engine`; none when it starts no statement there.
const Verb* verbOf(const QString& word, Engine engine)
{
    for (const Verb& v : Verbs) {
        if (word != QLatin1String(v.word))
            continue;
        if (v.takes == Takes::Both || (v.takes == Takes::SQLite) == (engine == Engine::SQLite))
            return &v;
        return nullptr;
    }
    return nullptr;
}

// The tokens of the first statement of a text.
std::vector<Token> firstStatementTokens(const QString& text, Engine engine)
{
    const std::vector<Piece> pieces = read(text, engine);
    std::vector<Token> out = tokensOf(text, pieces);
    const auto end = std::find_if(out.begin(), out.end(),
                                  [&](const Token& t) { return pieces[t.piece].kind == Piece::Separator; });
    out.erase(end, out.end());
    return out;
}

// WITH, its common table expressions read past (`i` the token after WITH):
// the kind of the statement they lead to, a change of rows when one of
// them begins with a verb that changes rows (only PostgreSQL runs such an
// expression, and only at the top). None when no statement follows.
Kind withStatement(const std::vector<Token>& t, std::size_t i, Engine engine)
{
    if (i < t.size() && t[i].text == QLatin1String("recursive"))
        ++i;
    bool changes = false;
    bool name = true;  // an expression's name comes next, whatever word it is
    int depth = 0;
    QString before;    // the token before, outside parentheses
    for (; i < t.size(); ++i) {
        const QString& w = t[i].text;
        if (w == QLatin1String("(")) {
            if (depth == 0 && (before == QLatin1String("as") || before == QLatin1String("materialized"))) {
                std::size_t j = i + 1;
                while (j < t.size() && t[j].text == QLatin1String("("))
                    ++j;
                const Verb* v = j < t.size() ? verbOf(t[j].text, engine) : nullptr;
                changes = changes || (v && v->kind == Kind::RowChange);
            } else if (depth == 0 && before == QLatin1String(")")) {
                return changes ? Kind::RowChange : Kind::Query;  // the statement in parentheses: a query
            }
            ++depth;
        } else if (w == QLatin1String(")")) {
            if (--depth < 0)
                return Kind::None;
            if (depth == 0)
                before = w;
        } else if (depth == 0) {
            if (w == QLatin1String(",")) {
                name = true;
            } else if (name) {
                name = false;
            } else if (const Verb* v = verbOf(w, engine);
                       v && w != QLatin1String("with") && (v->kind == Kind::Query || v->kind == Kind::RowChange)) {
                return changes || v->kind == Kind::RowChange ? Kind::RowChange : Kind::Query;
            }
            before = w;
        }
    }
    return Kind::None;
}

// PostgreSQL's EXPLAIN (`i` the token after it) runs the statement it
// explains when it analyzes: ANALYZE among its options in parentheses
// (ANALYZE false too, to be safe), or the word itself before VERBOSE. It
// writes when that statement does.
bool explainWrites(const QString& text, const std::vector<Token>& t, std::size_t i, Engine engine)
{
    const auto analyze = [](const QString& w) { return w == QLatin1String("analyze") || w == QLatin1String("analyse"); };
    bool analyzing = false;
    if (i < t.size() && t[i].text == QLatin1String("(")) {
        for (int depth = 0; i < t.size(); ++i) {
            if (t[i].text == QLatin1String("(")) {
                ++depth;
            } else if (t[i].text == QLatin1String(")")) {
                if (--depth == 0) {
                    ++i;
                    break;
                }
            } else {
                analyzing = analyzing || analyze(t[i].text);
            }
        }
    } else {
        for (; i < t.size() && (analyze(t[i].text) || t[i].text == QLatin1String("verbose")); ++i)
            analyzing = analyzing || analyze(t[i].text);
    }
    return analyzing && (i >= t.size() || kindOf(text.mid(t[i].at), engine).writes);
}

}  // namespace

Statement kindOf(const QString& text, Engine engine)
{
    Statement out;
    out.verb = firstWord(text, engine);
    // Only a text that holds a ";" can hold a second statement.
    if (text.contains(QLatin1Char(';')) && !holdsOneStatement(text, engine)) {
        out.kind = Kind::Several;
        return out;
    }
    const Verb* verb = verbOf(out.verb, engine);
    if (!verb) {
        out.writes = false;
        if (out.verb.isEmpty()) {
            for (const Piece& p : read(text, engine)) {
                if (p.kind == Piece::Comment)
                    continue;
                // Past blanks and opening parentheses.
                const QStringView code = QStringView(text).sliced(p.begin, p.end - p.begin);
                qsizetype i = 0;
                while (p.kind == Piece::Code && i < code.size() && (code[i].isSpace() || code[i] == QLatin1Char('(')))
                    ++i;
                if (p.kind == Piece::Code && i == code.size())
                    continue;
                out.writes = p.kind == Piece::Code && code[i] == QLatin1Char('{');
                break;
            }
        }
        return out;
    }
    out.kind = verb->kind;
    out.writes = verb->writes;
    const bool with = out.verb == QLatin1String("with");
    if (with || (out.verb == QLatin1String("explain") && engine != Engine::SQLite)) {
        const std::vector<Token> t = firstStatementTokens(text, engine);
        std::size_t i = 0;
        while (i < t.size() && t[i].text != out.verb)
            ++i;
        if (with) {
            out.kind = withStatement(t, i + 1, engine);
            out.writes = out.kind == Kind::RowChange;
        } else {
            out.writes = explainWrites(text, t, i + 1, engine);
        }
    }
    return out;
}

DriverSigns driverSigns(const QString& text)
{
    DriverSigns out;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (quote.isNull())
                quote = c;
            else if (quote == c)
                quote = QChar();  // a doubled quote opens again at once
        } else if (quote.isNull() && c == QLatin1Char('?')) {
            out.markers.push_back(i);
        } else if (quote.isNull() && c == QLatin1Char('{')) {
            out.escape = true;
        }
    }
    return out;
}

QString forDriver(const QString& text, Engine engine)
{
    static const QString signs = QStringLiteral("'\"?{");
    const auto holdsSign = [](QStringView s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return signs.contains(c); });
    };
    if (engine != Engine::SQLite || !holdsSign(text))
        return text;
    QString out;
    out.reserve(text.size() + 2);
    for (const Piece& p : read(text, engine)) {
        const QStringView whole = QStringView(text).sliced(p.begin, p.end - p.begin);
        const bool bracketed = p.kind == Piece::Name && p.closed && p.opener != QLatin1String("\"");
        const QStringView content = QStringView(text).sliced(p.contentBegin(), p.contentEnd() - p.contentBegin());
        if (p.kind == Piece::Comment && holdsSign(whole)) {
            for (const QChar c : whole)
                out += c == QLatin1Char('\n') ? c : QLatin1Char(' ');
        } else if (bracketed && holdsSign(content)) {
            // A doubled backquote inside backquotes stands for one.
            QString name = content.toString();
            if (p.opener == QLatin1String("`"))
                name.replace(QStringLiteral("``"), QStringLiteral("`"));
            out += QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        } else {
            out += whole;
        }
    }
    return out;
}

bool rewrittenByDriver(const QString& text, Engine engine)
{
    return engine == Engine::SQLite && text.contains(QLatin1Char('{')) && driverSigns(forDriver(text, engine)).escape;
}

bool isSingleQuery(const QString& text, Engine engine)
{
    // VALUES and TABLE read as queries too, but are no SELECT that a
    // refusal's words could name.
    const Statement statement = kindOf(text, engine);
    return statement.kind == Kind::Query &&
           (statement.verb == QLatin1String("select") || statement.verb == QLatin1String("with")) &&
           !rewrittenByDriver(text, engine);
}

std::optional<QString> inside(const Piece& literal, const QString& value)
{
    if (literal.closer == QLatin1String("]"))
        return value.contains(QLatin1Char(']')) ? std::nullopt : std::optional<QString>(value);
    if (literal.opener.startsWith(QLatin1Char('$')))
        return value;
    QString out;
    out.reserve(value.size() + 2);
    for (const QChar c : value) {
        // In E'...' a backslash escapes; in U&'...' it begins a code point.
        if ((!literal.escape.isNull() && c == literal.escape) || literal.closer == c)
            out += c;
        out += c;
    }
    return out;
}

bool dollarQuoteHolds(const Piece& literal, const QString& content)
{
    return (content + literal.closer).indexOf(literal.opener) == content.size();
}

bool standsAsValue(const std::vector<Piece>& pieces, std::size_t index, const QString& text)
{
    if (index == 0 || pieces[index - 1].kind != Piece::Code)
        return true;
    const Piece& before = pieces[index - 1];
    static const QRegularExpression lastWord(QStringLiteral("(^|[^A-Za-z0-9_$.])([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
    const QRegularExpressionMatch m = lastWord.match(text.mid(before.begin, before.end - before.begin));
    if (!m.hasMatch())
        return true;
    static const QSet<QString> expressionFollows{
        QStringLiteral("and"),    QStringLiteral("or"),     QStringLiteral("not"),    QStringLiteral("like"),
        QStringLiteral("ilike"),  QStringLiteral("glob"),   QStringLiteral("regexp"), QStringLiteral("match"),
        QStringLiteral("escape"), QStringLiteral("is"),     QStringLiteral("in"),     QStringLiteral("between"),
        QStringLiteral("case"),   QStringLiteral("when"),   QStringLiteral("then"),   QStringLiteral("else"),
        QStringLiteral("select"), QStringLiteral("where"),  QStringLiteral("having"), QStringLiteral("by"),
        QStringLiteral("on"),     QStringLiteral("distinct"), QStringLiteral("all"),  QStringLiteral("any"),
        QStringLiteral("some"),   QStringLiteral("values"), QStringLiteral("limit"),  QStringLiteral("offset"),
        QStringLiteral("return"), QStringLiteral("set")};
    return expressionFollows.contains(m.captured(2).toLower());
}

}  // namespace db::sql
