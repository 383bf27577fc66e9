// Creating, seeding and upgrading the database from the ordered statement
// list, on both engines.
#include "support/schemadb.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/password.h"
#include "guard/pgguard.h"
#include "guard/registration.h"
#include "guard/storedsql.h"
#include "schema/maintenance.h"
#include "schema/statements.h"

#include <QCoreApplication>
#include <QSet>

using tst::rowsOf;
using tst::scalar;

namespace {

std::vector<schema::Statement> programList(db::Connection& c, double receipt = 10001, double patient = 1001)
{
    schema::SeedValues s;
    s.today = Clock::today();
    s.now = Clock::time();
    s.currentUser = QStringLiteral("admin");
    s.receiptStart = receipt;
    s.patientStart = patient;
    s.masterPasswordHash = tst::digestOf(QStringLiteral("master"));
    s.suPasswordHash = tst::digestOf(QString());
    return schema::statementList(c.dialect(), s);
}

int tableCount()
{
    db::OpenScope r(db::D().R());
    // The program's tables; on SQLite the search's trigram indexes keep
    // tables of their own (RegMName, RegMPhone, RegMAdd1 and their shadow
    // tables, all named RegM and more), which are not counted.
    const QString sql = r->dialect().engine == db::Engine::SQLite
                            ? QStringLiteral("select count(*) from sqlite_master where type = 'table' and name not like 'RegM_%'")
                            : QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema()");
    return int(r->execute(sql).number(0));
}

schema::UpdateResult update(std::vector<schema::Statement> list)
{
    db::OpenScope r(db::D().R());
    return schema::updateDatabase(*r, list);
}

int version()
{
    db::OpenScope r(db::D().R());
    return schema::storedVersion(*r);
}

class SchemaUpdate : public tst::DbTest {};

TEST_P(SchemaUpdate, EmptyDatabaseGetsEveryTableAndTheSeeds)
{
    EXPECT_EQ(version(), 0);
    std::vector<schema::Statement> list;
    {
        db::OpenScope r(R());
        list = programList(*r);
    }
    ASSERT_EQ(int(list.size()), schema::SchemaVersion);
    const schema::UpdateResult res = update(list);
    ASSERT_TRUE(res.ok) << res.failedPosition << ": " << res.error.toStdString();
    EXPECT_EQ(tableCount(), 60);
    EXPECT_EQ(scalar(QStringLiteral("select security from hospitalm where name = 'Zem Security Setup'")).toString().trimmed(),
              QStringLiteral("112"));
    EXPECT_EQ(version(), 112);

    const QStringList rights{
        "Patient Search", "Pharmacy Billing", "IP Transfer", "IP Discharge", "Doctor Master", "Ward Master", "Bed Master",
        "Stores Master", "Services Master", "Department Master", "Doctor Type Master", "Initial Setup", "User Master",
        "Menu Master", "IP Patient Status", "Lab Master", "Patient Registration", "New Appointment", "Hospital Details",
        "Mail Box", "Service Lab", "IP Doctor Visit", "Ward Medicine", "Patient Registration A", "Lab Report",
        "Doctor List", "OP Registration", "IP Registration", "Doctors Module", "Service and Lab", "System Settings",
        "Payments and Receipts"};
    QStringList expectedRights;
    for (const QString& r : rights)
        expectedRights << QStringLiteral("T|INS|1|%1|T|T||14/12/2026").arg(r);
    QStringList stored = rowsOf(QStringLiteral("select * from MenuM"));
    std::sort(stored.begin(), stored.end());
    std::sort(expectedRights.begin(), expectedRights.end());
    EXPECT_EQ(stored, expectedRights);

    EXPECT_EQ(rowsOf(QStringLiteral("select * from VisitM order by ICode")),
              (QStringList{"T|RR1|1|First Visit", "T|RR1|2|Second Visit", "T|RR1|3|Emergency Visit", "T|RR1|4|Night Visit",
                           "T|RR1|5|OT Visit"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from LabsTypeM order by ICode")),
              (QStringList{"T|ZEM|1|1.Haematology|1|ZEM|14/12/2026|09:15:30",
                           "T|ZEM|2|2.BioChemistry|2|ZEM|14/12/2026|09:15:30",
                           "T|ZEM|3|3.Clinical BioChemistry|3|ZEM|14/12/2026|09:15:30"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, Name, PPassword, Department from UserMaster")),
              QStringList{"T|UPD|0|su||"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, UserName, Name, Button, BVisible, BEnable, Dateup from UserMenuM order by Name")),
              (QStringList{"T|SU|1|su|Hospital Details||T|T|14/12/2026", "T|SU|1|su|Initial Setup||T|T|14/12/2026",
                           "T|SU|1|su|User Master||T|T|14/12/2026"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Name, Add1, Add2, Phone, ReportName, ReportAdd1, ReportAdd2, ReportPhone, "
                                    "dt, Security, CRC from HospitalM order by Active, Name")),
              (QStringList{"1|Zem Security Setup|Auto Update Developed|by Zem for Security Resons|20041228|R1|R1|R3|R4|14/12/2026|112|11",
                           "5|Registration|Change CRC [1 - True or 0 - False]|Print Out|20050217|R1|R1|R3|R4|14/12/2026|0|0",
                           "5|Ward Medicine|Change CRC [1 - True or 0 - False]|Print Out|20050217|R1|R1|R3|R4|14/12/2026|0|0"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select * from SectionM")),
              QStringList{"T|INS|1|CASH|ALL|Updated by System|admin|14/12/2026|09:15:30"});
    const QString qry = scalar(QStringLiteral("select reportqry from ReportQryM where ModuleName = 'OPREG'")).toString();
    EXPECT_TRUE(qry.startsWith(QStringLiteral("select 'OP Cash Receipt' "))) << qry.toStdString();
    if (engine() == tst::Engine::SQLite) {
        EXPECT_EQ(qry, QStringLiteral("select 'OP Cash Receipt' "));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, ReceiptNo, RFCode from LedgerM")),
              QStringList{"S|SETUP|0|10001|<null>"});
    for (const char* empty : {"SystemC", "ReportM", "ReportD", "QueryM"})
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(empty))).toInt(), 0) << empty;

    // No password is kept in the clear: the master password's stored form is a digest.
    const QString pwd = scalar(QStringLiteral("select pwd from SUPwdM")).toString().trimmed();
    EXPECT_TRUE(password::isCurrentDigest(pwd)) << pwd.toStdString();
    EXPECT_TRUE(password::verify(pwd, QStringLiteral("master")));
    EXPECT_FALSE(password::verify(pwd, QStringLiteral("Master")));
}

TEST_P(SchemaUpdate, StartingNumbersReachTheirSeedRows)
{
    {
        db::OpenScope r(R());
        ASSERT_TRUE(schema::updateDatabase(*r, programList(*r, 20000, 5000)).ok);
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, ReceiptNo, RFCode from LedgerM")).value(0).split(QLatin1Char('|')),
              (QStringList{"S", "SETUP", "0", "20000", "<null>"}));
    QStringList reg = rowsOf(QStringLiteral("select * from RegM")).value(0).split(QLatin1Char('|'));
    ASSERT_EQ(reg.size(), 32);
    EXPECT_EQ(reg.mid(0, 3), (QStringList{"S", "SETUP", "5000"}));
    EXPECT_EQ(reg.mid(3).count(QStringLiteral("<null>")), 29);
}

TEST_P(SchemaUpdate, DatabaseBehindRunsOnlyThePendingPositions)
{
    std::vector<schema::Statement> list;
    {
        db::OpenScope r(R());
        list = programList(*r);
    }
    std::vector<schema::Statement> first94(list.begin(), list.begin() + 94);
    ASSERT_TRUE(update(first94).ok);
    EXPECT_EQ(version(), 94);
    EXPECT_EQ(tableCount(), 49);

    const schema::UpdateResult res = update(list);
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    EXPECT_EQ(res.fromVersion, 94);
    EXPECT_EQ(version(), 112);
    EXPECT_EQ(tableCount(), 60);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MenuM")).toInt(), 32);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from VisitM")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from HospitalM")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SectionM")).toInt(), 1);

    // At the program's version an update changes nothing.
    const schema::UpdateResult again = update(list);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MenuM")).toInt(), 32);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from HospitalM")).toInt(), 3);
}

TEST_P(SchemaUpdate, StatementFailingMidRunLeavesTheDatabaseAsItWas)
{
    std::vector<schema::Statement> list;
    {
        db::OpenScope r(R());
        list = programList(*r);
    }
    ASSERT_TRUE(update(std::vector<schema::Statement>(list.begin(), list.begin() + 94)).ok);
    list[104].sql = QStringLiteral("insert into NoSuchTable values (1)");  // position 105
    const schema::UpdateResult res = update(list);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.failedPosition, 105);
    EXPECT_FALSE(res.error.isEmpty());
    EXPECT_EQ(version(), 94);
    EXPECT_EQ(tableCount(), 49);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from HospitalM")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MenuM")).toInt(), 29);
}

// A table under the name of a table that Update is to make, which the
// program did not make (another program's, or one an administrator's stored
// statement made before the guard refused such names): Update does not take
// it for its own, says what it found and changes nothing. A table of the
// program's own making is taken as it is.
TEST_P(SchemaUpdate, ATableUnderAProgramTablesNameIsNotTakenForTheProgramsOwn)
{
    std::vector<schema::Statement> list;
    {
        db::OpenScope r(R());
        list = programList(*r);
    }
    ASSERT_TRUE(update(std::vector<schema::Statement>(list.begin(), list.begin() + 94)).ok);
    int position = 95;
    while (list[size_t(position - 1)].createsTable.isEmpty())
        ++position;
    const QString table = list[size_t(position - 1)].createsTable;
    struct Case {
        QString made;      // how the table came to be there
        QString owner;     // PostgreSQL: the role it is given; empty: the program's
        QString found;     // what Update says; empty: it takes the table
    };
    std::vector<Case> cases{
        {QStringLiteral("create table %1 (Active char(1), Spy integer)").arg(table), {},
         QStringLiteral("its columns are (%1) where the program's are (")
             .arg(engine() == tst::Engine::SQLite ? QStringLiteral("Active, Spy") : QStringLiteral("active, spy"))},
        {list[size_t(position - 1)].sql, {}, {}},
    };
    if (engine() == tst::Engine::PostgreSQL)
        cases.insert(cases.begin(), {list[size_t(position - 1)].sql, db::guard::writerRole(),
                                     QStringLiteral("it belongs to corvalenta_writer, the role of the administrators' "
                                                    "stored statements, which made it")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made.toStdString());
        tst::exec(c.made);
        if (!c.owner.isEmpty())
            tst::exec(QStringLiteral("alter table %1 owner to %2").arg(table, c.owner));
        const schema::UpdateResult res = update(list);
        if (c.found.isEmpty()) {
            EXPECT_TRUE(res.ok) << res.error.toStdString();
            EXPECT_EQ(res.skipped, QStringList{table});
            EXPECT_EQ(version(), 112);
            break;
        }
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(res.failedPosition, position);
        EXPECT_TRUE(res.error.startsWith(QStringLiteral("The database already holds a table %1, and it is not the "
                                                        "program's own: %2").arg(table, c.found)))
            << res.error.toStdString();
        EXPECT_EQ(version(), 94);
        EXPECT_EQ(tableCount(), 50);
        tst::exec(QStringLiteral("drop table %1").arg(table));
    }
}

TEST_P(SchemaUpdate, StartingNumbersHaveNoEffectOnADatabaseAlreadySeeded)
{
    std::vector<schema::Statement> first, later;
    {
        db::OpenScope r(R());
        first = programList(*r);
        later = programList(*r, 20000, 5000);
    }
    ASSERT_TRUE(update(first).ok);
    ASSERT_TRUE(update(later).ok);
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo from LedgerM")), QStringList{"10001"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode from RegM")), QStringList{"1001"});
}

TEST_P(SchemaUpdate, ReservedColumnNameIsWrittenAndReadBack)
{
    tst::createSchema();
    db::OpenScope r(R());
    r->execute(QStringLiteral("insert into IPBill (Active, \"Group\") values ('T', 'Ward Charges')"));
    EXPECT_EQ(r->execute(QStringLiteral("select \"Group\" from IPBill")).text(0), QStringLiteral("Ward Charges"));
}

TEST_P(SchemaUpdate, MissingVersionRowReadsAsZero)
{
    tst::createSchema();
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("delete from HospitalM where Active = '1'"));
    }
    EXPECT_EQ(version(), 0);
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("drop table HospitalM"));
    }
    EXPECT_EQ(version(), 0);
}

TEST_P(SchemaUpdate, StoredVersionIsReadAsANumberRounded)
{
    tst::createSchema();
    const struct {
        const char* stored;
        int read;
    } cases[] = {{"112", 112}, {"112.5", 112}, {"113", 113}, {"94abc", 94}, {"", 0}, {" 57 ", 57}};
    for (const auto& c : cases) {
        {
            db::OpenScope r(R());
            r->execute(QStringLiteral("update HospitalM set Security = ? where Name = 'Zem Security Setup'"),
                       {QString::fromLatin1(c.stored)});
        }
        EXPECT_EQ(version(), c.read) << c.stored;
    }
}

// On PostgreSQL the Update (run as the test cluster's superuser) makes the
// guard of stored texts: two roles that log in nowhere, the reader reading
// every table of the program but the passwords and failure counts, the
// writer changing all but the tables of users, rights and passwords, the
// journal and the hospital's rows with the version; the functions they run
// in, owned by them; the event triggers.
TEST_P(SchemaUpdate, UpdateMakesTheGuardThatStoredTextsRunUnder)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "a PostgreSQL role";
    tst::createSchema();
    EXPECT_EQ(rowsOf(QStringLiteral("select rolname, rolcanlogin, rolsuper, rolcreaterole, rolcreatedb, rolreplication, "
                                    "rolbypassrls from pg_roles where rolname like 'corvalenta\\_%' order by rolname")),
              (QStringList{"corvalenta_reader|0|0|0|0|0|0", "corvalenta_writer|0|0|0|0|0|0"}));
    const QString tables = QStringLiteral("from pg_class c where c.relnamespace = current_schema()::regnamespace "
                                          "and c.relkind = 'r' ");
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*) ") + tables), QStringList{"60"});
    // Tables read whole, and those read but for their secret columns.
    EXPECT_EQ(rowsOf(QStringLiteral("select string_agg(c.relname, ' ' order by c.relname) ") + tables +
                     QStringLiteral("and not has_table_privilege('corvalenta_reader', c.oid, 'select')")),
              QStringList{"masterm reportm supwdm usermaster usermasterd"});
    EXPECT_EQ(rowsOf(QStringLiteral("select a.attrelid::regclass, a.attname from pg_attribute a "
                                    "where a.attrelid in ('usermaster'::regclass, 'supwdm'::regclass, 'usermasterd'::regclass, "
                                    "'reportm'::regclass, 'masterm'::regclass) "
                                    "and a.attnum > 0 and not has_column_privilege('corvalenta_reader', a.attrelid, "
                                    "a.attnum, 'select') order by 1, 2")),
              (QStringList{"reportm|pwd", "reportm|supwd", "usermaster|password", "usermaster|ppassword",
                           "usermasterd|active", "usermasterd|code", "usermasterd|icode", "usermasterd|menu",
                           "usermasterd|name", "supwdm|pwd", "supwdm|userid", "masterm|screenpwd"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*) ") + tables +
                     QStringLiteral("and has_table_privilege('corvalenta_reader', c.oid, 'insert, update, delete, truncate')")),
                     QStringList{"0"});
    // Nor may the writer insert a row where the program continues a number.
    EXPECT_EQ(rowsOf(QStringLiteral("select string_agg(c.relname, ' ' order by c.relname) ") + tables +
                     QStringLiteral("and not has_table_privilege('corvalenta_writer', c.oid, 'insert')")),
              QStringList{"bedm hospitalm ippatientd labreportd labreportm ledgerm masterm prescripm regd regm reportm "
                          "supwdm usermaster usermasterd usermenum"});
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*) ") + tables +
                     QStringLiteral("and has_table_privilege('corvalenta_writer', c.oid, 'truncate, trigger, references')")),
              QStringList{"0"});
    EXPECT_EQ(rowsOf(QStringLiteral("select p.proname, p.prosecdef, r.rolname from pg_proc p join pg_roles r on r.oid = p.proowner "
                                    "where p.pronamespace = 'corvalenta_guard'::regnamespace and p.prosecdef order by p.proname")),
              (QStringList{"change|1|corvalenta_writer", "describe|1|corvalenta_reader", "read|1|corvalenta_reader"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select evtname, evtevent from pg_event_trigger order by 1")),
              (QStringList{"corvalenta_guard_command|ddl_command_start", "corvalenta_guard_table|ddl_command_end"}));
    // A second Update changes nothing and fails on nothing.
    db::OpenScope r(db::D().R());
    EXPECT_EQ(db::guard::prepareForProgram(*r), QStringList());
    EXPECT_EQ(db::guard::weakness(*r), QString());
    EXPECT_EQ(db::executeStoredSelect(*r, QStringLiteral("select count(*) from VisitM")).number(0), 5);
}

// A workstation that connects as a plain role that owns the program's
// tables, as the README recommends, on a database whose guard the previous
// version made (the role a member of the reader, the guard's schema the
// reader's): stored texts are refused, with a message that says what to
// run; the statements of --guard-sql, run by a superuser, make the guard
// sound; the plain role's own Update then makes its grants. Then stored
// texts run, and one that would end the other sessions of the same role
// ends none.
TEST_P(SchemaUpdate, APlainRoleRunsStoredTextsOnceTheGuardIsSound)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "a PostgreSQL role";
    tst::createSchema();
    tst::PlainRole plain(connectionString());
    tst::exec(QStringLiteral("grant corvalenta_reader to %1").arg(plain.name()));
    tst::exec(QStringLiteral("alter schema corvalenta_guard owner to corvalenta_reader"));
    {
        db::Connection workstation(QStringLiteral("workstation")), another(QStringLiteral("another"));
        workstation.setDataSource(plain.connectionString());
        another.setDataSource(plain.connectionString());
        db::OpenScope w(workstation), a(another);
        // The other session has spoken already, so that a statement meeting
        // it ended fails instead of running again on a new one.
        a->execute(QStringLiteral("select 1"));
        try {
            db::executeStoredSelect(*w, QStringLiteral("select count(*) from VisitM"));
            ADD_FAILURE() << "ran without a sound guard";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("may take the role of a stored text on"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("belongs to a role that could change it"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("--guard-sql"))) << e.description().toStdString();
        }
        // The administrator's statements, as --guard-sql prints them for this role.
        for (const QString& statement : db::guard::setupStatements(plain.name(), QStringLiteral("public"), schema::programTableNames()))
            db::guard::runSetupStatement(*db::OpenScope(db::D().R()), statement);
        w->close();
        workstation.disconnect();  // a new physical connection learns the guard anew
        w->open();
        EXPECT_EQ(db::guard::prepareForProgram(*w), QStringList());
        EXPECT_EQ(db::guard::weakness(*w), QString());
        EXPECT_EQ(db::executeStoredSelect(*w, QStringLiteral("select count(*) from VisitM")).number(0), 5);
        for (const QString& user : {QStringLiteral("current_user"), QStringLiteral("session_user")}) {
            try {
                db::executeStoredSelect(*w, QStringLiteral("select count(pg_terminate_backend(pid)), 0 from pg_stat_activity "
                                                           "where pid <> pg_backend_pid() and usename = ") + user);
            } catch (const db::DbError&) {
                // Refused: the reader may signal no session of another role.
            }
            try {
                db::executeStoredChange(*w, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                           "where pid <> pg_backend_pid() and usename = ") + user);
            } catch (const db::DbError&) {
            }
            EXPECT_EQ(a->execute(QStringLiteral("select 1")).number(0), 1) << user.toStdString();
        }
        // Nor does either role outlive the text.
        EXPECT_EQ(w->execute(QStringLiteral("select current_user")).text(0), plain.name());
        workstation.disconnect();
        another.disconnect();
    }
}

TEST_ON_BOTH_ENGINES(SchemaUpdate);

}  // namespace
