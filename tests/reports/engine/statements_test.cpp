// Header statements and the footer statement language.
#include "engine_fixture.h"

#include "reports/engine/parameters.h"

using namespace enginetest;

namespace {

// With a page width of "0" the header's output starts at the first line, so these tests can index
// lines() from 0. HeaderPageTest keeps the default width and finds three blank lines first.
class HeaderTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        def.TPageWidth = QStringLiteral("0");
    }
};

// The kind depends on case and position. Only "Display" in exactly this spelling prints, while
// "INSERT" in capitals and a select after a leading blank are passed over. A select must also be
// long enough: the one of 10 characters is ignored, the one of 12 runs.
TEST_F(HeaderTest, KindsAreTellByTheirFirstCharacters)
{
    const QString select11 = QStringLiteral("select a,b,c");  // 12 characters
    // One row with a text, a number and a null. Its cells print side by side with no separator and
    // the null as nothing, which gives "ab12".
    sql.answer(select11, rows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                              {{QStringLiteral("ab"), 12, QVariant()}}));
    def.LMultiLine0 = {
        QStringLiteral("display lower"),
        QStringLiteral("DISPLAY upper"),
        QStringLiteral("Display shown"),
        QStringLiteral("select 123"),  // 10 characters: not run
        select11,
        QStringLiteral("INSERT into x values (1)"),
        QStringLiteral(" select a,b,c from y"),
        QStringLiteral("update x set a = 1"),
    };
    run();
    // Of the eight lines just two reach the database, in the order in which they stand in the
    // header.
    EXPECT_EQ(sql.executed(), (QStringList{select11, QStringLiteral("update x set a = 1")}));
    const QStringList got = lines();
    EXPECT_EQ(got.mid(0, 2), (QStringList{QStringLiteral("shown"), QStringLiteral("ab12")}));
}

// The two short lines give a single empty line between them. The long one has 8 + 246 + 3 = 257
// characters. The first 254 count and the first 8 are the command word and its blank, so 254 - 8 =
// 246 are printed and "CUT" is lost.
TEST_F(HeaderTest, DisplayLinesOfSevenEightAnd300Characters)
{
    const QString tail = QString(246, 'x') + QStringLiteral("CUT");
    def.LMultiLine0 = {QStringLiteral("Display"), QStringLiteral("Display "), QStringLiteral("Display ") + tail};
    run();
    const QStringList got = lines();
    EXPECT_EQ(got[0], QString());
    EXPECT_EQ(got[1], QString(246, 'x')) << "the first 254 characters, from the 9th on";
}

TEST_F(HeaderTest, FailingStatementsGiveTheirMessageAndTheRunGoesOn)
{
    def.LMultiLine0 = {QStringLiteral("select * from missing"), QStringLiteral("delete from missing"),
                       QStringLiteral("Display after")};
    // MemorySql fails by statement text, so the text given here has to equal the header line
    // exactly.
    sql.fail(def.LMultiLine0[0], QStringLiteral("no table"));
    sql.fail(def.LMultiLine0[1], QStringLiteral("no table either"));
    run();
    // The message is "Err :", the database's text and the statement, joined without a blank.
    // Neither failure prints a line, so "after" is the first one in the output.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Err :no tableselect * from missing"),
                                     QStringLiteral("Err :no table eitherdelete from missing")}));
    EXPECT_EQ(lines()[0], QStringLiteral("after"));
}

// The limit of 254 characters applies to the text of a Display line. A statement cut there would
// lose its closing bracket.
TEST_F(HeaderTest, AStatementOver254CharactersRunsWhole)
{
    const QString longSelect = QStringLiteral("select Name from Patients where Name in (") + QString(280, 'a')
        + QStringLiteral(")");
    def.LMultiLine0 = {longSelect};
    run();
    EXPECT_EQ(sql.executed(), QStringList{longSelect});
}

TEST_F(HeaderTest, TheKindIsDecidedOnTheStoredLine)
{
    // A parameter value can neither make a line a statement nor change its kind.
    def.LMultiLine0 = {QStringLiteral("[who]"), QStringLiteral("Display [who]"), QStringLiteral("select Name from P where x = '[who]'")};
    // The Tmp lists hold the same lines with the parameters filled in, index by index. They are
    // set by hand here so that the stored and the filled text differ in kind: "[who]" is no
    // statement as stored but reads as a delete when filled.
    def.LMultiLineTmp0 = {QStringLiteral("delete from RegM"), QStringLiteral("Display delete from RegM"),
                          QStringLiteral("select Name from P where x = 'Asha'")};
    def.LMultiLine = {QStringLiteral("[p]"), QStringLiteral("print [p]")};
    def.LMultiLineTmp = {QStringLiteral("update RegM set Name = 'x'"), QStringLiteral("print Asha")};
    run();
    // The select runs with its filled text because its stored line already begins with select.
    // Neither the delete of the header nor the update of the footer, which come from values alone,
    // is executed.
    EXPECT_EQ(sql.executed(), QStringList{QStringLiteral("select Name from P where x = 'Asha'")});
    const QStringList got = lines();
    EXPECT_EQ(got[0], QStringLiteral("delete from RegM")) << "printed, never run";
    // The footer follows the same rule: the stored line begins with print, so the filled value is
    // printed, with the blank print puts before it.
    EXPECT_TRUE(got.contains(QStringLiteral(" Asha")));
}

// Header statements with the default page format and a plain table.
class HeaderPageTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        def.Q1 = QStringLiteral("select Name from P");
        setColumns(def, {{QStringLiteral("Name")}});
        // One row of data, so the table is a heading between two rules and a single numbered line.
        sql.answer(def.Q1, rows({QStringLiteral("Name")}, {{QStringLiteral("Asha")}}));
    }
};

TEST_F(HeaderPageTest, APrintingHeaderPutsTheHeadingBelowItsOutput)
{
    def.LMultiLine0 = {QStringLiteral("Display Ward report")};
    run();
    const QStringList got = lines();
    // Header output pushes the heading down: three blank lines, the text, and only then rule,
    // heading and rule. The next test shows the same page without the text.
    EXPECT_EQ(got.mid(0, 8), (QStringList{{}, {}, {}, QStringLiteral("Ward report"), rule(),
                                          QStringLiteral("SL No Name      "), rule(), QStringLiteral("    1 Asha      ")}));
    EXPECT_EQ(state.SpanKind[1], reports::span::Heading) << "the heading below the header output has its span";
    // Offsets count two characters for each line end. Three blank lines make 6, "Ward report"
    // makes 11 + 2 = 13 and the rule makes 81, so the heading starts at 100.
    EXPECT_EQ(state.SpanStart[1], 6 + 13 + 81);
}

TEST_F(HeaderPageTest, AHeaderThatOnlyChangesDataKeepsTheFirstPageHeader)
{
    // An insert prints nothing, and neither does a select that finds no rows. What counts is
    // whether the header has printed, not whether it has statements.
    def.LMultiLine0 = {QStringLiteral("insert into Log values (1)"), QStringLiteral("select 1 from Empty")};
    sql.answer(QStringLiteral("select 1 from Empty"), rows({QStringLiteral("1")}, {}));
    run();
    const QStringList got = lines();
    EXPECT_EQ(got.mid(0, 7), (QStringList{{}, {}, {}, rule(), QStringLiteral("SL No Name      "), rule(),
                                          QStringLiteral("    1 Asha      ")}));
}

// Page width, end of page and page length are all off, so lines() holds just what the footer
// prints and can be compared as a whole.
class FooterTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        def.TPageWidth = QStringLiteral("0");
        def.CEndofPage = 0;
        def.TPageLength = QStringLiteral("0");
    }
};

// The column number counts from 0, so column 2 is c. The sum is rounded to a whole number after
// each row: 0 + 5 = 5, then 5 + 7.5 = 12.5, which goes to the even 12. The rows themselves still
// print 7.5.
TEST_F(FooterTest, ColumnTwoSumsAndDisplaysTheTotal)
{
    const QString q = QStringLiteral("select a, b, c from Sums");
    sql.answer(q, rows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                       {{1, QStringLiteral("x"), 5}, {2, QStringLiteral("y"), 7.5}}));
    def.LMultiLine = {QStringLiteral("column 2"), q, QStringLiteral("display Total")};
    run();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1x5"), QStringLiteral("2y7.5"), QStringLiteral("Total 12")}));
    EXPECT_EQ(footer.TotalSum, 12);
    EXPECT_EQ(footer.TotalColumn, 2);
    EXPECT_EQ(footer.TotalMode, 1);
    QStringList logged;
    // The lines with times are left out here; TheRunLogsItsTimes checks them.
    for (const QString& l : sysInfo)
        if (!l.startsWith(QStringLiteral("Time ")))
            logged << l;
    EXPECT_EQ(logged, (QStringList{QStringLiteral("Column = 2"), QStringLiteral("ArrayN value = 5"),
                                   QStringLiteral("ArrayN value = 12")}));
}

// In small letters "display" prints its text followed by the running sum; in any other mix of case
// it prints the text alone. "print" puts a blank before its text and works only in small letters
// at the very start of the line. A bare "DISPLAY" prints no line, but with a blank after it an
// empty one.
TEST_F(FooterTest, CommandWordsAndWhatTheyPrint)
{
    struct Case {
        QStringList footer;
        QStringList printed;
    } cases[] = {
        {{QStringLiteral("print x")}, {QStringLiteral(" x")}},
        {{QStringLiteral("print")}, {QString()}},
        {{QStringLiteral("DISPLAY")}, {}},
        {{QStringLiteral("DISPLAY ")}, {QString()}},
        {{QStringLiteral("Display one"), QStringLiteral("DiSpLaY two")}, {QStringLiteral("one"), QStringLiteral("two")}},
        {{QStringLiteral("clear"), QStringLiteral("display Sum")}, {QStringLiteral("Sum 0")}},
        {{QStringLiteral(" print x"), QStringLiteral("PRINT y")}, {}},
        {{QStringLiteral("column5"), QStringLiteral("display c")}, {QStringLiteral("c 0")}},
        // The character after the word is skipped whole, an emoji as a blank.
        {{QString::fromUtf8("DISPLAY\xF0\x9F\x98\x80one")}, {QStringLiteral("one")}},
        {{QStringLiteral("clear"), QString::fromUtf8("display\xF0\x9F\x98\x80Sum")}, {QStringLiteral("Sum 0")}},
    };
    // All cases share one fixture, so the sum left by one is there for the next. This is why the
    // cases that print the sum depend on an earlier "clear".
    for (const Case& c : cases) {
        def.LMultiLine = c.footer;
        // Filled-in lines of the case before must not stand beside the new stored lines.
        def.LMultiLineTmp.clear();
        run();
        EXPECT_EQ(lines(), c.printed) << c.footer.join('|').toStdString();
    }
}

// Each line inside the block is added with one blank after it, so the statement also ends in a
// blank. Expected texts have to include it. The "begin" and "end" lines are not part of the
// statement.
TEST_F(FooterTest, ABlockRunsAsOneStatementAtItsEnd)
{
    def.LMultiLine = {QStringLiteral("begin"), QStringLiteral("insert into Log values (1,"),
                      QStringLiteral("'two')"), QStringLiteral("end")};
    run();
    EXPECT_EQ(sql.executed(), QStringList{QStringLiteral("insert into Log values (1, 'two') ")});
}

TEST_F(FooterTest, ABlockQueryPrintsItsRowsInTheFontOfTheEndLine)
{
    const QString block = QStringLiteral("select Name from P ");
    // The answer is looked up by the gathered text, so the key needs the blank that follows the
    // last line of the block.
    sql.answer(block, rows({QStringLiteral("Name")}, {{QStringLiteral("Asha")}, {QStringLiteral("Ravi")}}));
    def.LMultiLine = {QStringLiteral("begin"), QStringLiteral("select Name"), QStringLiteral("from P"), QStringLiteral("end")};
    // The entries match the footer lines by index, and only index 3, the "end" line, has a font.
    // The block runs there, so its rows take that font.
    def.LMFont = {{}, {}, {}, QStringLiteral("Arial")};
    def.LMSize = {{}, {}, {}, QStringLiteral("11.5")};
    run();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Asha"), QStringLiteral("Ravi")}));
    EXPECT_EQ(spans.StatementSpanCount, 2);
    // One span for each printed row. "Asha" with its line end takes 4 + 2 = 6 characters, so the
    // second span starts at 6. The size 11.5 is stored as the whole number 12.
    EXPECT_EQ(spans.LReportFSel, (QStringList{QStringLiteral("0"), QStringLiteral("6")}));
    EXPECT_EQ(spans.LReportFLen, (QStringList{QStringLiteral("6"), QStringLiteral("6")}));
    EXPECT_EQ(spans.LReportFSize, (QStringList{QStringLiteral("12"), QStringLiteral("12")}));
}

TEST_F(FooterTest, AFailingQueryOrChangeGivesItsMessageAndNoRows)
{
    def.LMultiLine = {QStringLiteral("total"), QStringLiteral("select x from Missing"), QStringLiteral("delete from Missing"),
                      QStringLiteral("print next")};
    sql.fail(def.LMultiLine[1], QStringLiteral("no such table"));
    sql.fail(def.LMultiLine[2], QStringLiteral("no such table"));
    // Set before the run to show two things at once: a run does not reset the sum, and a query
    // that fails adds nothing to it.
    footer.TotalSum = 4;
    run();
    // A failed select and a failed change have different messages, and the lines after them still
    // run.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Multiline Command Not Executed select x from Missing"),
                                     QStringLiteral("Multiline Statements Not Executed delete from Missing")}));
    EXPECT_EQ(lines(), QStringList{QStringLiteral(" next")});
    EXPECT_EQ(footer.TotalSum, 4);
}

TEST_F(FooterTest, EachRunStartsOutsideABlock)
{
    // A run that ends inside a block leaves nothing for the next one.
    def.LMultiLine = {QStringLiteral("begin"), QStringLiteral("delete from RegM")};
    run();
    // If the block of the first run were still open, this "end" would execute the gathered delete.
    // The executed list covers both runs, so the update as its only entry proves that neither ran
    // the delete.
    def.LMultiLine = {QStringLiteral("end"), QStringLiteral("update Log set a = 1")};
    def.LMultiLineTmp.clear();
    run();
    EXPECT_EQ(sql.executed(), QStringList{QStringLiteral("update Log set a = 1")});
}

// Gathered text is not cut either: the second line alone has 1 + 300 + 2 = 303 characters.
TEST_F(FooterTest, ABlockOver254CharactersRunsWhole)
{
    const QString values = QStringLiteral("'") + QString(300, 'v') + QStringLiteral("')");
    def.LMultiLine = {QStringLiteral("begin"), QStringLiteral("insert into Log values ("), values, QStringLiteral("end")};
    run();
    EXPECT_EQ(sql.executed(), QStringList{QStringLiteral("insert into Log values ( ") + values + QLatin1Char(' ')});
}

// Each case runs twice, first on the stored lines and then after ResolveDefinition has filled in
// the parameters. There are none to fill in, so both ways must execute and print the same.
TEST_F(FooterTest, BlocksRunAlikeAsStoredAndWithTheParametersFilledIn)
{
    struct Case {
        QStringList footer;
        QStringList executed;
        QStringList printed;
    };
    const Case cases[] = {
        // A second "begin" starts the block afresh.
        {{"begin", "delete from A", "begin", "insert into L values (1,", "2)", "end"},
         {"insert into L values (1, 2) "},
         {}},
        // An "end" with no block open runs nothing; a block left open neither.
        {{"end", "update L set a = 1", "begin", "delete from L"}, {"update L set a = 1"}, {}},
        // Only a block creates and alters.
        {{"create table X (a int)", "alter table X add b int", "begin", "create table Y (a int)", "end", "begin",
          "alter table Y add b int", "end"},
         {"create table Y (a int) ", "alter table Y add b int "},
         {}},
        // A command inside a block is obeyed and gathered; the block is no
        // statement when it begins with one.
        {{"begin", "print x", "insert into L values (1)", "end", "print y"}, {}, {" x", " y"}},
    };
    for (const Case& c : cases) {
        for (const bool filled : {false, true}) {
            // MemorySql keeps adding to its executed list, so every pass needs a new one. The new
            // definition drops what SetUp has set, which is why the page settings are repeated
            // below.
            sql = reports::MemorySql();
            def = reports::ReportDefinition();
            def.TPageWidth = QStringLiteral("0");
            def.CEndofPage = 0;
            def.TPageLength = QStringLiteral("0");
            def.LMultiLine = c.footer;
            if (filled) {
                // An empty string is the success result; a text here would be an error message.
                ASSERT_EQ(reports::ResolveDefinition(def, {}, db::Dialect()), QString());
            }
            run();
            const std::string what = c.footer.join('|').toStdString() + (filled ? " filled in" : " as stored");
            EXPECT_EQ(sql.executed(), c.executed) << what;
            EXPECT_EQ(lines(), c.printed) << what;
        }
    }
}

// The sum is even before each row, so adding 1.5 ends in a half that rounds up to the next even
// number and every row counts as 2. That makes 40000 * 2 = 80000, not the 60000 of a sum rounded
// once at the end. The count of 40001 is one line for each row and one for the display.
TEST_F(FooterTest, TheSumGoesOnPastTheOld16BitLimitAndAllRowsPrint)
{
    const QString q = QStringLiteral("select n from Many");
    std::vector<QVariantList> data;
    for (int i = 0; i < 40000; ++i)
        data.push_back({1.5});
    sql.answer(q, rows({QStringLiteral("n")}, std::move(data)));
    def.LMultiLine = {QStringLiteral("clear"), QStringLiteral("column 0"), q, QStringLiteral("display Sum")};
    run();
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 40001);
    // Each addition keeps the sum whole, halves to even: 1.5 -> 2, 3.5 -> 4, ...
    EXPECT_EQ(got.last(), QStringLiteral("Sum 80000"));
}

// The same query serves as the report's main query and as a footer statement. Column 1 is Amt, so
// a run adds 3 + 4 = 7. With no "clear" in the footer the second run goes on from 7 to 14.
TEST_F(FooterTest, ASecondRunCarriesTheSumButStartsSerialsAndSpansAfresh)
{
    def.Q1 = QStringLiteral("select Grp, Amt from S");
    setColumns(def, {{QStringLiteral("Grp"), QStringLiteral("Y")}, {QStringLiteral("Amt"), QStringLiteral("N"), QStringLiteral("Y")}});
    sql.answer(def.Q1, rows({QStringLiteral("Grp"), QStringLiteral("Amt")}, {{QStringLiteral("A"), 3}, {QStringLiteral("B"), 4}}));
    def.LMultiLine = {QStringLiteral("column 1"), def.Q1, QStringLiteral("DISPLAY done")};
    def.LMFont = {{}, {}, QStringLiteral("Arial")};
    run();
    const QStringList first = lines();
    // A copy, because the second run overwrites state.
    const auto firstState = state;
    EXPECT_EQ(footer.TotalSum, 7);
    run();
    // The output can be equal although the sums differ, because "DISPLAY" in capitals does not
    // print the sum.
    EXPECT_EQ(lines(), first);
    EXPECT_EQ(footer.TotalSum, 14);
    EXPECT_EQ(state.SpanCount, firstState.SpanCount);
    EXPECT_EQ(state.SpanKind, firstState.SpanKind);
    EXPECT_EQ(state.SpanStart, firstState.SpanStart);
    // One span again and not two: the count starts over with each run, and only the last footer
    // line has a font.
    EXPECT_EQ(spans.StatementSpanCount, 1);
}

TEST_F(FooterTest, AnOutputFileThatCannotBeOpenedIsReported)
{
    path = dir.filePath(QStringLiteral("no/such/folder/t.prn"));
    def.LMultiLine = {QStringLiteral("update Log set a = 1")};
    const auto outcome = run();
    EXPECT_FALSE(outcome.outputWritten);
    ASSERT_EQ(messages.size(), 1);
    // Only the start is compared, because the rest of the message is the reason for the failed
    // open.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Detected Error 1002: ")));
    EXPECT_EQ(sql.executed(), QStringList{QStringLiteral("update Log set a = 1")}) << "the run goes on";
}

// The output file does not depend on the connection and is still written. The failed open is
// reported once, and the statement then adds its own message.
TEST_F(FooterTest, AConnectionThatCannotBeOpenedIsReportedAndEveryStatementFails)
{
    sql.failOpen(QStringLiteral("Data source name not found"));
    def.LMultiLine = {QStringLiteral("update Log set a = 1")};
    const auto outcome = run();
    EXPECT_TRUE(outcome.outputWritten);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Detected Error 1002: Data source name not found"),
                                     QStringLiteral("Multiline Statements Not Executed update Log set a = 1")}));
}

TEST_F(FooterTest, TheRunLogsItsTimes)
{
    run();
    // The times can be compared exactly because the clock of these tests stands at 09:15:30. An
    // empty definition still logs all three steps.
    EXPECT_EQ(sysInfo, (QStringList{QStringLiteral("Time Before Executing Multiline0 : 09:15:30"),
                                    QStringLiteral("Time After Executing Multiline0 : 09:15:30"),
                                    QStringLiteral("Time After Loading to Query: 09:15:30")}));
}

}  // namespace
