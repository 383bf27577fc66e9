// Every number the program continues from the highest in use (an episode, a
// stay, a lab report, a prescription, the rows of a bed list) refuses in
// words where it would pass the highest a 32-bit column holds, as the
// receipts do: a number past it wrapped round to -2147483648, and every
// later save took that one again.
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"

#include <string>

namespace {

class Series : public tst::DbTest {};

TEST_P(Series, ASeriesAtTheHighestNumberIsRefusedInWords)
{
    const QString episodes = QStringLiteral("The episode numbers have reached 2147483647, the highest an episode can "
                                            "have: no episode can be saved. Ask the administrator.");
    const struct {
        const char* what;
        qint64 highest;  // the series' highest number in the table; 0: none
        int count;       // the numbers taken at once
        QString said;    // the first number taken, or the refusal
    } cases[] = {
        {"an empty table", 0, 1, QStringLiteral("1")},
        {"one below the highest: the last one is taken", 2147483646, 1, QStringLiteral("2147483647")},
        {"the highest", 2147483647, 1, episodes},
        {"a list that just fits", 2147483645, 2, QStringLiteral("2147483646")},
        {"a list that does not fit", 2147483645, 3,
         QStringLiteral("The episode numbers have reached 2147483645: 3 more do not fit below 2147483647, the "
                        "highest an episode can have, so nothing was saved. Ask the administrator.")},
        {"a negative series goes on", -7, 1, QStringLiteral("-6")},
    };
    db::OpenScope r(R());
    r->execute(QStringLiteral("create table Episodes (Active char(1), ICode integer)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r->execute(QStringLiteral("delete from Episodes"));
        r->execute(QStringLiteral("insert into Episodes values ('F', null)"));
        if (c.highest != 0)
            r->execute(QStringLiteral("insert into Episodes values ('F', ?)"), {c.highest});
        QString said;
        try {
            said = QString::number(db::nextNumber(*r, {QStringLiteral("Episodes"), QStringLiteral("ICode"),
                                                       QStringLiteral("episode")},
                                                  c.count));
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.number(), QStringLiteral("6"));
            said = e.description();
        }
        EXPECT_EQ(said, c.said);
    }
    // A series named by its table and column says so in those words.
    r->execute(QStringLiteral("update Episodes set ICode = 2147483647 where ICode is not null"));
    try {
        db::nextNumber(*r, QStringLiteral("Episodes"), QStringLiteral("ICode"));
        ADD_FAILURE() << "a number past the highest was taken";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("The Episodes.ICode numbers have reached 2147483647,")))
            << e.description().toStdString();
    }
}

TEST_ON_BOTH_ENGINES(Series);

}  // namespace
