// Two processes save one name 50 times each while this one reads the
// current rows: a read never finds a half-written or mixed version, and
// the end leaves one current version.
#include "store_fixture.h"

#include "common/db/dberror.h"
#include "reports/store/storedrows.h"
#include "reports/window/definitionloads.h"

#include <QProcess>
#include <QSet>

#include <memory>

namespace {

class Reliability : public storetest::StoreTest {};

// Each saver writes its own tag and round number into the text fields and f1, so rows from two
// saves betray themselves by differing texts. A half-written version shows as a wrong number of
// single rows.
TEST_P(Reliability, ConcurrentSavesOfOneNameNeverShowAMixedVersion)
{
    const QString name = QStringLiteral("Shared");
    db::D().R().disconnect();
    db::D().C().disconnect();
    std::vector<std::unique_ptr<QProcess>> savers;
    for (const char* tag : {"a", "b"}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(REPORT_SAVER), {connectionString(), name, QStringLiteral("50"), QString::fromLatin1(tag)});
        ASSERT_TRUE(p->waitForStarted());
        savers.push_back(std::move(p));
    }

    const int singles = reports::singleKeyCount();
    int reads = 0, readsWithRows = 0, failedReads = 0;
    bool seen = false;
    // Without an event loop a QProcess notices its child's end only inside a wait call, so each
    // running saver gets up to 5 ms here. That also paces the reads. Both savers are polled even
    // when the first still runs.
    const auto running = [&] {
        bool any = false;
        for (auto& p : savers) {
            if (p->state() != QProcess::NotRunning)
                p->waitForFinished(5);
            any = any || p->state() != QProcess::NotRunning;
        }
        return any;
    };
    while (running()) {
        db::Recordset rs;
        try {
            db::OpenScope r(db::D().R());
            rs = r->execute(QStringLiteral("select FldName, Sl, Times, Detail from ReportD "
                                           "where Active = 'T' and Name = ?"),
                            {name});
        } catch (const db::DbError&) {
            ++failedReads;  // a busy database refuses a read now and then; it never shows a wrong one
            continue;
        }
        ++reads;
        // No rows is right only until the first save is visible. After that, each save must
        // replace the old version and show the new one in a single step.
        if (rs.rowCount() == 0) {
            EXPECT_FALSE(seen) << "the name lost its current version";
            continue;
        }
        seen = true;
        ++readsWithRows;
        QSet<QString> keys;
        QSet<QString> texts;
        int singleRows = 0;
        for (; !rs.eof(); rs.next()) {
            const QString key = rs.text(0);
            // A list of three values has Times 3, so its row with Sl 1 is not counted as single.
            const bool single = rs.number(1) == 1 && rs.number(2) == 1;
            if (single) {
                ++singleRows;
                EXPECT_FALSE(keys.contains(key)) << key.toStdString() << " twice";
                keys.insert(key);
            }
            if (key.startsWith(QStringLiteral("TEXT")) || key == QStringLiteral("f1"))
                texts.insert(rs.text(3));
        }
        EXPECT_EQ(singleRows, singles);
        // One distinct text, say "a-17", means that the TEXT fields and f1 came from the same
        // save.
        EXPECT_EQ(texts.size(), 1) << QStringList(texts.values()).join(QLatin1Char(',')).toStdString();
    }
    for (auto& p : savers) {
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    // Guards against a run in which the checks above never met a row.
    EXPECT_GT(readsWithRows, 0);
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM where Active = 'T'")).toInt(), 1);
    // Two savers times 50 saves leave 100 rows: one current and 99 superseded, none lost.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM")).toInt(), 100);
    // No row may stay behind under the staging mark 'S'.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportD where Active <> 'F' and Active <> 'T'")).toInt(), 0);
    reports::ReportDefinition d;
    EXPECT_EQ(reports::LoadDefinition(d, name, QStringLiteral("Master9")), reports::LoadOutcome::Loaded);
    // Rounds count from 0 and each saver works in order, so the last save of all is round 49 of
    // one of them.
    EXPECT_TRUE(d.Text1 == QStringLiteral("a-49") || d.Text1 == QStringLiteral("b-49")) << d.Text1.toStdString();
    EXPECT_EQ(d.f1, QStringList(3, d.Text1));
    std::printf("%d reads, %d with rows, %d refused\n", reads, readsWithRows, failedReads);
}

TEST_ON_BOTH_ENGINES(Reliability);

}  // namespace
