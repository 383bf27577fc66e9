// The journal voucher's save and its accounts without a window, on both
// engines, and many workstations posting vouchers, pharmacy bills, services
// bills and out-patient visits at the same moment.
#include "mixedworkload_fixture.h"
#include "support/schemadb.h"
#include "support/seeds.h"

#include "billing/payments_data.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "registration/opreg_data.h"

#include <QProcess>

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// Drives the journal voucher's check and save straight through the billing functions and reads the
// resulting rows back with plain SQL. The helper voucher() supplies a fixed heading,
// VoucherSave::save posts it with the constant save time, and the tests compare LedgerM, the
// journal, with PaymentD, the voucher's own rows. PatientVoucher adds registered patients and
// admissions to that fixture for the modes that name a patient. VoucherWorker is the body of a
// child process: the last test starts this program nine times with it and then checks the tables
// the processes filled together. Expected numbers rest on the seeded journal, one row whose
// receipt number makes the first saved voucher 10002.
const QDateTime At(QDate(2026, 12, 14), QTime(9, 15, 30));

// Builds a voucher in mode ALL, which needs no patient, so a test sets only the fields it is
// about. The voucher's own date and time, 13/12/2026 08:05, differ from the save time At on
// purpose: a row that mixed the two up would show it.
billing::Voucher voucher(std::vector<billing::VoucherLine> lines)
{
    billing::Voucher v;
    v.mode = billing::ModeAll;
    v.date = QDate(2026, 12, 13);
    v.time = QStringLiteral("08:05");
    v.invoiceNo = QStringLiteral("INV-7");
    v.name = QStringLiteral("Lions Club");
    v.narration = QStringLiteral("Being donation received");
    v.userId = QStringLiteral("clerk1");
    v.lines = std::move(lines);
    return v;
}

// Fixture for the parameterised tests; the parameter is the database engine, so each TEST_P body
// runs once per engine and its SQL has to be understood by both.
class VoucherSave : public tst::SchemaDbTest {
protected:
    // Posts on the fixture's connection and returns the receipt number, or 0 when the voucher had
    // nothing to write. The time passed is At and not the clock, which is why the tests can expect
    // 14/12/2026 and 09:15:30 in the Dateup and TimeUp columns.
    int save(const billing::Voucher& v)
    {
        db::OpenScope r(R());
        return billing::saveVoucher(*r, v, At);
    }
    // The table name is pasted into the statement, as a name cannot be a bound value, so pass
    // literals of the test here.
    int count(const QString& table)
    {
        return int(scalar(QStringLiteral("select count(*) from ") + table).toDouble());
    }
};

TEST_P(VoucherSave, EachLineIsOneJournalLineAndOnePaymentRowOnOneLineNumber)
{
    // The middle line has no section and no amounts and must leave no row, so three lines in give
    // two rows in each table. Both rows share line number 2 and receipt 10002.
    EXPECT_EQ(save(voucher({{QStringLiteral("CASH"), QStringLiteral("500"), QStringLiteral("0")},
                            {QString(), QStringLiteral("0"), QStringLiteral("0")},
                            {QStringLiteral("Donations"), QStringLiteral("0"), QStringLiteral("500")}})),
              10002);
    // Descending order on DrCr puts "Dr" before "Cr", which fixes the row order without relying on
    // the order of insertion.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Icode, RFCode, DrCr, Name, GLedger, Particulars, Narration, "
                                    "DrAmount, CrAmount, ReceiptNo, Company, Type, UserID, Dateup, TimeUp from LedgerM "
                                    "where Code = 'SPECIAL' order by DrCr desc")),
              (QStringList{"T|SPECIAL|2|0|Dr|Lions Club|ALL|CASH|Being donation received|500|0|10002||R|clerk1|14/12/2026|09:15:30",
                           "T|SPECIAL|2|0|Cr|Lions Club|ALL|Donations|Being donation received|0|500|10002||R|clerk1|14/12/2026|09:15:30"}));
    // These rows carry both times: the voucher's 13/12/2026 08:05 near the front and the save time
    // at the end. The code is spelt "Special" here but "SPECIAL" in the journal, so a query by
    // code has to match the table it reads.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from PaymentD order by Particulars")),
              (QStringList{"T|Special|2|13/12/2026|08:05|ALL|10002|0|0|INV-7|Lions Club|||||CASH|500|0|"
                           "Being donation received|clerk1|14/12/2026|09:15:30",
                           "T|Special|2|13/12/2026|08:05|ALL|10002|0|0|INV-7|Lions Club|||||Donations|0|500|"
                           "Being donation received|clerk1|14/12/2026|09:15:30"}));
}

TEST_P(VoucherSave, NumbersFollowTheHighestReceiptAndLineOfTheJournal)
{
    exec(QStringLiteral("update LedgerM set ReceiptNo = 980"));
    exec(QStringLiteral("insert into LedgerM (Active, Code, Icode, ReceiptNo) values ('F', 'OLD', 740, 12)"));
    // An amount left as empty text counts as zero, so these two lines balance at 1 against 1.
    const auto lines = std::vector<billing::VoucherLine>{{QStringLiteral("CASH"), QStringLiteral("1"), {}},
                                                         {QStringLiteral("Rent"), {}, QStringLiteral("1")}};
    EXPECT_EQ(save(voucher(lines)), 981);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, ReceiptNo from LedgerM where Code = 'SPECIAL'")),
              (QStringList{"742|981", "742|981"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, Receiptno from PaymentD")), (QStringList{"742|981", "742|981"}));
    // A receipt number past the 16-bit range is kept exactly.
    exec(QStringLiteral("update LedgerM set ReceiptNo = 40000 where Code = 'OLD'"));
    // The 40000 stands on the inactive row, so this also shows that receipt numbers of inactive
    // rows are not handed out again.
    EXPECT_EQ(save(voucher(lines)), 40001);
    EXPECT_EQ(scalar(QStringLiteral("select max(Receiptno) from PaymentD")).toInt(), 40001);
}

TEST_P(VoucherSave, AmountsTallyAndPostInWholeCents)
{
    using L = billing::VoucherLine;
    // One set of lines and whether it may be saved; checkVoucher and saveVoucher must agree on it.
    struct Case {
        std::vector<L> lines;
        bool ok;
    };
    // Sums are compared after rounding each amount to cents: 10.1 + 20.2 is 1010 + 2020 = 3030
    // cents against 3030 for 30.3, and 0.005 becomes 1 cent to match 0.01. In the last set the
    // unnamed -5 would cancel the 5 and hide a difference, hence the refusal even though the plain
    // sums are both 0.
    const Case cases[] = {
        {{{"CASH", "100", "0"}, {"Rent", "0", "99.5"}}, false},
        {{{"CASH", "10.1", "0"}, {"CASH", "20.2", "0"}, {"Rent", "0", "30.3"}}, true},
        {{{"CASH", "0.005", "0"}, {"Rent", "0", "0.01"}}, true},  // half a cent goes up
        {{{"CASH", "-5", "0"}, {"Rent", "0", "-5"}}, true},
        {{{"CASH", "5", "0"}, {"", "-5", "0"}, {"Rent", "0", "0"}}, false},  // a negative line needs its section
    };
    for (const Case& c : cases) {
        const billing::VoucherCheck check = billing::checkVoucher(c.lines);
        EXPECT_EQ(check.ok(), c.ok) << c.lines.front().debit.toStdString();
        // The save repeats the check itself and throws before writing, so a caller that skipped
        // checkVoucher still cannot post an uneven voucher.
        if (!c.ok)
            EXPECT_THROW(save(voucher(c.lines)), std::invalid_argument);
        else
            EXPECT_GT(save(voucher(c.lines)), 0);
    }
    // The refused first and last sets took no receipt number: the three saved ones run from 10002
    // to 10004 without a gap.
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, sum(DrAmount), sum(CrAmount) from LedgerM "
                                    "where Code = 'SPECIAL' group by ReceiptNo order by ReceiptNo")),
              (QStringList{"10002|30.3|30.3", "10003|0.01|0.01", "10004|-5|-5"}));
    // Three lines of the second set plus two each of the third and fourth make 3 + 2 + 2 = 7; the
    // refused sets add nothing.
    EXPECT_EQ(count(QStringLiteral("PaymentD")), 7);
}

TEST_P(VoucherSave, LineMarksTrimmingAndAnEmptyVoucher)
{
    // Nothing named: nothing written and no number taken.
    EXPECT_EQ(save(voucher({{QString(), QStringLiteral("0"), QStringLiteral("0")}})), 0);
    EXPECT_EQ(count(QStringLiteral("PaymentD")), 0);
    // A section name alone is enough to keep a line: Rent is written with 0 on both sides, while
    // the unnamed zero line above was dropped. CASH carries 7 on both sides, so the voucher
    // balances by itself.
    billing::Voucher v = voucher({{QStringLiteral(" Rent "), QStringLiteral("0"), QStringLiteral("0")},
                                  {QStringLiteral("CASH"), QStringLiteral("7"), QStringLiteral("7")}});
    v.narration = QStringLiteral("  Being paid  ");
    // The trailing blank must not stop the number from being read; it ends up as 1002 in RFCode
    // and Regno.
    v.regno = QStringLiteral("1002 ");
    v.refNo = QStringLiteral("12");
    EXPECT_EQ(save(v), 10002);
    // Zero amounts make a "Dr" line; a credit above 0 marks the line "Cr".
    EXPECT_EQ(rowsOf(QStringLiteral("select DrCr, Particulars, Narration, DrAmount, CrAmount, RFCode from LedgerM "
                                    "where Code = 'SPECIAL' order by DrCr desc")),
              (QStringList{"Dr|Rent|Being paid|0|0|1002", "Cr|CASH|Being paid|7|7|1002"}));
    // The voucher's own rows keep the section and narration as typed.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PaymentD where Particulars like ' Rent%' "
                                    "and Naration like '  Being paid%' and Regno = 1002 and RefNo = 12"))
                  .toInt(),
              1);
}

// A worked example whose journal rows are those the voucher has always
// written, column by column: every line on the journal's highest line plus
// 2, a line marked "Cr" only when its credit is above 0 and keeping both of
// its amounts, halves of a cent going up, the section trimmed, the
// narration trimmed, an empty category.
TEST_P(VoucherSave, JournalRowsOfAWorkedExample)
{
    exec(QStringLiteral("insert into LedgerM (Active, Code, Icode, ReceiptNo) values ('F', 'OLD', 740, 12)"));
    // In cents the voucher balances: the debits are 0 + 7 + 0.01 - 2 = 5.01 and the credits 0 + 7
    // - 2 + 0.01 = 5.01. Donations has a credit of -2, which is not above 0, and so becomes "Dr";
    // Bank has a debit of -2 and a credit of 0.01 and becomes "Cr".
    billing::Voucher v = voucher({{QStringLiteral(" Rent "), QStringLiteral("0"), QStringLiteral("0")},
                                  {QStringLiteral("CASH"), QStringLiteral("7"), QStringLiteral("7")},
                                  {QString(), QStringLiteral("0"), QStringLiteral("0")},
                                  {QStringLiteral("Donations"), QStringLiteral("0.005"), QStringLiteral("-2")},
                                  {QStringLiteral("Bank"), QStringLiteral("-2"), QStringLiteral("0.01")}});
    // The patient as registered and admitted, and looked up on the form.
    tst::patient({.icode = 1002, .name = QStringLiteral("D'Souza, Anil")});
    tst::stay({.icode = 1, .patient = 1002, .episode = 12, .status = QStringLiteral("ADMITTED")});
    // In this mode the number in the box, the number last looked up and the admission must fit
    // together: "1002 " trimmed equals loadedPatient, and 12 is the episode of the stay above. The
    // journal then shows the registered name and not the helper's "Lions Club".
    v.mode = billing::ModeInPatient;
    v.narration = QStringLiteral("  Being adjusted  ");
    v.regno = QStringLiteral("1002 ");
    v.loadedPatient = 1002;
    v.refNo = QStringLiteral("12");
    EXPECT_EQ(save(v), 10002);
    // Rows come sorted by section, and the narration is shown in brackets so that a blank left at
    // either end would be visible.
    EXPECT_EQ(tst::journalRows(QStringLiteral("SPECIAL"), QStringLiteral("Particulars")),
              (QStringList{"T|SPECIAL|742|1002|Cr|D'Souza, Anil|In Patient|Bank|[Being adjusted]|-2|0.01|10002|"
                           "|R|clerk1|14/12/2026|09:15:30",
                           "T|SPECIAL|742|1002|Cr|D'Souza, Anil|In Patient|CASH|[Being adjusted]|7|7|10002|"
                           "|R|clerk1|14/12/2026|09:15:30",
                           "T|SPECIAL|742|1002|Dr|D'Souza, Anil|In Patient|Donations|[Being adjusted]|0.01|-2|10002|"
                           "|R|clerk1|14/12/2026|09:15:30",
                           "T|SPECIAL|742|1002|Dr|D'Souza, Anil|In Patient|Rent|[Being adjusted]|0|0|10002|"
                           "|R|clerk1|14/12/2026|09:15:30"}));
}

// A patient's voucher: Asha (1002) has admissions 7 (closed) and 12 (open),
// Ravi (1003) was never admitted.
class PatientVoucher : public VoucherSave {
protected:
    void SetUp() override
    {
        VoucherSave::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it writes to a database that may not be there.
        if (IsSkipped())
            return;
        tst::patient({.icode = 1002,
                      .name = QStringLiteral("Asha Rao"),
                      .add1 = QStringLiteral("5 Beach Rd"),
                      .add2 = QStringLiteral("Fort"),
                      .city = QStringLiteral("Kochi"),
                      .pin = QStringLiteral("682001")});
        tst::patient({.icode = 1003, .name = QStringLiteral("Ravi Kumar"), .city = QStringLiteral("Madurai")});
        // The two admissions let the tests tell a closed one (7) from an open one (12), and both
        // from a number that is not his, such as 8.
        tst::stay({.icode = 1, .patient = 1002, .episode = 7, .status = QStringLiteral("DISCHARGE")});
        tst::stay({.icode = 2, .patient = 1002, .episode = 12, .status = QStringLiteral("ADMITTED")});
    }
    // CASH Dr 5000 / Advance Cr 5000, the name and address boxes as a clerk
    // may have left them.
    static billing::Voucher advance(const QString& mode, const QString& box, int looked, const QString& ref)
    {
        // Gives the four inputs the save decides by: the mode, the text in the number box, the
        // patient last looked up and the reference. The typed name and address differ from the
        // registered ones, so the stored rows reveal which of the two was used.
        billing::Voucher v = voucher({{QStringLiteral("CASH"), QStringLiteral("5000"), QStringLiteral("0")},
                                      {QStringLiteral("Advance"), QStringLiteral("0"), QStringLiteral("5000")}});
        v.mode = mode;
        v.invoiceNo.clear();
        v.regno = box;
        v.loadedPatient = looked;
        v.refNo = ref;
        v.name = QStringLiteral("Typed Over");
        v.add1 = QStringLiteral("Nowhere");
        return v;
    }
    // What a refusal says, or "" once saved.
    QString outcome(const billing::Voucher& v)
    {
        // Turns just the refusal into text; another exception, such as a database error, passes
        // through and fails the test instead of being taken for an answer.
        try {
            save(v);
            return {};
        } catch (const billing::VoucherRefused& e) {
            return e.message();
        }
    }
};

// These texts are compared letter for letter with what the save reports, so a change of wording
// there has to be made here too.
const QString PressEnter = QStringLiteral("Press Enter in the patient number to load the patient");
const QString NeverAdmitted = QStringLiteral("Patient was never Admitted as InPatient");

// The voucher is saved for the patient whose lookup loaded the form, with
// his registered name and address and one of his admissions, or refused
// with nothing written.
TEST_P(PatientVoucher, SavedOnlyForThePatientTheLookupLoaded)
{
    const QString in = billing::ModeInPatient, out = billing::ModeOutPatient;
    // An entry with an empty row expects a refusal, the others expect a save. A reference is
    // stored only if it is the patient's own: Out Patient keeps 12 for 1002 but stores 0 for 1003,
    // while In Patient refuses 1003 outright. Blanks around the number, as in " 1002 ", do no
    // harm, and mode ALL ignores the looked-up 1002 and keeps the typed name.
    const struct {
        const char* what;
        QString mode;
        QString box;
        int looked;  // the number whose lookup ran last, 0: none
        QString ref;
        QString refusal;  // "" when saved
        QString row;      // Regno|RefNo|Name|Add1|Add2|city|Pin of the PaymentD rows
    } cases[] = {
        {"1002 looked up, the box retyped as 1003 without Enter", in, "1003", 1002, "12", PressEnter, ""},
        {"the same, Out Patient", out, "1003", 1002, "12", PressEnter, ""},
        {"1002 then 1003 looked up, Ref. still 12", in, "1003", 1003, "12", NeverAdmitted, ""},
        {"99999 typed without Enter", in, "99999", 0, "", PressEnter, ""},
        {"99999 typed over 1002 without Enter", out, "99999", 1002, "12", PressEnter, ""},
        {"nothing typed", out, "", 0, "", PressEnter, ""},
        {"99999 looked up", in, "99999", 99999, "", "Patient Not Found", ""},
        {"99999 looked up, Out Patient", out, "99999", 99999, "12", "Patient Not Found", ""},
        {"an admission that is not his", in, "1002", 1002, "8", billing::admissionRefusal(1002, "8"), ""},
        {"no admission chosen", in, "1002", 1002, "", billing::admissionRefusal(1002, ""), ""},
        {"1002 looked up", in, " 1002 ", 1002, "12", "", "1002|12|Asha Rao|5 Beach Rd|Fort|Kochi|682001"},
        {"1002 looked up, his closed admission", in, "1002", 1002, "7", "", "1002|7|Asha Rao|5 Beach Rd|Fort|Kochi|682001"},
        {"1002 looked up, Out Patient", out, "1002", 1002, "12", "", "1002|12|Asha Rao|5 Beach Rd|Fort|Kochi|682001"},
        {"1002 then 1003 looked up, Out Patient", out, "1003", 1003, "12", "", "1003|0|Ravi Kumar|||Madurai|"},
        {"ALL names no patient", billing::ModeAll, "", 1002, "", "", "0|0|Typed Over|Nowhere|||"},
    };
    for (const auto& c : cases) {
        // The cases share one database and saved vouchers pile up, so each case is measured
        // against the counts taken just before it and not against fixed numbers.
        const int last = scalar(QStringLiteral("select max(ReceiptNo) from LedgerM")).toInt();
        const int payments = count(QStringLiteral("PaymentD"));
        EXPECT_EQ(outcome(advance(c.mode, c.box, c.looked, c.ref)), c.refusal) << c.what;
        const int receipt = scalar(QStringLiteral("select max(ReceiptNo) from LedgerM")).toInt();
        if (c.row.isEmpty()) {
            // Nothing written and no number taken.
            EXPECT_EQ(receipt, last) << c.what;
            EXPECT_EQ(count(QStringLiteral("PaymentD")), payments) << c.what;
            continue;
        }
        // Exactly one number further, also when the cases before it were refused.
        EXPECT_EQ(receipt, last + 1) << c.what;
        EXPECT_EQ(rowsOf(QStringLiteral("select Regno, RefNo, Name, Add1, Add2, city, Pin from PaymentD "
                                        "where Receiptno = ?"),
                         {receipt}),
                  (QStringList{c.row, c.row}))
            << c.what;
        // Takes the first and third fields of the expected row, so "1002|12|Asha Rao|..." becomes
        // "1002|Asha Rao", the patient number and name as the journal must hold them. It is
        // expected twice because the voucher has two lines.
        const QString journal = c.row.section(QLatin1Char('|'), 0, 0) + "|" + c.row.section(QLatin1Char('|'), 2, 2);
        EXPECT_EQ(rowsOf(QStringLiteral("select RFCode, Name from LedgerM where ReceiptNo = ?"), {receipt}),
                  (QStringList{journal, journal}))
            << c.what;
    }
}

// Another workstation retires the admission, or the patient, while the
// voucher is being saved: the save waits for it, reads him again and refuses.
TEST_P(PatientVoucher, RowsRemovedMeanwhileRefuse)
{
    // The table is the one the other workstation saves to, retire is its change, and refusal is
    // what the voucher must then report.
    const struct {
        const char* what;
        QString table;
        QString retire;
        QString refusal;
    } cases[] = {
        {"admission 12 cancelled", "IPPatientD", "update IPPatientD set Active = 'F' where RDIcode = 12",
         billing::admissionRefusal(1002, "12")},
        {"patient 1002 retired", "RegM", "update RegM set Active = 'F' where Icode = 1002", "Patient Not Found"},
    };
    for (const auto& c : cases) {
        db::Connection other(QStringLiteral("other"));
        other.setDataSource(connectionString());
        db::OpenScope o(other);
        // The transaction stays open with the change uncommitted, so the saver starts while the
        // row is still being retired and its outcome depends on whether it waits.
        db::SaveTransaction tx(other, {c.table});
        o->execute(c.retire);
        // A start value that matches none of the expected texts, so a save that went through is
        // reported as such.
        QString refusal = QStringLiteral("<not refused>");
        // The saver has a connection of its own, since sharing the other workstation's would put
        // it inside the same transaction. Both catches are needed: an exception that leaves a
        // thread's function ends the whole program.
        std::thread saver([&] {
            try {
                db::Connection w(QStringLiteral("voucher"));
                w.setDataSource(connectionString());
                db::OpenScope r(w);
                billing::saveVoucher(*r, advance(billing::ModeInPatient, "1002", 1002, "12"), At);
            } catch (const billing::VoucherRefused& e) {
                refusal = e.message();
            } catch (const std::exception& e) {
                refusal = QString::fromUtf8(e.what());
            }
        });
        // Until the save waits for the other workstation (at most a few
        // seconds: a save that takes no lock does not wait at all).
        for (int i = 0; i < 50; ++i) {
            // At most 50 rounds of 100 ms, 5 seconds. PostgreSQL can report a session waiting for
            // a lock, which ends the loop early; for SQLite the loop simply stops after the fourth
            // round, about 400 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (engine() == tst::Engine::PostgreSQL &&
                o->execute(QStringLiteral("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                          "and datname = current_database()"))
                        .number(0) > 0)
                break;
            if (engine() == tst::Engine::SQLite && i == 3)
                break;
        }
        // The commit has to come before the join: the saver is waiting for this transaction, and
        // joining first would leave the two waiting for each other. After the join the refusal
        // text can be read without a lock.
        tx.commit();
        saver.join();
        EXPECT_EQ(refusal, c.refusal) << c.what;
        EXPECT_EQ(count(QStringLiteral("PaymentD")), 0) << c.what;
        // The one row left is the seeded one, so the refused voucher added nothing to the journal.
        EXPECT_EQ(count(QStringLiteral("LedgerM")), 1) << c.what;
        // Both tables are made active again because the next case needs the patient and his
        // admission to be valid at its start.
        tst::exec(QStringLiteral("update IPPatientD set Active = 'T'"));
        tst::exec(QStringLiteral("update RegM set Active = 'T'"));
    }
}

// A derived fixture is a test suite of its own, so its tests need this line in addition to the one
// for VoucherSave at the end.
TEST_ON_BOTH_ENGINES(PatientVoucher);

TEST_P(VoucherSave, TextsAreStoredLiterallyAndFailuresLeaveNothing)
{
    // Quotes, a comment mark and a semicolon: pasted into a statement this text would change its
    // meaning, so finding it unchanged shows that it was passed as a value.
    const QString tricky = QStringLiteral("O'Brien -- ; ' or '1'='1");
    {
        db::OpenScope r(R());
        EXPECT_EQ(billing::addSection(*r, tricky, billing::ModeAll, tricky, QStringLiteral("clerk1"), At),
                  billing::SectionAdded::Added);
        // The second add differs in its third text and is still reported as existing: the name
        // within its type decides. The two sections counted below are CASH and this one.
        EXPECT_EQ(billing::addSection(*r, tricky, billing::ModeAll, {}, QStringLiteral("clerk1"), At),
                  billing::SectionAdded::Exists);
        EXPECT_EQ(billing::sectionsOfType(*r, billing::ModeAll), (QStringList{"CASH", tricky}));
    }
    billing::Voucher v = voucher({{QStringLiteral("CASH"), QStringLiteral("3"), {}}, {tricky, {}, QStringLiteral("3")}});
    v.name = tricky;
    EXPECT_EQ(save(v), 10002);
    // Sorted by debit, the tricky section with 0 comes before CASH with 3.
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Particulars from PaymentD order by DrAmount")),
              (QStringList{tricky + "|" + tricky, tricky + "|CASH"}));
    EXPECT_EQ(count(QStringLiteral("LedgerM")), 3);
    EXPECT_EQ(count(QStringLiteral("SectionM")), 2);

    // A text longer than its column, and a missing table: nothing is kept.
    v.name = QString(41, QLatin1Char('x'));
    EXPECT_THROW(save(v), db::DbError);
    v.name = QStringLiteral("Lions Club");
    // With the table renamed the voucher's own rows cannot be written, which forces a failure
    // inside the save.
    exec(QStringLiteral("alter table PaymentD rename to PaymentOld"));
    EXPECT_THROW(save(v), db::DbError);
    // Still the seeded row and the two of the good voucher. A journal row kept from either failed
    // save would raise the count, so journal and payment rows must stand or fall together.
    EXPECT_EQ(count(QStringLiteral("LedgerM")), 3);
}

// One workstation: posts vouchers, pharmacy bills, services bills and
// out-patient visits by turns. Runs only as a child of the test below.
TEST(VoucherWorker, PostsVouchersAndVisits)
{
    // The three variable names are the prefix given to startWorker plus _DB, _COUNT and _SEED.
    // Without a database the test skips, so an ordinary run of the whole program does not post
    // anything here.
    const QString cs = qEnvironmentVariable("CORVALENTA_VOUCHER_WORKER_DB");
    if (cs.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of the concurrency test";
    const int count = qEnvironmentVariableIntValue("CORVALENTA_VOUCHER_WORKER_COUNT");
    const int seed = qEnvironmentVariableIntValue("CORVALENTA_VOUCHER_WORKER_SEED");
    db::D().configure(cs);
    // A count of 0 means no end, which the process meant to be killed relies on. An unset variable
    // also reads as 0.
    for (int i = 0; count == 0 || i < count; ++i) {
        db::OpenScope r(db::D().R());
        const QString cents = QString::number(i % 100);
        // The seed shifts the cycle, so the workers start on different documents. Of five rounds
        // one is a visit, one a pharmacy bill, one a services bill and two are vouchers; 40 rounds
        // make 8, 8, 8 and 16.
        const int kind = (seed + i) % 5;
        if (kind == 1) {
            billing::savePharmacyBill(*r, mixtest::pharmacyBill(seed, i), QDateTime::currentDateTime());
        } else if (kind == 2) {
            billing::saveServiceBill(*r, mixtest::serviceBill(seed, i), QDateTime::currentDateTime());
        } else if (kind == 0) {
            registration::OPVisit visit;
            visit.patient = 1002 + seed;
            visit.name = QStringLiteral("Worker %1").arg(seed);
            visit.doctor = QStringLiteral("Rao");
            visit.regFee = ledger::Cents::of(10);
            visit.consult = ledger::Cents::of(100.25 + i);
            visit.credit = i % 2 == 1;
            registration::saveOPVisit(*r, visit, QDateTime::currentDateTime());
        } else {
            // With seed 2 and i = 1 the amount is "3.1". The debits are then 3.1 + 1.1 = 4.2 and
            // the credits 1.1 + 3.1 = 4.2, so the voucher balances for any amount, and its last
            // line has figures on both sides.
            const QString amount = QStringLiteral("%1.%2").arg(seed + 1).arg(cents);
            billing::Voucher v = voucher({{QStringLiteral("CASH"), amount, {}},
                                          {QStringLiteral("Rent"), {}, QStringLiteral("1.1")},
                                          {QStringLiteral("Donations"), "1.1", amount}});
            v.regno = QString::number(seed);
            billing::saveVoucher(*r, v, QDateTime::currentDateTime());
        }
    }
    db::D().R().disconnect();
}

TEST_P(VoucherSave, EightWorkstationsMixingDocumentsShareOneGapFreeSeries)
{
    const int workers = 8, each = 40;
    // The items must be in stock before the first worker starts, since the pharmacy bills issue
    // from them.
    mixtest::seedPharmacyItems();
    std::vector<std::unique_ptr<QProcess>> procs;
    // The filter text must stay equal to the suite and test name of the worker above; after a
    // rename on one side the children would find no work.
    auto start = [&](int seed, int count) {
        return mixtest::startWorker(QStringLiteral("CORVALENTA_VOUCHER_WORKER"),
                                    QStringLiteral("VoucherWorker.PostsVouchersAndVisits"), connectionString(), seed,
                                    count);
    };
    for (int w = 0; w < workers; ++w)
        procs.push_back(start(w, each));
    // A ninth workstation saves without end and is killed in the middle of its work.
    std::unique_ptr<QProcess> killed = start(8, 0);
    // The process id is 0 until the child runs, and a kill sent to 0 goes to the caller's whole
    // process group, this test included. Hence the wait and the hard stop if it fails.
    ASSERT_TRUE(killed->waitForStarted());
    // Gives the endless worker time to get into its saves, so the kill can strike with a document
    // half written.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(pid_t(killed->processId()), SIGKILL);
    // Its exit code is not checked, as it was killed; the wait makes sure it has ended before the
    // tables are examined.
    ASSERT_TRUE(killed->waitForFinished(60000));
    // The limit of 280 seconds applies to each process in turn. The child's merged output is
    // attached to a failure, since its own test messages would otherwise be lost.
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(280000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    db::OpenScope r(R());
    // Receipt numbers are distinct and leave no gap, whatever the document.
    db::Recordset rs = r->execute(QStringLiteral(
        "select count(distinct ReceiptNo), min(ReceiptNo), max(ReceiptNo) from LedgerM where Active = 'T'"));
    // At least 8 * 40 = 320 documents; whatever the killed worker finished comes on top, so the
    // exact number is not known.
    EXPECT_GE(rs.number(0), workers * each);
    EXPECT_EQ(rs.number(1), 10002);
    // With n distinct numbers starting at 10002, the highest is 10001 + n only if none is left
    // out: 320 documents would end at 10321. A number taken by the killed save and not used would
    // show up here as a gap.
    EXPECT_EQ(rs.number(2), 10001 + rs.number(0));
    // Every receipt balances to the cent.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Active = 'T' "
                                        "group by ReceiptNo having abs(sum(DrAmount) - sum(CrAmount)) > 0.001) x"))
                  .number(0),
              0);
    // A voucher: three journal lines and three rows on one line number of its own.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Code = 'SPECIAL' "
                                        "group by ReceiptNo having count(*) <> 3 or count(distinct Icode) <> 1) x"))
                  .number(0),
              0);
    // The same shape is asked of the payment rows, because the journal check alone would not
    // notice a voucher with rows lost from this table.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select Receiptno from PaymentD "
                                        "group by Receiptno having count(*) <> 3 or count(distinct Icode) <> 1) x"))
                  .number(0),
              0);
    // Counts the receipt and line pairs of the journal that have no partner in PaymentD; the left
    // join leaves p.Icode null for those.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select distinct ReceiptNo, Icode from LedgerM "
                                        "where Code = 'SPECIAL') l left join (select distinct Receiptno, Icode "
                                        "from PaymentD) p on p.Receiptno = l.ReceiptNo and p.Icode = l.Icode "
                                        "where p.Icode is null"))
                  .number(0),
              0);
    rs = r->execute(QStringLiteral("select count(distinct Icode), count(distinct ReceiptNo) from LedgerM "
                                   "where Code = 'SPECIAL'"));
    // Each voucher was shown above to use one line number, so equal counts mean that no two
    // vouchers share one, even when saved at the same moment.
    EXPECT_EQ(rs.number(0), rs.number(1));
    // Both tables hold three rows per receipt, so equal totals also rule out payment rows without
    // a journal entry, the direction the join above does not cover.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from PaymentD")).number(0),
              r->execute(QStringLiteral("select count(*) from LedgerM where Code = 'SPECIAL'")).number(0));
    // Visits keep their four lines and their episode.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Code = 'OPREG' "
                                        "group by ReceiptNo having count(*) <> 4) x"))
                  .number(0),
              0);
    // One RegD row per visit receipt: a visit cut short must not leave a row without its journal
    // lines, nor the reverse.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from RegD")).number(0),
              r->execute(QStringLiteral("select count(distinct ReceiptNo) from LedgerM where Code = 'OPREG'")).number(0));
    // Pharmacy bills whole, their issues as billed.
    EXPECT_GT(mixtest::expectWholePharmacyBills(*r), 0);
    // A services bill: four lines numbered by the receipt, one header and its twelve charged lines.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Code = 'LABSC' "
                                        "group by ReceiptNo having count(*) <> 4 or min(Icode) <> ReceiptNo or "
                                        "max(Icode) <> ReceiptNo) x"))
                  .number(0),
              0);
    const double serviceBills =
        r->execute(QStringLiteral("select count(distinct ReceiptNo) from LedgerM where Code = 'LABSC'")).number(0);
    // With no services bill at all the comparisons below would hold as 0 = 0 and prove nothing.
    EXPECT_GT(serviceBills, 0);
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LabServiceM h where exists (select 1 from LedgerM l "
                                        "where l.Code = 'LABSC' and l.ReceiptNo = h.ICode)"))
                  .number(0),
              serviceBills);
    // The count above takes just the headers tied to a journal receipt; the same number without
    // that condition shows that there is no stray header.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LabServiceM")).number(0), serviceBills);
    // Twelve is the number of lines mixtest::serviceBill puts on a bill, so the two have to change
    // together.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LabServD1")).number(0), 12 * serviceBills);
    // Every receipt is one whole document of one kind.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from (select ReceiptNo from LedgerM where Active = 'T' "
                                        "group by ReceiptNo having count(distinct Code) <> 1) x"))
                  .number(0),
              0);
}

// VoucherWorker is left out on purpose of the code's structure: it is a plain TEST without an
// engine parameter and takes its database from the environment.
TEST_ON_BOTH_ENGINES(VoucherSave);

}  // namespace
