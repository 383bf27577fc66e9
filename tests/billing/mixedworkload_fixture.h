#pragma once

// What the workstations of the reliability tests save when they mix the
// money documents: the items a pharmacy bill issues from, a pharmacy bill
// and a services bill of fixed shape, and the checks that every pharmacy
// bill and every services bill came out whole.
#include "pharmacybilling_fixture.h"

#include "billing/serbill_data.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

namespace mixtest {

inline const QString& pharmacyItem(int k)
{
    static const QString items[] = {QStringLiteral("Mix Item A"), QStringLiteral("Mix Item B"),
                                    QStringLiteral("Mix Item C")};
    return items[k];
}

// The items the pharmacy bills issue from, each in stock.
inline void seedPharmacyItems()
{
    for (int k = 0; k < 3; ++k)
        phatest::item(pharmacyItem(k), 1, QString(), QVariant(), 100);
}

// A pharmacy bill of three charged lines, one of them sometimes a return,
// with the concession that makes it whole.
inline billing::PharmacyBill pharmacyBill(int seed, int i)
{
    billing::PharmacyBill b;
    b.patient = 1002 + (seed + i) % 5;
    b.name = QStringLiteral("P%1").arg(b.patient);
    b.company = QStringLiteral("General");
    b.credit = (seed + i) % 2 == 1;
    b.userId = QStringLiteral("clerk%1").arg(seed);
    b.ipop = QStringLiteral("OUT Patient");
    const double qtys[] = {double(i % 4 + 1), 0.5 * (seed % 3 + 1), i % 5 == 0 ? -1.0 : 2.0};
    const double rates[] = {3.25, 1.10, 12.35};
    ledger::Cents total;
    for (int k = 0; k < 3; ++k) {
        b.lines.push_back(phatest::line(k + 1, pharmacyItem(k), qtys[k], rates[k]));
        total += billing::pharmacyLineAmount(qtys[k], rates[k]);
    }
    b.concession = billing::automaticConcession(total);
    return b;
}

// A services bill of twelve charged lines, "LAB" and "Service" by turns.
inline billing::ServiceBill serviceBill(int seed, int i)
{
    billing::ServiceBill b;
    b.patient = 1002 + (seed + i) % 5;
    b.name = QStringLiteral("P%1").arg(b.patient);
    b.ageText = QStringLiteral("41 yrs");
    b.sex = QStringLiteral("M");
    b.company = QStringLiteral("General");
    b.ward = QStringLiteral("General Ward");
    b.credit = i % 2 == 1;
    b.userId = QStringLiteral("clerk%1").arg(seed);
    std::vector<ledger::Cents> amounts;
    std::vector<QString> types;
    for (int k = 1; k <= 12; ++k) {
        billing::ServiceLine l;
        l.slno = k;
        l.particular = k % 2 ? QStringLiteral("CBC") : QStringLiteral("Dressing");
        l.printName = l.particular;
        l.qty = k;
        l.rate = 17.35 + seed;
        l.amount = billing::lineAmount(l.qty, l.rate);
        l.type = k % 2 ? QStringLiteral("LAB") : QStringLiteral("Service");
        amounts.push_back(l.amount);
        types.push_back(l.type);
        b.lines.push_back(l);
    }
    b.concession = billing::serviceTotals(amounts, types).concession;
    return b;
}

// Starts one workstation: this test program again, running only `test`,
// which reads the database, the count and its seed from the variables
// <prefix>_DB, <prefix>_COUNT and <prefix>_SEED.
inline std::unique_ptr<QProcess> startWorker(const QString& prefix, const QString& test, const QString& db, int seed,
                                             int count)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(prefix + QStringLiteral("_DB"), db);
    env.insert(prefix + QStringLiteral("_COUNT"), QString::number(count));
    env.insert(prefix + QStringLiteral("_SEED"), QString::number(seed));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    return p;
}

// Every pharmacy receipt whole: three "PHA" lines, one header and its three
// line rows; and each item's issue risen by exactly what was billed of it.
// Returns the number of pharmacy bills.
inline int expectWholePharmacyBills(db::Connection& c)
{
    const auto number = [&c](const char* sql) { return c.execute(QString::fromLatin1(sql)).number(0); };
    EXPECT_EQ(number("select count(*) from (select ReceiptNo from LedgerM where Code = 'PHA' "
                     "group by ReceiptNo having count(*) <> 3 or abs(sum(DrAmount) - sum(CrAmount)) > 0.001) x"),
              0);
    const double bills = number("select count(distinct ReceiptNo) from LedgerM where Code = 'PHA'");
    EXPECT_EQ(number("select count(*) from PharmacyM"), bills);
    EXPECT_EQ(number("select count(*) from PharmacyM m where exists "
                     "(select 1 from LedgerM l where l.Code = 'PHA' and l.ReceiptNo = m.ReceiptNo)"),
              bills);
    EXPECT_EQ(number("select count(*) from PharmacyD"), 3 * bills);
    EXPECT_EQ(number("select count(*) from (select ReceiptNo from PharmacyD group by ReceiptNo "
                     "having count(*) <> 3) x"),
              0);
    db::Recordset rs = c.execute(QStringLiteral(
        "select i.Name, i.Issue, coalesce((select sum(qty) from PharmacyD d where d.itemname = i.Name), 0) "
        "from ItemsM i"));
    for (; !rs.eof(); rs.next())
        EXPECT_NEAR(rs.number(1) - 100, rs.number(2), 0.0001) << rs.textOr(0).toStdString();
    return int(bills);
}

}  // namespace mixtest
