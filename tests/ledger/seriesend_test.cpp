// A receipt series at the highest number a receipt can have says so in
// words, and writes nothing: before, every save on every workstation failed
// with a bare "Overflow" once a journal row held 2147483647.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "common/ui/steps.h"
#include "ledger/journal.h"
#include "ledger/receiptseries.h"

using tst::exec;
using tst::scalar;

namespace {

using ledger::Account;
using ledger::DrCr;

const ledger::PostingSet Fee{QStringLiteral("TEST"),
                             {{1, DrCr::Cr, Account::named(QStringLiteral("Income")), QStringLiteral("Fee"),
                               QStringLiteral("Being fee"), 0},
                              {2, DrCr::Dr, Account::named(QStringLiteral("CASH")), QStringLiteral("Total"),
                               QStringLiteral("Being received"), 0}}};

class SeriesEnd : public tst::SchemaDbTest {
protected:
    // Saves one small document as every money document does; the message a
    // form shows when it fails (ui::failureText), or its receipt number.
    QString save()
    {
        ledger::JournalEntry e;
        e.patient = 1002;
        e.name = QStringLiteral("Asha Rao");
        e.userId = QStringLiteral("clerk1");
        e.amounts = {ledger::Cents::of(25)};
        e.postedAt = QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30));
        try {
            db::OpenScope r(R());
            db::SaveTransaction tx(*r, {ledger::ReceiptSeries::table()});
            const ledger::ReceiptSeries series = ledger::ReceiptSeries::take(*r);
            ledger::post(*r, series, Fee, e);
            tx.commit();
            return QString::number(series.receiptNo());
        } catch (const std::exception& ex) {
            return ui::failureText(ex);
        }
    }
};

TEST_P(SeriesEnd, TheHighestNumberIsSaidInWordsAndNothingIsWritten)
{
    const QString receipts = QStringLiteral("ERROR No.: 6\nThe receipt numbers have reached 2147483647, the highest a "
                                            "receipt can have: no receipt can be saved. Ask the administrator.");
    const QString lines = QStringLiteral("ERROR No.: 6\nThe journal's line numbers have reached 2147483647, the highest "
                                         "a line can have: no receipt can be saved. Ask the administrator.");
    const struct {
        const char* what;
        int receiptNo;
        int icode;
        QString said;
    } cases[] = {
        {"one below the highest receipt: the last one is taken", 2147483646, 10, QStringLiteral("2147483647")},
        {"the highest receipt", 2147483647, 20, receipts},
        {"the highest line", 40000, 2147483647, lines},
        {"one line below the highest: a document of two lines does not fit", 40000, 2147483646, lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from LedgerM where Code <> 'SETUP'"));
        exec(QStringLiteral("insert into LedgerM (Active, Code, Icode, ReceiptNo) values ('F', 'OLD', ?, ?)"),
             {c.icode, c.receiptNo});
        const int before = scalar(QStringLiteral("select count(*) from LedgerM")).toInt();
        const QString said = save();
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from LedgerM")).toInt(),
                  before + (c.said.startsWith(QLatin1String("ERROR")) ? 0 : 2));
    }
}

TEST_ON_BOTH_ENGINES(SeriesEnd);

}  // namespace
