// The designer's Check and Execute of a query that runs long: the user
// stops it with Cancel on the busy indicator, is told so, and works on.
#include "workbench_fixture.h"

#include "support/busy.h"

#include <QPushButton>

using namespace workbenchtest;
using reports::ReportWriter;

namespace {

class DesignerCancel : public DesignerFixture<tst::SchemaDbTest> {
protected:
    QString longQuery() const
    {
        return engine() == tst::Engine::PostgreSQL
                   ? QStringLiteral("select Name from DoctorM, (select pg_sleep(60)) s")
                   : QStringLiteral("select Name from DoctorM where (with recursive r(i) as (select 1 union all "
                                    "select i + 1 from r) select count(*) from r) > 0");
    }
};

TEST_P(DesignerCancel, CheckAndExecuteStopWhenCancelled)
{
    ReportWriter* w = openDesigner();
    struct Case {
        const char* name;
        QPushButton* button;
    };
    for (const Case& c : {Case{"Check", w->Frame1->Check}, Case{"Execute", w->Frame1->BExec}}) {
        SCOPED_TRACE(c.name);
        typeInto(w->Frame1->Q1, longQuery());
        ui::script::clearShown();
        tst::CancelWhenBusy cancel;
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(cancel.clicked());
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("The check of the query was cancelled.")});
        EXPECT_EQ(w->Frame1->f1->count(), 0);
        // Execute runs no report after a cancelled check.
        EXPECT_TRUE(w->RTBReport->isHidden());
    }

    // The next check runs at once on the same connection.
    ui::script::clearShown();
    checkQuery(w, QStringLiteral("select Name from DoctorM where Active = 'T' order by Code"));
    EXPECT_EQ(ui::script::shown(), QStringList());
    EXPECT_EQ(w->Frame1->f1->count(), 1);
}

TEST_ON_BOTH_ENGINES(DesignerCancel);

}  // namespace
