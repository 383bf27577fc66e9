// Values of a report's parameters going into its query and statements:
// printed lines take them as they stand, SQL only in a form that cannot
// change the statement.
#include "reports/engine/parameters.h"
#include "reports/engine/statementlines.h"

#include "reports/store/reportdefinition.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

namespace {

using reports::ParameterValues;

// One text to fill in. `values` has one entry per parameter in the order of the names, and `keys`
// holds the indexes, counted from 0, of entries that carry a key instead of what their format
// says.
struct Case {
    const char* what;
    QString text;
    // True for a line that is printed, which takes values unchanged; false for SQL, where a value
    // is checked or escaped according to where its placeholder stands.
    bool printed;
    QStringList values;
    QString expected;  // empty with `bad` set: refused
    QString bad = {};
    QSet<int> keys = {};
};

TEST(ParameterText, ValuesGoInOnlyInASafeForm)
{
    // "Name" stands twice on purpose: the first entry supplies the value for both placeholders,
    // and the fourth value is not used.
    const QStringList names{QStringLiteral("Name"), QStringLiteral("No"), QStringLiteral("From"), QStringLiteral("Name")};
    const QStringList formats{QStringLiteral("String"), QStringLiteral("String"), QStringLiteral("Date"),
                              QStringLiteral("String")};
    // The engine decides the form of a date outside quotes, here DATE '2024-02-29'.
    db::Dialect pg;
    pg.engine = db::Engine::PostgreSQL;
    // What a value may be depends on its surroundings. Inside a literal, text is taken with its
    // quotes doubled; outside, it must be a number, and leading blanks are kept. A date must exist
    // in the calendar in both places: 29/02/2024 passes because 2024 is a leap year, 31/02/2024
    // does not. A value put in is not searched for placeholders again, so a name of "[No]" stays
    // as those four characters.
    const std::vector<Case> cases{
        {"quote doubled inside a literal", "where Name = '[Name]'", false, {"O'Brien -- ; ' or '1'='1", "1", "01/02/2024", "x"},
         "where Name = 'O''Brien -- ; '' or ''1''=''1'"},
        {"a number outside quotes, blanks kept", "where No = [No]", false, {"a", " 10001", "01/02/2024", "x"},
         "where No =  10001"},
        {"words where a number stands", "where No = [No]", false, {"a", "7 or 1=1", "01/02/2024", "x"}, "", "No"},
        {"an empty number", "where No = [No]", false, {"a", "", "01/02/2024", "x"}, "", "No"},
        {"a date outside quotes", "where D >= [From]", false, {"a", "1", "29/02/2024", "x"}, "where D >= DATE '2024-02-29'"},
        {"a date inside quotes", "where D >= '[From]'", false, {"a", "1", "29/02/2024", "x"}, "where D >= '2024-02-29'"},
        {"a day that does not exist", "where D >= [From]", false, {"a", "1", "31/02/2024", "x"}, "", "From"},
        {"a half-typed date", "where D >= '[From]'", false, {"a", "1", "31/0_/____", "x"}, "", "From"},
        {"printed lines take values as they are", "Display Name: [Name] [No] [From]", true,
         {"O'Brien", "7 or 1=1", "31/0_/____", "x"}, "Display Name: O'Brien 7 or 1=1 31/0_/____"},
        {"the first of two names fills both", "'[Name]' '[Name]'", false, {"A", "1", "01/01/2024", "B"}, "'A' 'A'"},
        {"a value is not searched again", "'[Name]' and [No]", false, {"[No]", "5", "01/01/2024", "x"},
         "'[No]' and 5"},
        {"unknown names stay", "select [Other] where x = '[Name]'", false, {"v", "1", "01/01/2024", "x"},
         "select [Other] where x = 'v'"},
        {"a key in a date row is text", "where No = '[From]'", false, {"a", "1", " 10001", "x"}, "where No = ' 10001'",
         {}, {2}},
        {"a key outside quotes must be a number", "where No = [From]", false, {"a", "1", "1 or 1=1", "x"}, "", "From",
         {2}},
    };
    for (const Case& c : cases) {
        ParameterValues v;
        v.values = c.values;
        // With index 2 marked as a key, the "From" value " 10001" is not read as a date: it is
        // plain text inside quotes and must be a number outside them.
        v.keyRows = c.keys;
        QString out, bad;
        // A refusal is reported by the return value, and `bad` then names the parameter at fault
        // so that it can be shown to the user.
        const bool ok = reports::ResolveText(c.text, c.printed, names, formats, v, pg, out, bad);
        if (c.bad.isEmpty()) {
            EXPECT_TRUE(ok) << c.what;
            EXPECT_EQ(out, c.expected) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_EQ(bad, c.bad) << c.what;
        }
    }
}

// SQL is read as the report connection's engine reads it: comments,
// quoted names and each engine's own kinds of literal.
TEST(ParameterText, TheTextAroundAPlaceholderIsReadAsTheEngineReadsIt)
{
    const QStringList names{QStringLiteral("Name"), QStringLiteral("No")};
    const QStringList formats{QStringLiteral("String"), QStringLiteral("String")};
    // The same text can be accepted for one engine and refused for the other, so each case names
    // its engine.
    const auto S = db::Engine::SQLite;
    const auto P = db::Engine::PostgreSQL;
    const struct {
        const char* what;
        db::Engine engine;
        const char* text;
        const char* name;
        const char* no;
        // The two values go to the parameters in the order of `names`; a value that the text does
        // not use is not checked.
        const char* expected;  // nullptr: refused, naming `bad`
        // An apostrophe in a comment opens no literal, so the [No] after it stands outside quotes
        // and must be a number. Placeholders inside a comment are left alone, which makes the end
        // of the comment matter: a carriage return ends it on PostgreSQL but not on SQLite.
        // Backslashes are doubled in an E string on PostgreSQL, while SQLite gets just the quotes
        // doubled. A dollar string takes its value unescaped, so a value that contains the closing
        // mark $q$ is refused.
        const char* bad;
    } cases[] = {
        {"an apostrophe in a comment", S, "select * from RegD -- the patient's visits\nwhere Icode = [No]", "", "0 or 1=1",
         nullptr, "No"},
        {"an apostrophe in a comment", P, "select * from RegD -- the patient's visits\nwhere Icode = [No]", "", "0 or 1=1",
         nullptr, "No"},
        {"a number after the comment", S, "select * from RegD -- the patient's visits\nwhere Icode = [No]", "", " 10001",
         "select * from RegD -- the patient's visits\nwhere Icode =  10001", nullptr},
        {"an apostrophe in a block comment", P, "/* it's */ where No = [No]", "", "1 or 1=1", nullptr, "No"},
        {"a placeholder in a comment stays", S, "where 1 = 1 -- [Name]", "x\nor 1=1", "1", "where 1 = 1 -- [Name]",
         nullptr},
        {"a line comment ends at a carriage return on PostgreSQL", P, "where 1 = 1 -- c\r[No]", "", "x", nullptr, "No"},
        {"but not on SQLite", S, "where 1 = 1 -- c\r[No]", "", "x", "where 1 = 1 -- c\r[No]", nullptr},
        {"a quoted name", S, "select \"[Name]\" from T", "a\"b", "1", "select \"a\"\"b\" from T", nullptr},
        {"an E string", P, "where N = E'[Name]'", "\\' or 1=1 --", "1", "where N = E'\\\\'' or 1=1 --'", nullptr},
        {"no E string on SQLite", S, "where N = E'[Name]'", "\\' or 1=1 --", "1", "where N = E'\\'' or 1=1 --'", nullptr},
        {"a dollar string", P, "where N = $$[Name]$$", "O'Brien", "1", "where N = $$O'Brien$$", nullptr},
        {"a dollar in a dollar string", P, "where N = $q$[Name]$q$", "$q$ or 1=1 --", "1", nullptr, "Name"},
        {"a placeholder in brackets is no SQLite name", S, "where N = [Name]", "Smith", "1", nullptr, "Name"},
        {"a literal over a line break", P, "insert into T values ('Report for\n[Name] printed')", "Smith", "1",
         "insert into T values ('Report for\nSmith printed')", nullptr},
    };
    for (const auto& c : cases) {
        ParameterValues v;
        // Read as UTF-8 and in the order of `names`: first Name, then No.
        v.values = {QString::fromUtf8(c.name), QString::fromUtf8(c.no)};
        db::Dialect dialect;
        dialect.engine = c.engine;
        QString out, bad;
        const bool ok = reports::ResolveText(QString::fromUtf8(c.text), false, names, formats, v, dialect, out, bad);
        // Several cases share a description, so the engine is added to tell them apart in a
        // failure.
        const std::string what = std::string(c.what) + (c.engine == S ? " (SQLite)" : " (PostgreSQL)");
        if (c.expected) {
            EXPECT_TRUE(ok) << what;
            EXPECT_EQ(out, QString::fromUtf8(c.expected)) << what;
        } else {
            EXPECT_FALSE(ok) << what;
            EXPECT_EQ(bad, QString::fromUtf8(c.bad)) << what;
        }
    }
}

// The kind of line decides whether a value goes in as it stands or in SQL form, so a statement
// must not be taken for a printed line.
TEST(ParameterText, LineKindsFollowTheStoredLine)
{
    EXPECT_EQ(reports::headerLine(QStringLiteral("Display [X]")), reports::HeaderLine::Display);
    // The word is matched with its exact case in the header, while the footer lines below accept
    // upper and lower case alike.
    EXPECT_EQ(reports::headerLine(QStringLiteral("DISPLAY [X]")), reports::HeaderLine::Nothing);
    for (const char* l : {"Display x", "DISPLAY x", "display x", "print x"})
        EXPECT_TRUE(reports::footerLine(QString::fromLatin1(l)).printed()) << l;
    for (const char* l : {"update T set A = 1", "begin", "total", "select 1"})
        EXPECT_FALSE(reports::footerLine(QString::fromLatin1(l)).printed()) << l;
}

// The result is the name of the refused parameter, or an empty string on success. On a refusal the
// definition keeps what it had, so a half-filled one cannot be run.
TEST(ParameterText, ADefinitionResolvesWholeOrNotAtAll)
{
    reports::ReportDefinition d;
    d.Lpara = {QStringLiteral("No")};
    d.LparaFmt = {QStringLiteral("String")};
    d.Q2 = QStringLiteral("select * from T where No = [No]");
    // The first line is printed and would take any value; the second is SQL with [No] outside
    // quotes and takes a number.
    d.LMultiLine0 = {QStringLiteral("Display No [No]"), QStringLiteral("update T set A = 1 where No = [No]")};
    d.LMultiLine = {QStringLiteral("print [No]")};
    d.Q1 = QStringLiteral("earlier");
    ParameterValues v;
    v.values = {QStringLiteral("7 or 1=1")};
    EXPECT_EQ(reports::ResolveDefinition(d, v, db::Dialect()), QStringLiteral("No"));
    // Q1 receives the filled-in text of Q2, so the earlier value still being there shows that
    // nothing was written.
    EXPECT_EQ(d.Q1, QStringLiteral("earlier"));
    EXPECT_TRUE(d.LMultiLineTmp0.isEmpty());

    // The same definition can be resolved again: the placeholders are still in the stored texts,
    // and the results go into separate fields.
    v.values = {QStringLiteral("12")};
    EXPECT_EQ(reports::ResolveDefinition(d, v, db::Dialect()), QString());
    EXPECT_EQ(d.Q1, QStringLiteral("select * from T where No = 12"));
    EXPECT_EQ(d.LMultiLineTmp0, (QStringList{"Display No 12", "update T set A = 1 where No = 12"}));
    EXPECT_EQ(d.LMultiLineTmp, QStringList{"print 12"});

    // A footer block is filled in as the one text it runs as.
    d.LMultiLine = {QStringLiteral("begin"), QStringLiteral("insert into T values ('a"), QStringLiteral("b', [No])"),
                    QStringLiteral("print [No]"), QStringLiteral("end"), QStringLiteral("print [No]")};
    // Read on its own, the line "b', [No])" seems to open a literal at its quote, with [No] inside
    // it. In the joined text that quote closes the literal begun on the line before, so [No]
    // stands outside and this value has to be refused.
    v.values = {QStringLiteral("1), ((select count(*) from T), 42")};
    EXPECT_EQ(reports::ResolveDefinition(d, v, db::Dialect()), QStringLiteral("No"));
    v.values = {QStringLiteral("7")};
    EXPECT_EQ(reports::ResolveDefinition(d, v, db::Dialect()), QString());
    // The joined block is stored at the index of its "end" line, here 4, and the other entries
    // stay empty. Each line is followed by a blank, which gives 'a b' across the line break and a
    // blank at the end.
    EXPECT_EQ(d.LBlockTmp, (QStringList{"", "", "", "", "insert into T values ('a b', 7) print 7 ", ""}));
    // The lines are also filled in one by one, at their own indexes, next to the joined text.
    EXPECT_EQ(d.LMultiLineTmp.value(3), QStringLiteral("print 7"));
    // The reverse case: the literal opens on the line before, so [No] lies inside it in the joined
    // text and a word is accepted.
    d.LMultiLine = {QStringLiteral("begin"), QStringLiteral("insert into T values ('Report for"),
                    QStringLiteral("[No] printed')"), QStringLiteral("end")};
    v.values = {QStringLiteral("Smith")};
    EXPECT_EQ(reports::ResolveDefinition(d, v, db::Dialect()), QStringLiteral("No"));  // the main query refuses it
    d.Q2 = QStringLiteral("select * from T");
    // The header's update statement also has [No] outside quotes and would refuse "Smith" as the
    // query did.
    d.LMultiLine0.clear();
    EXPECT_EQ(reports::ResolveDefinition(d, v, db::Dialect()), QString());
    EXPECT_EQ(d.LBlockTmp.value(3), QStringLiteral("insert into T values ('Report for Smith printed') "));

    // Without parameters no name is known, so the placeholder stays and the query is passed on
    // unchanged.
    reports::ReportDefinition none;
    none.Q2 = QStringLiteral("select '[X]' from T");
    EXPECT_EQ(reports::ResolveDefinition(none, {}, db::Dialect()), QString());
    EXPECT_EQ(none.Q1, none.Q2);
}

// The dialect's date literal selects the same rows on both engines.
class DateLiteral : public tst::DbTest {};

TEST_P(DateLiteral, ComparesWithStoredDates)
{
    db::Connection& r = R();
    r.open();
    // The column type is chosen by engine, so that the literal is compared with a date and time
    // column on both.
    r.execute(QStringLiteral("create table Visits (No integer, D %1)")
                  .arg(r.dialect().engine == db::Engine::PostgreSQL ? QStringLiteral("timestamp") : QStringLiteral("datetime")));
    // All three are stored at midnight, so the tenth equals the literal exactly and must be
    // selected by >=, while the ninth must not.
    for (int day : {9, 10, 11})
        r.execute(QStringLiteral("insert into Visits values (?, ?)"), {day, QDateTime(QDate(2024, 2, day), QTime(0, 0))});
    const QString lit = r.dialect().dateLiteral(QDate(2024, 2, 10));
    db::Recordset rs = r.execute(QStringLiteral("select No from Visits where D >= %1 order by No").arg(lit));
    QStringList got;
    for (; !rs.eof(); rs.next())
        got << rs.textOr(0);
    r.close();
    EXPECT_EQ(got, (QStringList{"10", "11"}));
}

TEST_ON_BOTH_ENGINES(DateLiteral);

}  // namespace
