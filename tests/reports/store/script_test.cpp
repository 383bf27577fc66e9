// Export and import of definitions as SQL scripts: the exact lines, the
// script's number, literals that stay literals, how scripts are split and
// run in one transaction, and whole round trips into fresh databases.
#include "store_fixture.h"

#include "common/password.h"
#include "common/ui/msgbox.h"
#include "reports/designer/definitionsaves.h"
#include "reports/store/script.h"
#include "reports/store/storedrows.h"
#include "reports/window/definitionloads.h"

#include <QDir>
#include <QFile>

using reports::LoadOutcome;
using reports::ReportDefinition;
using reports::SaveOutcome;

namespace {

// Gives no bytes when the file cannot be opened, so a missing export fails the caller's comparison
// of contents.
QByteArray readOutput()
{
    QFile f(reports::outputFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests drive the real file path: an export is read back through readOutput, and import writes
// the bytes to "in.sql" before handing over only the folder and file name.
class Script : public storetest::StoreTest {
protected:
    // Writes a script file into the test's folder and imports it.
    bool import(const QByteArray& bytes, QString& buffer)
    {
        QFile f(QDir(out_.path()).filePath(QStringLiteral("in.sql")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing flushes the bytes, which ImportScript then reads through its own handle.
        f.close();
        return reports::ImportScript(out_.path(), QStringLiteral("in.sql"), buffer);
    }
    bool import(const QByteArray& bytes)
    {
        QString buffer;
        return import(bytes, buffer);
    }
    // Uses the master password, so it opens a definition whatever its own password is. The
    // expectation is not fatal: after a refused load the caller still gets a record, and its
    // comparisons fail as well.
    static ReportDefinition load(const QString& name)
    {
        ReportDefinition d;
        EXPECT_EQ(reports::LoadDefinition(d, name, QStringLiteral("Master9")), LoadOutcome::Loaded);
        return d;
    }
};

TEST_P(Script, EmptyDefinitionGives93LinesEndedByCrLf)
{
    ReportDefinition d;
    ASSERT_TRUE(reports::ExportDefinition(d));
    const QByteArray bytes = readOutput();
    // Must hold before the split: chopping exactly this last pair keeps an empty 94th entry out of
    // the list.
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lines = QString::fromUtf8(bytes.chopped(2)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 93);
    // The split saw only CR LF pairs. Counting each LF as well shows that no bare one hides inside
    // a line.
    EXPECT_EQ(bytes.count('\n'), 93);
    const auto line = [&](int i) { return lines[i]; };
    EXPECT_EQ(line(0), QStringLiteral("update reportd set active = 'F' where name = ''"));
    EXPECT_EQ(line(1), QStringLiteral("update reportm set active = 'F' where name = ''"));
    EXPECT_EQ(line(2), QStringLiteral("insert into reportD values ('S','REC', 0,1,'',1,1,'DATA','1')"));
    EXPECT_EQ(line(3), QStringLiteral("insert into reportD values ('S','REC', 0,1,'',1,1,'L1','") +
                           QString(79, QLatin1Char('_')) + QStringLiteral("')"));
    EXPECT_EQ(line(18), QStringLiteral("insert into reportD values ('S','REC', 0,1,'',1,1,'LeftM','0')"));
    EXPECT_EQ(line(19), QStringLiteral("insert into reportD values ('S','REC', 0,1,'',1,1,'FWindows','0')"));
    EXPECT_EQ(line(21), QStringLiteral("insert into reportD values ('S','REC', 0,1,'',1,1,'FSizeP1','12')"));
    EXPECT_EQ(line(89), QStringLiteral("insert into reportD values ('S','REC', 0,1,'',1,1,'FItalic5','0')"));
    EXPECT_EQ(line(90), QStringLiteral("insert into ReportM values ('S', '09:15:30', 0, '','','RW','','','1','','0',"
                                       "'72','79','3','3','','0','0','1','0','1','1','1','1','1','L1','L2','L3','L4',"
                                       "'L5','L6','0','0','0','0','T1','T2','T3','0','0','T4','T5') "));
    EXPECT_EQ(line(91), QStringLiteral("update reportd set active = 'T' where active = 'S'"));
    EXPECT_EQ(line(92), QStringLiteral("update reportm set active = 'T' where active = 'S'"));
}

// The number is the third value of each insert. An empty table gives 0, a highest Icode of 5 gives
// 5, and 70000, which does not fit 16 bits, gives 1.
TEST_P(Script, ScriptNumberIsTheHighestIcodeOrOneWhenItCannotBeUsed)
{
    const struct {
        int stored;  // 0: no row
        const char* expected;
    } cases[] = {{0, "0"}, {5, "5"}, {70000, "1"}};
    for (const auto& c : cases) {
        // Emptying the table makes the row inserted next the highest. That row is stored with
        // Active 'F', so superseded rows count towards the number too.
        tst::exec(QStringLiteral("delete from ReportM"));
        if (c.stored)
            storetest::insertM(QStringLiteral("Any"), QStringLiteral("S"), {}, QStringLiteral("F"), c.stored);
        ASSERT_TRUE(reports::ExportDefinition(ReportDefinition()));
        EXPECT_TRUE(readOutput().contains(QByteArray("('S','REC', ") + c.expected + ",1,''")) << c.stored;
    }
    // A save does not fail on a number beyond 16 bits either.
    ReportDefinition d;
    d.FSection = QStringLiteral("S");
    d.FreportName = QStringLiteral("Big");
    // The row with 70000 from the last case is still there when this save runs.
    EXPECT_EQ(reports::SaveDefinition(d), SaveOutcome::Saved);
    // With no table to ask, the export still succeeds and falls back to 1, without a message of
    // its own.
    tst::exec(QStringLiteral("drop table ReportM"));
    ASSERT_TRUE(reports::ExportDefinition(ReportDefinition()));
    EXPECT_TRUE(readOutput().contains("('S','REC', 1,1,''"));
    EXPECT_TRUE(ui::script::shown().size() == 1);  // only the save's message
}

TEST_P(Script, OutputFileThatCannotBeOpenedIsReported)
{
    // The export does not create missing folders: opening the file fails, error 1002 is shown and
    // the call returns false.
    reports::setOutputFolder(QDir(out_.path()).filePath(QStringLiteral("missing/folder")));
    EXPECT_FALSE(reports::ExportDefinition(ReportDefinition()));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1002: ")));
}

// A password held as typed must not reach the script in that form, while one already held as a
// digest is written unchanged.
TEST_P(Script, ExportKeepsStoredPasswordFormsAndLeavesOutBlankStatementLines)
{
    ReportDefinition d;
    d.FreportName = QStringLiteral("R");
    d.Pwd = QStringLiteral("TypedSecret");
    d.SuPwd = tst::digestOf(QStringLiteral("su"));
    // The three lists run in parallel: index 1 is blank here, so its font "Gone" and size "11"
    // must go with it. The lines that stay keep their own positions and the old count: Sl 0 and 2,
    // both with Times 3, leaving a gap at 1.
    d.LMultiLine0 = {QStringLiteral("a"), QStringLiteral("   "), QStringLiteral("c")};
    d.LMFont0 = {QStringLiteral("Arial"), QStringLiteral("Gone"), QStringLiteral("Times")};
    d.LMSize0 = {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
    ASSERT_TRUE(reports::ExportDefinition(d));
    const QString text = QString::fromUtf8(readOutput());
    EXPECT_FALSE(text.contains(QStringLiteral("TypedSecret")));
    EXPECT_TRUE(text.contains(d.SuPwd));
    for (const char* expected : {"'R',0,3,'LMultiLine0','a')", "'R',2,3,'LMultiLine0','c')", "'R',0,3,'LMFont0','Arial')",
                                 "'R',2,3,'LMSize0','12')"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("Gone")));
    // Searched by position, since the size's own text could turn up elsewhere in the script.
    EXPECT_FALSE(text.contains(QStringLiteral(",1,3,'LMSize0'")));
}

TEST_P(Script, HostileTextsAreImportedLiterallyAndNothingElseChanges)
{
    // Holds what could end or change a statement if it were pasted in raw: a quote, a comment
    // start, a semicolon, a condition that is always true, and a backslash that lands right before
    // the closing quote.
    const QString hostile = QStringLiteral("O'Brien -- ; ' or '1'='1 \\");
    ReportDefinition other;
    other.FSection = QStringLiteral("Other");
    other.FreportName = QStringLiteral("Other");
    other.Text1 = QStringLiteral("untouched");
    ASSERT_EQ(reports::SaveDefinition(other), SaveOutcome::Saved);
    // Taken after the other definition is saved and before the import, so it is the state that the
    // import must leave untouched.
    const QStringList before = storetest::everyRow();

    ReportDefinition d;
    d.FSection = QStringLiteral("S");
    d.FreportName = hostile;
    d.Text1 = hostile;
    d.f1 = {hostile};
    d.Q1 = hostile;
    ASSERT_TRUE(reports::ExportDefinition(d));
    ui::script::clearShown();
    ASSERT_TRUE(import(readOutput()));
    EXPECT_EQ(ui::script::shown(), QStringList{QDir(out_.path()).filePath(QStringLiteral("in.sql")) +
                                               QStringLiteral(" - Updated Successfully")});

    // Bound as a parameter, so the check does not depend on the quoting under test.
    const QVariantList name{hostile};
    EXPECT_EQ(tst::scalar(QStringLiteral("select Detail from ReportD where Name = ? and FldName = 'TEXT1'"), name).toString(),
              hostile);
    EXPECT_EQ(tst::scalar(QStringLiteral("select Detail from ReportD where Name = ? and FldName = 'f1'"), name).toString(),
              hostile);
    const ReportDefinition back = load(hostile);
    EXPECT_EQ(back.Q1, hostile);
    EXPECT_EQ(back.FreportName, hostile);
    EXPECT_EQ(back.Text1, hostile);

    QStringList after = storetest::everyRow();
    // The imported rows carry the hostile text as their report name, so dropping the rows that
    // contain it leaves those that were there before. Any difference that remains is damage to the
    // other definition.
    after.removeIf([&](const QString& row) { return row.contains(hostile); });
    EXPECT_EQ(after, before);
}

TEST(ScriptSplit, LinesEndOutsideLiteralsOnly)
{
    const struct {
        QByteArray bytes;
        std::vector<reports::ScriptStatement> expected;
    } cases[] = {
        {"a\r\nb\r\n", {{1, "a"}, {2, "b"}}},
        {"a\nb", {{1, "a"}, {2, "b"}}},
        {"\r\n\n  x\r\n", {{3, "  x"}}},
        {"a\rb\n", {{1, "ab"}}},
        {"insert 'one\r\ntwo' x\nnext", {{1, "insert 'one\r\ntwo' x"}, {3, "next"}}},
        {"q 'it''s\nhere'\nz", {{1, "q 'it''s\nhere'"}, {3, "z"}}},
        {"", {}},
        {"caf\xc3\xa9\n", {{1, QString::fromUtf8("caf\xc3\xa9")}}},
        {"caf\xe9\n", {{1, QString::fromLatin1("caf\xe9")}}},
        // Comments end no literal and open none; a block comment keeps its lines.
        {"-- the patient's bill\r\nupdate a\r\ninsert b\r\n", {{1, "-- the patient's bill"}, {2, "update a"}, {3, "insert b"}}},
        {"select 1 -- it's one\nselect 2", {{1, "select 1 -- it's one"}, {2, "select 2"}}},
        {"/* the ward's\r\nlist */ select 1\nselect 2", {{1, "/* the ward's\nlist */ select 1"}, {3, "select 2"}}},
        {"q 'a -- b'\nz", {{1, "q 'a -- b'"}, {2, "z"}}},
        {"q \"it's\"\nz", {{1, "q \"it's\""}, {2, "z"}}},
    };
    // The engine is an argument of the split, and these texts must come out the same for both.
    for (const db::Engine engine : {db::Engine::SQLite, db::Engine::PostgreSQL})
        for (const auto& c : cases)
            EXPECT_EQ(reports::splitScript(c.bytes, engine), c.expected) << c.bytes.toStdString();
}

// A separator is added only where the folder does not end in one already, and a closing backslash
// counts as one too.
TEST(ScriptPath, FolderAndFileJoinWithOneSeparator)
{
    EXPECT_EQ(reports::scriptPath(QStringLiteral("/"), QStringLiteral("a.sql")), QStringLiteral("/a.sql"));
    EXPECT_EQ(reports::scriptPath(QStringLiteral("/data/rep"), QStringLiteral("a.sql")), QStringLiteral("/data/rep/a.sql"));
    EXPECT_EQ(reports::scriptPath(QStringLiteral("/data/rep/"), QStringLiteral("a.sql")), QStringLiteral("/data/rep/a.sql"));
    EXPECT_EQ(reports::scriptPath(QStringLiteral("C:\\"), QStringLiteral("a.sql")), QStringLiteral("C:\\a.sql"));
}

// The buffer starts out filled to show that a successful import empties it. The scripts hold a
// blank line and end without a line break, yet both statements must run.
TEST_P(Script, CrLfAndLfScriptsRunAlikeAndTheLastLineNeedsNoLineEnd)
{
    const QByteArray lf = "insert into ReportD (Active, Name, FldName, Sl) values ('T', 'N', 'TEXT1', 1)\n"
                          "\n"
                          "insert into ReportD (Active, Name, FldName, Sl) values ('T', 'N', 'TEXT2', 1)";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    for (const QByteArray& script : {lf, crlf}) {
        // Without this the second script would add its rows to those of the first, and the list
        // would hold four names.
        tst::exec(QStringLiteral("delete from ReportD"));
        QString buffer = QStringLiteral("what the query held");
        EXPECT_TRUE(import(script, buffer));
        EXPECT_TRUE(buffer.isEmpty());
        EXPECT_EQ(tst::rowsOf(QStringLiteral("select FldName from ReportD order by FldName")),
                  (QStringList{"TEXT1", "TEXT2"}));
    }
    // A file with no statements is a success, with the usual message.
    EXPECT_TRUE(import(QByteArray()));
    EXPECT_TRUE(ui::script::last().endsWith(QStringLiteral("in.sql - Updated Successfully")));
}

// Each comment holds an unpaired quote. Read as the start of a literal, it would swallow the line
// end, and the statements after it would run joined together or not at all.
TEST_P(Script, CommentsHoldingQuotesLeaveEachStatementToRunOnItsOwn)
{
    const struct {
        const char* what;
        QByteArray script;
    } cases[] = {
        {"a comment line", "-- the patient's bill\r\n"
                           "update ReportM set Active = 'F' where Name = 'Kept'\r\n"
                           "insert into ReportD (Active, Name, FldName, Sl) values ('T', 'N', 'TEXT1', 1)\r\n"},
        {"a comment after a statement",
         "update ReportM set Active = 'F' where Name = 'Kept' -- the ward's list\n"
         "insert into ReportD (Active, Name, FldName, Sl) values ('T', 'N', 'TEXT1', 1)\n"},
        {"a block comment over two lines", "/* the doctor's\n   \"fees\" */\n"
                                           "update ReportM set Active = 'F' where Name = 'Kept'\n"
                                           "insert into ReportD (Active, Name, FldName, Sl) values ('T', 'N', 'TEXT1', 1)"},
    };
    // Each case marks 'Kept' as 'F', so the next one needs a fresh current row for its own update
    // to show.
    for (const auto& c : cases) {
        tst::exec(QStringLiteral("delete from ReportD"));
        tst::exec(QStringLiteral("delete from ReportM"));
        storetest::insertM(QStringLiteral("Kept"), QStringLiteral("S"));
        ui::script::clearShown();
        QString buffer;
        EXPECT_TRUE(import(c.script, buffer)) << c.what;
        EXPECT_EQ(ui::script::shown(), QStringList{QDir(out_.path()).filePath(QStringLiteral("in.sql")) +
                                                   QStringLiteral(" - Updated Successfully")})
            << c.what;
        EXPECT_EQ(tst::rowsOf(QStringLiteral("select Active from ReportM where Name = 'Kept'")), QStringList{"F"})
            << c.what;
        EXPECT_EQ(tst::rowsOf(QStringLiteral("select FldName from ReportD")), QStringList{"TEXT1"}) << c.what;
        EXPECT_TRUE(buffer.isEmpty()) << c.what;
    }

    // A failing statement is named by its own line, the comments counted,
    // and undoes the statement before it.
    tst::exec(QStringLiteral("update ReportM set Active = 'T'"));
    ui::script::clearShown();
    EXPECT_FALSE(import("-- the patient's bill\n"
                        "update ReportM set Active = 'F' where Name = 'Kept'\n"
                        "insert into NoSuchTable values (1)\n"));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1008: line 3: ")))
        << ui::script::last().toStdString();
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Active from ReportM where Name = 'Kept'")), QStringList{"T"});
}

TEST_P(Script, FailingStatementUndoesTheWholeScript)
{
    storetest::insertM(QStringLiteral("Kept"), QStringLiteral("S"));
    const QStringList before = storetest::everyRow();
    const QByteArray script = "update ReportM set Active = 'F' where Name = 'Kept'\r\n"
                              "insert into ReportD (Active, Name) values ('T', 'A')\r\n"
                              "insert into NoSuchTable values (1)\r\n"
                              "insert into ReportD (Active, Name) values ('T', 'B')\r\n"
                              "delete from ReportM\r\n";
    ui::script::clearShown();
    QString buffer;
    EXPECT_FALSE(import(script, buffer));
    // One failure gives one message, and the statements after it add none.
    ASSERT_EQ(ui::script::shown().size(), 1);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1008: line 3: ")))
        << ui::script::last().toStdString();
    // The engine's reason must follow the prefix, which on its own would say only where it failed.
    EXPECT_GT(ui::script::last().size(), QStringLiteral("Detected Error 1008: line 3: ").size());
    // The buffer is emptied once the file has been read, even if the script then fails. The
    // unreadable file below leaves it alone.
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(storetest::everyRow(), before);

    // A file that cannot be read runs nothing and keeps the buffer.
    buffer = QStringLiteral("kept");
    EXPECT_FALSE(reports::ImportScript(out_.path(), QStringLiteral("absent.sql"), buffer));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1008: ")));
    EXPECT_EQ(buffer, QStringLiteral("kept"));
}

// A record that exercises every conversion: queries over several lines with
// quotes, texts with trailing and only blanks, a header list with a blank
// middle line and fonts, and a password.
ReportDefinition richDefinition()
{
    ReportDefinition r;
    r.FSection = QStringLiteral("Billing");
    r.FreportName = QStringLiteral("Patient's bill");
    r.Pwd = QStringLiteral("Pass'1");
    // Mixes LF with CR LF and ends in blanks. The queries must come back exactly so, as afterLoad
    // does not adjust them. The [Id] matches the parameter listed in Lpara.
    r.Q1 = QStringLiteral("select Name, 'it''s' as Q\nfrom RegM\r\nwhere Name like 'A%' and Id = [Id]  ");
    r.Q2 = r.Q1 + QStringLiteral("\n order by Name");
    r.f1 = {QStringLiteral("Name"), QStringLiteral("Q")};
    r.f2 = {QStringLiteral("Anil"), QStringLiteral("it's")};
    r.LWidth = {QStringLiteral("20"), QStringLiteral("5")};
    r.LSpace = {QStringLiteral("1"), QStringLiteral("2")};
    r.LTotal = {QStringLiteral("N"), QStringLiteral("Y")};
    r.LGroup = {QStringLiteral("N"), QStringLiteral("N")};
    // The first column has no format: an empty entry must keep its place, or the second format
    // would move to the first column.
    r.LFormat = {QString(), QStringLiteral("(##0.00)")};
    r.Lpara = {QStringLiteral("Id")};
    r.LparaFmt = {QStringLiteral("String")};
    r.LparaState = {QStringLiteral("select Id from RegM")};
    r.LparaDisp = {QStringLiteral("N")};
    // The empty middle entry is lost on saving, and "Courier" and "11" at the same index go with
    // it.
    r.LMultiLine0 = {QStringLiteral("select 'a' from T"), QString(), QStringLiteral("PRINT x")};
    r.LMFont0 = {QStringLiteral("Arial"), QStringLiteral("Courier"), QStringLiteral("Times")};
    r.LMSize0 = {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("14")};
    r.LMultiLine = {QStringLiteral("TOTAL")};
    r.LMFont = {QString()};
    r.LMSize = {QString()};
    r.Text2 = QStringLiteral("  Ward's list   ");
    r.Text3 = QStringLiteral("   ");
    r.L3 = QStringLiteral("=====");
    r.LeftMargin = QStringLiteral("2");
    r.TPageLength = QStringLiteral("66");
    r.CDataRow = 1;
    r.Check2 = 1;
    r.FWindows = 1;
    r.FBoldP4 = 1;
    r.Fsize2 = QStringLiteral("9");
    r.FFont5 = QStringLiteral("Courier New");
    return r;
}

// What a load gives back for a record: the Parts' conversions applied.
ReportDefinition afterLoad(ReportDefinition r, const QString& storedPwd)
{
    // The typed password never comes back, so the caller passes the form it got. The comparison
    // then covers the rest of the record.
    r.Pwd = storedPwd;
    r.Text2 = reports::withoutTrailingBlanks(r.Text2);
    r.Text3 = reports::withoutTrailingBlanks(r.Text3);
    // Keeps entries 0 and 2 and drops the blank one, so the record passed in must have three
    // entries in each of these lists, as richDefinition gives.
    r.LMultiLine0 = {r.LMultiLine0[0], r.LMultiLine0[2]};
    r.LMFont0 = {r.LMFont0[0], r.LMFont0[2]};
    r.LMSize0 = {r.LMSize0[0], r.LMSize0[2]};
    return r;
}

// The password is checked first and by itself, because the comparison of whole records below has
// back.Pwd on both sides and would accept any value.
void expectRoundTrip(const ReportDefinition& r, const ReportDefinition& back)
{
    EXPECT_TRUE(password::isDigest(back.Pwd));
    EXPECT_TRUE(password::matchesStoredForm(back.Pwd, QStringLiteral("Pass'1")));
    EXPECT_EQ(back, afterLoad(r, back.Pwd));
    // Written out rather than derived, so that a mistake in afterLoad cannot hide fonts that
    // slipped to the wrong line.
    EXPECT_EQ(back.LMFont0, (QStringList{"Arial", "Times"}));  // each line keeps its font
}

// The record goes round twice: through a save and a load, then through a script into an empty
// database. The loads use the report's own password, which shows that the digest still opens it
// after each trip.
TEST_P(Script, RichRecordSurvivesSaveLoadExportAndImportIntoAFreshDatabase)
{
    const ReportDefinition r = richDefinition();
    ASSERT_EQ(reports::SaveDefinition(r), SaveOutcome::Saved);
    ReportDefinition back;
    ASSERT_EQ(reports::LoadDefinition(back, r.FreportName, QStringLiteral("Pass'1")), LoadOutcome::Loaded);
    expectRoundTrip(r, back);
    // Loads over a record that is already filled. A load that appended to lists rather than
    // replacing them would double them here.
    ReportDefinition twice = back;
    ASSERT_EQ(reports::LoadDefinition(twice, r.FreportName, QStringLiteral("Pass'1")), LoadOutcome::Loaded);
    EXPECT_EQ(twice, back);

    ASSERT_TRUE(reports::ExportDefinition(back));
    const QByteArray script = readOutput();
    EXPECT_FALSE(script.contains("Pass'1"));

    tst::FreshDatabase other(engine());
    // Both connections must let go of the fixture's database before the connection string changes,
    // so that the import and the load after it work on the new one.
    db::D().C().disconnect();
    db::D().R().disconnect();
    db::D().configure(other.connectionString());
    storetest::createReportTables();
    ASSERT_TRUE(import(script));
    ReportDefinition imported;
    ASSERT_EQ(reports::LoadDefinition(imported, r.FreportName, QStringLiteral("Pass'1")), LoadOutcome::Loaded);
    // Compared with the loaded record, not the typed one, so the password's digest too must have
    // travelled unchanged.
    EXPECT_EQ(imported, back);
    // The second database ends with this scope, so the connections are closed first. Then the
    // fixture's own connection string is put back for whatever runs after the test body.
    db::D().C().disconnect();
    db::D().R().disconnect();
    db::D().configure(connectionString());
}

TEST_ON_BOTH_ENGINES(Script);

// From an SQLite installation into a PostgreSQL one.
TEST(ScriptAcrossEngines, SqliteExportImportsIntoPostgreSql)
{
    // The fixture supplies one engine per run and this test needs two, so it stands alone. It
    // looks for the cluster itself and sets up, and later undoes, the output folder and the
    // message script.
    if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL test cluster";
    QTemporaryDir out;
    reports::setOutputFolder(out.path());
    ui::script::begin();
    const ReportDefinition r = richDefinition();
    QByteArray script;
    ReportDefinition back;
    {
        // This database lives only in this block. Just the script's bytes and the loaded record
        // leave it, so the import below cannot draw on the SQLite rows.
        tst::FreshDatabase lite(tst::Engine::SQLite);
        db::D().configure(lite.connectionString());
        storetest::createReportTables();
        ASSERT_EQ(reports::SaveDefinition(r), SaveOutcome::Saved);
        ASSERT_EQ(reports::LoadDefinition(back, r.FreportName, QStringLiteral("Pass'1")), LoadOutcome::Loaded);
        ASSERT_TRUE(reports::ExportDefinition(back));
        script = readOutput();
        // Closed before the block ends and takes the database with it.
        db::D().C().disconnect();
        db::D().R().disconnect();
    }
    {
        tst::FreshDatabase pg(tst::Engine::PostgreSQL);
        db::D().configure(pg.connectionString());
        storetest::createReportTables();
        QFile f(QDir(out.path()).filePath(QStringLiteral("in.sql")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        QString buffer;
        ASSERT_TRUE(reports::ImportScript(out.path(), QStringLiteral("in.sql"), buffer));
        ReportDefinition imported;
        ASSERT_EQ(reports::LoadDefinition(imported, r.FreportName, QStringLiteral("Pass'1")), LoadOutcome::Loaded);
        // Compared with what SQLite gave back, so the two engines must agree to the letter. The
        // check after it goes back to the typed record, which would expose a loss common to both
        // loads.
        EXPECT_EQ(imported, back);
        expectRoundTrip(r, imported);
        db::D().C().disconnect();
        db::D().R().disconnect();
    }
    // Undoes the set-up at the top, so later tests do not inherit the scripted messages or a
    // folder that is about to be removed.
    ui::script::end();
    reports::setOutputFolder({});
}

}  // namespace
