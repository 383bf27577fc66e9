#include "reports/engine/parameters.h"

#include "guard/sqlfill.h"
#include "reports/engine/statementlines.h"
#include "reports/store/reportdefinition.h"

#include <QDate>
#include <QRegularExpression>

namespace reports {

namespace {

bool readsAsNumber(const QString& v)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(v).hasMatch();
}

// A date row's value as a date: exactly dd/mm/yyyy and a day that exists.
QDate dateOf(const QString& v)
{
    static const QRegularExpression shape(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    if (!shape.match(v).hasMatch())
        return {};
    return QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
}

// The parameter whose placeholder "[name]" starts at `i`, the first of the
// list when a name stands twice; -1 when none does.
int placeholderAt(const QString& text, qsizetype i, const QStringList& names)
{
    if (text.at(i) != QLatin1Char('['))
        return -1;
    for (int j = 0; j < names.size(); ++j) {
        const QString& n = names.at(j);
        if (QStringView(text).sliced(i + 1).startsWith(n) && i + 1 + n.size() < text.size()
            && text.at(i + 1 + n.size()) == QLatin1Char(']'))
            return j;
    }
    return -1;
}

}  // namespace

bool ResolveText(const QString& text, bool printed, const QStringList& names, const QStringList& formats,
                 const ParameterValues& values, const db::Dialect& dialect, QString& out, QString& badName,
                 db::BoundSql* run)
{
    out.clear();
    if (run)
        *run = {};
    if (printed) {
        // A printed line takes each value as it stands.
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size();) {
            if (const int j = placeholderAt(text, i, names); j >= 0) {
                out += values.values.value(j);
                i += names.at(j).size() + 2;
            } else {
                out += text.at(i++);
            }
        }
        return true;
    }

    // SQL: a date row needs a valid date, which goes in as a date; any
    // other value is text inside quotes and must read wholly as a number
    // where code stands.
    using db::sql::Value;
    const db::sql::Filled filled = db::sql::fill(
        text, dialect.engine,
        [&names](const QString& t, qsizetype at) {
            const int j = placeholderAt(t, at, names);
            return j < 0 ? db::sql::Placeholder{} : db::sql::Placeholder{j, names.at(j).size() + 2};
        },
        [&](int j, db::sql::Place place) -> std::optional<Value> {
            const QString& v = values.values.value(j);
            if (!values.keyRows.contains(j) && formats.value(j) == QStringLiteral("Date")) {
                const QDate d = dateOf(v);
                if (!d.isValid())
                    return std::nullopt;
                return Value{Value::Kind::Date, {}, d};
            }
            if (place == db::sql::Place::Quoted)
                return Value{Value::Kind::Text, v, {}};
            if (!readsAsNumber(v))
                return std::nullopt;
            return Value{Value::Kind::Number, v, {}};
        });
    if (filled.refused >= 0) {
        badName = names.at(filled.refused);
        return false;
    }
    out = filled.written;
    // On PostgreSQL a report's statements run with the values written in,
    // in the engine's own quoting: its driver, given a report's bound
    // statements one after another, came to prepare one under a plan name
    // still in use ("prepared statement ... already exists").
    if (run)
        *run = dialect.engine == db::Engine::PostgreSQL ? db::BoundSql{filled.written, {}} : filled.bound;
    return true;
}

QString ResolveDefinition(ReportDefinition& def, const ParameterValues& values, const db::Dialect& dialect)
{
    QString bad;
    using Run = ReportDefinition::FilledRun;
    const auto resolve = [&](const QString& text, bool printed, QString& r, Run* run) {
        if (!ResolveText(text, printed, def.Lpara, def.LparaFmt, values, dialect, r, bad, &run->run))
            return false;
        run->text = r;
        return true;
    };
    // A footer block runs as one statement: its lines are joined as the
    // engine gathers them and the joined text is resolved as one, so that
    // a literal that goes on over a line break is read as one literal.
    // A line inside a block runs on its own only as a printed line.
    QStringList footer, blocks;
    QList<Run> footerRuns, blockRuns;
    const std::vector<FooterLine> read = footerLines(def.LMultiLine);
    for (qsizetype i = 0; i < def.LMultiLine.size(); ++i) {
        const FooterLine& f = read[size_t(i)];
        QString block;
        Run blockRun;
        if (f.end && !resolve(blockText(def.LMultiLine, f.blockFrom, i), false, block, &blockRun))
            return bad;
        blocks << block;
        blockRuns << blockRun;
        QString r;
        Run run;
        if (!resolve(def.LMultiLine.at(i), f.gathered || f.printed(), r, &run))
            return bad;
        footer << r;
        footerRuns << run;
    }
    QStringList header;
    QList<Run> headerRuns;
    for (const QString& line : def.LMultiLine0) {
        QString r;
        Run run;
        if (!resolve(line, headerLine(line) == HeaderLine::Display, r, &run))
            return bad;
        header << r;
        headerRuns << run;
    }
    QString q1;
    Run q1Run;
    if (!resolve(def.Q2, false, q1, &q1Run))
        return bad;
    def.LMultiLineTmp = footer;
    def.LMultiLineRun = footerRuns;
    def.LBlockTmp = blocks;
    def.LBlockRun = blockRuns;
    def.LMultiLineTmp0 = header;
    def.LMultiLineRun0 = headerRuns;
    def.Q1 = q1;
    def.Q1Run = q1Run;
    return {};
}

}  // namespace reports
