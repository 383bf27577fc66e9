#include "reports/store/ownlines.h"

#include "common/db/connection.h"
#include "common/db/sqltext.h"
#include "reports/store/saving.h"
#include "schema/tables.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace reports {

namespace {

using db::sql::Piece;
using db::sql::Token;

// The words, signs, literals and numbers of a line, read one after the
// other as the engine reads them: comments and blanks between them count
// for nothing, and a ";" at the end only ends the statement.
class Reading {
public:
    Reading(const QString& text, db::Engine engine)
        : text_(text), pieces_(db::sql::read(text, engine)), tokens_(db::sql::tokensOf(text, pieces_))
    {
        if (!tokens_.empty() && tokens_.back().kind == Token::Sign && tokens_.back().text == QLatin1String(";"))
            tokens_.pop_back();
    }

    bool atEnd() const { return at_ == tokens_.size(); }

    // The word `w` (in lower case) is next.
    bool word(const char* w) { return take(Token::Word, QLatin1String(w)); }
    bool sign(char s) { return take(Token::Sign, QString(QLatin1Char(s))); }

    // Of the tables named, the one whose unquoted name is next.
    std::optional<QString> table(const QStringList& names)
    {
        for (const QString& name : names)
            if (take(Token::Word, name.toLower()))
                return name;
        return std::nullopt;
    }

    // A text between plain single quotes, its doubled quotes read as one.
    std::optional<QString> literal()
    {
        if (at_ >= tokens_.size() || tokens_[at_].kind != Token::Other)
            return std::nullopt;
        const Piece& p = pieces_[tokens_[at_].piece];
        if (p.kind != Piece::String || p.opener != QLatin1String("'") || !p.closed || p.joined)
            return std::nullopt;
        ++at_;
        return text_.mid(p.contentBegin(), p.contentEnd() - p.contentBegin()).replace(QStringLiteral("''"),
                                                                                      QStringLiteral("'"));
    }

    // A whole number of digits, a sign before it allowed, that fits a
    // number column.
    std::optional<int> number()
    {
        std::size_t i = at_;
        const bool negative = i < tokens_.size() && tokens_[i].kind == Token::Sign && tokens_[i].text == QLatin1String("-");
        if (negative || (i < tokens_.size() && tokens_[i].kind == Token::Sign && tokens_[i].text == QLatin1String("+")))
            ++i;
        if (i >= tokens_.size() || tokens_[i].kind != Token::Other || pieces_[tokens_[i].piece].kind != Piece::Code)
            return std::nullopt;
        // The token runs as far as a name or number would.
        qsizetype end = tokens_[i].at;
        while (end < text_.size() && (text_.at(end).isLetterOrNumber() || text_.at(end) == QLatin1Char('_') ||
                                      text_.at(end) == QLatin1Char('$')))
            ++end;
        const QStringView digits = QStringView(text_).sliced(tokens_[i].at, end - tokens_[i].at);
        if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        bool ok = false;
        const qlonglong value = digits.toLongLong(&ok) * (negative ? -1 : 1);
        if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        at_ = i + 1;
        return int(value);
    }

private:
    bool take(Token::Kind kind, const QString& text)
    {
        if (at_ >= tokens_.size() || tokens_[at_].kind != kind || tokens_[at_].text != text)
            return false;
        ++at_;
        return true;
    }

    const QString& text_;
    std::vector<Piece> pieces_;
    std::vector<Token> tokens_;
    std::size_t at_ = 0;
};

// After "update": set active = '<mark>' where name = '<name>', or set
// active = 'T' where active = 'S'.
std::optional<OwnLine> marking(Reading& r, const QString& table)
{
    if (!r.word("set") || !r.word("active") || !r.sign('='))
        return std::nullopt;
    const std::optional<QString> mark = r.literal();
    if (!mark || !r.word("where"))
        return std::nullopt;
    OwnLine line;
    line.table = table;
    if (r.word("name")) {
        const std::optional<QString> name = r.sign('=') ? r.literal() : std::nullopt;
        if (!name || !r.atEnd())
            return std::nullopt;
        line.kind = OwnLine::Kind::MarkName;
        line.mark = *mark;
        line.name = *name;
        return line;
    }
    const std::optional<QString> staged = r.word("active") && r.sign('=') ? r.literal() : std::nullopt;
    if (*mark != QLatin1String("T") || staged != QLatin1String("S") || !r.atEnd())
        return std::nullopt;
    line.kind = OwnLine::Kind::MakeStagedCurrent;
    return line;
}

// After "insert into <table>": values (...), one for each column of the
// table in its order.
std::optional<OwnLine> inserting(Reading& r, const QString& table)
{
    if (!r.word("values") || !r.sign('('))
        return std::nullopt;
    OwnLine line;
    line.table = table;
    const std::vector<db::ColumnDef>& columns = schema::table(table).columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0 && !r.sign(','))
            return std::nullopt;
        QVariant value;
        if (columns[i].type == db::ColumnType::Char) {
            if (const std::optional<QString> text = r.literal())
                value = *text;
        } else if (columns[i].type == db::ColumnType::Integer) {
            if (const std::optional<int> n = r.number())
                value = *n;
        }
        if (!value.isValid())
            return std::nullopt;
        line.row.set(columns[i].name, value);
    }
    if (!r.sign(')') || !r.atEnd())
        return std::nullopt;
    return line;
}

const QStringList ReportTables{QStringLiteral("ReportD"), QStringLiteral("ReportM")};

// The switches that print a document when it is saved: rows that the
// schema seeds with the mark '5', on (1) or off (0).
const QStringList PrintSwitches{QStringLiteral("Registration"), QStringLiteral("Ward Medicine")};

// After "update HospitalM": set CRC = 0|1 where Name = '<switch>'.
std::optional<OwnLine> printSwitch(Reading& r)
{
    if (!r.word("set") || !r.word("crc") || !r.sign('='))
        return std::nullopt;
    const std::optional<int> on = r.number();
    if (!on || (*on != 0 && *on != 1) || !r.word("where") || !r.word("name") || !r.sign('='))
        return std::nullopt;
    const std::optional<QString> name = r.literal();
    if (!name || !PrintSwitches.contains(*name) || !r.atEnd())
        return std::nullopt;
    OwnLine line;
    line.kind = OwnLine::Kind::PrintSwitch;
    line.table = QStringLiteral("HospitalM");
    line.name = *name;
    line.on = *on;
    return line;
}

}  // namespace

std::optional<OwnLine> ownLine(const QString& statement, db::Engine engine)
{
    Reading r(statement, engine);
    if (r.word("update")) {
        if (r.word("hospitalm"))
            return printSwitch(r);
        if (const std::optional<QString> table = r.table(ReportTables))
            return marking(r, *table);
        return std::nullopt;
    }
    if (r.word("insert") && r.word("into"))
        if (const std::optional<QString> table = r.table(ReportTables))
            return inserting(r, *table);
    return std::nullopt;
}

void writeOwnLine(db::Connection& c, const OwnLine& line)
{
    switch (line.kind) {
    case OwnLine::Kind::MarkName:
        markRowsOfName(c, line.table, line.name, line.mark);
        return;
    case OwnLine::Kind::MakeStagedCurrent:
        makeStagedCurrent(c, line.table);
        return;
    case OwnLine::Kind::Insert:
        db::insertRow(c, schema::table(line.table), line.row);
        return;
    case OwnLine::Kind::PrintSwitch:
        c.execute(QStringLiteral("update HospitalM set CRC = ? where Active = '5' and Name = ?"), {line.on, line.name});
        return;
    }
}

}  // namespace reports
