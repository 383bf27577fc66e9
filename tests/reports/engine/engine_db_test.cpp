// A grouped report run over the report window's connection, on both engines:
// the same definition gives the same file.
#include "enginefixture.h"

#include "common/db/dataenv.h"

using namespace enginetest;

namespace {

class EngineDatabase : public tst::DbTest {};

TEST_P(EngineDatabase, AGroupedReportGivesTheSameFileOnEveryEngine)
{
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("create table RepSales (Grp char(10), Name varchar(20), Amt integer, Ward char(12))"));
        const QVariantList values[] = {{QStringLiteral("A"), QStringLiteral("Asha"), 10, QStringLiteral("Général")},
                                       {QStringLiteral("A"), QStringLiteral("Ravi"), 5, QVariant()},
                                       {QStringLiteral("B"), QStringLiteral("Suresh"), 7, QStringLiteral("ICU")}};
        for (const QVariantList& v : values)
            r->execute(QStringLiteral("insert into RepSales values (?, ?, ?, ?)"), v);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.prn"));
    reports::ReportDefinition def;
    def.Q1 = QStringLiteral("select Grp as \"Grp\", Name as \"Name\", Amt as \"Amt\", Ward as \"Ward\" from RepSales order by Grp, Name");
    setColumns(def, {{QStringLiteral("Grp"), QStringLiteral("T")},
                     {QStringLiteral("Name")},
                     {QStringLiteral("Amt"), QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("0.00")},
                     {QStringLiteral("Ward")}});
    def.LMultiLine0 = {QStringLiteral("select 'Sales by group' as t from RepSales where Name = 'Asha'")};
    def.LMultiLine = {QStringLiteral("clear"), QStringLiteral("column 1"),
                      QStringLiteral("select Name as \"Name\", Amt as \"Amt\" from RepSales order by Name"),
                      QStringLiteral("display Sum"), QStringLiteral("update RepSales set Amt = 0 where Name = 'Ravi'")};
    def.LMultiLineTmp0 = def.LMultiLine0;
    def.LMultiLineTmp = def.LMultiLine;
    reports::RunState state;
    reports::FooterState footer;
    reports::StatementSpans spans;
    QStringList messages;
    reports::EngineSinks sinks;
    sinks.message = [&](const QString& m) { messages << m; };
    reports::ConnectionSql sql(db::D().C());
    const auto outcome = reports::RunReportEngine({.definition = def, .reportName = QStringLiteral("Sales"),
                                                   .outputPath = path, .sql = sql, .state = state, .footer = footer,
                                                   .spans = spans, .sinks = sinks});
    EXPECT_TRUE(outcome.outputWritten);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_FALSE(db::D().C().isOpen()) << "closed at the end of the run";

    auto total = [](const QString& t) { return QStringLiteral("Total") + QString(12, ' ') + pad(t, 6) + QString(11, ' '); };
    const QString heading = QStringLiteral("SL No Name       Amt    Ward      ");
    const QStringList expected = {
        {}, {}, {},
        QStringLiteral("Sales by group"),
        QStringLiteral("Grp A"),
        rule(), heading, rule(),
        QStringLiteral("    1 Asha       10.00  Général   "),
        QStringLiteral("    2 Ravi       5.00             "),
        rule(), QStringLiteral("( A )"), total(QStringLiteral("15.00")), rule(),
        QStringLiteral("Grp B"),
        rule(), heading, rule(),
        QStringLiteral("    3 Suresh     7.00   ICU       "),
        rule(), QStringLiteral("( B )"), total(QStringLiteral("7.00")),
        rule(), total(QStringLiteral("22.00")),
        rule(),
        QStringLiteral("Asha10"), QStringLiteral("Ravi5"), QStringLiteral("Suresh7"), QStringLiteral("Sum 22"),
    };
    const QStringList got = fileLines(path);
    ASSERT_EQ(got.size(), 72);
    EXPECT_EQ(got.mid(0, expected.size()), expected);
    EXPECT_EQ(state.SpanCount, 4);

    db::OpenScope r(R());
    db::Recordset rs = r->execute(QStringLiteral("select Amt from RepSales where Name = 'Ravi'"));
    EXPECT_EQ(rs.number(0), 0.0) << "the footer's change statement ran";
}

TEST_ON_BOTH_ENGINES(EngineDatabase);

}  // namespace
