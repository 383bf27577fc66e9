// The setup screen, the System Settings screen, the hospital details screen
// and the configuration lookups, driven as an administrator would.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/password.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/settings.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "guard/storedsql.h"
#include "schema/config.h"
#include "schema/hospitaldetails.h"
#include "schema/initialsetup.h"
#include "schema/maintenance.h"
#include "schema/settingsform.h"
#include "shell/formlist.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;


// Opens the setup, System Settings and hospital details screens inside the test, works their
// boxes, lists and buttons, and compares the messages and table rows that follow. A screen is made
// through the form registry, and the helper returns null if the form is not of the type asked for.
// Answers to message and input boxes are queued in ui::script before the click that raises them,
// and the texts shown are read from it afterwards. The session outlives a test, so the fixtures
// that log a user in log him out again. The configuration lookups are called directly, with no
// screen.
template <class T>
T* open(const char* name)
{
    registerForms();
    return dynamic_cast<T*>(ui::forms().show(QString::fromLatin1(name)));
}

// --- setup screen on an empty database ---

class SetupOnEmptyDatabase : public tst::SqliteTest {
protected:
    void TearDown() override
    {
        // These tests look at the screen as it is before any login, so a user left over from one
        // of them would change what the next one sees.
        Session::logout();
        tst::SqliteTest::TearDown();
    }
};

TEST_F(SetupOnEmptyDatabase, UpdateCreatesTheDatabaseWithTheTypedStartingNumbers)
{
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
    ASSERT_NE(f, nullptr);
    // The 112 rows, the last row 111 (counted from 0) and the version 112 in the messages below
    // belong together; another update statement changes them all.
    EXPECT_EQ(f->FUpdate->count(), 112);
    EXPECT_EQ(f->LDeletefiles->count(), 60);
    // The order ignores letter case: SpecialistM, SUPwdM, SystemC, where a plain byte order would
    // put SUPwdM before SectionM. The purge test relies on it when it expects RegD after QueryM.
    const QString listed = QStringLiteral(
        "AppointM BedM BedMaster BedRateM CategoryM DepartmentC DepartmentM DoctorD DoctorM DoctorTypeM DoctorVisitD "
        "DoctorVisitM HospitalM IPBill IPBillingM IPPatientD IPSpecialistD ItemsM LabGroupM LabM LabM1 LabReportD "
        "LabReportM LabServD1 LabServiceD LabServiceM LabsTypeM LedgerM MasterC MasterM MenuM MessageD MessageM PaymentD "
        "PharmacyD PharmacyM PrescripM QueryM RegD RegM RegSpecialD ReportD ReportM ReportQryM SectionM ServiceC ServiceM "
        "SetupM SpecialistM SUPwdM SystemC SystemM TypeM UnitsM UserMaster UserMasterD UserMenuM VisitM WardItemsM WardM");
    QStringList shown;
    for (int i = 0; i < f->LDeletefiles->count(); ++i)
        shown << f->LDeletefiles->item(i)->text();
    EXPECT_EQ(shown.join(QLatin1Char(' ')), listed);
    EXPECT_EQ(f->FVer->text(), QStringLiteral("Current Version is  0"));
    // Opened before any login: Update only.
    EXPECT_FALSE(f->BAdvanced->isEnabled());
    EXPECT_FALSE(f->LDeletefiles->isEnabled());

    // Neither setText nor the click sends editingFinished, so the update itself has to read 20000
    // out of this text and write the number back into the box.
    f->FReceiptNo->setText(QStringLiteral("20000x"));
    f->FRFCode->setText(QStringLiteral("5000"));
    // Both answers are queued now because the update asks for su's password and its repetition
    // during the click, before control comes back to the test.
    ui::script::input(QStringLiteral("Su#First1"));
    ui::script::input(QStringLiteral("Su#First1"));
    f->TestTables->click();
    // A new database: the version, then what to do next.
    EXPECT_EQ(ui::script::shown().value(ui::script::shown().size() - 2), QStringLiteral("Current Version 112"));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("The new database is ready.")));
    EXPECT_EQ(f->FVer->text(), QStringLiteral("Latest Version is : 112"));
    EXPECT_EQ(f->FReceiptNo->text(), QStringLiteral("20000"));
    EXPECT_EQ(f->FUpdate->currentRow(), 111);
    // The starting numbers are held by rows marked S: the receipt number in LedgerM, and the 5000
    // typed into FRFCode as the Icode of RegM. The column RFCode in LedgerM stays null.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, ReceiptNo, RFCode from LedgerM")),
              QStringList{"S|SETUP|0|20000|<null>"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, Name from RegM")), QStringList{"S|SETUP|5000|<null>"});
    // Before a login the CASH account records no user.
    EXPECT_EQ(rowsOf(QStringLiteral("select UserId from SectionM")), QStringList{""});
    // No setting gave su a password: the one typed twice is stored as its digest.
    const QString stored = scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString();
    EXPECT_TRUE(password::verify(stored, QStringLiteral("Su#First1")));
    EXPECT_FALSE(password::verify(stored, QString()));
}

TEST_F(SetupOnEmptyDatabase, SuIsNeverSeededWithoutAPassword)
{
    const QString Intro = QStringLiteral("The new database's first user, su, gives every other user their rights. "
                                         "Its password has at most 10 characters, as many as the login box holds.\n");
    const QString Asked = Intro + QStringLiteral("Password of su: ");
    const QString Again = Intro + QStringLiteral("Password of su again: ");
    const QString ReadyWith = QStringLiteral(
        "The new database is ready. Leave the program and start it again, log in as su with %1, and enter the "
        "hospital's name and address in \"Hospital Details\" (under Tools): they head every printed paper. In \"User "
        "Master\" su gives himself and the other users the rights of the screens.");
    const QString Ready = ReadyWith.arg(QStringLiteral("the password just chosen"));
    const QString TooLong = QStringLiteral("At most 10 characters: the login's Password box holds no more, so a "
                                           "longer password could never be typed there.");
    // Not the same as the "" in the cases below, which is an empty but not null text: that one is
    // answered with a message and a new question, this one ends the update.
    const QString Cancel;  // a null answer: the box's Cancel
    // Each case queues its answers and lists every box in order, so one question too many or too
    // few shows. For instance Su-First-26 has 11 characters and is turned down before the
    // repetition is asked for, while Su-First-2 has 10 and is taken.
    const struct {
        const char* what;
        const char* setting;  // SuPassword
        QStringList typed;
        QStringList shown;    // the boxes, in order
        const char* su;       // the password su then has; empty: the database stays empty
    } cases[] = {
        {"Cancel", "", {Cancel}, {Asked}, ""},
        {"nothing typed, then Cancel", "", {"", Cancel}, {Asked, "Password of su cannot be empty.", Asked}, ""},
        {"two different passwords, then Cancel", "", {"Su#1", "Su#2", Cancel},
         {Asked, Again, "The two passwords differ.", Asked}, ""},
        {"two different passwords, then the same twice", "", {"Su#1", "Su#2", "Su#1", "Su#1"},
         {Asked, Again, "The two passwords differ.", Asked, Again, "Current Version 112", Ready}, "Su#1"},
        {"11 characters, then 10", "", {"Su-First-26", "Su-First-2", "Su-First-2"},
         {Asked, TooLong, Asked, Again, "Current Version 112", Ready}, "Su-First-2"},
        {"the setting gives it", "su-first", {},
         {"Current Version 112", ReadyWith.arg(QStringLiteral("the password of the setting SuPassword"))}, "su-first"},
        {"the setting is too long to type", "Su-First-2026", {"Su-First-2", "Su-First-2"},
         {QStringLiteral("The setting SuPassword of %1 is not used. ").arg(InstallSettings::filePath()) + TooLong, Asked,
          Again, "Current Version 112", Ready},
         "Su-First-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // su has to be seeded anew, or he would keep the password of the case before. In the first
        // case, and after one that ended with Cancel, there is no such table yet, hence "if
        // exists".
        exec(QStringLiteral("drop table if exists UserMaster"));
        InstallSettings::setValue(QStringLiteral("SuPassword"), QString::fromLatin1(c.setting));
        // The screen of the case before must go, so that open makes a new one for the database as
        // it now stands.
        ui::forms().unloadAll();
        auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
        for (const QString& t : c.typed)
            ui::script::input(t);
        // Forgets the boxes shown so far, so the comparison covers this click alone. The answers
        // queued just above remain in force.
        ui::script::clearShown();
        f->TestTables->click();
        EXPECT_EQ(ui::script::shown(), c.shown);
        // An empty text begins with its terminating zero, which reads as false here: the case
        // expects no database.
        if (*c.su) {
            const QString stored = scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString();
            EXPECT_TRUE(password::verify(stored, QString::fromLatin1(c.su)));
            exec(QStringLiteral("drop table HospitalM"));  // the next case starts on an empty database again
        } else {
            // Holds only while no earlier case has created the tables, since dropping UserMaster
            // and HospitalM leaves the others standing. Cases that end with Cancel therefore have
            // to come before those that succeed.
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table'")).toInt(), 0);
        }
    }
}

TEST_F(SetupOnEmptyDatabase, StartingNumberBoxesTakeTheirNumericValue)
{
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
    // Blanks are passed over even between digits, so " 1 5" reads as 15. Reading ends at the first
    // letter, so "12abc" gives 12, and an empty box gives 0.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"12abc", "12"}, {"", "0"}, {" 1 5", "15"}, {"10001", "10001"}};
    for (const auto& c : cases) {
        f->FReceiptNo->setText(QString::fromLatin1(c.typed));
        // setText does not send this signal; the test sends it as leaving the box would.
        emit f->FReceiptNo->editingFinished();
        EXPECT_EQ(f->FReceiptNo->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(SetupOnEmptyDatabase, StartingNumberTooLargeToReadIsReportedAndNothingRuns)
{
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
    // Beyond the range of a double, which ends near 1.8e308, so there is no number to put back and
    // the typed text stays in the box.
    f->FRFCode->setText(QStringLiteral("1e999"));
    emit f->FRFCode->editingFinished();
    EXPECT_EQ(ui::script::last(), QStringLiteral("ERROR No.: 6\nOverflow"));
    EXPECT_EQ(f->FRFCode->text(), QStringLiteral("1e999"));
    ui::script::clearShown();
    f->TestTables->click();
    // The click reads the box again and stops there: this is the only box shown, so not even su's
    // password was asked for.
    EXPECT_EQ(ui::script::shown(), QStringList{"ERROR No.: 6\nOverflow"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table'")).toInt(), 0);
}

TEST_F(SetupOnEmptyDatabase, FailingUpdateIsReportedWithItsPositionAndChangesNothing)
{
    // A table of the program's name that the program did not make (its
    // columns are not the program's): Update takes it neither for its own
    // nor puts seeds into it.
    exec(QStringLiteral("create table VisitM (Active char(1))"));
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
    // The password is settled before the statements run, so the answers are needed although the
    // update is going to fail.
    ui::script::input(QStringLiteral("Su#1"));
    ui::script::input(QStringLiteral("Su#1"));
    f->TestTables->click();
    const QString shown = ui::script::last();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Statement 33 failed: The database already holds a table VisitM, and "
                                                "it is not the program's own: its columns are (Active) where the "
                                                "program's are (Active, Code, ICode, Name)."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Nothing was changed; the database stays at version 0."))) << shown.toStdString();
    // The failure at statement 33 leaves nothing behind from the statements before it: the one
    // table is the VisitM made at the top of this test.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table'")).toInt(), 1);
}

// --- maintenance on a set-up database ---

class Maintenance : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        // "Initial Setup" is the right that opens purge and drop; a test that needs a user without
        // it logs in again over this one.
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("Initial Setup")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }
    // The name must match in full, or LabM would also find LabM1. A failed ASSERT leaves only this
    // helper: the calling test is marked as failed but goes on with the selection it had.
    void select(schema::F_InitialSetup* f, const QString& table)
    {
        const auto items = f->LDeletefiles->findItems(table, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        f->LDeletefiles->setCurrentItem(items[0]);
    }
};

TEST_F(Maintenance, PurgeRemovesOnlyTheSupersededRowsOfTheChosenTable)
{
    // Eight rows that differ only in Active. The purge takes F and leaves the other seven, the
    // transitional P among them.
    for (const char* a : {"T", "F", "P", "M", "S", "D", "1", "5"})
        exec(QStringLiteral("insert into QueryM values (?, 'X', 1, 'BED CALCULATE', 'select 1', '', 1)"), {QString::fromLatin1(a)});
    // A superseded row in a table that is not chosen; it is still there after the purge of QueryM.
    exec(QStringLiteral("insert into VisitM values ('F', 'X', 9, 'Old Visit')"));
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
    EXPECT_TRUE(f->LDeletefiles->isEnabled());
    select(f, QStringLiteral("QueryM"));
    f->LDeletefiles->setFocus();
    // Goes through the list's own key handling, as a user's Enter does; further down purgeSelected
    // is called directly.
    QTest::keyClick(f->LDeletefiles, Qt::Key_Return);
    EXPECT_EQ(rowsOf(QStringLiteral("select Active from QueryM order by Active")),
              (QStringList{"1", "5", "D", "M", "P", "S", "T"}));
    EXPECT_EQ(f->FDel->text(), QStringLiteral("File ..QueryM Cleaned up "));
    EXPECT_EQ(f->LDeletefiles->currentItem()->text(), QStringLiteral("RegD"));  // the next table, ready for Enter
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from VisitM where Active = 'F'")).toInt(), 1);

    select(f, QStringLiteral("WardM"));  // the last table keeps the selection
    f->purgeSelected();
    EXPECT_EQ(f->LDeletefiles->currentItem()->text(), QStringLiteral("WardM"));
}

// Only a highlighted table is purged: Enter in the list reached by the
// keyboard, or on a table whose highlight was taken off, purges nothing.
TEST_F(Maintenance, EnterWithNoTableHighlightedPurgesNothing)
{
    // AppointM is the first table of the list, the row a list view can make current when Tab
    // enters it without highlighting it. If Enter went by the current row, this superseded row
    // would be lost.
    exec(QStringLiteral("insert into AppointM (Active, Code, ICode) values ('F', 'X', 1)"));
    exec(QStringLiteral("insert into QueryM values ('F', 'X', 1, 'BED CALCULATE', 'select 1', '', 1)"));
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
    f->LDeletefiles->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->LDeletefiles, Qt::Key_Return);
    select(f, QStringLiteral("QueryM"));
    QTest::keyClick(f->LDeletefiles, Qt::Key_Space, Qt::ControlModifier);  // the highlight off
    // Makes sure of the situation under test: QueryM is still the current row but no longer
    // selected.
    ASSERT_FALSE(f->LDeletefiles->currentItem()->isSelected());
    QTest::keyClick(f->LDeletefiles, Qt::Key_Return);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppointM")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from QueryM where Active = 'F'")).toInt(), 1);
    // The label still ends without a table name, so no purge was reported either.
    EXPECT_EQ(f->FDel->text(), QStringLiteral("File .."));
}

TEST_F(Maintenance, DropKeepsReportsAndSettingsAndAnUpdateRebuildsTheRest)
{
    // This row and the two below stand in the three tables that the drop spares; they show later
    // that the contents survive and not just the tables.
    exec(QStringLiteral("insert into SystemC values ('T', 'INS', 1, 'REGPRN', 'S', 0, 'Reg Card', '', 'su', ?, '10:00:00')"),
         {QDate(2026, 12, 1)});
    exec(QStringLiteral("insert into ReportM (Active, Code, Icode, Section, Name) values ('T', 'R', 1, 'SYSTEM', 'OP Receipt')"));
    exec(QStringLiteral("insert into ReportD (Active, Code, ICode, Name) values ('T', 'R', 1, 'OP Receipt')"));
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");

    ui::script::answer(ui::Answer::Cancel);
    f->BAdvanced->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("Drop Aborted...."));
    // In LIKE the underscore stands for any one character, so this leaves out the tables whose
    // names go on after RegM, which belong to the trigram search, but still counts RegM itself.
    // What remains are the 60 tables of the screen's list.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name not like 'RegM_%'")).toInt(), 60);

    ui::script::answer(ui::Answer::Ok);
    f->BAdvanced->click();
    EXPECT_EQ(ui::script::shown().last(),
              QStringLiteral("WARNING! - Drop all tables except those which are used by Reports and System Settings"));
    // Asked without that exclusion, so it also proves that the trigram tables are gone together
    // with RegM.
    EXPECT_EQ(rowsOf(QStringLiteral("select name from sqlite_master where type = 'table' order by name")),
              (QStringList{"ReportD", "ReportM", "SystemC"}));
    EXPECT_EQ(f->skippingLines(), (QStringList{"Skipping ReportD", "Skipping ReportM", "Skipping SystemC"}));
    // The counter starts at 0, so WardM, the last of the 60 tables, is number 59; the skipped
    // tables keep their numbers.
    EXPECT_EQ(f->FDel->text(), QStringLiteral(" 59 - Dropping table WardM"));
    {
        db::OpenScope r(R());
        // Three tables are still there, yet the version is 0: the next update treats the database
        // as new and asks for su's password again.
        EXPECT_EQ(schema::storedVersion(*r), 0);
    }

    ui::script::input(QStringLiteral("Su#1"));
    ui::script::input(QStringLiteral("Su#1"));
    f->TestTables->click();
    // A new database: the version, then what to do next.
    EXPECT_EQ(ui::script::shown().value(ui::script::shown().size() - 2), QStringLiteral("Current Version 112"));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("The new database is ready.")));
    // The drop took the search's trigram indexes with RegM; the update made them anew.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where name like 'RegM_%' and type in ('table', 'trigger')")).toInt(), 24);
    // The 24 counted before this are eight for each of RegMName, RegMPhone and RegMAdd1: the
    // triggers _ai, _ad and _au, and five tables. They are kept out of the 60 here.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name not like 'RegM_%'")).toInt(), 60);
    // The spared rows come through the update unchanged, and the one ReportM row is neither lost
    // nor doubled. MenuM was dropped, so its 32 rows are freshly seeded.
    EXPECT_EQ(schema::RSystemString(QStringLiteral("REGPRN")), QStringLiteral("Reg Card"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportM")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MenuM")).toInt(), 32);
}

TEST_F(Maintenance, UserWithoutTheRightGetsUpdateOnly)
{
    tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("Patient Search")});
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
    EXPECT_FALSE(f->BAdvanced->isEnabled());
    f->dropAll();  // even when reached without the button
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name not like 'RegM_%'")).toInt(), 60);
}

TEST_F(Maintenance, LoadShowsTheStoredVersion)
{
    auto* f = open<schema::F_InitialSetup>("F_InitialSetup");
    // The wording tells the cases apart: "Current Version is :" for a version found at opening,
    // "Latest Version is :" after an update.
    EXPECT_EQ(f->FVer->text(), QStringLiteral("Current Version is : 112"));
}

// --- configuration lookups ---

class ConfigLookups : public tst::SchemaDbTest {
protected:
    // Writes a line straight into SystemC, past the screen and its checks, so a test can store
    // other Active marks, untrimmed texts and numbers with a fraction.
    void row(const char* active, int icode, const char* key, const char* type, double n, const char* s, const char* q)
    {
        exec(QStringLiteral("insert into SystemC values (?, 'INS', ?, ?, ?, ?, ?, ?, 'su', ?, '10:00:00')"),
             {QString::fromLatin1(active), icode, QString::fromLatin1(key), QString::fromLatin1(type), n,
              QString::fromLatin1(s), QString::fromLatin1(q), QDate(2026, 12, 1)});
    }
};

TEST_P(ConfigLookups, NumbersRoundHalfToEvenAndMissingKeysGiveDefaults)
{
    // A half goes to the even neighbour: 2.5 to 2, 3.5 to 4 and -1.5 to -2. 32767.4 still rounds
    // to the largest value an int16_t can hold.
    const struct {
        const char* key;
        double stored;
        int16_t read;
    } cases[] = {{"HALF", 2.5, 2}, {"HALF2", 3.5, 4}, {"NEG", -1.5, -2}, {"SEVEN", 7.4, 7}, {"TOP", 32767.4, 32767}};
    int i = 0;
    for (const auto& c : cases)
        row("T", ++i, c.key, "N", c.stored, "", "");
    // A second loop, so that all the rows are in place and each key has to be picked out from
    // among the others.
    for (const auto& c : cases)
        EXPECT_EQ(schema::RSystemNumeric(QString::fromLatin1(c.key)), c.read) << c.key;

    row("T", ++i, "BIG", "N", 32767.5, "", "");
    // 32767.5 rounds to 32768, one more than the return type holds; the lookup throws and does not
    // wrap round to a negative number.
    EXPECT_THROW(schema::RSystemNumeric(QStringLiteral("BIG")), rt::OverflowError);

    row("P", ++i, "OLD", "S", 9, "old value", "select 1");
    row("F", ++i, "OLD", "S", 9, "older value", "select 2");
    // OLD exists only in a transitional and a superseded row. The lookups take active rows alone,
    // so it gives the same defaults as a key that was never stored: an empty text or 0.
    EXPECT_EQ(schema::RSystemString(QStringLiteral("OLD")), QString());
    EXPECT_EQ(schema::RSystemNumeric(QStringLiteral("OLD")), 0);
    EXPECT_EQ(schema::RSystemQuery(QStringLiteral("OLD")), QString());
    EXPECT_EQ(schema::RSystemString(QStringLiteral("NOSUCHKEY")), QString());
}

TEST_P(ConfigLookups, TextsComeBackTrimmedWhateverTheType)
{
    row("T", 1, "REGSPECIAL1", "S", 0, "  Blood Group  ", "");
    row("T", 2, "REGSPECIAL2", "S", 0, "    ", "");
    row("T", 3, "OPREG", "Q", 0, "", "  select 100, 50 from VisitM  ");
    EXPECT_EQ(schema::RSystemString(QStringLiteral("REGSPECIAL1")), QStringLiteral("Blood Group"));
    EXPECT_EQ(schema::RSystemString(QStringLiteral("REGSPECIAL2")), QString());
    EXPECT_EQ(schema::RSystemQuery(QStringLiteral("OPREG")), QStringLiteral("select 100, 50 from VisitM"));
    // Each function reads its own column, so a line that holds only a query gives an empty string
    // here, not the query's text.
    EXPECT_EQ(schema::RSystemString(QStringLiteral("OPREG")), QString());
}

TEST_P(ConfigLookups, LookupFailsWhenTheCallerHoldsTheConnection)
{
    db::OpenScope r(R());
    // The lookup opens the connection itself, and that fails while the scope above is alive.
    // Callers have to end their own OpenScope before they ask for a setting.
    EXPECT_THROW(schema::RSystemString(QStringLiteral("REGPRN")), db::DbError);
}

TEST_ON_BOTH_ENGINES(ConfigLookups);

// --- System Settings screen ---

class SettingsScreen : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("System Settings")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }
    // The keys go to whichever cell is current, so row and column are set first. Unlike
    // setTextMatrix, this passes through the grid's own typing rules, such as the limit of 40
    // characters.
    void type(ui::FlexGrid* g, int row, int col, const QString& text)
    {
        g->setRow(row);
        g->setCol(col);
        g->setFocus();
        QTest::keyClicks(g, text);
    }
};

TEST_F(SettingsScreen, EmptyTableShowsNineNumberedBlankLines)
{
    auto* f = open<schema::Settings>("Settings");
    // Row 0 holds the headings, so ten rows make nine lines; column 0 holds the line numbers.
    ASSERT_EQ(f->Fgrid->rows(), 10);
    EXPECT_EQ(f->Fgrid->cols(), 6);
    EXPECT_EQ(f->Fgrid->textMatrix(0, 5), QStringLiteral("Q.Query"));
    EXPECT_EQ(f->Fgrid->textMatrix(9, 0), QStringLiteral("9"));
    EXPECT_EQ(f->Fgrid->textMatrix(9, 1), QString());
    EXPECT_FALSE(f->LHelp->isVisible());
    EXPECT_EQ(f->LHelp->count(), 6);
    EXPECT_TRUE(f->LHelp->item(0)->text().startsWith(QStringLiteral("OPREG -Q- Will calculate")));
    EXPECT_EQ(f->LHelp->item(1)->text(), QStringLiteral("REGPRN -S- Print the Bill in the Report Name Specified"));
}

TEST_F(SettingsScreen, SaveRenumbersTheLinesAndKeepsTheOldRowsTransitional)
{
    exec(QStringLiteral("insert into SystemC values ('T', 'INS', 7, 'REGPRN', 'S', 0, 'Reg Card', '', 'old', ?, '10:00:00')"),
         {QDate(2026, 12, 1)});
    auto* f = open<schema::Settings>("Settings");
    ASSERT_EQ(f->Fgrid->rows(), 3);  // one stored line and a blank one
    EXPECT_EQ(f->Fgrid->textMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 4), QStringLiteral("Reg Card"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 0), QStringLiteral("2"));

    type(f->Fgrid, 2, 1, QStringLiteral("MAXBEDS"));
    type(f->Fgrid, 2, 2, QStringLiteral("N"));
    // Only the leading number is stored: 12abc becomes 12 in SCNumeric.
    type(f->Fgrid, 2, 3, QStringLiteral("12abc"));
    type(f->Fgrid, 2, 4, QStringLiteral("St. Mary's"));
    f->BSExit->click();
    // The old row turns from T to P and keeps its number, user and time. Both lines are written
    // anew as T with the numbers 1 and 2, also REGPRN, which nobody changed.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, SCKey, SCType, SCNumeric, SCString, SCQuery, UserID, DateUp, "
                                    "TimeUp from SystemC order by Active, Icode")),
              (QStringList{"P|INS|7|REGPRN|S|0|Reg Card||old|01/12/2026|10:00:00",
                           "T|INS|1|REGPRN|S|0|Reg Card||su|14/12/2026|09:15:30",
                           "T|INS|2|MAXBEDS|N|12|St. Mary's||su|14/12/2026|09:15:30"}));
    // BSExit saves and then closes the screen; save() further down leaves it open.
    EXPECT_EQ(ui::forms().find(QStringLiteral("Settings")), nullptr);

    // Opened again: the two rows and one more blank line; saving unchanged adds a blank row.
    f = open<schema::Settings>("Settings");
    // The heading, the two stored lines and one blank line.
    ASSERT_EQ(f->Fgrid->rows(), 4);
    f->save();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SystemC where Active = 'T'")).toInt(), 3);
    EXPECT_EQ(rowsOf(QStringLiteral("select SCKey, SCNumeric from SystemC where Active = 'T' and Icode = 3")), QStringList{"|0"});
}

TEST_F(SettingsScreen, TypingEditsTheCurrentCellUpToFortyCharacters)
{
    auto* f = open<schema::Settings>("Settings");
    type(f->Fgrid, 1, 1, QString(45, QLatin1Char('K')));
    EXPECT_EQ(f->Fgrid->textMatrix(1, 1), QString(40, QLatin1Char('K')));
    QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 1).size(), 39);
    // Escape takes away the 39 remaining characters at once, where Backspace took one.
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 1), QString());
}

TEST_F(SettingsScreen, CellEditorWritesIntoTheCellCurrentAtOk)
{
    auto* f = open<schema::Settings>("Settings");
    f->Fgrid->setRow(1);
    f->Fgrid->setCol(5);
    f->openCellEditor();
    EXPECT_TRUE(f->FTEditor->isVisible());
    EXPECT_TRUE(f->BTOK->isVisible());
    const QString query = QStringLiteral("select RegFee, ConsFee from DoctorTypeM where Name = 'Consultant' and Ward = 'OP'");
    f->FTEditor->setPlainText(query);
    f->Fgrid->setRow(2);  // another cell clicked before OK
    // The editor does not hold on to the cell it was opened from: OK writes to the cell current at
    // that moment, so row 2 gets the query and row 1 stays blank.
    f->BTOK->click();
    EXPECT_EQ(f->Fgrid->textMatrix(2, 5), query);
    EXPECT_EQ(f->Fgrid->textMatrix(1, 5), QString());
    EXPECT_FALSE(f->FTEditor->isVisible());

    f->openCellEditor();
    f->FTEditor->setPlainText(QStringLiteral("dropped"));
    f->BTCancel->click();
    // Cancel closes the editor without writing, so row 2 keeps the first query.
    EXPECT_EQ(f->Fgrid->textMatrix(2, 5), query);
}

TEST_F(SettingsScreen, LinesThatCannotBeStoredAreRefusedAndNothingIsWritten)
{
    exec(QStringLiteral("insert into SystemC values ('T', 'INS', 1, 'REGPRN', 'S', 0, 'Reg Card', '', 'su', ?, '10:00:00')"),
         {QDate(2026, 12, 1)});
    const struct {
        int col;
        QString text;
        QString message;
    } cases[] = {
        {5, QStringLiteral("delete from RegM"), QStringLiteral("Line 2: a query must be one SELECT statement. Nothing was saved.")},
        {5, QStringLiteral("select 1; delete from RegM"), QStringLiteral("Line 2: a query must be one SELECT statement. Nothing was saved.")},
        {2, QStringLiteral("NS"), QStringLiteral("Line 2: Type can hold at most 1 character (2 given). Nothing was saved.")},
        {3, QStringLiteral("1e999"), QStringLiteral("Line 2: the number is too large. Nothing was saved.")},
        {5, QStringLiteral("select ") + QString(250, QLatin1Char('x')),
         QStringLiteral("Line 2: Q.Query can hold at most 255 characters (257 given). Nothing was saved.")},
    };
    for (const auto& c : cases) {
        auto* f = open<schema::Settings>("Settings");
        // Written straight into the cells, because typing would stop at 40 characters and the last
        // case needs 257: the 7 of "select " and 250 more, two over the limit of 255.
        f->Fgrid->setTextMatrix(2, 1, QStringLiteral("OPREG"));
        f->Fgrid->setTextMatrix(2, c.col, c.text);
        EXPECT_FALSE(f->save());
        EXPECT_EQ(ui::script::last(), c.message);
        EXPECT_EQ(rowsOf(QStringLiteral("select Active, SCKey from SystemC")), QStringList{"T|REGPRN"});
        f->close();
        // Carries out the deletion of the closed screen now, since the test does not return to an
        // event loop between the cases. The next open then makes a new screen from the stored
        // lines.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SettingsScreen, HelpListAndItsTextView)
{
    auto* f = open<schema::Settings>("Settings");
    f->BHELP->click();
    EXPECT_TRUE(f->LHelp->isVisible());
    EXPECT_EQ(f->BHELP->text(), QStringLiteral("Hide Help"));
    EXPECT_TRUE(f->BDisplay->isVisible());
    // No entry has been picked yet, and the text view opens with the first one. The same button
    // closes the view again further down.
    f->BDisplay->click();
    EXPECT_TRUE(f->FTEditor->isVisible());
    EXPECT_TRUE(f->FTEditor->toPlainText().startsWith(QStringLiteral("OPREG -Q-")));
    f->LHelp->setCurrentRow(1);
    f->showHelpEntry(false);
    EXPECT_EQ(f->FTEditor->toPlainText(), QStringLiteral("REGPRN -S- Print the Bill in the Report Name Specified"));
    f->BDisplay->click();
    EXPECT_FALSE(f->FTEditor->isVisible());
    f->BHELP->click();
    EXPECT_FALSE(f->LHelp->isVisible());
    EXPECT_EQ(f->BHELP->text(), QStringLiteral("HELP"));
}

// --- hospital details ---

// A fee query is saved exactly when the run of stored queries takes it, a
// common table expression included, on either engine: the screen checks
// with the run's own test.
class SettingsQueries : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("System Settings")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
};

TEST_P(SettingsQueries, QueryIsSavedExactlyWhenTheStoredQueriesRunTakesIt)
{
    // The first two run: one starts with a common table expression, the other with a comment line
    // before its select. The third is no select, and the fourth hides a second statement behind
    // one.
    const QString texts[] = {
        QStringLiteral("with fee as (select 12 as reg, 78 as cons) select reg, cons from fee"),
        QStringLiteral("-- by type\nselect 10, 20"),
        QStringLiteral("delete from RegM"),
        QStringLiteral("select 1; delete from RegM"),
    };
    int saved = 0;
    for (const QString& text : texts) {
        // The expected answer is taken from the run itself and not written down per text, so the
        // screen is held to the very rule the run applies.
        bool runs = true;
        try {
            // The scope lies inside the try block, so the connection is free again before the
            // screen opens and saves.
            db::OpenScope r(db::D().R());
            db::executeStoredSelect(*r, text);
        } catch (const db::DbError&) {
            runs = false;
        }
        auto* f = open<schema::Settings>("Settings");
        const int line = f->Fgrid->rows() - 1;  // the blank line below the stored ones
        f->Fgrid->setFocus();
        for (const auto& [col, typed] : {std::pair{1, QStringLiteral("OPREG")}, std::pair{2, QStringLiteral("Q")}}) {
            f->Fgrid->setRow(line);
            f->Fgrid->setCol(col);
            QTest::keyClicks(f->Fgrid, typed);
        }
        f->Fgrid->setRow(line);
        f->Fgrid->setCol(5);
        // A double click opens the editor on this cell. visualRect gives the cell's place in the
        // coordinates of the viewport, which is the widget that receives the mouse event.
        const QRect cell = f->Fgrid->visualRect(f->Fgrid->model()->index(line, 5));
        QTest::mouseDClick(f->Fgrid->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(f->FTEditor->isVisible());
        const QStringList lines = text.split(QLatin1Char('\n'));
        // A line break is typed as Return between two lines, with none before the first, so the
        // stored query has to equal the original text, line break included.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i)
                QTest::keyClick(f->FTEditor, Qt::Key_Return);
            QTest::keyClicks(f->FTEditor, lines[i]);
        }
        f->BTOK->click();
        // Whatever box appears from here on belongs to this save; none at all means that the query
        // was taken.
        ui::script::clearShown();
        f->BSExit->click();
        EXPECT_EQ(ui::script::shown().isEmpty(), runs) << text.toStdString();
        if (runs)
            ++saved;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from SystemC where Active = 'T' and SCKey = 'OPREG'")).toInt(),
                  saved)
            << text.toStdString();
        // A refused save leaves the screen open with its line, so it is closed without saving;
        // after a good save BSExit has already closed it.
        if (!runs)
            f->BExit->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Pins the count, which goes 1, 2, 2, 2 over the four texts. Otherwise the test would also
    // pass if run and screen both refused everything.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(rowsOf(QStringLiteral("select SCQuery from SystemC where Active = 'T' and SCKey = 'OPREG' order by Icode")),
              (QStringList{texts[0], texts[1]}));
}

TEST_ON_BOTH_ENGINES(SettingsQueries);

class HospitalDetailsScreen : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        // This login lacks "Initial Setup", which the screen's own work does not need but its
        // Initialise button does.
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("Hospital Details")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }
};

TEST_F(HospitalDetailsScreen, ApplyWritesTheIdentityRowAndKeepsTheOldOneTransitional)
{
    auto* f = open<schema::HospitalDetails>("HospitalDetails");
    EXPECT_TRUE(f->FName->text().isEmpty());
    EXPECT_EQ(f->FVer->text(), QStringLiteral("Version Updated Till :112"));

    f->FName->setText(QStringLiteral("St. Mary's Hospital"));
    f->Fadd1->setText(QStringLiteral("12 Hill Road"));
    f->Fadd2->setText(QStringLiteral("Kottayam"));
    f->FEmail->setText(QStringLiteral("desk@stmarys.example"));
    ui::script::answer(ui::Answer::Cancel);
    f->BOK->click();
    // The question itself is the last box: after Cancel no message follows, nothing is written and
    // the screen stays open with the typed texts.
    EXPECT_EQ(ui::script::last(), QStringLiteral("Should Apply only if Database has been Connected and Initialised"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from HospitalM where Active in ('T', 'P')")).toInt(), 0);
    EXPECT_TRUE(f->isVisible());

    ui::script::answer(ui::Answer::Ok);
    f->BOK->click();
    // The fields that the test left alone are stored too, as Phone, ReportName, Reportadd1 and
    // Reportadd2.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from HospitalM where Active = 'T'")),
              QStringList{"T|St. Mary's Hospital|12 Hill Road|Kottayam|Phone|desk@stmarys.example|ReportName|Reportadd1|"
                          "Reportadd2|09:15:30|14/12/2026|1|11"});

    f = open<schema::HospitalDetails>("HospitalDetails");
    EXPECT_EQ(f->FName->text(), QStringLiteral("St. Mary's Hospital"));
    f->FName->setText(QStringLiteral("St. Mary's Medical Centre"));
    f->apply();
    // The row written first has turned from T to P, so one active identity row remains however
    // often the details are applied.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Name from HospitalM where Active in ('T', 'P') order by Active")),
              (QStringList{"P|St. Mary's Hospital", "T|St. Mary's Medical Centre"}));
    EXPECT_EQ(f->FName->maxLength(), 40);
}

TEST_F(HospitalDetailsScreen, InitialiseOpensTheSetupScreenOnlyWithItsRight)
{
    auto* f = open<schema::HospitalDetails>("HospitalDetails");
    // Holding "Hospital Details" alone is not enough to open the setup screen.
    tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("Hospital Details")});
    f->BInitialise->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("You have no right to open the Initial Setup."));
    EXPECT_EQ(ui::forms().find(QStringLiteral("F_InitialSetup")), nullptr);

    // The right is read at the click: a later login that holds it opens the screen.
    tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("Hospital Details"), QStringLiteral("Initial Setup")});
    // Drops the refusal shown above, so that the empty list below speaks for the second click
    // alone.
    ui::script::clearShown();
    f->BInitialise->click();
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_NE(ui::forms().find(QStringLiteral("F_InitialSetup")), nullptr);
    Session::logout();
}

}  // namespace
