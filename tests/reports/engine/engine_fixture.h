/*
 * Runs a report definition held in memory through the report engine and reads back the file it
 * writes, so a test can check both the printed lines and the positions recorded for them. A test
 * fills `def`, gives `sql` its answers and calls run(). After that, lines() holds the text, and
 * `state`, `spans`, `messages` and `sysInfo` hold what the engine left behind. The clock is fixed
 * before a test and reset after it, so dates and times in the output can be compared as literals.
 */
#pragma once

#include "common/clock.h"
#include "common/db/recordset.h"
#include "reports/engine/reportengine.h"
#include "reports/store/reportdefinition.h"
#include "support/testdb.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace enginetest {

// One column of a test definition.
struct Col {
    // A column given by name alone is neither grouped nor totalled: `N` for both, with width 10
    // and space 1.
    Col(QString n, QString g = QStringLiteral("N"), QString t = QStringLiteral("N"), QString w = QStringLiteral("10"),
        QString s = QStringLiteral("1"), QString f = {})
        : name(std::move(n)), group(std::move(g)), total(std::move(t)), width(std::move(w)), space(std::move(s)),
          format(std::move(f))
    {
    }
    QString name, group, total, width, space, format;
};

inline void setColumns(reports::ReportDefinition& def, const std::vector<Col>& cols)
{
    // The six lists are parallel, entry i of each describing column i. All are emptied first, so a
    // second call replaces the columns instead of adding to them.
    def.f1.clear();
    def.LGroup.clear();
    def.LTotal.clear();
    def.LWidth.clear();
    def.LSpace.clear();
    def.LFormat.clear();
    for (const Col& c : cols) {
        def.f1 << c.name;
        def.LGroup << c.group;
        def.LTotal << c.total;
        def.LWidth << c.width;
        def.LSpace << c.space;
        def.LFormat << c.format;
    }
}

inline db::Recordset rows(const QStringList& names, std::vector<QVariantList> data)
{
    return db::Recordset(names, std::move(data));
}

// The lines of an output file; every line must end with CR LF.
inline QStringList fileLines(const QString& path)
{
    QFile f(path);
    // A missing file gives one marker line, so a comparison fails with a readable text.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    const QString all = QString::fromUtf8(f.readAll());
    // "a CRLF b CRLF" splits into "a", "b" and an empty piece. That last piece is empty exactly
    // when the text ends with CR LF, and it is dropped because it is no line of its own.
    QStringList lines = all.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "the file must end with CR LF";
    lines.removeLast();
    for (const QString& l : lines)
        EXPECT_FALSE(l.contains(QLatin1Char('\n')) || l.contains(QLatin1Char('\r'))) << "bare line end in " << l.toStdString();
    return lines;
}

// A definition run from memory: the rows each SQL text returns are given to
// `sql`; messages and trace lines are collected.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::set(tst::fixedNow());
        path = dir.filePath(QStringLiteral("t.prn"));
    }
    void TearDown() override { Clock::reset(); }

    // Runs the definition; statement lists that have not been filled in run
    // as they are stored.
    reports::RunOutcome run(const QString& reportName = QStringLiteral("Test Report"))
    {
        // The copy is made just when the list is empty, so a list filled by a test, or by an
        // earlier run, is used as it is.
        if (def.LMultiLineTmp0.isEmpty())
            def.LMultiLineTmp0 = def.LMultiLine0;
        if (def.LMultiLineTmp.isEmpty())
            def.LMultiLineTmp = def.LMultiLine;
        reports::EngineSinks sinks;
        sinks.message = [this](const QString& m) { messages << m; };
        sinks.sysInfo = [this](const QString& m) { sysInfo << m; };
        return reports::RunReportEngine({.definition = def, .reportName = reportName, .outputPath = path,
                                         .sql = sql, .state = state, .footer = footer, .spans = spans,
                                         .sinks = sinks});
    }
    QStringList lines() const { return fileLines(path); }

    // Owns the folder of the output file and removes it when the fixture is destroyed.
    QTemporaryDir dir;
    QString path;
    reports::ReportDefinition def;
    reports::RunState state;
    reports::FooterState footer;
    reports::StatementSpans spans;
    reports::MemorySql sql;
    QStringList messages;
    QStringList sysInfo;
};

inline QString rule() { return QString(79, QLatin1Char('_')); }
// A text longer than `w` comes back whole, not cut.
inline QString pad(const QString& s, int w) { return s.leftJustified(w, QLatin1Char(' ')); }

}  // namespace enginetest
