// The services and laboratory bill's save without a window, on both
// engines: the "LABSC" journal lines, the header and line rows, texts cut
// to their columns, and many workstations saving services bills, pharmacy
// bills and out-patient visits at once, one of them killed in the middle.
#include "mixedworkload_fixture.h"
#include "support/schemadb.h"

#include "billing/serbill_data.h"
#include "common/db/dataenv.h"
#include "registration/opreg_data.h"

#include <QProcess>
#include <QThread>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// The amount comes from lineAmount, so a line built here agrees with its quantity and rate and is
// accepted by the save. A test that wants a refused line has to overwrite the fields afterwards.
billing::ServiceLine line(int slno, const char* name, double qty, double rate, const char* type)
{
    billing::ServiceLine l;
    l.slno = slno;
    l.particular = QString::fromLatin1(name);
    l.printName = l.particular + QStringLiteral(" print");
    l.qty = qty;
    l.rate = rate;
    l.amount = billing::lineAmount(qty, rate);
    l.type = QString::fromLatin1(type);
    return l;
}

billing::ServiceBill bill(int patient, bool credit, std::vector<billing::ServiceLine> lines)
{
    billing::ServiceBill b;
    b.patient = patient;
    b.name = QStringLiteral("P%1").arg(patient);
    b.ageText = QStringLiteral("41 yrs");
    b.sex = QStringLiteral("M");
    b.company = QStringLiteral("General ");
    b.ward = QStringLiteral("General Ward");
    b.credit = credit;
    b.userId = QStringLiteral("clerk1");
    // The parameter is moved from here, so the totals below must read b.lines; lines itself may
    // already be empty.
    b.lines = std::move(lines);
    std::vector<ledger::Cents> amounts;
    std::vector<QString> types;
    for (const auto& l : b.lines) {
        amounts.push_back(l.amount);
        types.push_back(l.type);
    }
    // The concession is what separates the total from its whole net: 150, 0 and -17.5 add up to
    // 132.5, the net is 132 and the concession 0.5. It is worked out once, so changing b.lines
    // later leaves it as it was.
    b.concession = billing::serviceTotals(amounts, types).concession;
    return b;
}

TEST(ServiceTotals, SplitByTypeInCentsWithTheEvenWholeNet)
{
    // The net is the total rounded to a whole number, a half going to the even side, and the
    // concession is total less net, so it turns negative when the net is rounded up: 202.5 gives
    // 202 and 0.5, 203.5 gives 204 and -0.5. A type that is not exactly LAB counts as service
    // here, even "lab" or an empty one.
    struct Case {
        std::vector<double> amounts;
        std::vector<QString> types;
        double lab, service, concession, net;
    } const cases[] = {
        {{150, 52.5}, {"LAB", "Service"}, 150, 52.5, 0.5, 202},
        {{150, 53.5}, {"LAB", "Service"}, 150, 53.5, -0.5, 204},
        {{202.6}, {"Service"}, 0, 202.6, -0.4, 203},
        {{202.25}, {"lab"}, 0, 202.25, 0.25, 202},  // the type test is exact
        {{0.1, 0.2}, {"LAB", ""}, 0.1, 0.2, 0.3, 0},
        {{-37.5, 100}, {"Service", "LAB"}, 100, -37.5, 0.5, 62},
    };
    for (const Case& c : cases) {
        std::vector<ledger::Cents> amounts;
        for (double a : c.amounts)
            amounts.push_back(ledger::Cents::of(a));
        const billing::ServiceTotals t = billing::serviceTotals(amounts, c.types);
        EXPECT_DOUBLE_EQ(t.lab.value(), c.lab);
        EXPECT_DOUBLE_EQ(t.service.value(), c.service);
        EXPECT_DOUBLE_EQ(t.total.value(), c.lab + c.service);
        // Some of these concessions, such as 202.6 - 203, have no exact binary form, hence a
        // tolerance in place of equality to the last digits.
        EXPECT_NEAR(t.concession.value(), c.concession, 1e-9) << t.total.value();
        EXPECT_DOUBLE_EQ(t.net.value(), c.net);
    }
    EXPECT_DOUBLE_EQ(billing::lineAmount(3, 12.5).value(), 37.5);
    // As a double 1.005 lies slightly below its written value, so multiplying by 100 and rounding
    // would give 1.00; lineAmount has to yield 1.01.
    EXPECT_DOUBLE_EQ(billing::lineAmount(1.005, 1).value(), 1.01);
}

// The tests count receipts from 10002, so each needs a database in which no earlier test has saved
// a bill.
class ServiceBillSave : public tst::SchemaDbTest {};

TEST_P(ServiceBillSave, FourLinesHeaderAndChargedLinesUnderOneReceipt)
{
    const QDateTime at(QDate(2026, 12, 14), QTime(9, 15, 30));
    // The lines cover a charge, a quantity of 0 and a negative quantity, whose -17.5 stays on the
    // credit side of the journal instead of moving to debit. Both sides come to 132.5: 150 - 17.5
    // against 132 + 0.5.
    billing::ServiceBill b = bill(1002, false, {line(1, "CBC", 1, 150, "LAB"), line(2, "Blank", 0, 20, "Service"),
                                                line(3, "Dressing", -1, 17.5, "Service")});
    // With "Service for " (12 characters) in front, 28 characters of the ward fit in 40; with
    // "Laboratory Service for " (23) only 17 do, which ends that text after "name".
    b.ward = QStringLiteral("A ward whose name fills all forty chars");
    // Sixty letters run past both limits: the header column keeps 40 of them, while the narration
    // keeps 50, making 78 characters with the 28 of its opening words.
    b.authorised = QString(60, QLatin1Char('a'));
    b.episode = 41;
    int receipt = 0;
    {
        db::OpenScope r(R());
        receipt = billing::saveServiceBill(*r, b, at);
    }
    EXPECT_EQ(receipt, 10002);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, ReceiptNo, DrCr, GLedger, Particulars, DrAmount, CrAmount, Company "
                                    "from LedgerM where Code = 'LABSC' order by DrCr, GLedger desc")),
              (QStringList{"10002|10002|Cr|SERVICE|Service for A ward whose name fills all|0|-17.5|General",
                           "10002|10002|Cr|LAB|Laboratory Service for A ward whose name|0|150|General",
                           "10002|10002|Dr|CONCESSION|Concession for Lab and Service|0.5|0|General",
                           "10002|10002|Dr|CASH|Lab and Service|132|0|General"}));
    EXPECT_EQ(scalar(QStringLiteral("select Narration from LedgerM where GLedger = 'CONCESSION'")).toString().trimmed(),
              QStringLiteral("Being concession patient by ") + QString(50, QLatin1Char('a')));
    EXPECT_EQ(rowsOf(QStringLiteral("select RDICode, age, company, fauthorised, ftotal, fnetamt from LabServiceM")),
              QStringList{"41|41|General|" + QString(40, QLatin1Char('a')) + "|132.5|132"});
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, particular, qty, amount, type from LabServD1 order by slno")),
              (QStringList{"1|CBC|1|150|LAB", "3|Dressing|-1|-17.5|Service"}));  // amount 0 is not a line
}

// Texts cut to their columns, on a bill of a patient from outside, with a
// character of two UTF-16 units (an emoji) or a letter with its vowel sign
// where a column ends: each stored copy is whole, fits its column as the
// engines count it (an emoji is one character) and begins what was typed.
TEST_P(ServiceBillSave, TextsAreStoredWholeOrCutBetweenWholeLetters)
{
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString ki = QString::fromUtf8("\xE0\xA4\x95\xE0\xA4\xBF");  // Devanagari ka with its vowel sign
    const QString n39(39, QLatin1Char('n')), a39(39, QLatin1Char('a')), a40(40, QLatin1Char('a')),
        a49(49, QLatin1Char('a')), w16(16, QLatin1Char('w')), w17(17, QLatin1Char('w'));
    const QString lab = QStringLiteral("Laboratory Service for "), service = QStringLiteral("Service for "),
                  byWhom = QStringLiteral("Being concession patient by ");
    // The filler lengths put the special letter right at the limit: n39 plus the emoji is 40
    // characters and stays, n39 plus ki is 41 and falls back to 39, because the vowel sign may not
    // be parted from its letter. The laboratory text opens with 23 characters, leaving 17 for the
    // ward; the narration keeps up to 50 characters of the authorising name, so a49 with the emoji
    // stays whole.
    const struct {
        const char* what;
        QString name, authorised, ward;
        // Stored: the name (LabServiceM and every journal line), fauthorised,
        // the LAB and SERVICE particulars and the concession's narration.
        QString storedName, storedAuthorised, labParticulars, serviceParticulars, narration;
    } cases[] = {
        {"an emoji as the last character that fits", n39 + grin, a49 + grin, w16 + grin + QStringLiteral("wd"),
         n39 + grin, a40, lab + w16 + grin, service + w16 + grin + QStringLiteral("wd"), byWhom + a49 + grin},
        {"an emoji just past the width", n39 + QStringLiteral("n") + grin, a39 + grin + QStringLiteral("z"), w17 + grin,
         n39 + QStringLiteral("n"), a39 + grin, lab + w17, service + w17 + grin, byWhom + a39 + grin + QStringLiteral("z")},
        {"a vowel sign that would not fit with its letter", n39 + ki, a49 + ki, w16 + ki, n39, a40, lab + w16,
         service + w16 + ki, byWhom + a49},
    };
    int receipt = 10001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        billing::ServiceBill b = bill(0, false, {line(1, "CBC", 1, 150.5, "LAB"), line(2, "Dressing", 1, 20, "Service")});
        b.outside = true;
        b.name = c.name;
        b.authorised = c.authorised;
        b.ward = c.ward;
        {
            db::OpenScope r(R());
            // The number goes up with each save and then picks out this case's rows. ASSERT ends
            // the test on a wrong number, since the queries below would otherwise read another
            // bill or none.
            ASSERT_EQ(billing::saveServiceBill(*r, b, tst::fixedNow()), ++receipt);
        }
        const QStringList stored = rowsOf(QStringLiteral("select name, fauthorised from LabServiceM where Receiptno = ?"), {receipt});
        EXPECT_EQ(stored, QStringList{c.storedName + QLatin1Char('|') + c.storedAuthorised});
        // The distinct query gives a single row only if all journal lines of the receipt carry the
        // same cut name.
        EXPECT_EQ(rowsOf(QStringLiteral("select distinct Name from LedgerM where ReceiptNo = ?"), {receipt}),
                  QStringList{c.storedName});
        EXPECT_EQ(rowsOf(QStringLiteral("select GLedger, Particulars from LedgerM where ReceiptNo = ? and GLedger in "
                                        "('LAB', 'SERVICE') order by GLedger"),
                         {receipt}),
                  (QStringList{"LAB|" + c.labParticulars, "SERVICE|" + c.serviceParticulars}));
        EXPECT_EQ(rowsOf(QStringLiteral("select Narration from LedgerM where ReceiptNo = ? and GLedger = 'CONCESSION'"),
                         {receipt}),
                  QStringList{c.narration});
        // Every copy whole, within its column, and the beginning of what was typed.
        const struct {
            // The stored texts here are the expected ones, already compared with the database
            // above, so these checks also catch a mistake in the table of cases itself.
            QString stored, typed;
            int width;
        } copies[] = {{c.storedName, c.name, 40},
                      {c.storedAuthorised, c.authorised, 40},
                      {c.labParticulars, lab + c.ward, 40},
                      {c.serviceParticulars, service + c.ward, 40},
                      {c.narration, byWhom + c.authorised, 80}};
        for (const auto& copy : copies) {
            EXPECT_TRUE(copy.stored.isValidUtf16());
            EXPECT_TRUE(copy.typed.startsWith(copy.stored)) << copy.stored.toStdString();
            // toUcs4 counts an emoji as one, whereas the QString's own size counts two units and
            // would report 41 for n39 with the emoji.
            EXPECT_LE(copy.stored.toUcs4().size(), copy.width) << copy.stored.toStdString();
        }
    }
}

TEST_P(ServiceBillSave, AnEmptyBillStillPostsItsFourZeroLines)
{
    db::OpenScope r(R());
    // With no lines the concession comes out as 0, and the four ledgers are posted all the same.
    // On credit the debit side is Sundary Debtors where a cash bill has CASH.
    billing::ServiceBill empty = bill(0, true, {});
    empty.outside = true;  // on credit, owed by the outside patient named
    EXPECT_EQ(billing::saveServiceBill(*r, empty, tst::fixedNow()), 10002);
    EXPECT_EQ(r->execute(QStringLiteral("select count(*), sum(DrAmount), sum(CrAmount) from LedgerM where Code = 'LABSC' "
                                        "and GLedger in ('LAB', 'SERVICE', 'CONCESSION', 'Sundary Debtors')"))
                  .number(0),
              4);
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LabServD1")).number(0), 0);
}

// A line is saved only with the amount its quantity and rate make, as the
// grid rounds it: a bill whose amount says one thing and whose quantity
// another is refused whole, before a receipt number is taken.
TEST_P(ServiceBillSave, ALineIsSavedOnlyWhenItsAmountIsItsQuantityTimesItsRate)
{
    struct Case {
        double qty, rate, amount;
        bool saved;
    } const cases[] = {
        {3, 12.5, 37.5, true},
        {0.5, 12.25, 6.13, true},     // 6.125 rounded half away from zero
        {-2, 10, -20, true},          // a returned service
        {0, 10, 0, true},             // a line whose quantity was never typed
        {2, 10, 10, false},
        {0.5, 12.25, 6.12, false},
        {0, 10, 10, false},
        {9e11, 150, 150, false},      // past what can be counted: agrees with no amount
        {99999999999, 150, 14999999999850, true},
    };
    // The last number taken so far. It moves only for a saved bill: after the first four cases it
    // is 10005, it stays there through the four refusals and ends at 10006.
    int receipt = 10001;
    for (const Case& c : cases) {
        billing::ServiceBill b = bill(1002, false, {line(1, "CBC", 1, 150, "LAB"), line(2, "Dressing", 1, 1, "Service")});
        b.lines[1].qty = c.qty;
        b.lines[1].rate = c.rate;
        b.lines[1].amount = ledger::Cents::of(c.amount);
        db::OpenScope r(R());
        try {
            const int saved = billing::saveServiceBill(*r, b, tst::fixedNow());
            EXPECT_EQ(saved, ++receipt) << c.qty << " x " << c.rate;
            // Reached only when the save did not throw, so a false c.saved here means that a bill
            // due to be refused went through.
            EXPECT_TRUE(c.saved) << c.qty << " x " << c.rate << " = " << c.amount;
        } catch (const billing::ServiceBillRefused& e) {
            EXPECT_FALSE(c.saved) << c.qty << " x " << c.rate << " = " << c.amount;
            EXPECT_EQ(e.message(), billing::lineAmountDisagrees(2));
            EXPECT_EQ(e.message(), "The Amount of line 2 is not its Qty x Rate. Nothing was saved: type its quantity again.");
        }
        // After a refusal both figures must still be those of the last saved bill: no number taken
        // and no header left behind. Each saved bill has one header, so the count is receipt -
        // 10001, for example 4 at 10005.
        EXPECT_EQ(r->execute(QStringLiteral("select max(ReceiptNo) from LedgerM")).number(0), receipt);
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LabServiceM")).number(0), receipt - 10001);
    }
}

TEST_P(ServiceBillSave, QuickAddChecksAndWritesUnderOneLock)
{
    db::OpenScope r(R());
    // Quotes, a comment mark and a semicolon: the name must travel as data, not as SQL text, to be
    // found again unchanged.
    const QString tricky = QStringLiteral("O'Brien -- ; ' or '1'='1");
    EXPECT_TRUE(masters::tariffs::addRow(*r, masters::tariffs::Tariff::Lab, QStringLiteral("General"), QStringLiteral("W"), tricky,
                                      0, QStringLiteral("clerk1"), QDate(2026, 12, 14)));
    // The same company, ward and name is turned down even with another figure. The company Staff
    // makes it a different row, so the count below ends at 2.
    EXPECT_FALSE(masters::tariffs::addRow(*r, masters::tariffs::Tariff::Lab, QStringLiteral("General"), QStringLiteral("W"), tricky,
                                       9, QStringLiteral("clerk1"), QDate(2026, 12, 14)));
    EXPECT_TRUE(masters::tariffs::addRow(*r, masters::tariffs::Tariff::Lab, QStringLiteral("Staff"), QStringLiteral("W"), tricky, 9,
                                      QStringLiteral("clerk1"), QDate(2026, 12, 14)));
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LabM1 where Name = ? and Code = 'INSM'"), {tricky}).number(0), 2);
    // General holds the name with 0 and offers nothing; Staff holds it with 9 and offers it.
    EXPECT_TRUE(masters::tariffs::offeredNames(*r, masters::tariffs::Tariff::Lab, QStringLiteral(" General "), QStringLiteral("W")).isEmpty());
    EXPECT_EQ(masters::tariffs::offeredNames(*r, masters::tariffs::Tariff::Lab, QStringLiteral("Staff"), QStringLiteral("W")), QStringList{tricky});
}

// One workstation: saves services bills, pharmacy bills and out-patient
// visits mixed, forever when its count is 0. Runs only as a child of the
// tests below.
TEST(ServiceBillWorker, SavesBills)
{
    // The three variables share the prefix that worker() hands to startWorker. In an ordinary test
    // run this one is not set and the worker skips.
    const QString cs = qEnvironmentVariable("CORVALENTA_SB_WORKER_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the concurrency tests";
    // An unset count also reads as 0, which means saving without end, so the parent has to pass a
    // count or kill the process.
    const int count = qEnvironmentVariableIntValue("CORVALENTA_SB_WORKER_COUNT");
    const int seed = qEnvironmentVariableIntValue("CORVALENTA_SB_WORKER_SEED");
    db::D().configure(cs);
    for (int i = 0; count == 0 || i < count; ++i) {
        db::OpenScope r(db::D().R());
        const int patient = 1002 + (seed + i) % 5;
        // Of four saves in a row one is a visit, one a pharmacy bill and two are services bills.
        // The seed shifts the start, so workstations with neighbouring seeds save different kinds
        // in the same round.
        switch ((seed + i) % 4) {
        case 0: {
            registration::OPVisit v;
            v.patient = patient;
            v.name = QStringLiteral("P%1").arg(patient);
            v.company = QStringLiteral("General");
            v.regFee = ledger::Cents::of(10);
            v.consult = ledger::Cents::of(100.25);
            // This has one value for a given seed: with seed 0 visits fall on i = 0, 4, 8 and are
            // not on credit, with seed 1 on i = 3, 7, 11 and are. Covering both takes even and odd
            // seeds.
            v.credit = i % 2;
            v.userId = QStringLiteral("clerk1");
            registration::saveOPVisit(*r, v, QDateTime::currentDateTime());
            break;
        }
        case 1:
            billing::savePharmacyBill(*r, mixtest::pharmacyBill(seed, i), QDateTime::currentDateTime());
            break;
        default:
            billing::saveServiceBill(*r, mixtest::serviceBill(seed, i), QDateTime::currentDateTime());
        }
    }
    db::D().R().disconnect();
}

class ServiceBillConcurrency : public tst::SchemaDbTest {
protected:
    // A skip in the base SetUp does not leave this function, so without the return the seeding
    // would run for a test already skipped.
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        mixtest::seedPharmacyItems();
    }

    // The names passed on must match the worker test's suite and name and the prefix of its
    // variables. The caller owns the process: destroying a QProcess kills it, so an ASSERT that
    // ends a test early leaves no worker running.
    std::unique_ptr<QProcess> worker(int seed, int count)
    {
        return mixtest::startWorker(QStringLiteral("CORVALENTA_SB_WORKER"), QStringLiteral("ServiceBillWorker.SavesBills"),
                                    connectionString(), seed, count);
    }

    // Every receipt whole: distinct and gap-free numbers; per services bill
    // four balanced lines numbered by the receipt, one header and its charged
    // lines; per pharmacy bill its three lines, header, rows and issues.
    void expectWholeBills(int receipts)
    {
        db::OpenScope r(R());
        db::Recordset rs = r->execute(QStringLiteral(
            "select count(distinct ReceiptNo), min(ReceiptNo), max(ReceiptNo) from LedgerM where Active = 'T'"));
        // Distinct count, lowest and highest number together show that there is no gap: 240
        // receipts must run from 10002 to 10241.
        EXPECT_EQ(rs.number(0), receipts);
        EXPECT_EQ(rs.number(1), 10002);
        EXPECT_EQ(rs.number(2), 10001 + receipts);
        // Counts the receipts that break a rule, so 0 is the wanted answer. The margin of 0.001 is
        // well below a cent and leaves room for inexact sums.
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Code = 'LABSC' "
                                            "group by ReceiptNo having count(*) <> 4 or min(Icode) <> ReceiptNo or "
                                            "max(Icode) <> ReceiptNo or abs(sum(DrAmount) - sum(CrAmount)) > 0.001) x"))
                      .number(0),
                  0);
        const double bills =
            r->execute(QStringLiteral("select count(distinct ReceiptNo) from LedgerM where Code = 'LABSC'")).number(0);
        // The services checks below would also hold on empty tables, so at least one bill is
        // required.
        EXPECT_GT(bills, 0);
        EXPECT_EQ(r->execute(QStringLiteral("select count(*), count(distinct ICode) from LabServiceM")).number(0), bills);
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LabServiceM h where not exists (select 1 from LedgerM l "
                                            "where l.Code = 'LABSC' and l.ReceiptNo = h.ICode)"))
                      .number(0),
                  0);
        // Twelve is the number of charged lines expected of each mixtest::serviceBill; the two
        // must change together.
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LabServD1")).number(0), bills * 12);
        // The join drops a header that has no lines at all; such a bill shows in the row count
        // above, not here.
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select h.ICode from LabServiceM h join LabServD1 d on "
                                            "d.ICode = h.ICode group by h.ICode, h.ftotal "
                                            "having abs(sum(d.amount) - h.ftotal) > 0.001) x"))
                      .number(0),
                  0);
        EXPECT_GT(mixtest::expectWholePharmacyBills(*r), 0);
    }
};

TEST_P(ServiceBillConcurrency, EightWorkstationsMixingBillsAndVisitsNeverShareANumber)
{
    // Each save takes one number, 240 in all. In every round the eight seeds go through the four
    // cases twice, which gives 60 visits, 60 pharmacy bills and 120 services bills, and so 1440
    // service lines.
    const int workers = 8, each = 30;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < workers; ++w)
        procs.push_back(worker(w, each));
    for (auto& p : procs) {
        // All processes are already running, so waiting for them in turn does not serialise them.
        // The limit is given because QProcess stops waiting after 30 seconds by default.
        ASSERT_TRUE(p->waitForFinished(280000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    expectWholeBills(workers * each);
    db::OpenScope r(R());
    // A number shared by two visits would leave fewer distinct receipts than visit rows.
    EXPECT_EQ(r->execute(QStringLiteral("select count(distinct ReceiptNo) from LedgerM where Code = 'OPREG'")).number(0),
              r->execute(QStringLiteral("select count(*) from RegD")).number(0));
}

TEST_P(ServiceBillConcurrency, AWorkstationKilledMidSaveLeavesNoHalfBill)
{
    auto survivor = worker(1, 20);
    auto victim = worker(2, 0);
    // Let the victim save for a while, then kill it wherever it stands.
    ASSERT_TRUE(victim->waitForStarted());
    // Waits for 15 headers, at most 200 rounds of 25 ms plus the queries. The survivor's 20 saves
    // hold only 10 services bills, so 15 headers mean the victim has finished at least 5. If the
    // rounds run out, the test goes on to the kill all the same.
    for (int i = 0; i < 200; ++i) {
        QThread::msleep(25);
        db::OpenScope r(R());
        if (r->execute(QStringLiteral("select count(*) from LabServiceM")).number(0) >= 15)
            break;
    }
    victim->kill();  // SIGKILL
    // The victim must be gone before anything is counted, or it could add receipts between the
    // count and the checks.
    victim->waitForFinished();
    ASSERT_TRUE(survivor->waitForFinished(280000));
    EXPECT_EQ(survivor->exitCode(), 0) << survivor->readAll().toStdString();
    int receipts = 0;
    {
        // How many bills the victim finished depends on timing, so the total is read back. The
        // distinct count in expectWholeBills then agrees by itself, and it is the highest number
        // that shows a gap: one lost at the kill, with later saves after it, would push the
        // highest past 10001 + receipts.
        db::OpenScope r(R());
        receipts = int(r->execute(QStringLiteral("select count(distinct ReceiptNo) from LedgerM where Active = 'T'"))
                           .number(0));
    }
    EXPECT_GE(receipts, 20);
    expectWholeBills(receipts);
}

// The TEST_P bodies run only through these two lines; ServiceTotals and ServiceBillWorker are
// plain TESTs and take no engine.
TEST_ON_BOTH_ENGINES(ServiceBillSave);
TEST_ON_BOTH_ENGINES(ServiceBillConcurrency);

}  // namespace
