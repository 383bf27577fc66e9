// The user master's loads and saves without a window, on both engines, with
// the user directory it lists users from.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/password.h"
#include "schema/userdirectory.h"
#include "shell/usermaster_data.h"

using tst::scalar;

namespace {

// Saves users and their rights through functions that need no window, then reads them back through
// the matching readers and by direct SQL. The class adds nothing to the schema fixture; it names
// the suite that is instantiated for both engines at the end. The user case is one sequence on a
// single name, so each step depends on the rows left by the steps before it.
class UserMasterData : public tst::SchemaDbTest {};

TEST_P(UserMasterData, UsersAreSavedRefusedAndListed)
{
    using shell::UserSave;
    auto save = [](const QString& name, const QString& typed, const QString& department, bool isNew) {
        db::OpenScope r(db::D().R());  // opened for the one save, as the form does
        // An existing user is saved as the form saves him: chosen first.
        const std::optional<shell::UserRow> shown = isNew ? std::nullopt : shell::userRow(*r, name);
        // A row read back goes to the overload that takes what the form showed. A new user, or a
        // name without a row, goes to the one that takes the flag.
        return shown ? shell::saveUser(*r, name, typed, department, *shown)
                     : shell::saveUser(*r, name, typed, department, isNew);
    };
    EXPECT_EQ(save(QStringLiteral("nurse1"), QString(), QStringLiteral("Wards"), true), UserSave::BlankPassword);
    EXPECT_EQ(save(QStringLiteral("nurse1"), QStringLiteral("Secret#20"), QStringLiteral("Wards"), true), UserSave::Saved);
    // Refused although password and department differ from the first save; the check of the stored
    // password below shows that "other" was not written.
    EXPECT_EQ(save(QStringLiteral("nurse1"), QStringLiteral("other"), QString(), true), UserSave::Duplicate);
    const QString stored = scalar(QStringLiteral("select Password from UserMaster where Active = 'T' and Name = 'nurse1'"))
                               .toString()
                               .trimmed();
    EXPECT_TRUE(password::verify(stored, QStringLiteral("Secret#20")));
    // No password typed for an existing user: the stored one stays.
    EXPECT_EQ(save(QStringLiteral("nurse1"), QString(), QStringLiteral("Stores"), false), UserSave::Saved);
    EXPECT_EQ(scalar(QStringLiteral("select Password from UserMaster where Active = 'T' and Name = 'nurse1'"))
                  .toString()
                  .trimmed(),
              stored);
    // No filter on Active: the row with Wards, now retired, and the row with Stores. The two
    // refused saves added none.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMaster where Name = 'nurse1'")).toInt(), 2);

    db::OpenScope r(db::D().R());
    EXPECT_EQ(shell::userDepartment(*r, QStringLiteral("nurse1")).value_or(QString()), QStringLiteral("Stores"));
    EXPECT_FALSE(shell::userDepartment(*r, QStringLiteral("nobody")));

    EXPECT_TRUE(users::names(*r).contains(QStringLiteral("nurse1")));
    // Spaces around the name are ignored, while an empty name is no user.
    EXPECT_TRUE(users::exists(*r, QStringLiteral(" nurse1 ")));
    EXPECT_FALSE(users::exists(*r, QStringLiteral("nurse2")));
    EXPECT_FALSE(users::exists(*r, QString()));
}

TEST_P(UserMasterData, RightsKeepTheirOrder)
{
    db::OpenScope r(db::D().R());
    shell::saveUserRights(*r, QStringLiteral("nurse1"),
                          {QStringLiteral("Ward Master"), QStringLiteral("Bed Master"), QStringLiteral("Ward Master")});
    // Ward Master, given first and third, comes back once and in its first place, so the order is
    // neither sorted nor that of the last mention.
    EXPECT_EQ(shell::userRights(*r, QStringLiteral("nurse1")), (QStringList{"Ward Master", "Bed Master"}));
    shell::saveUserRights(*r, QStringLiteral("nurse1"), {QStringLiteral("Login")});
    // A save replaces the whole list instead of adding to it.
    EXPECT_EQ(shell::userRights(*r, QStringLiteral("nurse1")), QStringList{"Login"});
}

TEST_ON_BOTH_ENGINES(UserMasterData);

}  // namespace
