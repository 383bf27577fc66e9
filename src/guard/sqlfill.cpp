#include "guard/sqlfill.h"

#include "common/db/sqltext.h"

#include <QSet>

#include <vector>

namespace db::sql {

namespace {

// Whether a character could make one token with a value written next to
// it: a name or number going on, a literal's prefix or its doubled quote,
// a variable's or marker's sign, an escape.
bool joins(QChar c)
{
    static const QString signs = QStringLiteral(".'\"`?:@#&[]\\$_");
    return !c.isNull() && (c.isLetterOrNumber() || c.unicode() >= 0x80 || signs.contains(c));
}

bool isWord(const Token& t, const QSet<QString>& words) { return t.kind == Token::Word && words.contains(t.text); }
bool isSign(const Token& t, QChar c) { return t.kind == Token::Sign && t.text == c; }

// Whether the placeholder of piece `mark` stands where a bound number
// would mean something else than the number written: a term of its own in
// an ORDER BY or GROUP BY list (a column's position), or a type's size or
// precision (varchar(10), numeric(10, 2)).
bool numberOnlyAsWritten(const std::vector<Token>& tokens, std::size_t mark)
{
    static const QSet<QString> termEnds{
        QStringLiteral("asc"),       QStringLiteral("desc"),   QStringLiteral("nulls"),  QStringLiteral("collate"),
        QStringLiteral("limit"),     QStringLiteral("offset"), QStringLiteral("fetch"),  QStringLiteral("having"),
        QStringLiteral("window"),    QStringLiteral("union"),  QStringLiteral("intersect"), QStringLiteral("except"),
        QStringLiteral("order"),     QStringLiteral("for")};
    static const QSet<QString> listHeads{QStringLiteral("order"), QStringLiteral("group")};
    static const QSet<QString> sized{
        QStringLiteral("char"),     QStringLiteral("character"), QStringLiteral("varchar"),   QStringLiteral("varying"),
        QStringLiteral("nchar"),    QStringLiteral("nvarchar"),  QStringLiteral("numeric"),   QStringLiteral("decimal"),
        QStringLiteral("dec"),      QStringLiteral("float"),     QStringLiteral("bit"),       QStringLiteral("varbit"),
        QStringLiteral("time"),     QStringLiteral("timetz"),    QStringLiteral("timestamp"), QStringLiteral("timestamptz"),
        QStringLiteral("interval")};
    static const QSet<QString> otherClauses{
        QStringLiteral("select"), QStringLiteral("from"),   QStringLiteral("where"),  QStringLiteral("having"),
        QStringLiteral("limit"),  QStringLiteral("offset"), QStringLiteral("on"),     QStringLiteral("set"),
        QStringLiteral("values"), QStringLiteral("union"),  QStringLiteral("intersect"), QStringLiteral("except"),
        QStringLiteral("into"),   QStringLiteral("returning"), QStringLiteral("join"), QStringLiteral("using"),
        QStringLiteral("window"), QStringLiteral("fetch")};

    std::size_t t = 0;
    while (t < tokens.size() && !(tokens[t].kind == Token::Other && tokens[t].piece == mark))
        ++t;
    if (t == 0 || t == tokens.size())
        return false;
    if (t + 1 < tokens.size()) {
        const Token& next = tokens[t + 1];
        if (!isSign(next, QLatin1Char(',')) && !isSign(next, QLatin1Char(')')) && !isSign(next, QLatin1Char(';'))
            && !isWord(next, termEnds))
            return false;
    }
    const auto sizeOfType = [&](std::size_t open) { return open > 0 && isWord(tokens[open - 1], sized); };
    const auto listByHead = [&](std::size_t by) { return by > 0 && isWord(tokens[by - 1], listHeads); };
    std::size_t i = t - 1;
    if (isSign(tokens[i], QLatin1Char('(')))
        return sizeOfType(i);
    if (isWord(tokens[i], {QStringLiteral("by")}))
        return listByHead(i);
    if (!isSign(tokens[i], QLatin1Char(',')))
        return false;
    // Back over the list the comma belongs to.
    int depth = 0;
    while (i-- > 0) {
        const Token& k = tokens[i];
        if (isSign(k, QLatin1Char(')'))) {
            ++depth;
        } else if (isSign(k, QLatin1Char('('))) {
            if (depth == 0)
                return sizeOfType(i);
            --depth;
        } else if (depth == 0) {
            if (isSign(k, QLatin1Char(';')) || isWord(k, otherClauses))
                return false;
            if (isWord(k, {QStringLiteral("by")}))
                return listByHead(i);
        }
    }
    return false;
}

// Whether the drivers can run the text with values bound to markers of
// ours: one statement that reads or changes rows (utility statements and
// views take no parameters on PostgreSQL, several statements none on
// SQLite's driver), holding no markers or variables of its own, which
// would take our values.
bool takesBoundValues(const QString& text, const std::vector<Piece>& pieces, Engine engine)
{
    const Kind kind = kindOf(text, engine).kind;
    if (kind != Kind::Query && kind != Kind::RowChange)
        return false;
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Variable)
            return false;
        if (p.kind == Piece::Code && QStringView(text).sliced(p.begin, p.end - p.begin).contains(QLatin1Char('?')))
            return false;
    }
    return true;
}

class Filler {
public:
    Filler(const QString& text, Engine engine, const PlaceholderAt& placeholderAt, const ValueAt& valueAt)
        : s_(text), placeholderAt_(placeholderAt), valueAt_(valueAt)
    {
        dialect_.engine = engine;
    }

    Filled run()
    {
        const MarkAt mark = [this](const QString& t, qsizetype i) -> qsizetype {
            const Placeholder p = placeholderAt_(t, i);
            return p.id >= 0 ? p.length : 0;
        };
        pieces_ = read(s_, dialect_.engine, mark);
        tokens_ = tokensOf(s_, pieces_);
        bind_ = takesBoundValues(s_, pieces_, dialect_.engine);
        for (std::size_t k = 0; k < pieces_.size() && out_.refused < 0; ++k) {
            const Piece& p = pieces_[k];
            switch (p.kind) {
            case Piece::Mark:
                atCode(k);
                break;
            case Piece::String:
            case Piece::Name:
                quoted(k);
                break;
            case Piece::Comment:
                out_.written += piece(p);
                bound_ += dialect_.markersSoughtInComments() ? QStringLiteral(" ") : piece(p);
                break;
            default:
                out_.written += piece(p);
                bound_ += piece(p);
                break;
            }
        }
        if (out_.refused >= 0)
            return {{}, {}, out_.refused};
        if (bind_ && dialect_.markersSoughtInComments() && driverSigns(bound_).markers != markers_)
            bind_ = false;
        // With nothing bound the text runs as written, its comments kept.
        out_.bound = bind_ && !values_.isEmpty() ? BoundSql{bound_, values_} : BoundSql{out_.written, {}};
        return out_;
    }

private:
    QString piece(const Piece& p) const { return s_.mid(p.begin, p.end - p.begin); }

    // Puts `text` where code stands in `into`, with a blank on either side
    // where it could make one token with its neighbour.
    void put(QString& into, const QString& text, qsizetype next, std::vector<qsizetype>* markers = nullptr)
    {
        if (!into.isEmpty() && joins(into.back()) && joins(text.front()))
            into += QLatin1Char(' ');
        if (markers)
            for (qsizetype i = text.indexOf(QLatin1Char('?')); i >= 0; i = text.indexOf(QLatin1Char('?'), i + 1))
                markers->push_back(into.size() + i);
        into += text;
        if (next < s_.size() && joins(text.back()) && joins(s_.at(next)))
            into += QLatin1Char(' ');
    }

    void bindAt(const QString& marker, const QVariant& value, qsizetype next)
    {
        put(bound_, marker, next, &markers_);
        values_ << value;
    }

    std::optional<Value> valueOf(int id, Place place)
    {
        std::optional<Value> v = valueAt_(id, place);
        if (!v || (v->kind == Value::Kind::Date && !v->date.isValid()))
            out_.refused = id;
        return v;
    }

    // A placeholder where code stands.
    void atCode(std::size_t k)
    {
        const Piece& p = pieces_[k];
        const int id = placeholderAt_(s_, p.begin).id;
        const std::optional<Value> v = valueOf(id, Place::Code);
        if (!v)
            return;
        QString written;
        switch (v->kind) {
        case Value::Kind::Date:
            put(out_.written, dialect_.dateLiteral(v->date), p.end);
            put(bound_, dialect_.dateLiteral(v->date), p.end);
            return;
        case Value::Kind::Text:
            written = QLatin1Char('\'') + QString(v->text).replace(QLatin1Char('\''), QStringLiteral("''"))
                      + QLatin1Char('\'');
            put(out_.written, written, p.end);
            if (bind_)
                bindAt(QStringLiteral("?"), v->text, p.end);
            else
                put(bound_, written, p.end);
            return;
        case Value::Kind::Number: {
            const std::optional<Dialect::BoundNumber> n = dialect_.boundNumber(v->text);
            if (!n) {
                out_.refused = id;
                return;
            }
            // A sign goes in brackets, so that it never makes a comment
            // with a "-" before it.
            written = v->text;
            if (const QString t = written.trimmed(); t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
                written = QLatin1Char('(') + t + QLatin1Char(')');
            put(out_.written, written, p.end);
            if (bind_ && !numberOnlyAsWritten(tokens_, k))
                bindAt(n->marker, n->value, p.end);
            else
                put(bound_, written, p.end);
            return;
        }
        }
    }

    // A literal or quoted name: each placeholder in it written in its
    // quoting; a string that holds only its placeholder and stands where a
    // value may stand is bound whole.
    void quoted(std::size_t k)
    {
        const Piece& p = pieces_[k];
        struct Found {
            qsizetype at;
            Placeholder placeholder;
        };
        std::vector<Found> found;
        for (qsizetype i = p.contentBegin(); i < p.contentEnd();) {
            if (!p.escape.isNull() && s_.at(i) == p.escape) {
                i += 2;
                continue;
            }
            const Placeholder h = placeholderAt_(s_, i);
            if (h.id >= 0 && i + h.length <= p.contentEnd()) {
                found.push_back({i, h});
                i += h.length;
            } else {
                ++i;
            }
        }
        if (found.empty()) {
            out_.written += piece(p);
            bound_ += piece(p);
            return;
        }

        QString content;
        QString wholeValue;
        qsizetype from = p.contentBegin();
        for (const Found& f : found) {
            const std::optional<Value> v = valueOf(f.placeholder.id, Place::Quoted);
            if (!v)
                return;
            const QString text = v->kind == Value::Kind::Date ? v->date.toString(QStringLiteral("yyyy-MM-dd")) : v->text;
            const std::optional<QString> w = inside(p, text);
            if (!w) {
                out_.refused = f.placeholder.id;
                return;
            }
            content += s_.mid(from, f.at - from) + *w;
            from = f.at + f.placeholder.length;
            wholeValue = text;
        }
        content += s_.mid(from, p.contentEnd() - from);
        if (p.opener.startsWith(QLatin1Char('$')) && !dollarQuoteHolds(p, content)) {
            out_.refused = found.front().placeholder.id;
            return;
        }
        const QString written = p.opener + content + (p.closed ? p.closer : QString());
        out_.written += written;

        const bool whole = p.kind == Piece::String && p.closed && !p.joined && found.size() == 1
                           && found.front().at == p.contentBegin() && from == p.contentEnd()
                           && (p.opener == QLatin1String("'") || p.opener.compare(QLatin1String("e'"), Qt::CaseInsensitive) == 0
                               || p.opener.startsWith(QLatin1Char('$')))
                           && standsAsValue(pieces_, k, s_);
        if (bind_ && whole)
            bindAt(QStringLiteral("?"), wholeValue, p.end);
        else
            bound_ += written;
    }

    const QString& s_;
    const PlaceholderAt& placeholderAt_;
    const ValueAt& valueAt_;
    Dialect dialect_;
    std::vector<Piece> pieces_;
    std::vector<Token> tokens_;
    bool bind_ = false;
    Filled out_;
    QString bound_;
    QVariantList values_;
    std::vector<qsizetype> markers_;  // where our "?" stand in bound_
};

}  // namespace

Filled fill(const QString& text, Engine engine, const PlaceholderAt& placeholderAt, const ValueAt& valueAt)
{
    return Filler(text, engine, placeholderAt, valueAt).run();
}

}  // namespace db::sql
