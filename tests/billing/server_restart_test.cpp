// A save that meets another workstation's lock: it fails with the
// database's message once the lock wait passes, leaves nothing
// half-written, and the next save works.
#include "pharmacyfixture.h"

#include "billing/receiptseries.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"

#include <QElapsedTimer>

using tst::exec;
using tst::rowsOf;

namespace {

int savePharmacyBill()
{
    db::OpenScope r(db::D().R());
    return billing::savePharmacyBill(*r, phatest::workedBill(false), phatest::savedAt());
}

// What must hold whatever failed: every bill whole (three journal lines,
// one header, two line rows) and the receipts gap-free from 10002.
void expectWholeBills(int count)
{
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, count(*) from LedgerM where Code = 'PHA' group by ReceiptNo "
                                    "having count(*) <> 3")),
              QStringList{});
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo, count(*) from PharmacyD group by ReceiptNo having count(*) <> 2")),
              QStringList{});
    QStringList receipts;
    for (int n = 0; n < count; ++n)
        receipts << QString::number(10002 + n);
    EXPECT_EQ(rowsOf(QStringLiteral("select ReceiptNo from PharmacyM order by ReceiptNo")), receipts);
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct ReceiptNo from LedgerM where Code = 'PHA' order by ReceiptNo")),
              receipts);
}

// A save that waits for a lock another workstation holds gives up with the
// database's message once the lock wait passes (PostgreSQL's lock_timeout,
// the SQLite data source's Timeout; shortened here for the test), and the
// next save works.
class LockWait : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        phatest::workedExample();
    }
};

TEST_P(LockWait, ASaveBehindAnotherWorkstationsLockFailsWithItsMessage)
{
    // Another workstation, in the middle of a save of its own.
    db::Connection other(QStringLiteral("R"));
    other.setDataSource(connectionString());
    {
        db::OpenScope o(other);
        db::SaveTransaction holding(other, {billing::ReceiptSeries::table()});

        if (engine() == tst::Engine::PostgreSQL)
            exec(QStringLiteral("set lock_timeout = '1s'"));
        else
            db::D().configure(QString(connectionString()).replace(QStringLiteral("Timeout=30000"),
                                                                  QStringLiteral("Timeout=1000")));
        QElapsedTimer waited;
        waited.start();
        try {
            savePharmacyBill();
            FAIL() << "saved behind the lock";
        } catch (const db::DbError& e) {
            EXPECT_GE(waited.elapsed(), 900);
            EXPECT_FALSE(e.connectionLost());
            EXPECT_TRUE(e.description().contains(engine() == tst::Engine::PostgreSQL ? QStringLiteral("lock timeout")
                                                                                       : QStringLiteral("locked")))
                << e.description().toStdString();
        }
    }
    expectWholeBills(0);
    EXPECT_EQ(savePharmacyBill(), 10002);
    expectWholeBills(1);
}

TEST_ON_BOTH_ENGINES(LockWait);

}  // namespace
