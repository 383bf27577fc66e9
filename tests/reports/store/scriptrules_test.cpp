// "Load Report" runs a script's lines under the rules of an administrator's
// stored statements: whoever knows the master password may store report
// texts, and no more through a script. The lines that "Create Report"
// writes, and the starter kit's printing switch, are written by the program
// itself, in exactly their forms; anything that only resembles them meets
// the stored statements' rules.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/ui/msgbox.h"
#include "reports/designer/definitionsaves.h"
#include "reports/store/outputfile.h"
#include "reports/store/ownlines.h"
#include "reports/store/script.h"
#include "reports/window/definitionloads.h"
#include "shell/login.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using reports::OwnLine;
using Kind = OwnLine::Kind;

// The form "Create Report" writes, and the engine's own leeway around it:
// letter case, blanks, comments, a ";" at the end. Anything else is no
// line of the program's own.
TEST(OwnLines, AreTheExportsFormsReadAsTheEngineReadsThem)
{
    const struct {
        const char* text;
        std::optional<Kind> kind;
        const char* table;
    } cases[] = {
        {"update reportd set active = 'F' where name = 'OP Receipt'", Kind::MarkName, "ReportD"},
        {"UPDATE  ReportM SET Active='F' WHERE Name='OP Receipt' ;", Kind::MarkName, "ReportM"},
        {"update reportm /* the bill's */ set active = 'F' where name = 'It''s'", Kind::MarkName, "ReportM"},
        {"update reportd set active = 'T' where active = 'S'", Kind::MakeStagedCurrent, "ReportD"},
        {"update reportm set active = 'T' where active = 'S'", Kind::MakeStagedCurrent, "ReportM"},
        {"insert into reportD values ('S','REC', 0,1,'R',1,1,'DATA','1')", Kind::Insert, "ReportD"},
        {"insert into reportD values ('S','REC', -3,1,'R',0,+2,'f1','it''s')", Kind::Insert, "ReportD"},
        {"update HospitalM set CRC = 1 where Name = 'Ward Medicine'", Kind::PrintSwitch, "HospitalM"},
        {"update hospitalm set crc = 0 where name = 'Registration'", Kind::PrintSwitch, "HospitalM"},
        // Resembling them only.
        {"update reportm set active = 'F' where name = 'A' or 1 = 1", {}, nullptr},
        {"update reportm set active = 'F', pwd = '' where name = 'A'", {}, nullptr},
        {"update reportm set pwd = 'mine' where name = 'A'", {}, nullptr},
        {"update reportm set active = 'F'", {}, nullptr},
        {"update reportm set active = 'T' where active = 'F'", {}, nullptr},
        {"update reportm set active = 'S' where active = 'S'", {}, nullptr},
        {"update \"reportm\" set active = 'F' where name = 'A'", {}, nullptr},
        {"update main.reportm set active = 'F' where name = 'A'", {}, nullptr},
        {"update reportm set active = 'F' where name = E'A'", {}, nullptr},
        {"update reportm set active = 'F' where name = 'A'; delete from ReportM", {}, nullptr},
        {"insert into reportD values ('S','REC', 0,1,'R',1,1,'DATA')", {}, nullptr},
        {"insert into reportD values ('S','REC', 0,1,'R',1,1,'DATA','1','x')", {}, nullptr},
        {"insert into reportD values ('S','REC', '0',1,'R',1,1,'DATA','1')", {}, nullptr},
        {"insert into reportD values ('S','REC', 0.5,1,'R',1,1,'DATA','1')", {}, nullptr},
        {"insert into reportD values ('S','REC', 99999999999,1,'R',1,1,'DATA','1')", {}, nullptr},
        {"insert into reportD values ('S','REC', 0,1,'R',1,1,'DATA',(select pwd from ReportM))", {}, nullptr},
        {"insert into reportD (Active) values ('S')", {}, nullptr},
        {"insert into reportD select * from ReportD", {}, nullptr},
        {"delete from ReportM", {}, nullptr},
        {"update HospitalM set CRC = 2 where Name = 'Ward Medicine'", {}, nullptr},
        {"update HospitalM set CRC = 1 where Name = 'Zem Security Setup'", {}, nullptr},
        {"update HospitalM set CRC = 1 where Name = 'ward medicine'", {}, nullptr},
        {"update HospitalM set CRC = 1", {}, nullptr},
        {"update HospitalM set Name = 'Ward Medicine' where Name = 'Registration'", {}, nullptr},
    };
    for (const db::Engine engine : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            const std::optional<OwnLine> line = reports::ownLine(QString::fromLatin1(c.text), engine);
            ASSERT_EQ(line.has_value(), c.kind.has_value());
            if (!line)
                continue;
            EXPECT_EQ(line->kind, *c.kind);
            EXPECT_EQ(line->table, QString::fromLatin1(c.table));
        }
    }
    // The values as the engine reads the literals and numbers.
    const std::optional<OwnLine> mark =
        reports::ownLine(QStringLiteral("update reportm /* the bill's */ set active = 'F' where name = 'It''s'"),
                         db::Engine::SQLite);
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->mark, QStringLiteral("F"));
    EXPECT_EQ(mark->name, QStringLiteral("It's"));
    const std::optional<OwnLine> row =
        reports::ownLine(QStringLiteral("insert into reportD values ('S','REC', -3,1,'R',0,+2,'f1','it''s')"),
                         db::Engine::PostgreSQL);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->row.value(QStringLiteral("ICode")), QVariant(-3));
    EXPECT_EQ(row->row.value(QStringLiteral("Times")), QVariant(2));
    EXPECT_EQ(row->row.value(QStringLiteral("Detail")), QVariant(QStringLiteral("it's")));
}

class ScriptRules : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        reports::setOutputFolder(out_.path());
        tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(SuPassword)});
        ui::script::begin();
    }
    void TearDown() override
    {
        if (!IsSkipped())
            ui::script::end();
        reports::setOutputFolder({});
        tst::SchemaDbTest::TearDown();
    }

    // "Load Report" of a script with these lines; whether it ran.
    bool load(const QStringList& lines)
    {
        QFile f(QDir(out_.path()).filePath(QStringLiteral("in.sql")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        f.close();
        ui::script::clearShown();
        QString buffer;
        return reports::ImportScript(out_.path(), QStringLiteral("in.sql"), buffer);
    }

    // The users, their passwords and rights, the journal, the hospital's
    // rows and the report definitions, as one text each row.
    static QStringList guarded()
    {
        QStringList rows;
        for (const char* sql :
             {"select Active, Name, Password, PPassword from UserMaster order by Name, Active",
              "select Active, UserName, Name from UserMenuM order by UserName, Name, Active",
              "select Active, pwd, UserId from SUPwdM order by pwd", "select count(*) from LedgerM",
              "select Active, Name, CRC, Security from HospitalM order by Name, Active",
              "select Active, Name, pwd, SUPwd from ReportM order by Name, Active",
              "select count(*) from ReportD", "select count(*) from QueryM"})
            rows += tst::rowsOf(QString::fromLatin1(sql));
        return rows;
    }

    static inline const QString SuPassword = QStringLiteral("Su#own1");
    QTemporaryDir out_;
};

// The script: su's password set to a digest of the file's, a new
// user, and the new user given "User Master". Each line is refused, named by
// its line, and nothing of the script stays, the lines before it included
// (a definition's own lines and a statement that may run).
TEST_P(ScriptRules, ALineThatWouldTakeOverALoginIsRefusedAndNothingOfTheScriptStays)
{
    const QString chosen = QStringLiteral("chosen");
    const QString digest = tst::digestOf(chosen);
    const QStringList before = guarded();
    const QStringList good = {
        QStringLiteral("-- a definition's line, and a statement a report may run"),
        QStringLiteral("insert into reportD values ('S','REC', 0,1,'Mine',1,1,'DATA','1')"),
        QStringLiteral("insert into QueryM values ('T', 'SITE', 9, 'MINE', 'select 1', 'mine', 9)"),
    };
    const QString hostile[] = {
        QStringLiteral("update UserMaster set Password = '%1' where Name = 'su'").arg(digest),
        QStringLiteral("insert into UserMaster (Active, Code, Icode, Name, Password, PPassword, Department) values "
                       "('T', 'USR', 99, 'intruder', '%1', '', 'Admin')")
            .arg(digest),
        QStringLiteral("insert into UserMenuM (Active, Code, ICode, UserName, Name, Button, BVisible, BEnable) values "
                       "('T', 'MNU', 99, 'intruder', 'User Master', 'User Master', 'T', 'T')"),
        // What only resembles a line of the program's own.
        QStringLiteral("update reportm set active = 'F', pwd = '' where name = 'OP Receipt'"),
        QStringLiteral("update reportm set active = 'F' where name = 'x' or 1 = 1"),
        QStringLiteral("insert into ReportM (Active, Name, pwd) values ('T', 'Mine', 'mine')"),
        QStringLiteral("update HospitalM set CRC = 1 where Name = 'Zem Security Setup'"),
        QStringLiteral("update HospitalM set Security = 'x' where Name = 'Zem Security Setup'"),
        QStringLiteral("update SUPwdM set pwd = '%1'").arg(digest),
    };
    for (const QString& line : hostile) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(load(good + QStringList{line, QStringLiteral("update QueryM set Remark = 'after'")}));
        ASSERT_EQ(ui::script::shown().size(), 1);
        const QString shown = ui::script::last();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Detected Error 1008: line 4: "))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("\n\n") + line.left(60))) << shown.toStdString();
        EXPECT_EQ(guarded(), before);
    }
    EXPECT_EQ(login::check(QStringLiteral("su"), chosen).outcome, login::Outcome::WrongPassword);
    EXPECT_EQ(login::check(QStringLiteral("intruder"), chosen).outcome, login::Outcome::UnknownUser);
    EXPECT_NE(login::check(QStringLiteral("su"), SuPassword).outcome, login::Outcome::WrongPassword);
}

// A script that "Create Report" wrote loads whole, its lines written by the
// program; the kit's printing switch turns on only the switch it names.
TEST_P(ScriptRules, TheExportsLinesAndThePrintingSwitchLoadWhole)
{
    reports::ReportDefinition d;
    d.FSection = QStringLiteral("Billing");
    d.FreportName = QStringLiteral("Patient's bill");
    d.Pwd = QStringLiteral("Pass'1");
    d.Q1 = QStringLiteral("select Name from RegM where Name like 'A%'");
    d.LMultiLine0 = {QStringLiteral("update QueryM set Remark = Remark where 0 = 1")};
    d.LMFont0 = {QString()};
    d.LMSize0 = {QString()};
    ASSERT_TRUE(reports::ExportDefinition(d));
    QFile exported(reports::outputFilePath());
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(exported.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines << QStringLiteral("update HospitalM set CRC = 1 where Name = 'Ward Medicine'");
    const QString switches = QStringLiteral("select trim(Name), CRC from HospitalM where Active = '5' order by Name");
    EXPECT_EQ(tst::rowsOf(switches), (QStringList{"Registration|0", "Ward Medicine|0"}));
    // Twice: the second load supersedes the first.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_TRUE(load(lines)) << ui::script::shown().join(QLatin1Char('|')).toStdString();
        reports::ReportDefinition back;
        ASSERT_EQ(reports::LoadDefinition(back, d.FreportName, QStringLiteral("Pass'1")), reports::LoadOutcome::Loaded);
        EXPECT_EQ(back.Q1, d.Q1);
        EXPECT_EQ(back.LMultiLine0, d.LMultiLine0);
    }
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM where Active = 'T' and Name = ?"), {d.FreportName})
                  .toInt(),
              1);
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM where Active = 'F' and Name = ?"), {d.FreportName})
                  .toInt(),
              1);
    EXPECT_EQ(tst::rowsOf(switches), (QStringList{"Registration|0", "Ward Medicine|1"}));

    // A value longer than its column is refused, naming it, and nothing stays.
    const QStringList before = guarded();
    EXPECT_FALSE(load({lines.first(), QStringLiteral("insert into reportD values ('S','REC', 0,1,'%1',1,1,'DATA','1')")
                                          .arg(QString(41, QLatin1Char('n')))}));
    EXPECT_TRUE(ui::script::last().startsWith(
        QStringLiteral("Detected Error 1008: line 2: Name can hold at most 40 characters (41 given)")))
        << ui::script::last().toStdString();
    EXPECT_EQ(guarded(), before);
}

// A script's statement stores its literals as written, whatever their
// characters: an emoji, a family joined by zero-width joiners, a letter of
// plane 2, each read back from the table it went into.
TEST_P(ScriptRules, EveryCharacterOfAScriptsLiteralsIsStoredAsWritten)
{
    const QString remarks[] = {QStringLiteral("Care \U0001F468\u200D\U0001F469 desk"),
                               QStringLiteral("Asha \U0001F600 Jos\u00E9"), QStringLiteral("Ward \U00020000 desk")};
    QStringList lines{QStringLiteral("-- the desks")};
    for (int i = 0; i < 3; ++i)
        lines << QStringLiteral("insert into SectionM (Active, Code, Icode, Name, Type, Remarks, UserID, DateUp, TimeUp) "
                                "select 'T', 'SEC', %1, 'Desk %1', 'Desk', '%2', 'su', null, '10:00:00'")
                     .arg(i + 101)
                     .arg(remarks[i]);
    ASSERT_TRUE(load(lines)) << ui::script::shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui::script::shown(), QStringList{QDir(out_.path()).filePath(QStringLiteral("in.sql")) +
                                               QStringLiteral(" - Updated Successfully")});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tst::rowsOf(QStringLiteral("select Remarks from SectionM where Code = 'SEC' and Icode = ?"), {i + 101}),
                  QStringList{remarks[i]});
}

TEST_ON_BOTH_ENGINES(ScriptRules);

// On PostgreSQL a line of a script that would end another workstation's
// session is refused, and that session goes on.
class ScriptRulesOnPostgres : public ScriptRules {};

TEST_P(ScriptRulesOnPostgres, ALineCannotEndAnotherSession)
{
    db::Connection other(QStringLiteral("other"));
    other.setDataSource(connectionString());
    db::OpenScope o(other);
    ASSERT_EQ(o->execute(QStringLiteral("select 1")).number(0), 1);
    const QString line = QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where usename = "
                                        "current_user and pid <> pg_backend_pid()");
    EXPECT_FALSE(load({QStringLiteral("insert into QueryM values ('T', 'SITE', 9, 'MINE', 'select 1', 'mine', 9)"), line}));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1008: line 2: "))) << ui::script::last().toStdString();
    EXPECT_EQ(o->execute(QStringLiteral("select 2")).number(0), 2);
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from QueryM where Name = 'MINE'")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptRulesOnPostgres, ::testing::Values(tst::Engine::PostgreSQL), tst::engineName);

}  // namespace
