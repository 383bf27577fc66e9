// A new database made ready in one step from a terminal (`corvalenta
// --first-day`), and the start check (`corvalenta --check`) that says
// whether a workstation would start and print.
#include "support/pgcluster.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/password.h"
#include "common/programname.h"
#include "common/settings.h"
#include "guard/pgguard.h"
#include "inpatient/bedcharges.h"
#include "reports/store/documents.h"
#include "schema/attempts.h"
#include "schema/hospitaldetails_data.h"
#include "schema/maintenance.h"
#include "schema/masterpassword.h"
#include "schema/statements.h"
#include "schema/tables.h"
#include "shell/firstday.h"
#include "shell/startcheck.h"

#include <QRegularExpression>

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <csignal>

#include <unistd.h>

namespace {

using testing::Contains;
using testing::HasSubstr;

// A terminal that answers from a list; the end of the list is the end of
// the input.
struct Terminal {
    explicit Terminal(QStringList a) : answers(std::move(a)) {}
    QStringList answers;
    QStringList asked, said;

    dialogue::Ask ask()
    {
        return [this](const QString& prompt, bool secret) {
            asked << prompt + (secret ? QStringLiteral(" (hidden)") : QString());
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
    dialogue::Say say()
    {
        return [this](const QString& line) {
            said << line;
            // Ctrl-C pressed while the step that says this line is written.
            if (line == interruptAt)
                std::raise(interruptWith);
        };
    }
    QString interruptAt;
    int interruptWith = SIGINT;
    int firstDay() { return shell::firstDayDialogue(ask(), say(), QStringLiteral(SITE_DATA_DIR)); }
};

// su's password twice, every right for su (the default), the master
// password twice, the hospital's details.
const QStringList NewHospital = {"Su#pass1", "Su#pass1", "", "Master#9", "Master#9", "City General Hospital",
                                 "12 Main Road", "Chennai 600040", "care@citygeneral.example"};

const QString RightsAsked = QStringLiteral(
    "Give su every right, so that su can open every screen at once? (Otherwise su opens only Hospital Details, Initial "
    "Setup and User Master until rights are given there.) [Y/n] ");

QStringList suRights()
{
    return tst::rowsOf(QStringLiteral("select Name from UserMenuM where Active = 'T' and UserName = 'su' order by ICode"));
}

int tableCount()
{
    int n = 0;
    db::OpenScope r(db::D().R());
    for (const db::TableDef& t : schema::tables())
        n += schema::tableExists(*r, t.name) ? 1 : 0;
    return n;
}

class FirstDay : public tst::DbTest {};

TEST_P(FirstDay, MakesAnEmptyDatabaseReadyToStartAndPrint)
{
    EXPECT_FALSE(shell::examineDatabase().ready());
    Terminal t(NewHospital);
    ASSERT_EQ(t.firstDay(), 0) << t.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_THAT(t.asked, testing::ElementsAre("Password of su:  (hidden)", "Password of su again:  (hidden)", RightsAsked,
                                              "Master password:  (hidden)", "Master password again:  (hidden)",
                                              "Hospital's name: ", "Address, first line: ", "Address, second line: ",
                                              "E-mail: "));
    EXPECT_EQ(t.said.last(), QStringLiteral("Ready: start the program (%1) and log in as su with the password just chosen.")
                                 .arg(programCommand()));
    // Every right of the catalogue, each once, so that su can work at once.
    QStringList catalogue = tst::rowsOf(QStringLiteral("select Name from MenuM where Active = 'T'"));
    EXPECT_EQ(catalogue.size(), 32);
    EXPECT_EQ(suRights(), catalogue);
    EXPECT_THAT(t.said, Contains(QStringLiteral("su holds every right (32 screens): after logging in, su opens every "
                                                "screen of the menu.")));

    const shell::StartFindings f = shell::examineDatabase();
    EXPECT_TRUE(f.ready()) << shell::checkLines(f).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.storedVersion, schema::SchemaVersion);
    EXPECT_EQ(f.su, shell::StartFindings::Su::WithPassword);
    EXPECT_TRUE(f.undefinedDocuments.isEmpty());
    EXPECT_EQ(f.bedStatements, 4);
    EXPECT_TRUE(password::verify(tst::scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString(),
                                 QStringLiteral("Su#pass1")));
    {
        db::OpenScope r(db::D().R());
        EXPECT_TRUE(schema::isMasterPassword(*r, QStringLiteral("Master#9")));
        const std::optional<schema::HospitalIdentity> h = schema::hospitalIdentity(*r);
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->name, QStringLiteral("City General Hospital"));
        EXPECT_EQ(h->add1, QStringLiteral("12 Main Road"));
        EXPECT_EQ(h->add2, QStringLiteral("Chennai 600040"));
        EXPECT_EQ(h->email, QStringLiteral("care@citygeneral.example"));
        // The bed-charge statements of the database's own engine: they run.
        EXPECT_FALSE(inpatient::RunBedCalculate::run(*r).has_value());
    }

    // A database that holds the schema keeps it; the kit is loaded again only when asked.
    const QString reportRows = QStringLiteral("select count(*) from ReportM");
    const int before = tst::scalar(reportRows).toInt();
    Terminal no({""});
    EXPECT_EQ(no.firstDay(), 0);
    EXPECT_EQ(no.said.last(), QStringLiteral("Nothing was changed."));
    EXPECT_EQ(tst::scalar(reportRows).toInt(), before);
    Terminal yes({"y"});
    EXPECT_EQ(yes.firstDay(), 0);
    EXPECT_EQ(yes.said.last(), QStringLiteral("The starter kit is loaded."));
    EXPECT_EQ(tst::scalar(reportRows).toInt(), 2 * before);  // the earlier definitions kept as history
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM where Active = 'T'")).toInt(),
              int(reports::printedDocuments().size()));
    EXPECT_EQ(shell::examineDatabase().bedStatements, 4);
}

// The kit's scripts load as "Load Report" loads any: a line of a kit file
// changed to set su's password is refused, named by its file and line, the
// script is undone whole, and su's password is the one typed.
TEST_P(FirstDay, AKitScriptThatSetsAPasswordIsRefused)
{
    QTemporaryDir kit;
    const QDir from(QStringLiteral(SITE_DATA_DIR));
    for (const QString& name : from.entryList({QStringLiteral("*.sql")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(name), QDir(kit.path()).filePath(name)));
    const QString sections = QDir(kit.path()).filePath(QStringLiteral("in-patient-sections.sql"));
    QFile file(sections);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QStringLiteral("update UserMaster set Password = '%1' where Name = 'su'\n")
                   .arg(tst::digestOf(QStringLiteral("chosen")))
                   .toUtf8());
    file.close();

    Terminal t(NewHospital);
    EXPECT_EQ(shell::firstDayDialogue(t.ask(), t.say(), kit.path()), 1);
    const QString refused = t.said.filter(sections + QStringLiteral(", line 11: ")).value(0);
    EXPECT_FALSE(refused.isEmpty()) << t.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("UserMaster")) || refused.contains(QStringLiteral("usermaster")))
        << refused.toStdString();
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from SectionM where Type = 'In Patient'")).toInt(), 0);
    EXPECT_TRUE(password::verify(tst::scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString(),
                                 QStringLiteral("Su#pass1")));
}

// Answered "n", su keeps the three rights every new database gives it and
// is told where the others are given.
TEST_P(FirstDay, SuMayStartWithTheSeededRightsOnly)
{
    QStringList answers = NewHospital;
    answers[2] = QStringLiteral("n");
    Terminal t(answers);
    ASSERT_EQ(t.firstDay(), 0) << t.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(suRights(), (QStringList{"Hospital Details", "Initial Setup", "User Master"}));
    EXPECT_THAT(t.said, Contains(QStringLiteral(
                            "su opens only Hospital Details, Initial Setup, User Master until rights are given: in \"User "
                            "Master\" (under Tools) choose the user, \"Add >>>\" and \"Save Rights\"; they take effect "
                            "at the next login.")));
}

// A right listed as pasted, ending in a tab, is the right the catalogue
// lists: given to su in "User Master" as listed, the start-up counts it held.
TEST_P(FirstDay, ARightWhoseNameEndsInATabIsHeldAsTheCatalogueListsIt)
{
    Terminal t(NewHospital);
    ASSERT_EQ(t.firstDay(), 0) << t.said.join(QLatin1Char('\n')).toStdString();
    const QString right = QStringLiteral("Night Round\t");
    tst::exec(QStringLiteral("insert into MenuM values ('T', 'INS', 33, ?, 'T', 'T', '', ?)"), {right, QDate(2026, 12, 1)});
    tst::exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 33, 'su', ?, ?, 'T', 'T', ?)"),
              {right, right, QDate(2026, 12, 1)});
    QStringList said;
    shell::startCheck([&](const QString& line) { said << line; });
    EXPECT_THAT(said, Contains(QStringLiteral("su holds every right (33 screens).")))
        << said.join(QLatin1Char('\n')).toStdString();
}

TEST_P(FirstDay, RefusedAnswersAreAskedAgainAndAnEndedInputChangesNothing)
{
    // An empty password, one longer than the login box holds, two that
    // differ, an empty name and one too long for its column are each asked
    // again; then the input ends.
    Terminal t({"", "Su-First-2026", "Su#1", "Su#2", "Su#1", "Su#1", "y", "M#1", "M#1", "",
                QString(41, QLatin1Char('H'))});
    EXPECT_EQ(t.firstDay(), 1);
    EXPECT_THAT(t.said, Contains(QStringLiteral("Password of su cannot be empty.")));
    EXPECT_THAT(t.said, Contains(QStringLiteral("At most 10 characters: the login's Password box holds no more, so a "
                                                "longer password could never be typed there.")));
    EXPECT_THAT(t.said, Contains(QStringLiteral("The two passwords differ.")));
    EXPECT_THAT(t.said, Contains(QStringLiteral("It cannot be empty.")));
    EXPECT_THAT(t.said, Contains(QStringLiteral("At most 40 characters, please.")));
    EXPECT_EQ(t.said.last(), QStringLiteral("No answer: the input ended. Nothing was changed."));
    EXPECT_EQ(tableCount(), 0);
}

// Ctrl-C while the database is written: the step under way is written
// whole and the run stops there, saying what is left; `--check` names what
// is missing, su's rights among it; a second run asks for and writes only
// that, and the database is then ready.
TEST_P(FirstDay, AStopWhileWritingIsFinishedByTheNextRun)
{
    const QString tables = QStringLiteral("The tables are made (version %1).").arg(schema::SchemaVersion);
    const QString papersMissing = QStringLiteral("The report definitions of %1 of the %1 printed papers are missing: ")
                                      .arg(int(reports::printedDocuments().size()));
    struct Case {
        const char* what;
        QString interruptAt;  // said while the step is written
        const char* stillToDo;
        QStringList lacking;  // what --check says is missing of the papers and su's rights
        const char* verdict;  // ... and that the first day is not finished
        const char* lacks;  // what the second run says the database lacks
        QStringList answers, asked;
    };
    const QString rights3 = QStringLiteral("su holds 3 of the 32 rights, and cannot open ");
    const Case cases[] = {
        {"stopped as the tables are made", tables,
         "the hospital's details, su's rights and the starter kit of papers",
         {QStringLiteral("No hospital details are entered (\"Hospital Details\", or %1), so the papers print no heading.")
              .arg(programCommand(QStringLiteral("--first-day"))),
          rights3, papersMissing},
         "Not ready to print: the program starts, but lacks the hospital's details, report definitions, bed-charge "
         "statements.",
         "29 of su's 32 rights, the hospital's details and papers of the starter kit",
         {"", "City General Hospital", "12 Main Road", "Chennai 600040", "care@citygeneral.example"},
         {RightsAsked, "Hospital's name: ", "Address, first line: ", "Address, second line: ", "E-mail: "}},
        {"stopped as the hospital's details are stored", QStringLiteral("The hospital's details are stored."),
         "the starter kit of papers",
         {QStringLiteral("The hospital's name is City General Hospital."),
          QStringLiteral("su holds every right (32 screens)."), papersMissing},
         "Not ready to print: the program starts, but lacks report definitions, bed-charge statements.",
         "papers of the starter kit", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (tableCount() > 0) {
            db::D().R().disconnect();
            db::D().C().disconnect();
            startDatabase(engine());
        }
        Terminal t(NewHospital);
        t.interruptAt = c.interruptAt;
        EXPECT_EQ(t.firstDay(), shell::StoppedBySignal + SIGINT) << t.said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(t.said.last(), QStringLiteral("Stopped (Ctrl-C) once the step under way was written. Still to do: "
                                                "%1. \"%2\" asks for and writes only that.")
                                     .arg(QString::fromLatin1(c.stillToDo), programCommand(QStringLiteral("--first-day"))));

        QStringList before;
        EXPECT_EQ(shell::startCheck([&](const QString& line) { before << line; }), shell::FirstDayUnfinishedExit);
        for (const QString& line : c.lacking)
            EXPECT_EQ(before.filter(line).size(), 1) << line.toStdString() << "\n" << before.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(before.last(), QString::fromLatin1(c.verdict) +
                                     QStringLiteral(" Its first day is not finished: %1 asks for and writes only what of "
                                                    "it is missing.")
                                         .arg(programCommand(QStringLiteral("--first-day"))));

        Terminal again(c.answers);
        ASSERT_EQ(again.firstDay(), 0) << again.said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(again.asked, c.asked);
        EXPECT_EQ(again.said.value(0), QStringLiteral("The database holds the program's tables (version %1), but not "
                                                      "all that --first-day writes: it lacks %2. Only that is asked "
                                                      "for and written now; what is there stays as it is.")
                                           .arg(schema::SchemaVersion)
                                           .arg(QString::fromLatin1(c.lacks)));
        EXPECT_EQ(again.said.last(), QStringLiteral("Ready: start the program (%1) and log in as su with the password "
                                                    "just chosen.")
                                         .arg(programCommand()));
        EXPECT_EQ(suRights(), tst::rowsOf(QStringLiteral("select Name from MenuM where Active = 'T'")));
        EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from HospitalM where Active = 'T'")).toInt(), 1);

        QStringList after;
        EXPECT_EQ(shell::startCheck([&](const QString& line) { after << line; }), 0) << after.join(QLatin1Char('\n')).toStdString();
        EXPECT_THAT(after, Contains(QStringLiteral("The hospital's name is City General Hospital.")));
        EXPECT_THAT(after, Contains(QStringLiteral("su holds every right (32 screens).")));
        EXPECT_EQ(after.last(), QStringLiteral("Ready: the program starts normally and prints every paper."));
    }
}

// run.sh passes every signal on to the first day as SIGTERM, and notes in
// the file CORVALENTA_SIGNAL_NOTE names which came to it: the stop names the
// signal as the user sent it.
TEST_P(FirstDay, ASignalPassedOnIsNamedAsTheUserSentIt)
{
    const QString tables = QStringLiteral("The tables are made (version %1).").arg(schema::SchemaVersion);
    const struct {
        const char* noted;
        const char* named;
    } cases[] = {{"INT\n", "Ctrl-C"}, {"HUP\n", "SIGHUP"}, {"", "SIGTERM"}};
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("note"));
    qputenv("CORVALENTA_SIGNAL_NOTE", note.toLocal8Bit());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        if (tableCount() > 0) {
            db::D().R().disconnect();
            db::D().C().disconnect();
            startDatabase(engine());
        }
        QFile f(note);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.noted);
        f.close();
        Terminal t(NewHospital);
        t.interruptAt = tables;
        t.interruptWith = SIGTERM;
        EXPECT_EQ(t.firstDay(), shell::StoppedBySignal + SIGTERM);
        EXPECT_THAT(t.said.last().toStdString(),
                    testing::StartsWith(QStringLiteral("Stopped (%1) once the step under way was written.")
                                            .arg(QLatin1String(c.named))
                                            .toStdString()));
    }
    qunsetenv("CORVALENTA_SIGNAL_NOTE");
}

TEST_P(FirstDay, ADatabaseOfAnotherVersionIsLeftAlone)
{
    tst::createSchema();
    tst::exec(QStringLiteral("update HospitalM set Security = '94' where Name = 'Zem Security Setup'"));
    Terminal t(NewHospital);
    EXPECT_EQ(t.firstDay(), 1);
    EXPECT_THAT(t.said.last().toStdString(), HasSubstr("this one holds version 94"));
    EXPECT_TRUE(t.asked.isEmpty());
}

TEST_ON_BOTH_ENGINES(FirstDay);

class StartCheck : public tst::DbTest {};

// What `--check` says and whether it calls the workstation ready, for each
// state the start-up can find.
TEST_P(StartCheck, SaysWhatTheWindowWouldShowAndWhatPrintingLacks)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        int code;
        const char* last;  // the verdict, the last line
        QString suLine = {};  // when given, what is said of su
        QString alsoSaid = {};  // when given, a line said too
    };
    // The tables alone: what a first day writes after them is missing.
    const QByteArray schemaOnly =
        QStringLiteral("Not ready to print: the program starts, but lacks the hospital's details, a password for su, a "
                       "master password, report definitions, bed-charge statements. Its first day is not finished: %1 "
                       "asks for and writes only what of it is missing.")
            .arg(programCommand(QStringLiteral("--first-day")))
            .toUtf8();
    const Case cases[] = {
        {"an empty database", [] {}, shell::EmptyDatabaseExit, "Not ready: the start-up offers \"Initialise Database\"."},
        {"an older database",
         [] {
             tst::createSchema();
             tst::exec(QStringLiteral("update HospitalM set Security = '94' where Name = 'Zem Security Setup'"));
         },
         1, "Not ready: the start-up offers \"Initialise Database\"."},
        {"a newer database",
         [] { tst::exec(QStringLiteral("update HospitalM set Security = '113' where Name = 'Zem Security Setup'")); }, 1,
         "Executable FILE IS OLD. Check with Administrator"},
        {"the schema only",
         [] { tst::exec(QStringLiteral("update HospitalM set Security = '112' where Name = 'Zem Security Setup'")); },
         shell::FirstDayUnfinishedExit, schemaOnly.constData()},
        {"everything a first day gives",
         [] {
             tst::exec(QStringLiteral("delete from UserMaster"));
             tst::exec(QStringLiteral("drop table HospitalM"));
             Terminal t(NewHospital);
             ASSERT_EQ(t.firstDay(), 0) << t.said.join(QLatin1Char('\n')).toStdString();
         },
         0, "Ready: the program starts normally and prints every paper."},
        // Refused logins of a su whose password was chosen within the
        // login box's limit are mistyped ones: counted, and no alarm.
        {"su refused and never logged in",
         [] {
             db::OpenScope r(db::D().R());
             for (int i = 0; i < 2; ++i)
                 attempts::guard(*r, attempts::Kind::Login, QStringLiteral("su"), [] { return false; });
         },
         0, "Ready: the program starts normally and prints every paper.",
         QStringLiteral("User su has a password; 2 logins of su were refused since su was set up or last saved.")},
        {"su logged in since",
         [] { tst::exec(QStringLiteral("update UserMaster set Code = '09:15:30', Icode = 1 where Name = 'su'")); }, 0,
         "Ready: the program starts normally and prints every paper.",
         QStringLiteral("User su has a password; 2 logins of su were refused since su last logged in.")},
        // A lost search index slows the searches it serves and nothing else.
        {"a search index lost",
         [] { tst::exec(QStringLiteral("drop index RegM_Name")); }, 0,
         "Ready: the program starts normally and prints every paper.", {},
         QStringLiteral("Warning: the search indexes RegM_Name are missing, so the searches they serve read whole "
                        "tables and may be slow. The program makes them at its next start and says what the database "
                        "refuses.")},
        {"the connection refused",
         [] { db::D().configure(QStringLiteral("NoSuchSource")); }, shell::NoDatabaseExit, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        QStringList said;
        EXPECT_EQ(shell::startCheck([&](const QString& line) { said << line; }), c.code);
        EXPECT_TRUE(said.first().startsWith(QStringLiteral("The data source "))) << said.first().toStdString();
        if (c.last) {
            EXPECT_EQ(said.last(), QString::fromLatin1(c.last)) << said.join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_THAT(said, Contains(QStringLiteral("Database not connected. Check - corvalenta")));
        }
        if (!c.suLine.isEmpty()) {
            EXPECT_EQ(said.filter(QRegularExpression(QStringLiteral("^User su "))), QStringList{c.suLine});
        }
        // Each line is a sentence of its own, with no label before it; the
        // start-up's own notices, and the driver's words, stay as they are.
        if (c.last) {
            for (const QString& line : said) {
                if (line == QLatin1String("Executable FILE IS OLD. Check with Administrator") ||
                    line == QLatin1String("Please update the database to the correct version and restart the program"))
                    continue;
                EXPECT_TRUE(line.endsWith(QLatin1Char('.'))) << line.toStdString();
                EXPECT_FALSE(QRegularExpression(QStringLiteral("^[A-Za-z -]+: [A-Z]")).match(line).hasMatch() &&
                             !line.startsWith(QLatin1String("Warning: ")))
                    << line.toStdString();
            }
        }
        if (!c.alsoSaid.isEmpty()) {
            EXPECT_THAT(said, Contains(c.alsoSaid));
        } else if (c.code == 0) {
            EXPECT_THAT(said, Contains(QStringLiteral("All search indexes are made.")));
        }
    }
}

// A settings file that others may read: the check warns in the words the
// main window warns in at start, with the chmod that mends it.
TEST_P(StartCheck, WarnsOfASettingsFileOthersMayReadAsTheWindowDoes)
{
    tst::createSchema();
    ASSERT_TRUE(InstallSettings::setValue(QStringLiteral("SuPassword"), QStringLiteral("Su#set1")));
    const QString path = InstallSettings::filePath();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    const QString warning = InstallSettings::exposureWarning();
    QStringList said;
    shell::startCheck([&](const QString& line) { said << line; });
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    InstallSettings::setValue(QStringLiteral("SuPassword"), QVariant());
    EXPECT_TRUE(warning.contains(QStringLiteral("chmod 600 ") + path)) << warning.toStdString();
    EXPECT_THAT(said, Contains(QStringLiteral("Warning: ") + warning));
    said.clear();
    shell::startCheck([&](const QString& line) { said << line; });
    EXPECT_TRUE(said.filter(QStringLiteral("chmod 600")).isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
}

// Connected as a superuser of the PostgreSQL server (as the tests are),
// the check warns once, before its findings; on SQLite there is no role.
TEST_P(StartCheck, WarnsWhenConnectedAsASuperuser)
{
    tst::createSchema();
    QStringList said;
    shell::startCheck([&](const QString& line) { said << line; });
    const QStringList warnings = said.filter(QStringLiteral("superuser"));
    if (engine() == tst::Engine::PostgreSQL) {
        EXPECT_EQ(warnings, QStringList{QStringLiteral("Warning: ") + db::guard::superuserWarning(QStringLiteral("postgres"))});
    } else {
        EXPECT_EQ(warnings, QStringList());
    }
}

// The check names the PostgreSQL server it reached and whether it is the
// primary; a standby alone (no writable server answers) is not ready, in
// the standby's words.
TEST_P(StartCheck, NamesTheServerItReachedAndWhetherItIsThePrimary)
{
    tst::createSchema();
    QStringList said;
    shell::startCheck([&](const QString& line) { said << line; });
    const QStringList servers = said.filter(QRegularExpression(QStringLiteral("^The program reached the database server ")));
    if (engine() == tst::Engine::PostgreSQL) {
        const QString dir = QString::fromLocal8Bit(qgetenv("CORVALENTA_TEST_PG")).section(QStringLiteral("Servername="), 1).section(QLatin1Char(';'), 0, 0);
        EXPECT_EQ(servers, QStringList{QStringLiteral("The program reached the database server %1 (port 5432), the "
                                                      "primary (writable).")
                                           .arg(dir)});
    } else {
        EXPECT_EQ(servers, QStringList());
    }

    shell::StartFindings f;
    f.dataSource = QStringLiteral("Corvalenta");
    f.connected = true;
    f.engine = QStringLiteral("PostgreSQL");
    f.server = QStringLiteral("/run/db2 (port 5432)");
    f.standby = true;
    f.storedVersion = f.programVersion = schema::SchemaVersion;
    f.hospitalName = QStringLiteral("City Hospital");
    f.su = shell::StartFindings::Su::WithPassword;
    f.masterPassword = true;
    f.bedStatements = 1;
    EXPECT_FALSE(f.ready());
    const QStringList lines = shell::checkLines(f);
    EXPECT_EQ(lines.value(1), QStringLiteral("The program reached the database server /run/db2 (port 5432), a standby "
                                             "that only reads: no writable server answered, and saves are refused "
                                             "until one does."));
    // Not a want of something to print with: the standby's own words.
    EXPECT_EQ(lines.last(), QStringLiteral("Not ready: the database server /run/db2 (port 5432) is a standby, which only "
                                           "reads: nothing can be saved until it is promoted or the primary is back."));
}

TEST_ON_BOTH_ENGINES(StartCheck);

// The check names a server as the data source lists it, in every line that
// names it: the server reached (not by the address the server gives, which
// libpq's own words never use) and, once it is down, the server that
// refused the connection.
TEST(StartCheckServer, IsNamedAsTheDataSourceNamesItInEveryLine)
{
    if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
        GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
    if (geteuid() != 0)
        GTEST_SKIP() << "the server is started as root for the postgres user";
    const std::optional<QStringList> out = tst::clusterScript({QStringLiteral("start-tcp")});
    ASSERT_TRUE(out && out->size() == 2) << "the server did not start";
    const QString dir = out->at(0), port = out->at(1);
    struct Stop {
        QString dir;
        ~Stop() { tst::clusterScript({QStringLiteral("stop"), dir}); }
    } stop{dir};
    const QString named = QStringLiteral("localhost (port %1)").arg(port);
    // One server, and a list in which libpq passes over a first name that
    // resolves to nothing.
    const char* lists[] = {"localhost", "nohost.invalid,localhost"};
    const auto check = [](const QString& servers, const QString& port) {
        db::D().configure(QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=%2;Database=postgres;"
                                         "Username=postgres;")
                              .arg(servers, port));
        QStringList said;
        shell::startCheck([&](const QString& line) { said << line; });
        db::D().R().disconnect();
        db::D().C().disconnect();
        return said.join(QLatin1Char('\n'));
    };
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        const QString said = check(QString::fromLatin1(list), port);
        EXPECT_THAT(said.toStdString(),
                    HasSubstr(QStringLiteral("The program reached the database server %1, the primary (writable).")
                                  .arg(named)
                                  .toStdString()));
        EXPECT_FALSE(said.contains(QLatin1String("127.0.0.1"))) << said.toStdString();
    }
    ASSERT_TRUE(tst::clusterScript({QStringLiteral("halt"), dir}));
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        const QString said = check(QString::fromLatin1(list), port);
        EXPECT_THAT(said.toStdString(),
                    HasSubstr(QStringLiteral("The database server %1 is not running, or not reachable").arg(named).toStdString()));
    }
}

}  // namespace
