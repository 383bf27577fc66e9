// A report definition whose password an older installation stored as typed
// (or that was written there by whoever could change the table) opens with
// no password but the master password, and says so: whoever knows the
// master password opens it and saves it again, and from then on its own
// password opens it, kept as a digest. Both engines.
#include "store_fixture.h"

#include "common/password.h"
#include "common/ui/msgbox.h"
#include "reports/store/loading.h"
#include "reports/store/saving.h"
#include "reports/window/definitionloads.h"

using reports::LoadOutcome;
using reports::ReportDefinition;

namespace {

class PlainReportPassword : public storetest::StoreTest {};

TEST_P(PlainReportPassword, OpensOnlyWithTheMasterPasswordUntilSavedAgain)
{
    storetest::insertM(QStringLiteral("Ward Census"), QStringLiteral("Wards"), QStringLiteral("Census7"));
    storetest::insertD(QStringLiteral("Ward Census"), QStringLiteral("Q1"), 0, QStringLiteral("select Name from WardM"));

    // Its own password, as it was typed, is refused with what to do.
    ReportDefinition d;
    ui::script::clearShown();
    EXPECT_EQ(reports::LoadDefinition(d, QStringLiteral("Ward Census"), QStringLiteral("Census7")), LoadOutcome::Refused);
    EXPECT_EQ(ui::script::shown(),
              QStringList{QStringLiteral("This report's password is stored as typed, as an older installation stored "
                                         "it, and opens nothing. Open the report with the master password and save it "
                                         "again in the designer: its password is then stored as a digest.")});
    EXPECT_TRUE(d.Q1.isEmpty());

    // The master password opens it; the save stores the password it holds
    // as a digest.
    ASSERT_EQ(reports::LoadDefinition(d, QStringLiteral("Ward Census"), QStringLiteral("Master9")), LoadOutcome::Loaded);
    EXPECT_EQ(d.Q1, QStringLiteral("select Name from WardM"));
    ASSERT_EQ(reports::writeDefinition(d), reports::SaveOutcome::Saved);
    const QString stored =
        tst::scalar(QStringLiteral("select pwd from ReportM where Active = 'T' and Name = 'Ward Census'")).toString();
    EXPECT_TRUE(password::isDigest(stored)) << stored.toStdString();
    EXPECT_FALSE(tst::rowsOf(QStringLiteral("select * from ReportM where Active = 'T'")).join(QLatin1Char(' ')).contains(
        QStringLiteral("Census7")));

    ui::script::clearShown();
    ReportDefinition again;
    EXPECT_EQ(reports::LoadDefinition(again, QStringLiteral("Ward Census"), QStringLiteral("Census7")), LoadOutcome::Loaded);
    EXPECT_EQ(again.Q1, QStringLiteral("select Name from WardM"));
    EXPECT_EQ(reports::LoadDefinition(again, QStringLiteral("Ward Census"), QStringLiteral("census7")),
              LoadOutcome::Refused);
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Incorrect Password")});
}

TEST_ON_BOTH_ENGINES(PlainReportPassword);

}  // namespace
