#include "common/db/sqltext.h"

#include <QRegularExpression>
#include <QSet>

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
    qsizetype quoted(Piece::Kind kind, qsizetype begin, const QString& opener, QChar close, bool backslash)
    {
        endCode(begin);
        Piece p = piece(kind, begin, n_);
        p.opener = opener;
        p.closer = QString(close);
        p.backslashEscapes = backslash;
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
        return p.end;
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
            push(Piece::Comment, i, std::min(j, n_));
            return std::min(j, n_);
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
        if (identStart(c)) {
            qsizetype j = i + 1;
            while (j < n_ && identPart(s_.at(j)))
                ++j;
            // A one-letter word right before a quote is a string's prefix.
            if (j == i + 1) {
                const QChar l = c.toLower();
                if (pg_ && l == QLatin1Char('e') && at(j) == QLatin1Char('\''))
                    return quoted(Piece::String, i, s_.mid(i, 2), QLatin1Char('\''), true);
                if (pg_ && l == QLatin1Char('u') && at(j) == QLatin1Char('&')
                    && (at(j + 1) == QLatin1Char('\'') || at(j + 1) == QLatin1Char('"'))) {
                    const QChar q = at(j + 1);
                    return quoted(q == QLatin1Char('"') ? Piece::Name : Piece::String, i, s_.mid(i, 3), q, false);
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
};

}  // namespace

std::vector<Piece> read(const QString& text, Engine engine, const MarkAt& mark)
{
    return Reader(text, engine, mark).run();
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
        ended = p.kind == Piece::Separator;
    }
    return true;
}

std::optional<QString> inside(const Piece& literal, const QString& value)
{
    QString out = value;
    if (literal.kind == Piece::Name) {
        if (literal.closer == QLatin1String("]"))
            return value.contains(QLatin1Char(']')) ? std::nullopt : std::optional<QString>(value);
        return out.replace(literal.closer, literal.closer + literal.closer);
    }
    if (literal.opener.startsWith(QLatin1Char('$')))
        return value.contains(QLatin1Char('$')) ? std::nullopt : std::optional<QString>(value);
    // In E'...' a backslash escapes; in U&'...' it begins a code point.
    if (literal.backslashEscapes || literal.opener.startsWith(QLatin1String("u&"), Qt::CaseInsensitive))
        out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out.replace(QLatin1Char('\''), QStringLiteral("''"));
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
