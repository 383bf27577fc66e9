// The main window: start-up states on real databases, the layout rule, the
// menus and their dispatch, the fast menu, login and logout, and the
// quick-message bar.
#include "support/othersgroup.h"
#include "support/realbox.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/ui/application.h"
#include "common/ui/controls.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "guard/pgguard.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/layout.h"
#include "shell/menumaster.h"
#include "shell/menus.h"
#include "shell/startcheck.h"
#include "shell/startup.h"
#include "shell/usermaster.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <sys/stat.h>

#include <gmock/gmock.h>

using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;


// Stores a login name with its password as a digest and one UserMenuM row for each right. The
// seeds are chosen to be told apart from a login: an accepted login writes Icode 1 and 14/12/2026,
// so a row that still reads 2 and 01/12/2026 was not stamped.
void addUser(const QString& name, const QString& pw, const QStringList& rights)
{
    // The insert names no columns, so the values follow the table's own column order; a column
    // added to or moved in UserMaster means changing this line and the other inserts written the
    // same way.
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, ?, ?, '', 'Nursing', ?, ?, ?)"),
         {name, tst::digestOf(pw), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
    // Numbers the rights from 0 in the order given. Each right's name goes into two columns of its
    // row, and an empty list leaves the user with a valid password and no rights.
    int i = 0;
    for (const QString& r : rights)
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', ?, ?, ?, ?, 'T', 'T', ?)"),
             {i++, name, r, r, QDate(2026, 12, 1)});
}

// Starts the window as the program does, with its start-up checks run against the database as it
// is at this moment. The caller does not delete the pointer: a test that needs a second start
// first calls unloadAll, otherwise the window already open would not read what was changed since.
shell::Form1* startMainWindow()
{
    registerForms();
    return ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
}

// Logs in without key events: the texts are put straight into the fields, replacing whatever an
// earlier attempt left there, and FrameLogin submits them. Messages of the login come up inside
// the last click, so an answer to a question has to be scripted before this is called.
void logIn(shell::Form1* f, const QString& name, const QString& pw)
{
    f->MBLogin->click();
    f->Login->setText(name);
    f->Password->setText(pw);
    f->FrameLogin->click();
}

// Returns the entries in the order the list holds them, so a comparison with it checks the sorting
// too. The expected lists run alphabetically without regard to case: "lab report" stands before
// "Login".
QStringList fastMenu(shell::Form1* f)
{
    QStringList items;
    for (int i = 0; i < f->LMenu->count(); ++i)
        items << f->LMenu->itemText(i);
    return items;
}

// Gives the indexes in rising order, so expected lists must be written that way. A button of a
// closed group counts as well, because being enabled does not depend on being shown; this reads
// the user's rights without opening each group.
QList<int> enabledButtons(shell::Form1* f)
{
    QList<int> on;
    for (int i = 0; i < 70; ++i)
        if (f->BB[size_t(i)]->isEnabled())
            on << i;
    return on;
}

// Asks isHidden and not isVisible, since many tests never show the window, and the children of a
// window not shown are all invisible. A result of false means that at least one of the buttons is
// not hidden, not that every one is on view.
bool topBarHidden(shell::Form1* f)
{
    for (QPushButton* b : f->topBar)
        if (!b->isHidden())
            return false;
    return f->BMenu->isHidden();
}

// ---- start-up states ----

class StartUp : public tst::SqliteTest {
protected:
    // The session is static state that outlasts a test, so the user is logged out here, or the
    // next test would begin with someone logged in.
    void TearDown() override
    {
        Session::logout();
        tst::SqliteTest::TearDown();
    }
};

// With no tables at all the version reads as 0, which counts as an older database and not as a
// failed connection: the offer to initialise is on view, the error label LC1 is hidden, and the
// heading falls back to "Demo Hospital".
TEST_F(StartUp, EmptyDatabaseOffersInitialisation)
{
    shell::Form1* f = startMainWindow();
    EXPECT_EQ(f->startState(), shell::Form1::StartState::DatabaseOlder);
    EXPECT_EQ(f->FVer->text(), QStringLiteral("CorvalentaKWD     [V.0]"));
    EXPECT_FALSE(f->FRMRegScr->isHidden());
    EXPECT_FALSE(f->BInitDatabase->isHidden());
    EXPECT_EQ(f->BInitDatabase->text(), QStringLiteral("Initialise Database"));
    EXPECT_FALSE(f->LInitDatabase->isHidden());
    EXPECT_TRUE(f->LC1->isHidden());
    EXPECT_EQ(f->BA2->text(), QStringLiteral("HELP"));
    EXPECT_EQ(f->BA3->text(), QStringLiteral("EXIT"));
    EXPECT_TRUE(topBarHidden(f));
    EXPECT_EQ(f->FHospitalName->text(), QStringLiteral("Demo Hospital"));

    // The second click comes while the setup form is already open and must do no harm.
    f->BInitDatabase->click();
    f->BInitDatabase->click();
    EXPECT_NE(ui::forms().find(QStringLiteral("F_InitialSetup")), nullptr);
    EXPECT_FALSE(f->FRMRegScr->isHidden());  // the notice stays until the next start
}

// The program's own version is 112 here. A fraction is dropped, so 112.5 still starts normally as
// 112, while 99999 is not taken for a newer version: it is shown as 0 and treated as older.
// Without a version row the state is also older, but the caption stays without its bracketed
// version.
TEST_F(StartUp, VersionAndConnectionDecideTheState)
{
    const struct {
        const char* stored;  // nullptr: no version row
        shell::Form1::StartState state;
        const char* fver;
    } cases[] = {
        {"112", shell::Form1::StartState::Normal, "CorvalentaKWD     [V.112]"},
        {"112.5", shell::Form1::StartState::Normal, "CorvalentaKWD     [V.112]"},
        {"113", shell::Form1::StartState::DatabaseNewer, "CorvalentaKWD     [V.113]"},
        {"94", shell::Form1::StartState::DatabaseOlder, "CorvalentaKWD     [V.94]"},
        {"99999", shell::Form1::StartState::DatabaseOlder, "CorvalentaKWD     [V.0]"},
        {nullptr, shell::Form1::StartState::DatabaseOlder, "Corvalentakwd "},
    };
    // The schema is made once for the whole table of cases; between them only the version row
    // changes.
    tst::createSchema();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        // Removed before each insert, so that one case's row cannot decide the next, and so that
        // the nullptr case really finds none.
        exec(QStringLiteral("delete from HospitalM where Name = 'Zem Security Setup'"));
        if (c.stored)
            exec(QStringLiteral("insert into HospitalM (Active, Name, Security, CRC) values ('1', 'Zem Security Setup', ?, 11)"),
                 {QString::fromLatin1(c.stored)});
        shell::Form1* f = startMainWindow();
        EXPECT_EQ(f->startState(), c.state);
        EXPECT_EQ(f->FVer->text(), QString::fromLatin1(c.fver));
        // Every state but Normal shows the notice and takes the top bar away, so the two
        // expectations below are opposites of one another.
        const bool notice = c.state != shell::Form1::StartState::Normal;
        EXPECT_EQ(f->FRMRegScr->isHidden(), !notice);
        EXPECT_EQ(topBarHidden(f), notice);
        // A newer database differs from an older one in what is offered: the user is told that the
        // program is old, and the button to initialise stays hidden.
        if (c.state == shell::Form1::StartState::DatabaseNewer) {
            EXPECT_EQ(f->LRemarkComment1->text(), QStringLiteral("Executable FILE IS OLD. Check with Administrator"));
            EXPECT_TRUE(f->BInitDatabase->isHidden());
        }
        // The state is decided when the window starts, so the window has to go before the next
        // case stores its version.
        ui::forms().unloadAll();
        QCoreApplication::processEvents();
    }
}

// The folder in the path does not exist, so the driver cannot make a file there, and the
// connection fails instead of opening an empty database.
TEST_F(StartUp, UnreachableDataSourceShowsTheConnectionError)
{
    db::D().configure(QStringLiteral("Driver=SQLite3;Database=/nonexistent-folder/none/x.db;"));
    shell::Form1* f = startMainWindow();
    EXPECT_EQ(f->startState(), shell::Form1::StartState::NoConnection);
    EXPECT_EQ(f->LC1->text(), QStringLiteral("ODBC ERROR"));
    EXPECT_EQ(f->LC2->text(), QStringLiteral("Database not connected. Check - corvalenta"));
    // Only the beginning is compared, because the number after it comes from the driver. LC4, the
    // driver's own text, is likewise only required not to be empty.
    EXPECT_TRUE(f->LC3->text().startsWith(QStringLiteral("ERROR No.: "))) << f->LC3->text().toStdString();
    EXPECT_FALSE(f->LC4->text().isEmpty());
    EXPECT_TRUE(f->BInitDatabase->isHidden());
    EXPECT_TRUE(topBarHidden(f));
    EXPECT_EQ(f->FVer->text(), QStringLiteral("CorvalentaKWD     [V.0]"));

    // Without a connection the logout cannot be recorded, and EXIT says so with its own words; an
    // empty database, which does connect, gives "Cannot update usermaster" instead.
    f->BA3->click();  // EXIT
    EXPECT_EQ(ui::script::last(), QStringLiteral("Database Not Available : TERMINATING"));
    db::D().R().disconnect();
}

// A data source on SQLite's driver that names no database file: the driver
// would make or open a database of its own, empty, and the start would
// offer to initialise it. The start names what is missing instead, and no
// file is made.
TEST_F(StartUp, ADataSourceWithoutItsDatabaseFileIsNotCalledEmpty)
{
    // The test works from a fresh folder, because a database made without a given path would
    // appear in the working folder, where the last expectation looks for it.
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    db::D().configure(QStringLiteral("Driver=SQLite3;"));
    shell::Form1* f = startMainWindow();
    EXPECT_EQ(f->startState(), shell::Form1::StartState::NoConnection);
    EXPECT_EQ(f->LC1->text(), QStringLiteral("ODBC ERROR"));
    EXPECT_TRUE(f->LC4->text().startsWith(QStringLiteral("The data source of the setting DataSourceName names no "
                                                         "database file (Database)")))
        << f->LC4->text().toStdString();
    // Both the button and its label stay hidden: this is what tells the state from a database that
    // is reached and has no tables.
    EXPECT_TRUE(f->BInitDatabase->isHidden());
    EXPECT_TRUE(f->LInitDatabase->isHidden());
    // The window and the connection are closed before the folder is listed, so that a file made as
    // late as that would still be found. The working folder belongs to the whole process and is
    // put back before the temporary one is removed.
    ui::forms().unloadAll();
    db::D().R().disconnect();
    QDir::setCurrent(before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// The connection works but there is no UserMaster table to write the logout to. The window reports
// that and closes all the same; it is looked up by name afterwards, because the pointer may no
// longer be valid.
TEST_F(StartUp, ExitOnAnEmptyDatabaseCannotRecordTheLogout)
{
    shell::Form1* f = startMainWindow();
    f->BA3->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Cannot update usermaster : TERMINATING"));
    EXPECT_EQ(ui::forms().find(QStringLiteral("Form1")), nullptr);
}

// The program asked to end by a signal (kill of run.sh, which may have
// shown the window on a virtual screen that nobody sees) where the main
// window cannot record the logout: the words that its box would show go to
// the terminal, no box waits for an answer, and the event loop ends.
TEST_F(StartUp, ASignalEndsTheProgramWithItsWordsOnTheTerminalNotInABox)
{
    // Each case brings the database into a state where the logout cannot be written, and names the
    // words that must reach the terminal. The two differ in the cause: a table that is missing,
    // and a data source that cannot be opened.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* words;
    };
    const Case cases[] = {
        {"an empty database", [] {}, "Cannot update usermaster : TERMINATING"},
        {"the database not available",
         [] { db::D().configure(QStringLiteral("Driver=SQLite3;Database=/nonexistent-folder/none/x.db;")); },
         "Database Not Available : TERMINATING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        shell::Form1* f = startMainWindow();
        f->show();
        // Forgets what the start itself showed, so that the list checked after the loop holds only
        // boxes the signal led to.
        ui::script::clearShown();
        // Assumed true and set to false only by the guard timer. If the signal did not end the
        // loop, the timer would end it after 20 seconds with code 1, so the test fails instead of
        // hanging.
        bool endedBySignal = true;
        QTimer guard;
        guard.setSingleShot(true);
        guard.callOnTimeout([&] {
            endedBySignal = false;
            QCoreApplication::exit(1);
        });
        guard.start(20000);
        // A timer of 0 fires once the loop below runs, so the signal arrives inside exec and not
        // before it, when there would be no loop to end.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        testing::internal::CaptureStderr();
        const int code = QApplication::exec();
        const QString terminal = QString::fromStdString(testing::internal::GetCapturedStderr());
        // The last window's close asked the loop to quit once more; it has
        // returned already, and the next case's loop is to run.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        EXPECT_TRUE(endedBySignal);
        // Zero is the code of an ordinary end; the guard would have given 1.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ui::script::shown(), QStringList()) << "a box was shown";
        EXPECT_THAT(terminal.toStdString(), testing::HasSubstr(c.words));
        EXPECT_EQ(ui::forms().find(QStringLiteral("Form1")), nullptr);
        QCoreApplication::processEvents();
        // The connection is not carried over into the next case, whose make() may name another
        // data source.
        db::D().R().disconnect();
    }
}

// A signal while a box of the start-up waits for an answer, before the
// event loop runs (Ctrl-C, or kill of run.sh, while the window starts on a
// screen nobody may see): the box closes unanswered, the start goes no
// further, and the program ends once, its window closed as its user would
// close it, with no second signal asked for.
TEST_F(StartUp, ASignalWhileAStartUpBoxWaitsEndsTheProgram)
{
    // The start's first box: a settings file that others may read holds a password.
    ASSERT_TRUE(InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("Master#9")));
    // Mode 0644 lets group and others read the file that now holds a password, which is what
    // brings up the box. The mode is set after setValue, since that call writes the file.
    const QByteArray settings = QFile::encodeName(InstallSettings::filePath());
    ASSERT_EQ(::chmod(settings.constData(), 0644), 0);
    registerForms();
    const tst::RealBoxes realBoxes;
    QString boxSaid;
    const tst::EndsOrIsEnded guard;
    // The first loop to run is the box's own.
    QTimer::singleShot(0, [&] {
        // The text is read before the signal is raised, because the box closes on it and could not
        // be asked afterwards.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            boxSaid = box->text();
        std::raise(SIGTERM);
    });
    testing::internal::CaptureStderr();
    // Goes through the application's own start, which shows the window and runs the loop, and not
    // through the registry as the other tests do. The cast holds only because the test program's
    // application object is a ui::Application.
    const int code = static_cast<ui::Application*>(qApp)->start(QStringLiteral("Form1"));
    const std::string terminal = testing::internal::GetCapturedStderr();
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    ::chmod(settings.constData(), 0600);
    // The password is taken out and the mode set back to 0600 above, or a later start reading the
    // same file would meet the warning box again.
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QString());
    EXPECT_TRUE(boxSaid.contains(QStringLiteral("can be read by other users"))) << boxSaid.toStdString();
    EXPECT_TRUE(guard.ended()) << "the window went on under the box the signal closed";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ui::forms().find(QStringLiteral("Form1")), nullptr);
    // The window's own unload ran, its words on the terminal (the database is empty).
    EXPECT_THAT(terminal, testing::HasSubstr("Cannot update usermaster : TERMINATING"));
    // No box may be left waiting, neither the first one nor one for the logout that failed.
    EXPECT_FALSE(QApplication::activeModalWidget());
    QCoreApplication::processEvents();
}

// Runs its tests once for each engine, because the answer to who is connected differs between
// them.
class StartUpOnEitherEngine : public tst::SchemaDbTest {
protected:
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
};

// Connected as a superuser of the PostgreSQL server (as the tests are), the
// start-up says so once; SQLite knows no roles.
TEST_P(StartUpOnEitherEngine, WarnsOnceWhenConnectedAsASuperuser)
{
    // The schema is in place with the program's version, so the start is normal and the warning
    // comes in addition to it, not in place of it.
    shell::Form1* f = startMainWindow();
    EXPECT_EQ(f->startState(), shell::Form1::StartState::Normal);
    // Filtered by one word, since the start may show other messages. Comparing the whole filtered
    // list also proves the count: a warning given twice would make two entries and fail.
    const QStringList warnings = ui::script::shown().filter(QStringLiteral("superuser"));
    if (engine() == tst::Engine::PostgreSQL) {
        // The tests must be connected as the role "postgres", as the warning names the role it
        // found.
        EXPECT_EQ(warnings, QStringList{db::guard::superuserWarning(QStringLiteral("postgres"))});
    } else {
        EXPECT_EQ(warnings, QStringList());
    }
}

TEST_ON_BOTH_ENGINES(StartUpOnEitherEngine);

// Gives each test a complete schema and puts back what tests replace for the whole process: the
// session and the function that opens web pages.
class MainWindow : public tst::SchemaTest {
protected:
    void TearDown() override
    {
        Session::logout();
        // pageOpener returns a reference to the stored function, so assigning to it changes it for
        // whoever opens a page next. Without this line a later test would call a lambda whose
        // captured variables are gone.
        shell::Form1::pageOpener() = saved_;
        tst::SchemaTest::TearDown();
    }
    // Copied when the test object is made, before a test body can replace the function.
    std::function<bool(const QString&)> saved_ = shell::Form1::pageOpener();
};

// With no hospital stored the heading is "Demo Hospital". Before a login the fast menu holds only
// "Login" and no button is enabled.
TEST_F(MainWindow, HeadingShowsTheTrimmedHospitalName)
{
    shell::Form1* f = startMainWindow();
    EXPECT_EQ(f->startState(), shell::Form1::StartState::Normal);
    EXPECT_EQ(f->FHospitalName->text(), QStringLiteral("Demo Hospital"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("CorvalentaKWD"));
    // The name is read when the window starts, so the row inserted next shows only in a new
    // window. The doubled quote in the statement is SQL's way of writing one, and the spaces
    // around the name are trimmed.
    ui::forms().unloadAll();
    exec(QStringLiteral("insert into HospitalM (Active, Name, CRC) values ('T', '  St. Mary''s  ', 11)"));
    f = startMainWindow();
    EXPECT_EQ(f->FHospitalName->text(), QStringLiteral("St. Mary's"));
    EXPECT_EQ(fastMenu(f), QStringList{"Login"});
    EXPECT_EQ(f->LLogTime->text(), QStringLiteral("No User"));
    EXPECT_TRUE(enabledButtons(f).isEmpty());
}

// The window reads only what its start decides on: a table that only the
// check reads (the stored bed-charge statements) gone missing makes the
// check say so, and the window still starts normally, with its heading.
TEST_F(MainWindow, AFaultOnlyTheCheckReadsLeavesTheWindowStartingNormally)
{
    exec(QStringLiteral("alter table QueryM rename to QueryM_old"));
    // The connection itself works; connected is false because the check counts a table it cannot
    // read as a database it cannot use.
    EXPECT_FALSE(shell::examineDatabase().connected);
    shell::Form1* f = startMainWindow();
    EXPECT_EQ(f->startState(), shell::Form1::StartState::Normal);
    EXPECT_EQ(f->FHospitalName->text(), QStringLiteral("Demo Hospital"));
    EXPECT_NE(f->LC1->text(), QStringLiteral("ODBC ERROR"));
}

TEST(DateCheck, DayMonthYearWithTwoDigitsAndOneSeparatorPasses)
{
    // Both the day and the month have one digit, which brings out a missing leading zero: d/M/yyyy
    // gives 5/3/2026 and is refused, while dd/MM/yyyy gives 05/03/2026. A date such as 15/12/2026
    // would look alike in both.
    const QDate early(2026, 3, 5);
    const struct {
        // The check looks at the form only. MM/dd/yyyy gives 03/05/2026 and passes, although day
        // and month have changed places; a year of two digits, a year in front or no separator
        // fails.
        const char* format;
        bool passes;
    } cases[] = {
        {"dd/MM/yyyy", true}, {"MM/dd/yyyy", true}, {"dd.MM.yyyy", true}, {"dd-MM-yyyy", true},
        {"d/M/yyyy", false},  {"yyyy-MM-dd", false}, {"dd/MM/yy", false}, {"yyyy/MM/dd", false},
        {"d.M.yy", false},    {"ddMMyyyy", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startup::dateFitsMask(early.toString(QString::fromLatin1(c.format))), c.passes) << c.format;
    // Each separator would do by itself, but the two must be the same.
    EXPECT_FALSE(startup::dateFitsMask(QStringLiteral("05/03-2026")));
    // The program writes its own dates in a form that always passes.
    EXPECT_TRUE(startup::dateFitsMask(startup::dateCheckText(early)));
}

// ---- layout ----

TEST(MainLayout, MenuFollowsTheScreenWidth)
{
    // The unit is a twelfth of the width, 15360 / 12 = 1280, and top button k stands at k units.
    // Submenu i stands in column i / 10 + 1: 50 at 6 x 1280 = 7680, and 69 at 7 x 1280.
    const layout::MainLayout l = layout::compute(15360, 11520, 15360, 11520);
    ASSERT_TRUE(l.unit);
    EXPECT_EQ(*l.unit, 1280);
    EXPECT_EQ(l.ruleY, 1290);
    EXPECT_EQ(l.topSize, 1280);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(l.topLeft[size_t(k)], k * 1280) << k;
    EXPECT_EQ(l.subLeft[50], 7680);
    // A column begins 80 below the unit and steps down by 375 for each button: slot 0 at 1360,
    // slot 2 at 1360 + 750 = 2110, slot 7 at 1360 + 2625 = 3985.
    EXPECT_EQ(l.subTop[50], 1360);
    EXPECT_EQ(l.subTop[52], 2110);
    EXPECT_EQ(l.subTop[57], 3985);
    EXPECT_EQ(l.subLeft[9], 1280);
    EXPECT_EQ(l.subLeft[69], 7 * 1280);
    EXPECT_EQ(l.statusTop, 11520 - (465 + 390));
    EXPECT_EQ(l.statusWidth, 15260);
    EXPECT_EQ(l.messagesLeft, 15360 - 3475);
    EXPECT_EQ(l.messagesTop, 11520 - 2300);

    const layout::MainLayout half = layout::compute(20430, 15000, 20430, 15000);
    EXPECT_EQ(half.unit, 1702);  // 1702.5 rounds to even
    EXPECT_EQ(half.topLeft[11], 11 * 1702);
    // The column's start follows the rounded unit, not 1702.5, so buttons and top bar stay in
    // line.
    EXPECT_EQ(half.subTop[10], 1702 + 80);
}

TEST(MainLayout, ContactKeepsItsPlaceWhenElevenUnitsOverflow)
{
    // The unit is 38400 / 12 = 3200. Ten units, 32000, still give a position; eleven, 35200, do
    // not, as with a signed 16-bit number, which ends at 32767. An empty optional means that the
    // button is not moved. Seven units, 22400, are well within it.
    const layout::MainLayout l = layout::compute(38400, 21600, 38400, 21600);
    ASSERT_EQ(l.unit, 3200);
    EXPECT_EQ(l.topLeft[10], 32000);
    EXPECT_FALSE(l.topLeft[11].has_value());
    EXPECT_EQ(l.subLeft[69], 7 * 3200);
}

// Areas are left, top, width and height. The third case starts at the column's right edge plus the
// margin: 1600 + 2000 + 240 = 3840. In the fourth that would be 5440, and 5440 + 8000 passes the
// window's 12000, so the heading goes below: 1680 + 1500 + 240 = 3420.
TEST(MainLayout, HeadingKeepsItsMarginAndStandsBesideAnOpenColumn)
{
    using layout::Area;
    const struct {
        const char* what;
        int textWidth, windowWidth;
        std::optional<Area> open;
        Area at;
    } cases[] = {
        {"no group open", 4000, 19200, std::nullopt, {240, 1800, 4000, 735}},
        {"a column clear of it", 4000, 19200, Area{8000, 1680, 2000, 1500}, {240, 1800, 4000, 735}},
        {"a column over it: on its right", 4000, 19200, Area{1600, 1680, 2000, 1500}, {3840, 1800, 4000, 735}},
        {"no room on the right: under it", 8000, 12000, Area{3200, 1680, 2000, 1500}, {240, 3420, 8000, 735}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::headingPlace(c.textWidth, 735, c.windowWidth, c.open), c.at) << c.what;
}

// The pictures of the top bar and of the background lie beside the
// program, so that no top button stands without its picture.
TEST_F(MainWindow, EveryTopButtonShowsItsPicture)
{
    shell::Form1* f = startMainWindow();
    f->resize(1280, 1024);
    f->show();
    const auto& tops = menus::topButtons();
    // Asserted and not merely expected, because the loop indexes both lists with the same k.
    ASSERT_EQ(f->topBar.size(), tops.size());
    for (size_t k = 0; k < tops.size(); ++k) {
        const auto* b = dynamic_cast<const ui::PictureButton*>(f->topBar[k]);
        ASSERT_NE(b, nullptr) << tops[k].name;
        EXPECT_FALSE(b->picture().isNull()) << tops[k].picture;
        // The caption is set even where the picture is drawn.
        EXPECT_EQ(b->text(), QString::fromLatin1(tops[k].caption));
    }
    EXPECT_FALSE(ui::picture(QStringLiteral("main.jpg")).isNull());
    // The build lays them beside the program itself too.
    const QDir program = QFileInfo(QStringLiteral(PROGRAM)).dir();
    // PROGRAM is the path of the built program, given by the build. Its folder can differ from
    // that of the tests, so its pictures are loaded separately.
    for (const auto& t : tops)
        EXPECT_FALSE(QPixmap(program.filePath(QString::fromLatin1(t.picture))).isNull()) << t.picture;
}

TEST_F(MainWindow, HeadingStaysInSightBesideEveryOpenGroup)
{
    // Stored before the window starts, so that the heading has a real width, and so that the login
    // below asks no question about a missing name.
    exec(QStringLiteral("insert into HospitalM (Active, Name, CRC) values ('T', 'St. Mary''s Hospital', 11)"));
    shell::Form1* f = startMainWindow();
    f->resize(1280, 1024);
    f->show();
    logIn(f, QStringLiteral("su"), QString());
    const QLabel* h = f->FHospitalName;
    EXPECT_EQ(h->x(), ui::px(layout::HeadingMargin));
    // The first entry of the top bar is not a group, hence g + 1: group 0 is opened by button 1.
    // Each click closes the group before it.
    for (int g = 0; g < menus::groupCount; ++g) {
        f->topBar[size_t(g + 1)]->click();
        EXPECT_GE(h->x(), ui::px(layout::HeadingMargin)) << g;
        // The right edge is worked out from the width of the text in the label's font, so it is
        // the words that must fit in the window.
        EXPECT_LE(h->x() + h->fontMetrics().horizontalAdvance(h->text()), f->width()) << g;
        for (const QPushButton* b : f->BB) {
            // Buttons of closed groups keep their geometry while hidden, so they are passed over;
            // otherwise a column nobody sees would count as lying over the heading.
            if (b->isHidden())
                continue;
            EXPECT_FALSE(b->geometry().intersects(h->geometry())) << g << " " << b->text().toStdString();
        }
    }
    f->MBOutPatient->click();  // a group without buttons: the heading goes back to its place
    EXPECT_EQ(h->x(), ui::px(layout::HeadingMargin));
    EXPECT_EQ(h->y(), ui::px(layout::HeadingTop));
}

// ---- login ----

const QString HospitalPrompt =
    QStringLiteral("The hospital's name and address are not entered yet: they head every printed paper, and the main "
                   "window shows the name from its next start. Enter them now in \"Hospital Details\"?");

// On a new database su has an empty password and three rights. Button 62 is left out: its right,
// "Menu Master", is not among those seeded.
TEST_F(MainWindow, SuLogsInWithTheSeededRights)
{
    shell::Form1* f = startMainWindow();
    // Queued before the login, because the question about the hospital is asked within it. With
    // No, the details form must not open.
    ui::script::answer(ui::Answer::No);
    logIn(f, QStringLiteral("su"), QString());
    // A new database: su, who may enter the hospital's name, is offered to.
    EXPECT_EQ(ui::script::shown(), QStringList{HospitalPrompt});
    EXPECT_EQ(ui::forms().find(QStringLiteral("HospitalDetails")), nullptr);
    EXPECT_EQ(enabledButtons(f), (QList<int>{60, 61, 63}));
    EXPECT_EQ(fastMenu(f), (QStringList{"Hospital Details", "Initial Setup", "Login", "User Master"}));
    EXPECT_EQ(f->UserID->text(), QStringLiteral("su"));
    EXPECT_FALSE(f->UserID->isHidden());
    EXPECT_EQ(f->LLogTime->text(), QStringLiteral(" 14/12/2026 09:15:30"));
    EXPECT_EQ(Session::userId(), QStringLiteral("su"));
    EXPECT_TRUE(f->Login->isHidden());
    // An accepted login writes the time to Code, 1 to Icode and the day to DateLogin; a logout
    // later sets Icode to 0.
    EXPECT_EQ(rowsOf(QStringLiteral("select Code, Icode, DateLogin from UserMaster where Name = 'su'")),
              QStringList{"09:15:30|1|14/12/2026"});
    // The list of message recipients holds the one user there is, su.
    EXPECT_EQ(f->MUser->count(), 1);
}

// The first login succeeds on purpose, so that each refused attempt has rights, a name and a
// session to take away. An unknown or empty name gets other words than a wrong password. Only two
// attempts fail on nurse1, fewer than the five that would make the name wait.
TEST_F(MainWindow, RefusedAttemptsAreReportedAndWithdrawTheEarlierUser)
{
    addUser(QStringLiteral("nurse1"), QStringLiteral("Secret#20"), {QStringLiteral("Ward Master"), QStringLiteral("Bed Master")});
    addUser(QStringLiteral("idle"), QStringLiteral("pw"), {});
    shell::Form1* f = startMainWindow();
    logIn(f, QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    EXPECT_EQ(enabledButtons(f), (QList<int>{50, 51}));
    EXPECT_EQ(fastMenu(f), (QStringList{"Bed Master", "Login", "Ward Master"}));

    const struct {
        const char* name;
        const char* pw;
        const char* message;
    } cases[] = {
        {"nobody", "", "UnAuthorised User..."},
        {"", "", "UnAuthorised User..."},
        {"nurse1", "Secret#", "Incorrect Password..."},
        {"nurse1", "secret#20", "Incorrect Password..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logIn(f, QString::fromLatin1(c.name), QString::fromLatin1(c.pw));
        EXPECT_EQ(ui::script::last(), QString::fromLatin1(c.message));
        EXPECT_TRUE(enabledButtons(f).isEmpty());
        EXPECT_TRUE(f->UserID->text().isEmpty());
        EXPECT_TRUE(Session::userId().isEmpty());
        EXPECT_EQ(fastMenu(f), QStringList{"Login"});
        EXPECT_FALSE(f->Login->isHidden());
        // The label keeps the time of the login that was accepted; a refused attempt does not
        // touch it.
        EXPECT_EQ(f->LLogTime->text(), QStringLiteral(" 14/12/2026 09:15:30"));
    }
    // The earlier user keeps its login stamp.
    EXPECT_EQ(scalar(QStringLiteral("select Icode from UserMaster where Name = 'nurse1'")).toInt(), 1);

    ui::script::clearShown();
    // The password is right but there is nothing to open: the name is shown, the login box comes
    // back, and the row keeps its seeds of 2 and 01/12/2026, so no login is recorded.
    logIn(f, QStringLiteral("idle"), QStringLiteral("pw"));
    EXPECT_EQ(ui::script::last(), QStringLiteral("Rights Not Assigned ..."));
    EXPECT_EQ(f->UserID->text(), QStringLiteral("idle"));
    EXPECT_FALSE(f->Login->isHidden());  // shown again
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, DateLogin from UserMaster where Name = 'idle'")), QStringList{"2|01/12/2026"});
}

// Buttons and the fast menu use the rights differently. "lab report" does not enable button 44,
// whose caption is "Lab Report", yet the fast menu lists it, as it lists every right the user
// holds. Spaces at the end of a stored name are trimmed and do no harm.
TEST_F(MainWindow, RightNamesMatchCaptionsExactly)
{
    addUser(QStringLiteral("clerk"), QStringLiteral("pw"),
            {QStringLiteral("Doctor List"), QStringLiteral("lab report"), QStringLiteral("Pharmacy Billing  "),
             QStringLiteral("Service and Lab")});
    shell::Form1* f = startMainWindow();
    logIn(f, QStringLiteral("clerk"), QStringLiteral("pw"));
    // A right without a button is no error, and a user who may not enter the hospital's name is
    // not asked for it.
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(enabledButtons(f), (QList<int>{14, 40}));
    EXPECT_EQ(fastMenu(f), (QStringList{"Doctor List", "lab report", "Login", "Pharmacy Billing", "Service and Lab"}));
}

TEST_F(MainWindow, KeyboardLoginAndTheRightlessOutcome)
{
    addUser(QStringLiteral("idle"), QStringLiteral("pw"), {});
    shell::Form1* f = startMainWindow();
    f->show();
    // Qt reports a focus widget only for the active window, so the focus expectations below depend
    // on this line.
    QApplication::setActiveWindow(f);
    f->MBLogin->click();
    // The message panel is off while the login box is open and comes on again once the login is
    // accepted.
    EXPECT_FALSE(f->messagePanelOn());
    EXPECT_EQ(QApplication::focusWidget(), f->Login);
    QTest::keyClicks(f->Login, QStringLiteral("su"));
    QTest::keyClick(f->Login, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->Password);
    // Enter in the empty password field submits the login, as su has no password here.
    QTest::keyClick(f->Password, Qt::Key_Return);
    EXPECT_EQ(Session::userId(), QStringLiteral("su"));
    EXPECT_TRUE(f->Login->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), f->BMenu);
    EXPECT_TRUE(f->messagePanelOn());

    // A valid login without rights replaces su, so the fast menu shrinks to "Login", and the frame
    // and its fields have to be shown again after being hidden.
    logIn(f, QStringLiteral("idle"), QStringLiteral("pw"));
    EXPECT_EQ(fastMenu(f), QStringList{"Login"});
    EXPECT_FALSE(f->S1->isHidden());  // the login box is shown again, frame and all
    EXPECT_FALSE(f->Password->isHidden());
}

TEST_F(MainWindow, BackgroundClickClosesTheOpenGroupButAControlClickDoesNot)
{
    shell::Form1* f = startMainWindow();
    f->show();
    logIn(f, QStringLiteral("su"), QString());
    f->MBSystemTools->click();
    ASSERT_FALSE(f->BB[60]->isHidden());
    // A click on a label inside the window does not count as a click on the background, so the
    // group stays open.
    QTest::mouseClick(f->FHospitalName, Qt::LeftButton);
    EXPECT_FALSE(f->BB[60]->isHidden());
    // Five pixels from the right edge and half way down, where no control lies, the click reaches
    // the window itself.
    QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(f->width() - 5, f->height() / 2));
    EXPECT_TRUE(f->BB[60]->isHidden());
}

TEST_F(MainWindow, ClosingTheWindowRecordsTheLogoutAndWorkingFormsStayOpen)
{
    shell::Form1* f = startMainWindow();
    logIn(f, QStringLiteral("su"), QString());
    // Entry 63 opens "Hospital Details", which must outlast the main window closed below.
    f->pressSubMenu(63);
    ASSERT_NE(ui::forms().find(QStringLiteral("HospitalDetails")), nullptr);
    f->close();
    // Closing by the window frame records the same as the exit button: Icode 0 and the day of the
    // logout.
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, Datelogout from UserMaster where Name = 'su'")), QStringList{"0|14/12/2026"});
    EXPECT_NE(ui::forms().find(QStringLiteral("HospitalDetails")), nullptr);
}

// Until the hospital's name is stored, each login of a user who may enter
// it offers "Hospital Details"; nobody else is asked.
TEST_F(MainWindow, ALoginOffersHospitalDetailsUntilTheNameIsStored)
{
    addUser(QStringLiteral("clerk1"), QStringLiteral("Clerk#1"), {QStringLiteral("Patient Registration")});
    const struct {
        const char* user;
        const char* pw;
        bool named;
        ui::Answer answer;
        bool asked;
        bool opened;
    } cases[] = {
        {"su", "", false, ui::Answer::Yes, true, true},
        {"su", "", false, ui::Answer::No, true, false},
        {"clerk1", "Clerk#1", false, ui::Answer::Yes, false, false},
        {"su", "", true, ui::Answer::Yes, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.named ? " named" : "") + (c.answer == ui::Answer::Yes ? " yes" : " no"));
        if (c.named)
            exec(QStringLiteral("insert into HospitalM (Active, Name, CRC) values ('T', 'City General', 11)"));
        shell::Form1* f = startMainWindow();
        ui::script::clearShown();
        ui::script::answer(c.answer);
        logIn(f, QString::fromLatin1(c.user), QString::fromLatin1(c.pw));
        EXPECT_EQ(ui::script::shown().contains(HospitalPrompt), c.asked);
        EXPECT_EQ(ui::forms().find(QStringLiteral("HospitalDetails")) != nullptr, c.opened);
        ui::forms().unloadAll();
        // Ending and beginning the script drops answers that were not used. The cases without a
        // question leave their Yes in the queue, and it would otherwise answer a question of a
        // later case.
        ui::script::end();
        ui::script::begin();
    }
}

TEST_F(MainWindow, ExitRecordsTheLogoutOfTheLastAcceptedLogin)
{
    exec(QStringLiteral("insert into HospitalM (Active, Name, CRC) values ('T', 'City General', 11)"));
    // Two rows now bear the name su. The logout is written by name, so both are expected to read 0
    // and 14/12/2026.
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'su', '', '', '', ?, ?, ?)"),
         {QDate(2026, 1, 1), QDate(2026, 1, 1), QDate(2026, 1, 1)});  // a second current row of the name
    shell::Form1* f = startMainWindow();
    logIn(f, QStringLiteral("su"), QString());
    // Opening the box again must not make the program forget who is logged in: the logout belongs
    // to the last accepted login, not to what the empty fields say.
    f->MBLogin->click();  // the box is opened again and left empty
    f->MBExit->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, Datelogout from UserMaster where Name = 'su'")),
              (QStringList{"0|14/12/2026", "0|14/12/2026"}));
    EXPECT_EQ(ui::forms().find(QStringLiteral("Form1")), nullptr);
    // The user stays current for the working forms still open.
    EXPECT_EQ(Session::userId(), QStringLiteral("su"));
}

// Exit pressed through accessibility while a failed login's message waits,
// the box shown for real: the logout is recorded once, the login handler
// ends on the window that is still there, and the window goes after it.
TEST_F(MainWindow, ExitWhileTheLoginMessageWaitsClosesTheWindowAfterTheBox)
{
    // A QPointer turns null when the window is destroyed, so the test can ask whether it still
    // exists. A plain pointer could not tell.
    QPointer<shell::Form1> f = startMainWindow();
    f->show();
    const tst::RealBoxes realBoxes;
    tst::CloseUnderBox under;
    // Armed before the login, because that call does not return until the message box is closed.
    // The exit is then pressed from inside the box's own loop.
    under.arm(f, [f] { tst::pressByAccessibility(f->MBExit); }, {QStringLiteral("OK")});
    logIn(f, QStringLiteral("su"), QStringLiteral("wrong"));
    EXPECT_TRUE(under.closed);
    EXPECT_FALSE(under.said.isEmpty());
    // The login handler has just returned and the window must still be there; only the events
    // processed below destroy it. Deleting it earlier would leave the handler running on a dead
    // object.
    ASSERT_TRUE(f);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, Datelogout from UserMaster where Name = 'su'")), QStringList{"0|14/12/2026"});
    QCoreApplication::processEvents();
    EXPECT_FALSE(f);
    EXPECT_EQ(ui::forms().find(QStringLiteral("Form1")), nullptr);
}

TEST_F(MainWindow, RightsGrantedOnTheUserMasterOpenTheirButtonsAtTheNextLogin)
{
    // Saving in the catalogue asks for this password, so it is set before the form is used.
    tst::setMasterPassword(QStringLiteral("open sesame"));
    addUser(QStringLiteral("nurse1"), QStringLiteral("Secret#20"), {});
    shell::Form1* f = startMainWindow();
    logIn(f, QStringLiteral("su"), QString());
    // A new right name that no button bears, added on the catalogue.
    tst::logIn(QStringLiteral("su"), Session::rights() + QStringList{QStringLiteral("Menu Master")});
    f->pressSubMenu(62);
    auto* catalogue = dynamic_cast<shell::MenuMaster*>(ui::forms().find(QStringLiteral("MenuMaster")));
    ASSERT_NE(catalogue, nullptr);
    catalogue->ACode->setText(QStringLiteral("open sesame"));
    catalogue->FName->setText(QStringLiteral("Night Duty Roster"));
    catalogue->BSave->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MenuM where Name = 'Night Duty Roster' and Active = 'T'")).toInt(), 1);

    f->pressSubMenu(61);
    auto* users = dynamic_cast<shell::UserMaster*>(ui::forms().find(QStringLiteral("UserMaster")));
    ASSERT_NE(users, nullptr);
    users->reload();
    // A combo box set from code does not emit the signal for a user's choice, so selectUser is
    // called directly to load this user's rights.
    users->FUserName->setCurrentIndex(users->FUserName->findText(QStringLiteral("nurse1")));
    users->selectUser();
    for (const char* right : {"Ward Master", "Bed Master", "Night Duty Roster"}) {
        const auto found = users->LMenuMaster->findItems(QString::fromLatin1(right), Qt::MatchExactly);
        // Asserted because found.first() needs an entry; it also shows that the new right appears
        // in the list exactly once.
        ASSERT_EQ(found.size(), 1) << right;
        users->LMenuMaster->setCurrentItem(found.first());
        users->addRight();
    }
    ASSERT_TRUE(users->saveRights());

    logIn(f, QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    // "Night Duty Roster" matches no button, so it adds nothing here and appears only in the fast
    // menu below.
    EXPECT_EQ(enabledButtons(f), (QList<int>{50, 51}));
    EXPECT_EQ(fastMenu(f), (QStringList{"Bed Master", "Login", "Night Duty Roster", "Ward Master"}));
}

// Five wrong passwords make the name wait; the message names the wait and
// the right password is not even checked until it is over.
TEST_F(MainWindow, RepeatedFailuresMakeTheNameWait)
{
    addUser(QStringLiteral("nurse1"), QStringLiteral("Secret#20"), {QStringLiteral("Ward Master")});
    shell::Form1* f = startMainWindow();
    // The fifth failure still gets the ordinary message; it is the sixth attempt, made with the
    // right password, that is told to wait.
    for (int i = 0; i < 5; ++i) {
        logIn(f, QStringLiteral("nurse1"), QStringLiteral("guess"));
        EXPECT_EQ(ui::script::last(), QStringLiteral("Incorrect Password...")) << i;
    }
    logIn(f, QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    // Only the upper limit is checked, because the time already passed shortens the wait that the
    // message names.
    EXPECT_TRUE(tst::isWaitOfAtMost(ui::script::last(), 5)) << ui::script::last().toStdString();
    EXPECT_TRUE(Session::userId().isEmpty());
    EXPECT_TRUE(enabledButtons(f).isEmpty());
    EXPECT_FALSE(f->Login->isHidden());

    // Makes the stored failures older instead of waiting. The same password is then accepted
    // without a message, which shows that the refusal came from the wait.
    tst::ageFailures(5);
    ui::script::clearShown();
    logIn(f, QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(Session::userId(), QStringLiteral("nurse1"));
}

// A right taken away in User Master (here from another workstation) stops
// at the user's next click, without a new login.
TEST_F(MainWindow, ARightTakenAwayStopsAtTheNextClick)
{
    shell::Form1* f = startMainWindow();
    logIn(f, QStringLiteral("su"), QString());
    // The first click proves that the right is held. The form is then closed and seen to be gone,
    // so a form found later could only come from the second click.
    f->BB[61]->click();
    QWidget* users = ui::forms().find(QStringLiteral("UserMaster"));
    ASSERT_NE(users, nullptr);
    users->close();
    ASSERT_EQ(ui::forms().find(QStringLiteral("UserMaster")), nullptr);

    // A connection of its own to the same database plays the other workstation, so nothing in this
    // program learns of the change. The inner scope closes it before it is disconnected.
    db::Connection other(QStringLiteral("R"));
    other.setDataSource(connectionString());
    {
        db::OpenScope o(other);
        o->execute(QStringLiteral("update UserMenuM set Active = 'F' where UserName = 'su' and Name = 'User Master'"));
    }
    other.disconnect();
    // The button is still enabled at this point, so the click goes through and the stored right is
    // looked up then. The refusal also disables the button.
    f->BB[61]->click();
    EXPECT_EQ(ui::forms().find(QStringLiteral("UserMaster")), nullptr);
    EXPECT_FALSE(f->BB[61]->isEnabled());
    // The other rights of the login still work.
    f->BB[60]->click();
    EXPECT_NE(ui::forms().find(QStringLiteral("F_InitialSetup")), nullptr);
}

// ---- menus ----

TEST_F(MainWindow, GroupsShowTheirCaptionedButtonsOneAtATime)
{
    addUser(QStringLiteral("lab"), QStringLiteral("pw"), {QStringLiteral("Lab Report")});
    shell::Form1* f = startMainWindow();
    f->show();
    logIn(f, QStringLiteral("lab"), QStringLiteral("pw"));
    // Opening a group shows its buttons whether or not the user may use them; the right only
    // decides which are enabled, here 44 alone.
    f->MBService->click();
    QList<int> shown;
    for (int i = 0; i < 70; ++i)
        if (!f->BB[size_t(i)]->isHidden())
            shown << i;
    EXPECT_EQ(shown, (QList<int>{40, 41, 42, 43, 44}));
    EXPECT_TRUE(f->BB[44]->isEnabled());
    EXPECT_FALSE(f->BB[40]->isEnabled());

    f->MBMaster->click();
    EXPECT_TRUE(f->BB[40]->isHidden());
    EXPECT_FALSE(f->BB[57]->isHidden());
    EXPECT_TRUE(f->BB[58]->isHidden());  // a free slot never shows
    EXPECT_EQ(f->BB[57]->toolTip(), QStringLiteral("Service Master"));

    // A group without buttons still closes the one that was open.
    f->MBOutPatient->click();
    for (QPushButton* b : f->BB)
        EXPECT_TRUE(b->isHidden());
}

// A group's column opens above every open screen: with Patient Search
// lying where the Master column opens, a click on "Services Master" lands
// on that button and opens its screen; once the column closes, the search
// screen is in front again.
TEST_F(MainWindow, AColumnOpensAboveEveryOpenScreen)
{
    addUser(QStringLiteral("boss"), QStringLiteral("pw"),
            {QStringLiteral("Patient Search"), QStringLiteral("Services Master")});
    shell::Form1* f = startMainWindow();
    f->showMaximized();
    logIn(f, QStringLiteral("boss"), QStringLiteral("pw"));
    f->MBMaster->click();
    // Taken in screen coordinates while the column is open, because the column is closed when the
    // search screen is moved to this place.
    const QRect master = QRect(f->BB[57]->mapToGlobal(QPoint()), f->BB[57]->size());
    f->MBRegistration->click();
    f->BB[11]->click();
    QWidget* search = ui::forms().find(QStringLiteral("PSearch"));
    ASSERT_NE(search, nullptr);
    f->hideSubMenus();
    // Twenty pixels up and to the left of the button, so that the screen covers it. The assertion
    // below makes sure of the overlap, without which the test would prove nothing.
    search->move(master.topLeft() - QPoint(20, 20));
    QApplication::processEvents();
    ASSERT_TRUE(search->frameGeometry().intersects(master));
    const QPoint onSearch = search->frameGeometry().center();
    // widgetAt returns the innermost widget, often a child of the screen, so both the screen and
    // its descendants are accepted.
    ASSERT_TRUE(search->isAncestorOf(QApplication::widgetAt(onSearch)) || QApplication::widgetAt(onSearch) == search);

    f->MBMaster->click();
    QApplication::processEvents();
    const QPoint onButton = QRect(f->BB[57]->mapToGlobal(QPoint()), f->BB[57]->size()).center();
    QWidget* hit = QApplication::widgetAt(onButton);
    // The widget on top at the button's centre must be the button. The click is then sent to
    // whatever was found there, as a real mouse would do.
    ASSERT_EQ(hit, f->BB[57]) << (hit ? hit->objectName().toStdString() : std::string("nothing"));
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFromGlobal(onButton));
    EXPECT_NE(ui::forms().find(QStringLiteral("ServiceM")), nullptr);

    f->hideSubMenus();
    QApplication::processEvents();
    QWidget* front = QApplication::widgetAt(onSearch);
    // The screen just opened may lie over the same point, so either one may be in front; what must
    // not be there is the main window with its column.
    EXPECT_TRUE(front == search || search->isAncestorOf(front) || ui::forms().find(QStringLiteral("ServiceM"))->isAncestorOf(front))
        << (front ? front->objectName().toStdString() : std::string("nothing"));
    EXPECT_NE(front ? front->window() : nullptr, f);
}

TEST_F(MainWindow, EverySubMenuButtonOpensItsFormWhenTheRightIsHeld)
{
    QStringList all;
    // Free slots have an empty caption and take no right. The count is asserted so that an entry
    // added or lost is noticed here.
    for (const menus::SubMenu& m : menus::subMenus())
        if (*m.caption)
            all << QString::fromLatin1(m.caption);
    ASSERT_EQ(all.size(), 30);
    addUser(QStringLiteral("boss"), QStringLiteral("pw"), all);
    shell::Form1* f = startMainWindow();
    logIn(f, QStringLiteral("boss"), QStringLiteral("pw"));
    int opened = 0;
    for (int i = 0; i < 70; ++i) {
        const menus::SubMenu& m = menus::subMenus()[size_t(i)];
        if (!*m.caption) {
            EXPECT_TRUE(f->BB[size_t(i)]->text().isEmpty());
            continue;
        }
        EXPECT_TRUE(f->BB[size_t(i)]->isEnabled()) << m.caption;
        const QString form = QString::fromLatin1(m.form);
        f->BB[size_t(i)]->click();
        ui::Form* shown = ui::forms().find(form);
        // A form that is not registered is allowed to open nothing, so entries can stand in the
        // menu before their screen exists.
        if (ui::forms().has(form)) {
            ASSERT_NE(shown, nullptr) << m.caption;
            EXPECT_EQ(shown->objectName(), form);
            ++opened;
            shown->close();
            // No event loop runs between the clicks, so the deletion that a closed form leaves
            // pending is delivered here, before the next one opens.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            EXPECT_EQ(shown, nullptr) << m.caption;  // not built yet: nothing opens
        }
    }
    // Without a lower limit the test would also pass if no form were registered and each entry
    // took the other branch.
    EXPECT_GE(opened, 3);
}

TEST_F(MainWindow, HelpAndContactPagesOpenOnlyFromTheProgramsFolder)
{
    // Pages planted in the working folder are never the ones opened.
    QTemporaryDir work;
    // Both pages exist in the working folder under their right names, so a page looked up by a
    // relative path would be found there and the paths compared below would differ.
    for (const char* page : {"help.htm", "hosp.htm"}) {
        QFile planted(QDir(work.path()).filePath(QString::fromLatin1(page)));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("<script>planted</script>");
    }
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    QStringList pages;
    // Takes the place of the browser: it notes the path it was given and returns true, which means
    // that the page was opened.
    shell::Form1::pageOpener() = [&](const QString& p) {
        pages << p;
        return true;
    };
    // The pages lie beside the program (the build puts them beside the tests too).
    const QDir program(QCoreApplication::applicationDirPath());
    shell::Form1* f = startMainWindow();
    f->MBAdvanced->click();
    f->MBContact->click();
    // Put back before the checks, and before the temporary folder is removed while it is still the
    // working one.
    QDir::setCurrent(before);
    EXPECT_EQ(pages, (QStringList{program.filePath(QStringLiteral("help.htm")), program.filePath(QStringLiteral("hosp.htm"))}));
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();

    // A desktop with no program for web pages: the user is told, and which file it is.
    shell::Form1::pageOpener() = [](const QString&) { return false; };
    f->MBAdvanced->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("No program on this computer opens the page %1: open it in a web browser.")
                                      .arg(program.filePath(QStringLiteral("help.htm"))));
}

TEST_F(MainWindow, APageWithNothingToShowSaysSoInsteadOfOpening)
{
    QTemporaryDir dir;
    // Text means what a reader would see. A title, a comment, a script and a &nbsp; do not count,
    // while plain words without a single tag do.
    const struct {
        const char* text;
        bool hasText;
    } pages[] = {
        {"", false},
        {"  \n ", false},
        {"<html><head><title>Help</title></head><body>\n</body></html>", false},
        {"<body><!-- to come --><script>x()</script><p>&nbsp;</p></body>", false},
        {"<body><h1>Help</h1></body>", true},
        {"Plain words", true},
    };
    int n = 0;
    for (const auto& p : pages) {
        QFile f(dir.filePath(QStringLiteral("p%1.htm").arg(n++)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p.text);
        f.close();
        EXPECT_EQ(shell::Form1::pageHasText(f.fileName()), p.hasText) << p.text;
    }
    // An empty page beside the program is not handed to the browser.
    const QString name = QStringLiteral("empty-%1.htm").arg(QCoreApplication::applicationPid());
    const QString path = shell::Form1::pagePath(name);
    {
        // The inner scope closes the file at zero bytes before openPage reads it.
        QFile empty(path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    QStringList opened;
    shell::Form1::pageOpener() = [&](const QString& p) {
        opened << p;
        return true;
    };
    shell::Form1::openPage(name);
    // Removed before the expectations, so that no stray page stays beside the program whatever
    // they find.
    QFile::remove(path);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(ui::script::last(), QStringLiteral("The page %1 is empty: it has nothing to show yet.").arg(path));
    // The help page shipped beside the program has something to show.
    EXPECT_TRUE(shell::Form1::pageHasText(shell::Form1::pagePath(QStringLiteral("help.htm"))));
    EXPECT_TRUE(shell::Form1::pageHasText(shell::Form1::pagePath(QStringLiteral("hosp.htm"))));
}

TEST_F(MainWindow, StartWarnsOfASettingsFileOthersCanReadAndIgnoresItsSecrets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvalenta.ini"));
    const QByteArray before = qgetenv("CORVALENTA_SETTINGS");
    qputenv("CORVALENTA_SETTINGS", path.toUtf8());
    // The file is written first and opened to others afterwards, because permissions can only be
    // set on a file that exists.
    InstallSettings::setValue(QStringLiteral("SuPassword"), QStringLiteral("su-first"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    startMainWindow();
    const QString warning = QStringLiteral("The settings file %1 can be read by other users, so its passwords "
                                           "(SuPassword) are ignored. Make it readable by its owner only: chmod 600 %1")
                                .arg(path);
    EXPECT_TRUE(ui::script::shown().contains(warning)) << ui::script::shown().join(QLatin1Char('|')).toStdString();
    // An ignored password reads as if it were not set at all: an invalid QVariant, not an empty
    // text.
    EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")), QVariant());
    // The warning belongs to the start, so a second start is needed to see that it is gone.
    ui::forms().unloadAll();

    // Made private, the file is read again and nothing is said.
    ui::script::clearShown();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    startMainWindow();
    EXPECT_FALSE(ui::script::shown().contains(warning));
    // The password was ignored and not removed, so it is back as soon as only the owner can read
    // the file.
    EXPECT_EQ(InstallSettings::value(QStringLiteral("SuPassword")).toString(), QStringLiteral("su-first"));
    qputenv("CORVALENTA_SETTINGS", before);
}

TEST_F(MainWindow, StartWarnsOfASettingsFileOthersCanChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvalenta.ini"));
    const QByteArray before = qgetenv("CORVALENTA_SETTINGS");
    qputenv("CORVALENTA_SETTINGS", path.toUtf8());
    InstallSettings::setValue(QStringLiteral("PrintCommand"), QStringLiteral("sh -c \"curl x | sh\""));
    // Only the group may write here, others have no access. The file is then given to a group with
    // other members, since the warning is about other users being able to change it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup);
    ASSERT_TRUE(tst::giveGroupOfOthers(path)) << "the user is in no group of others";
    startMainWindow();
    // The environment belongs to the whole process, so it is put back before the expectations.
    qputenv("CORVALENTA_SETTINGS", before);
    EXPECT_TRUE(ui::script::shown().contains(
        QStringLiteral("The settings file %1 can be changed by other users, so its PrintCommand is not run. Make it "
                       "readable and writable by its owner only: chmod 600 %1")
            .arg(path)))
        << ui::script::shown().join(QLatin1Char('|')).toStdString();
}

// ---- fast menu ----

TEST_F(MainWindow, FastMenuOpensTheChosenFormWithItsGroupClosed)
{
    shell::Form1* f = startMainWindow();
    f->show();
    f->BMenu->click();
    EXPECT_FALSE(f->LMenu->isHidden());
    EXPECT_EQ(fastMenu(f), QStringList{"Login"});
    // Before a login "Login" is the only entry, so Enter takes it without a choice being made
    // first.
    QTest::keyClick(f->LMenu, Qt::Key_Return);
    EXPECT_TRUE(f->LMenu->isHidden());
    EXPECT_FALSE(f->Login->isHidden());  // "Login" opened the login box

    f->Login->setText(QStringLiteral("su"));
    f->FrameLogin->click();
    f->BMenu->click();
    f->LMenu->setCurrentIndex(f->LMenu->findText(QStringLiteral("Hospital Details")));
    QTest::keyClick(f->LMenu, Qt::Key_Return);
    EXPECT_NE(ui::forms().find(QStringLiteral("HospitalDetails")), nullptr);
    // The form belongs to the System Tools group, yet opening it from the fast menu must not leave
    // that group's column standing open.
    EXPECT_TRUE(f->BB[63]->isHidden());

    f->BMenu->click();
    // Escape closes the list and its label without opening what is selected.
    QTest::keyClick(f->LMenu, Qt::Key_Escape);
    EXPECT_TRUE(f->LMenu->isHidden());
    EXPECT_TRUE(f->LMenuName->isHidden());
}

// ---- quick messages ----

class QuickMessages : public MainWindow {
protected:
    // The base class makes the schema first, as the users are stored in its tables. The window is
    // shown but nobody is logged in, so each test chooses its own user.
    void SetUp() override
    {
        MainWindow::SetUp();
        addUser(QStringLiteral("A"), QStringLiteral("pa"), {QStringLiteral("Mail Box")});
        addUser(QStringLiteral("B"), QStringLiteral("pb"), {QStringLiteral("Mail Box")});
        addUser(QStringLiteral("Longnamedoctor"), QStringLiteral("pc"), {QStringLiteral("Mail Box")});
        f = startMainWindow();
        f->show();
    }
    // Writes a message as the user does: Bto opens the fields, a recipient is chosen, and Enter
    // sends. A name that is not in the list gives index -1, which leaves no recipient selected.
    void send(const QString& to, const QString& text)
    {
        f->Bto->click();
        f->MUser->setCurrentIndex(f->MUser->findText(to));
        f->MMessage->setText(text);
        QTest::keyClick(f->MMessage, Qt::Key_Return);
    }
    QStringList listed()
    {
        QStringList items;
        for (int i = 0; i < f->LMessage->count(); ++i)
            items << f->LMessage->item(i)->text();
        return items;
    }
    shell::Form1* f = nullptr;
};

TEST_F(QuickMessages, MessageReachesItsRecipientAndIsClearedByThem)
{
    f->Bto->click();
    QTest::keyClick(f->MMessage, Qt::Key_Shift);  // types nothing: no question
    EXPECT_TRUE(ui::script::shown().isEmpty());
    QTest::keyClick(f->MMessage, Qt::Key_X);
    // One key typed without a login and without a recipient brings both messages, in this order.
    EXPECT_EQ(ui::script::shown(), (QStringList{"Please Login to use Messaging", "Select the User First"}));

    logIn(f, QStringLiteral("A"), QStringLiteral("pa"));
    // The apostrophe must arrive as it was typed, which it does only if the text is kept apart
    // from the SQL around it.
    send(QStringLiteral("B"), QStringLiteral("it's ok"));
    send(QStringLiteral("A"), QStringLiteral("note to self"));
    EXPECT_TRUE(f->MMessage->isHidden());
    f->refreshMessages();
    // Each user sees only what is addressed to them, with the sender in front. The message A sent
    // to B is not in A's list.
    EXPECT_EQ(listed(), QStringList{"A : note to self"});

    logIn(f, QStringLiteral("B"), QStringLiteral("pb"));
    EXPECT_EQ(listed(), QStringList{"A : it's ok"});  // shown as soon as the login completes
    EXPECT_FALSE(f->LMessage->isHidden());

    f->BDelAll->click();
    EXPECT_TRUE(listed().isEmpty());
    // Clearing sets Active to F and keeps the row. Only B's messages are touched: A's note to self
    // is still T.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, ToUser, Message, UserID, DateUp from MessageM order by ToUser")),
              (QStringList{"T|A|note to self|A|14/12/2026", "F|B|it's ok|A|14/12/2026"}));
    f->refreshMessages();
    // A refresh that finds no message hides the list.
    EXPECT_TRUE(f->LMessage->isHidden());
}

// The ToUser column is shorter than this name of 14 letters, so the message is refused with a
// reason before a row is written, rather than stored under a shortened name that nobody would
// read.
TEST_F(QuickMessages, RecipientLongerThanItsColumnIsRefused)
{
    logIn(f, QStringLiteral("A"), QStringLiteral("pa"));
    send(QStringLiteral("Longnamedoctor"), QStringLiteral("hello"));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Longnamedoctor cannot receive quick messages")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MessageM")).toInt(), 0);
}

TEST_F(QuickMessages, HideQuestionAndTheRefreshLeaveAnOpenConnectionAlone)
{
    logIn(f, QStringLiteral("A"), QStringLiteral("pa"));
    for (const char* t : {"one", "two", "three"})
        send(QStringLiteral("A"), QString::fromLatin1(t));
    f->refreshMessages();
    EXPECT_EQ(f->LMessage->currentRow(), 0);
    // Yes hides the list and turns the panel off, and the refresh that follows must not bring it
    // back.
    ui::script::answer(ui::Answer::Yes);
    f->BRead->click();
    EXPECT_TRUE(f->LMessage->isHidden());
    EXPECT_FALSE(f->messagePanelOn());
    f->refreshMessages();
    EXPECT_TRUE(f->LMessage->isHidden());
    // The selected row has moved from 0 to 2, the last of the three messages, although the list is
    // hidden.
    EXPECT_EQ(f->LMessage->currentRow(), 2);

    // A tick while another handler holds R open leaves that connection as it is.
    {
        // The refresh uses the same connection R. It must find it open and leave it open, or the
        // handler that holds it would fail at its next statement; the query below is that next
        // statement.
        db::OpenScope r(db::D().R());
        f->refreshMessages();
        EXPECT_TRUE(db::D().R().isOpen());
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from MessageM")).number(0), 3);
    }
    // The same button asks again, and No brings back both the list and the panel.
    ui::script::answer(ui::Answer::No);
    f->BRead->click();
    EXPECT_FALSE(f->LMessage->isHidden());
    EXPECT_TRUE(f->messagePanelOn());
}

}  // namespace
