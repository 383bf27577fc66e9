// A report whose query runs long shows that it is working and stops when
// the user presses Cancel on the indicator; the connection is usable at
// once afterwards and holds no lock.
#include "reportwindow_fixture.h"

#include "common/db/dataenv.h"
#include "support/busy.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace windowtest;
using reports::ReportWriter;

namespace {

class ReportCancel : public WindowFixture<tst::SchemaDbTest> {
protected:
    // A query that would run far longer than the test: the server sleeps,
    // or SQLite counts for ever (the reports' time limit ends it at last).
    QString longQuery() const
    {
        return engine() == tst::Engine::PostgreSQL
                   ? QStringLiteral("select Name from Receipts, (select pg_sleep(60)) s order by No")
                   : QStringLiteral("select Name from Receipts where (with recursive r(i) as (select 1 union all "
                                    "select i + 1 from r) select count(*) from r) > 0 order by No");
    }
};

// Whether another workstation can take the table for itself at once: no
// lock of the cancelled query is left behind.
void expectNoLockOn(tst::Engine engine, const QString& table)
{
    db::OpenScope r(db::D().R());
    if (engine == tst::Engine::PostgreSQL) {
        r->beginTransaction();
        EXPECT_NO_THROW(r->execute(QStringLiteral("lock table %1 in access exclusive mode nowait").arg(table)));
        r->rollback();
    } else {
        EXPECT_NO_THROW(r->execute(QStringLiteral("begin exclusive")));
        r->execute(QStringLiteral("rollback"));
    }
}

TEST_P(ReportCancel, CancelOnTheIndicatorStopsTheQueryAndSaysSo)
{
    save(definition(QStringLiteral("Accounts"), QStringLiteral("Slow"), longQuery(), {QStringLiteral("Name")}));
    save(definition(QStringLiteral("Accounts"), QStringLiteral("Quick"),
                    QStringLiteral("select Name from Receipts order by No"), {QStringLiteral("Name")}));
    ReportWriter* w = window();
    w->show();
    w->UPassword->setText(Master);
    const auto run = [w](const QString& name) {
        w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Accounts")));
        emit w->Section->activated(w->Section->currentIndex());
        w->ReportName->setCurrentIndex(w->ReportName->findText(name));
        emit w->ReportName->activated(w->ReportName->currentIndex());
        QTest::mouseClick(w->MBView, Qt::LeftButton);
        if (w->RTBReport->isHidden() && !w->BView->isHidden())
            QTest::mouseClick(w->BView, Qt::LeftButton);
    };

    ui::script::clearShown();
    tst::CancelWhenBusy cancel;
    run(QStringLiteral("Slow"));
    EXPECT_TRUE(cancel.clicked());
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("The report was cancelled.")});
    EXPECT_TRUE(w->RTBReport->isHidden());
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->objectName() == QLatin1String("Busy") && top->isVisible());
    expectNoLockOn(engine(), QStringLiteral("Receipts"));

    // The same window runs the next report at once, on the same connection.
    ui::script::clearShown();
    QTest::mouseClick(w->RBExit, Qt::LeftButton);
    run(QStringLiteral("Quick"));
    EXPECT_EQ(ui::script::shown(), QStringList());
    EXPECT_FALSE(w->RTBReport->isHidden());
    EXPECT_TRUE(w->RTBReport->toPlainText().contains(QStringLiteral("Ravi")));
}

TEST_ON_BOTH_ENGINES(ReportCancel);

}  // namespace
