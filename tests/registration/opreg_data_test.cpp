// The out-patient visit's save and fee calculation without a window, on
// both engines, and many workstations saving visits at the same moment.
#include "opreg_fixture.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/settings.h"
#include "guard/storedsql.h"
#include "registration/opfees.h"
#include "registration/opreg_data.h"
#include "registration/psearch_data.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <thread>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

registration::OPVisit visit(int patient, bool credit, double regFee, double consult)
{
    registration::OPVisit v;
    v.patient = patient;
    v.name = QStringLiteral("P%1").arg(patient);
    v.company = QStringLiteral("General");
    v.ward = QStringLiteral("OPD-A");
    v.doctor = QStringLiteral("Rao");
    v.department = QStringLiteral("Cardiology");
    v.ailment = QStringLiteral("Fever");
    v.regFee = ledger::Cents::of(regFee);
    v.consult = ledger::Cents::of(consult);
    v.ageText = QStringLiteral("37 years");
    v.credit = credit;
    v.userId = QStringLiteral("clerk1");
    return v;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own, which the
// instantiation at the end runs on each engine.
class OPVisitSave : public tst::SchemaDbTest {};

TEST_P(OPVisitSave, CashAndCreditVisitsFollowTheirPostingSets)
{
    // A fixed moment is handed to the save, so the stored date and time can be compared exactly
    // instead of with the clock.
    const QDateTime at(QDate(2026, 12, 14), QTime(9, 15, 30));
    registration::OPSaved first, second;
    {
        db::OpenScope r(R());
        first = registration::saveOPVisit(*r, visit(1002, false, 50, 200), at);
        second = registration::saveOPVisit(*r, visit(1002, true, 0, 150.5), at);
    }
    // The two saves share one connection and follow each other, so both counters must move on by
    // one: receipts 10002 and 10003, episodes 1 and 2.
    EXPECT_EQ(first.receiptNo, 10002);
    EXPECT_EQ(first.episode, 1);
    EXPECT_EQ(second.receiptNo, 10003);
    EXPECT_EQ(second.episode, 2);
    // A visit posts two credits and two debits. The cash one credits OP 50 and Rao 200 and debits
    // CASH with the same sums; the credit one debits Sundary Debtors instead. A fee of 0 still
    // gets its pair of lines. Line numbers are pinned with their gaps: cash takes 2 to 5, credit
    // takes 7, 8, 11 and 12. Names and particulars are compared letter by letter, so a change of
    // spelling in the posting breaks this list.
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, Icode, DrCr, GLedger, Particulars, DrAmount, CrAmount from LedgerM "
                                    "where Active = 'T' order by Icode")),
              (QStringList{"10002|2|Cr|OP|Registraion Fee|0|50", "10002|3|Cr|Rao|Consultation|0|200",
                           "10002|4|Dr|CASH|Registraion Fee|50|0", "10002|5|Dr|CASH|Consultation|200|0",
                           "10003|7|Cr|OP|Registraion Fee|0|0", "10003|8|Cr|Rao|Consultation|0|150.5",
                           "10003|11|Dr|Sundary Debtors|Registraion Fee|0|0",
                           "10003|12|Dr|Sundary Debtors|Consultation|150.5|0"}));
    // The amount is the registration fee plus the consultation: 50 + 200 = 250, then 0 + 150.5.
    // AmountRecvd is expected to equal it for the credit visit too, and Age holds the bare number
    // 37 where the visit carried "37 years".
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, RFIcode, Amount, AmountRecvd, Age, Pstatus, Status, DOA from RegD "
                                    "order by ICode")),
              (QStringList{"1|1002|250|250|37|OP|D|14/12/2026", "2|1002|150.5|150.5|37|OP|D|14/12/2026"}));
    // TOA keeps the date as well as the time of day, so the whole moment is compared.
    EXPECT_EQ(scalar(QStringLiteral("select TOA from RegD where ICode = 1")).toDateTime(), at);
}

// A RegD row at the highest episode number a 32-bit column holds (as a
// report's statement line of an earlier version could insert one): each of
// the next two visits is refused in words and writes neither a receipt nor
// an episode. Before, both took episode -2147483648.
TEST_P(OPVisitSave, VisitsPastTheHighestEpisodeNumberAreRefusedInWords)
{
    // The row is inactive ('F') on purpose: its number still counts as taken when the next episode
    // number is worked out. 2147483647 is the largest signed 32-bit value, so one more does not
    // fit.
    exec(QStringLiteral("insert into RegD (Active, code, ICode, RFIcode) values ('F', 'REG', 2147483647, 1002)"));
    // Both counts are read as one row before any attempt; comparing them afterwards shows a
    // refused save that left ledger lines behind as well as one that left an episode.
    const QStringList before = rowsOf(QStringLiteral("select (select count(*) from RegD), (select count(*) from LedgerM)"));
    // Cash and credit follow different posting sets, so each way of saving has to meet the limit.
    for (const bool credit : {false, true}) {
        SCOPED_TRACE(credit ? "credit" : "cash");
        try {
            db::OpenScope r(R());
            const registration::OPSaved saved = registration::saveOPVisit(
                *r, visit(1002, credit, 50, 200), QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30)));
            // Reached only when the save did not throw. ADD_FAILURE does not end the test, so the
            // row counts below are still compared and the other kind of visit is still tried.
            ADD_FAILURE() << "saved as episode " << saved.episode << ", receipt " << saved.receiptNo;
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.number(), QStringLiteral("6"));
            EXPECT_EQ(e.description(), QStringLiteral("The episode numbers have reached 2147483647, the highest an "
                                                      "episode can have: no episode can be saved. Ask the administrator."));
        }
        EXPECT_EQ(rowsOf(QStringLiteral("select (select count(*) from RegD), (select count(*) from LedgerM)")), before);
    }
}

TEST_P(OPVisitSave, PatientSearchFiltersAreBoundOnBothEngines)
{
    // The text holds a quote, a comment opener and a condition that is true for every row. Pasted
    // into the SQL it would break the statement or widen the search; bound as a value it can match
    // just the patient who bears it.
    const QString tricky = QStringLiteral("O'Brien -- ; ' or '1'='1");
    // The details are chosen for the checks below: "A" has to come back as admitted, and the phone
    // number is stored with a blank at its end that the result must not show.
    regtest::patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"),
                     QStringLiteral("A"), QDate(1990, 6, 15), QStringLiteral("F"), QStringLiteral("5 Beach Rd"),
                     QStringLiteral("Kochi"), QStringLiteral("98470 "));
    regtest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("Staff"), QStringLiteral("OPD-A"));
    regtest::patient(1004, tricky, QStringLiteral("General"), QStringLiteral("OPD-A"), QStringLiteral("T"), QVariant());
    // Keeps the order of the result, so comparing the lists checks the sorting as well as which
    // patients were found.
    auto icodes = [](const registration::PatientSearchResult& r) {
        QStringList out;
        for (const auto& p : r.patients)
            out << p.icode;
        return out;
    };
    db::OpenScope r(R());
    registration::PatientFilter f;
    // The bounds are typed text read as numbers: reading stops at the first letter, so "1003abc"
    // is 1003. Both ends belong to the range, which is why 1003 and 1004 are expected.
    f.fromText = QStringLiteral("1003abc");
    f.toText = QStringLiteral(" 1 004");  // blanks skipped: 1004
    EXPECT_EQ(icodes(registration::searchPatients(*r, f, QDate(2026, 12, 14))), (QStringList{"1003", "1004"}));
    // The same filter object is reused, so each criterion has to be switched off before the next
    // one is tried; with the range left on, patient 1002 would fall outside it.
    f.byRange = false;
    f.byName = true;
    // The blanks around the typed name are dropped and the rest may stand anywhere in the stored
    // name: "Rao" finds both "Asha Rao" and "Ravi Rao".
    f.name = QStringLiteral(" Rao ");
    f.orderBy = QStringLiteral("name");
    registration::PatientSearchResult res = registration::searchPatients(*r, f, QDate(2026, 12, 14));
    EXPECT_EQ(icodes(res), (QStringList{"1002", "1003"}));
    EXPECT_TRUE(res.patients[0].admitted);
    // From 15 June 1990 to 14 December 2026 there are 36 completed years, yet 37 is expected: the
    // age shown is not the count of completed birthdays. A patient stored without a birth date
    // gets an empty age, as checked further down.
    EXPECT_EQ(res.patients[0].age, QStringLiteral("37"));
    EXPECT_EQ(res.patients[0].phone, QStringLiteral("98470"));
    EXPECT_EQ(res.patients[0].name, QStringLiteral("Asha Rao"));
    f.name = tricky;
    res = registration::searchPatients(*r, f, QDate(2026, 12, 14));
    EXPECT_EQ(icodes(res), QStringList{"1004"});
    EXPECT_TRUE(res.patients[0].age.isEmpty());
    f.byName = false;
    f.byCompany = true;
    // Part of the company's name is enough: "Sta" finds the patient of "Staff".
    f.company = QStringLiteral("Sta");
    f.orderBy = QStringLiteral("Name; drop table RegM");  // not one of the eight: by number
    EXPECT_EQ(icodes(registration::searchPatients(*r, f, QDate(2026, 12, 14))), QStringList{"1003"});
    // The three patients are still there, so the text given as a sort order did not run as SQL.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from RegM where Active = 'T'")).number(0), 3);
}

TEST_P(OPVisitSave, FeeQueriesRunReadOnlyWithQuotedValues)
{
    regtest::workedExample();
    // The query gives a row only if the name arrives exactly as typed, with its quotes, backslash
    // and dashes; then the fees are 5 and 6. Any loss or change on the way makes the condition
    // false, and the tariff's fees would show instead.
    regtest::feeQuery(1, QStringLiteral("select 5, 6 where 'FName.Replace' = 'O''Brien \\ -- '' or ''1''=''1'"));
    registration::OPFeeInputs in;
    // The blanks around the type must not hide its tariff: the later run, whose query finds no
    // row, still gets 50 and 200 for this doctor type.
    in.doctorType = QStringLiteral(" Consultant ");
    in.company = QStringLiteral("General");
    in.ward = QStringLiteral("OPD-A");
    in.visit = QStringLiteral("First Visit");
    in.name = QStringLiteral("O'Brien \\ -- ' or '1'='1");
    db::OpenScope r(R());
    registration::OPFeeResult res = registration::CalcOPFees::run(*r, in);
    EXPECT_TRUE(res.ok) << res.error.toStdString();
    EXPECT_EQ(res.regFee + QLatin1Char('/') + res.consult, QStringLiteral("5.00/6.00"));
    in.name = QStringLiteral("Someone else");
    res = registration::CalcOPFees::run(*r, in);
    EXPECT_EQ(res.regFee + QLatin1Char('/') + res.consult, QStringLiteral("50.00/200.00"));  // the tariff stands

    // A query by a common table expression is a query too, as the System
    // Settings screen stores it.
    r->execute(QStringLiteral("update SystemC set SCQuery = 'with f as (select 7 as reg, 8 as cons) select reg, cons from f' "
                              "where SCKey = 'OPREG'"));
    // The query text is read from SystemC at each run, so the change just made on the same
    // connection counts at once.
    res = registration::CalcOPFees::run(*r, in);
    EXPECT_TRUE(res.ok) << res.error.toStdString();
    EXPECT_EQ(res.regFee + QLatin1Char('/') + res.consult, QStringLiteral("7.00/8.00"));

    // A stored statement that would write is refused and named.
    r->execute(QStringLiteral("update SystemC set SCQuery = 'delete from RegM' where SCKey = 'OPREG'"));
    res = registration::CalcOPFees::run(*r, in);
    EXPECT_FALSE(res.ok);
    // Just the start of the message is compared, because what follows the colon may differ between
    // the engines. The start names the key and the line number of the query, which tells the
    // administrator which one to correct.
    EXPECT_TRUE(res.error.startsWith(QStringLiteral("The fee query \"OPREG\" 1 failed: "))) << res.error.toStdString();
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from RegM where Active = 'T'")).number(0), 1);
}

TEST(OPPlaceholders, ReplacedInOnePassInTheirOwnSpelling)
{
    registration::OPFeeInputs in;
    // Each input shows one rule. The ward's quote is doubled inside its literal; "1005x" is read
    // as 1005; an empty age becomes 0 while an empty birth date becomes ''; 12.5 is written with
    // two decimals; true becomes 1. "Fdepartment.Replace" is a placeholder, but the spelling with
    // a capital D is not and stays as it is.
    in.department = QStringLiteral("FWard.Replace");  // a value is never searched again
    in.ward = QStringLiteral("OPD'A");
    in.icode = QStringLiteral("1005x");
    in.age = QStringLiteral("");
    in.regFee = QStringLiteral("12.5");
    in.credit = true;
    const registration::OPFeeQuery q = registration::CalcOPFees::fill(
        QStringLiteral("'Fdepartment.Replace' 'FWard.Replace' FICode.Replace FAge.Replace FRegFee.Replace "
                       "FCredit.Replace FDepartment.Replace FDob.Replace"),
        in, db::Engine::SQLite);
    // No statement the drivers bind values in: each value is written in.
    EXPECT_EQ(q.sql, QStringLiteral("'FWard.Replace' 'OPD''A' 1005 0 12.50 1 FDepartment.Replace ''"));
    EXPECT_TRUE(q.params.isEmpty());
    // Pins the number of placeholders, so adding or removing one has to be reflected here.
    EXPECT_EQ(registration::CalcOPFees::placeholders().size(), 18);
}

// Where a placeholder stands decides how its value goes in: bound where a
// value may stand, written in the literal's own quoting where nothing can
// be bound, left alone in a comment.
TEST(OPPlaceholders, ValuesAreBoundWhereTheQueryAllowsIt)
{
    registration::OPFeeInputs in;
    in.name = QStringLiteral("O'Brien\nunion select 99, 99 --");
    in.dob = QStringLiteral("01/02/2000");
    in.regFee = QStringLiteral("-5");
    // Each case gives the stored text, then the statement and the bound values expected from it. A
    // literal that is nothing but a placeholder becomes a "?" together with its quotes; one with
    // other text around it stays a literal, the value's quotes doubled. A second statement rules
    // out binding, so -5 is written as (-5.00): without the parentheses, 100--5.00 would start a
    // comment. The same fee is bound as the number -5 outside quotes but as the text "-5.00"
    // inside them.
    const struct {
        const char* what;
        db::Engine engine;
        const char* stored;
        const char* sql;
        QVariantList params;
    } cases[] = {
        {"a whole literal", db::Engine::SQLite, "select 1, 2 where Name = 'FName.Replace'",
         "select 1, 2 where Name = ?", {in.name}},
        {"inside a longer literal", db::Engine::SQLite, "select 1, 2 where Name like '%FName.Replace%'",
         "select 1, 2 where Name like '%O''Brien\nunion select 99, 99 --%'", {}},
        {"text outside quotes", db::Engine::PostgreSQL, "select 1, 2 where Name = FName.Replace",
         "select 1, 2 where Name = ?", {in.name}},
        {"in a comment", db::Engine::SQLite, "select 1, 2 -- FName.Replace\nwhere 1 = 0",
         "select 1, 2 -- FName.Replace\nwhere 1 = 0", {}},
        {"in a block comment", db::Engine::PostgreSQL, "select 1, 2 /* /* FName.Replace */ */",
         "select 1, 2 /* /* FName.Replace */ */", {}},
        {"a negative number", db::Engine::SQLite, "select 100-FRegFee.Replace, 0", "select 100-?, 0", {-5.0}},
        {"a negative number written in", db::Engine::SQLite, "select 100-FRegFee.Replace, 0; select 1",
         "select 100-(-5.00), 0; select 1", {}},
        {"a number inside quotes is its text", db::Engine::SQLite, "select 'FRegFee.Replace', 0", "select ?, 0",
         {QStringLiteral("-5.00")}},
        {"an E string", db::Engine::PostgreSQL, "select 1, 2 where x = E'a\\nFName.Replace'",
         "select 1, 2 where x = E'a\\nO''Brien\nunion select 99, 99 --'", {}},
        {"an escaped letter is no placeholder", db::Engine::PostgreSQL, "select E'\\FName.Replace'",
         "select E'\\FName.Replace'", {}},
        {"a dollar string", db::Engine::PostgreSQL, "select $$FName.Replace$$, 0", "select ?, 0", {in.name}},
        {"no E string on SQLite: a word and a literal", db::Engine::SQLite, "select E'FName.Replace', 0",
         "select E'O''Brien\nunion select 99, 99 --', 0", {}},
        {"a typed literal", db::Engine::PostgreSQL, "select date 'FDob.Replace', 0",
         "select date '01/02/2000', 0", {}},
        {"a quoted name", db::Engine::PostgreSQL, "select 1 as \"FName.Replace\"",
         "select 1 as \"O'Brien\nunion select 99, 99 --\"", {}},
    };
    for (const auto& c : cases) {
        const registration::OPFeeQuery q = registration::CalcOPFees::fill(QString::fromUtf8(c.stored), in, c.engine);
        EXPECT_EQ(q.sql, QString::fromUtf8(c.sql)) << c.what;
        EXPECT_EQ(q.params, c.params) << c.what;
    }
    // A "$" cannot be written inside a dollar-quoted string that nothing may be bound in.
    in.dob = QStringLiteral("$$; delete from RegM; --");
    // The word "date" makes this a typed literal, which cannot be replaced by a bound value,
    // unlike the plain dollar string in the table above. The value's own "$$" would close the
    // string early, so fill throws instead of returning a statement.
    EXPECT_THROW(registration::CalcOPFees::fill(QStringLiteral("select date $$FDob.Replace$$"), in,
                                                db::Engine::PostgreSQL),
                 db::DbError);
}

// The reproductions: a value that ends a comment, or breaks out of an
// E'...' string, changes no fee; stored texts of several statements, or one
// that writes, change no data.
TEST_P(OPVisitSave, NoValueOrStoredTextChangesWhatAFeeQueryDoes)
{
    regtest::workedExample();
    registration::OPFeeInputs in;
    in.doctorType = QStringLiteral("Consultant");
    in.company = QStringLiteral("General");
    in.ward = QStringLiteral("OPD-A");
    in.visit = QStringLiteral("First Visit");
    // Stores one fee query in place of the last, runs it with the given name and returns both fees
    // as one text. A query that fails and one that finds no row look alike here, since both leave
    // the tariff. The name stays in the shared inputs after the call.
    const auto fees = [&](const QString& stored, const QString& name) {
        exec(QStringLiteral("delete from SystemC where SCKey = 'OPREG'"));
        regtest::feeQuery(1, stored);
        in.name = name;
        db::OpenScope r(R());
        const registration::OPFeeResult res = registration::CalcOPFees::run(*r, in);
        return res.regFee + QLatin1Char('/') + res.consult;
    };
    const QString tariff = QStringLiteral("50.00/200.00");
    // The stored query finds no row by itself (1 = 0), so fees of 99 could come only from the
    // name. Its line break would end the "--" comment and bring the union to life if the value
    // were written there.
    EXPECT_EQ(fees(QStringLiteral("select 5, 6 where 1 = 0 -- for FName.Replace"),
                   QStringLiteral("x\nunion select 99, 99")),
              tariff);
    // The same with a block comment: the value closes it, adds the union and opens a new comment
    // to swallow the rest.
    EXPECT_EQ(fees(QStringLiteral("select 5, 6 where 1 = 0 /* for FName.Replace */"),
                   QStringLiteral("*/ union select 99, 99 /*")),
              tariff);
    // In an E string a backslash escapes the next character. Doubling just the quote would turn \'
    // into \'', where the first quote is escaped and the second ends the string, so the backslash
    // needs treatment too. SQLite has no such strings.
    if (engine() == tst::Engine::PostgreSQL) {
        EXPECT_EQ(fees(QStringLiteral("select 5, 6 where 'x' = E'FName.Replace'"),
                       QStringLiteral("\\' union select 99, 99 --")),
                  tariff);
    }
    // The value still reaches the query as the string it stood in.
    EXPECT_EQ(fees(QStringLiteral("select 5, 6 where 'Dr O''Brien' = 'Dr FName.Replace'"), QStringLiteral("O'Brien")),
              QStringLiteral("5.00/6.00"));

    const int visitTypes = scalar(QStringLiteral("select count(*) from VisitM")).toInt();
    // With an empty table a delete would go unnoticed, so the test stops here if there is nothing
    // to lose.
    ASSERT_GT(visitTypes, 0);
    // The first text hides its statements from a reader that does not know dollar quoting: the
    // quote inside $$'$$ seems to open a literal that runs to the very end. The commits would end
    // a transaction meant to hold the query. The third text begins as an ordinary select, and the
    // last is a single statement with the delete nested inside, so looking for a semicolon is not
    // enough.
    for (const QString& stored : {QStringLiteral("select $$'$$, 2; commit; delete from VisitM; commit; --'"),
                                  QStringLiteral("select 1, 2; commit; delete from VisitM; commit"),
                                  QStringLiteral("select 1, 2 from (select 1) x; delete from VisitM"),
                                  QStringLiteral("select * from (with d as (delete from VisitM returning *) "
                                                 "select 1, 2 from d) x")}) {
        exec(QStringLiteral("delete from SystemC where SCKey = 'OPREG'"));
        regtest::feeQuery(1, stored);
        db::OpenScope r(R());
        const registration::OPFeeResult res = registration::CalcOPFees::run(*r, in);
        EXPECT_FALSE(res.ok) << stored.toStdString();
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from VisitM")).number(0), visitTypes) << stored.toStdString();
    }
}

// Inputs that match the tariff of workedExample, 50 and 200, so a fee query that gives nothing
// leaves fees a test can recognise.
registration::OPFeeInputs firstVisit()
{
    registration::OPFeeInputs in;
    in.doctorType = QStringLiteral("Consultant");
    in.company = QStringLiteral("General");
    in.ward = QStringLiteral("OPD-A");
    in.visit = QStringLiteral("First Visit");
    in.name = QStringLiteral("Asha Rao");
    return in;
}

// The reproduction: a fee query that would run for ever held the database,
// and every other workstation's save failed with "database is locked". It
// is stopped at its limit with a message that names it; a visit saved on
// another workstation while it runs is saved, and so is one saved after it
// by a workstation that waits for no lock at all.
TEST_P(OPVisitSave, AFeeQueryStopsAtItsLimitWhileOtherWorkstationsSave)
{
    regtest::workedExample();
    // The recursion has no end condition, and count(*) must read every row before it gives its
    // first, so the query can end only by being stopped.
    const QString endless = QStringLiteral(
        "select count(*), 0 from (with recursive r(i) as (select 1 union all select i + 1 from r) select i from r) s");
    regtest::feeQuery(1, endless);
    const QString key = db::timeLimitKey(db::TimeLimit::Lookup);
    // Two seconds keep the test short. The setting is not tied to this test's connection, so it is
    // put back to its default below.
    InstallSettings::setValue(key, 2);

    std::atomic<bool> running{false};
    std::string failure;
    // Plays the other workstation with a connection of its own. It waits until the flag is raised
    // just before the fee query starts, so that the save falls into the query's run. The exception
    // is caught inside the thread, since one that leaves a std::thread ends the whole process.
    std::thread other([&] {
        while (!running)
            std::this_thread::yield();
        try {
            db::Connection c(QStringLiteral("other"));
            c.setDataSource(connectionString());
            db::OpenScope o(c);
            registration::saveOPVisit(*o, visit(1002, false, 10, 100), tst::fixedNow());
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    registration::OPFeeResult res;
    {
        db::OpenScope r(R());
        running = true;
        res = registration::CalcOPFees::run(*r, firstVisit());
    }
    // The thread must have ended before its failure text is read; join also orders its write
    // before that read.
    other.join();
    InstallSettings::setValue(key, db::timeLimitDefault(db::TimeLimit::Lookup));
    EXPECT_EQ(failure, std::string());
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.error, QStringLiteral("The fee query \"OPREG\" 1 failed: The query ran longer than 2 seconds, the "
                                        "limit of the setting QueryTimeLimit, and was stopped: ") + endless);
    EXPECT_EQ(res.regFee + QLatin1Char('/') + res.consult, QStringLiteral("50.00/200.00"));  // the tariff stands

    // With a timeout of 0 any lock left behind by the stopped query would fail this save at once
    // instead of being waited out. Where the connection string has no such part, replace leaves it
    // unchanged.
    QString waitsForNothing = connectionString();
    waitsForNothing.replace(QStringLiteral("Timeout=30000"), QStringLiteral("Timeout=0"));
    db::Connection after(QStringLiteral("after"));
    after.setDataSource(waitsForNothing);
    {
        db::OpenScope o(after);
        registration::saveOPVisit(*o, visit(1002, true, 10, 100), tst::fixedNow());
    }
    after.disconnect();
    // One visit comes from the thread and one from the connection that waits for nothing.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegD")).toInt(), 2);
}

// The reproduction on PostgreSQL: a fee query ended the sessions of the
// other workstations that logged in as the same role. It runs as the
// reader role, which may signal no session: the other workstation's
// session goes on.
TEST_P(OPVisitSave, AFeeQueryEndsNoOtherSession)
{
    if (engine() != tst::Engine::PostgreSQL)
        GTEST_SKIP() << "pg_terminate_backend is PostgreSQL's";
    regtest::workedExample();
    db::Connection other(QStringLiteral("other"));
    other.setDataSource(connectionString());
    db::OpenScope o(other);
    // The other session has spoken already, so that a statement meeting it
    // ended fails instead of running again on a new one.
    o->execute(QStringLiteral("select 1"));
    // In PostgreSQL current_user follows a change of role while session_user stays the role that
    // logged in, so the two together aim at the sessions of either.
    for (const QString& user : {QStringLiteral("current_user"), QStringLiteral("session_user")}) {
        exec(QStringLiteral("delete from SystemC where SCKey = 'OPREG'"));
        regtest::feeQuery(1, QStringLiteral("select count(pg_terminate_backend(pid)), 0 from pg_stat_activity "
                                            "where pid <> pg_backend_pid() and usename = ") + user);
        {
            // The result is not looked at: the query may fail or give a number, as long as the
            // other session survives it.
            db::OpenScope r(R());
            registration::CalcOPFees::run(*r, firstVisit());
        }
        // A count gives one row whatever the table holds, so this asks just whether the session
        // still answers.
        EXPECT_EQ(o->execute(QStringLiteral("select count(*) from VisitM")).rowCount(), 1) << user.toStdString();
    }
}

// One workstation: saves visits as the form does, cash and credit mixed.
// Runs only as a child of the test below.
TEST(OPVisitWorker, SavesVisits)
{
    // The parent test hands over database, number of visits and seed through the environment. In
    // an ordinary run the variable is empty and the test skips itself.
    const QString cs = qEnvironmentVariable("CORVALENTA_OP_WORKER_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the concurrency test";
    const int count = qEnvironmentVariableIntValue("CORVALENTA_OP_WORKER_COUNT");
    const int seed = qEnvironmentVariableIntValue("CORVALENTA_OP_WORKER_SEED");
    db::D().configure(cs);
    for (int i = 0; i < count; ++i) {
        db::OpenScope r(db::D().R());
        // The seed shifts each worker's sequence so that they meet on the same five patients, 1002
        // to 1006, in different order. With seed 3 and i 4 the sum is 7: patient 1004, on credit
        // because 7 is odd, with fees of 13 and 104.25.
        const int patient = 1002 + (seed + i) % 5;
        registration::saveOPVisit(*r, visit(patient, (seed + i) % 2 == 1, 10 + seed, 100 + i + 0.25),
                                  QDateTime::currentDateTime());
    }
    db::D().R().disconnect();
}

TEST_P(OPVisitSave, EightWorkstationsSavingAtOnceNeverShareANumber)
{
    const int workers = 8, each = 50;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < workers; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVALENTA_OP_WORKER_DB"), connectionString());
        env.insert(QStringLiteral("CORVALENTA_OP_WORKER_COUNT"), QString::number(each));
        env.insert(QStringLiteral("CORVALENTA_OP_WORKER_SEED"), QString::number(w));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program again, narrowed to the worker test. Separate processes
        // share no memory, so the numbers can be kept apart only through the database.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OPVisitWorker.SavesVisits")});
        procs.push_back(std::move(p));
    }
    // All workers are started before the first wait; waiting in the loop above would run them one
    // after another. A save that throws fails the child's test, which shows as its exit code, and
    // its merged output is then printed.
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(280000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    db::OpenScope r(R());
    db::Recordset rs = r->execute(QStringLiteral(
        "select count(distinct ReceiptNo), min(ReceiptNo), max(ReceiptNo), count(*), count(distinct Icode) "
        "from LedgerM where Active = 'T'"));
    // 8 workers with 50 visits make 400 receipts. 400 different numbers from 10002 to 10401 fill
    // that range exactly, so none is shared and none is skipped; four lines for each make 1600.
    EXPECT_EQ(rs.number(0), 400);
    EXPECT_EQ(rs.number(1), 10002);
    EXPECT_EQ(rs.number(2), 10401);
    EXPECT_EQ(rs.number(3), 1600);
    EXPECT_EQ(rs.number(4), 1600);  // no two lines share a line number
    // Each receipt: four lines whose debits equal their credits.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Active = 'T' "
                                        "group by ReceiptNo having count(*) <> 4 or "
                                        "abs(sum(DrAmount) - sum(CrAmount)) > 0.001) x"))
                  .number(0),
              0);
    // The episodes follow the same reasoning: 400 different numbers from 1 to 400 leave no gap.
    rs = r->execute(QStringLiteral("select count(*), count(distinct ICode), min(ICode), max(ICode) from RegD"));
    EXPECT_EQ(rs.number(0), 400);
    EXPECT_EQ(rs.number(1), 400);
    EXPECT_EQ(rs.number(2), 1);
    EXPECT_EQ(rs.number(3), 400);
    // Per patient: as many episodes as receipts, and the same money.
    rs = r->execute(QStringLiteral(
        "select e.RFIcode, e.n, e.amount, l.n, l.amount from "
        "(select RFIcode, count(*) n, sum(Amount) amount from RegD group by RFIcode) e join "
        "(select RFCode, count(distinct ReceiptNo) n, sum(CrAmount) amount from LedgerM where Active = 'T' "
        "group by RFCode) l on l.RFCode = e.RFIcode order by e.RFIcode"));
    // The join drops a patient who is missing on either side, so the number of rows has to be
    // checked before the rows themselves.
    EXPECT_EQ(rs.rowCount(), 5);
    for (; !rs.eof(); rs.next()) {
        EXPECT_EQ(rs.number(1), rs.number(3)) << rs.number(0);
        // Only the credits are summed, as the debits repeat the same money. The small tolerance
        // allows for sums kept in floating point and is still far below one cent.
        EXPECT_NEAR(rs.number(2), rs.number(4), 0.001) << rs.number(0);
    }
}

// Tests written with TEST_P run only once their suite is instantiated. The placeholder tests and
// the worker are plain tests and do not depend on this line.
TEST_ON_BOTH_ENGINES(OPVisitSave);

}  // namespace
