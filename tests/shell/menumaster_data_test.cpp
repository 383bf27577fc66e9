// The right-name catalogue's saves without a window, on both engines, and
// its list as the Menu Master and the User Master read it.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "shell/menumaster_data.h"
#include "shell/rightcatalogue.h"

using tst::rowsOf;

namespace {

class MenuMasterData : public tst::SchemaDbTest {};

TEST_P(MenuMasterData, TheCatalogueGrowsAndShrinks)
{
    db::OpenScope r(db::D().R());
    const qsizetype before = shell::rightCatalogue(*r).size();
    shell::addRightName(*r, QStringLiteral("Night Round"), QStringLiteral("added"), {});
    EXPECT_EQ(shell::rightCatalogue(*r).size(), before + 1);
    EXPECT_TRUE(shell::rightCatalogue(*r).contains(QStringLiteral("Night Round")));
    shell::removeRightName(*r, QStringLiteral("Night Round"), {QStringLiteral("added")});
    EXPECT_FALSE(shell::rightCatalogue(*r).contains(QStringLiteral("Night Round")));
    r->close();
    EXPECT_EQ(rowsOf(QStringLiteral("select Active from MenuM where Name = 'Night Round'")), QStringList{"F"});
}

TEST_ON_BOTH_ENGINES(MenuMasterData);

}  // namespace
