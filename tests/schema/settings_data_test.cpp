// The configuration lines, the hospital's identity and the stored version
// without a window, on both engines.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "schema/hospitaldetails_data.h"
#include "schema/maintenance.h"
#include "schema/settingsform_data.h"
#include "schema/statements.h"


namespace {

// Each test opens one db::OpenScope and hands it to the schema functions, so whatever a save
// writes is read back through the same scope. The settings test compares the whole list after
// refused saves, then replaces it. The identity test ends by deleting the row that the version
// depends on.
class SettingsData : public tst::SchemaDbTest {};

TEST_P(SettingsData, LinesAreSavedInOrderAndABadLineWritesNothing)
{
    db::OpenScope r(db::D().R());
    const std::vector<std::array<QString, 5>> seeded = schema::settingLines(*r);
    using L = schema::SettingLine;
    EXPECT_EQ(schema::saveSettingLines(*r, seeded,
                                       {L{"1", "REGPRN", "S", "0", "Reg Card", ""},
                                        L{"2", "WARDQ", "Q", "0", "", "delete from WardM"}}),
              QStringLiteral("Line 2: a query must be one SELECT statement. Nothing was saved."));
    // Only the start of the message is compared, so the wording after the line number may change.
    EXPECT_TRUE(schema::saveSettingLines(*r, seeded, {L{"1", QString(60, QLatin1Char('K')), "S", "0", "", ""}})
                    .startsWith(QStringLiteral("Line 1: ")));
    EXPECT_EQ(schema::settingLines(*r), seeded);

    // The seeded lines removed, two written in the grid's order.
    EXPECT_EQ(schema::saveSettingLines(*r, seeded,
                                       {L{"2", "REGPRN", "S", "0", "Reg Card", "select 1 from SystemC"},
                                        L{"1", "DAYS", "N", "7abc", "", ""}}),
              QString());
    const std::vector<std::array<QString, 5>> lines = schema::settingLines(*r);
    ASSERT_EQ(lines.size(), 2u);
    // Position in the list decides the order, not the first field: the line numbered 2 was passed
    // first and comes back first.
    EXPECT_EQ(lines[0], (std::array<QString, 5>{"REGPRN", "S", "0", "Reg Card", "select 1 from SystemC"}));
    // For this N line only the leading digits survive, so "7abc" is stored as "7".
    EXPECT_EQ(lines[1], (std::array<QString, 5>{"DAYS", "N", "7", "", ""}));
}

TEST_P(SettingsData, HospitalIdentityAndVersion)
{
    db::OpenScope r(db::D().R());
    // The apostrophe would end an SQL literal early if the name were not escaped or bound.
    schema::saveHospitalIdentity(*r, {QStringLiteral("St. Mary's"), QStringLiteral("1 Hill Rd"), QStringLiteral("Pune"),
                                      QStringLiteral("desk@example.org")});
    const auto h = schema::hospitalIdentity(*r);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, QStringLiteral("St. Mary's"));
    EXPECT_EQ(h->email, QStringLiteral("desk@example.org"));
    EXPECT_EQ(schema::hospitalName(*r).value_or(QString()), QStringLiteral("St. Mary's"));
    EXPECT_EQ(schema::storedVersionText(*r).value_or(QString()).toInt(), schema::SchemaVersion);
    EXPECT_EQ(schema::storedVersion(*r), schema::SchemaVersion);
    r->execute(QStringLiteral("delete from HospitalM where name = 'Zem Security Setup'"));
    EXPECT_FALSE(schema::storedVersionText(*r));
    // With no stored text the number falls back to 0.
    EXPECT_EQ(schema::storedVersion(*r), 0);
}

TEST_ON_BOTH_ENGINES(SettingsData);

}  // namespace
