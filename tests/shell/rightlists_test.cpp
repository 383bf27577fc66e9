// The user master's lists on both engines: the right names as the catalogue
// holds them (a name saved twice offered twice), the departments sorted,
// and no empty entry for a name stored without a value.
#include "support/dropdown.h"
#include "support/schemadb.h"
#include "support/seeds.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "shell/menumaster.h"
#include "shell/usermaster.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using tst::exec;
using tst::itemsOf;
using tst::rowsOf;

namespace {

const QString Master = QStringLiteral("Open#Sesame7");

// Stands in for the department master, which this folder does not build.
class DepartmentStub : public ui::Form {
public:
    DepartmentStub() : ui::Form(QStringLiteral("DepartmentM")) {}
};

class UserMasterLists : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        tst::setMasterPassword(Master);
        ui::forms().add<shell::MenuMaster>(QStringLiteral("MenuMaster"));
        ui::forms().add<shell::UserMaster>(QStringLiteral("UserMaster"));
        ui::forms().add<DepartmentStub>(QStringLiteral("DepartmentM"));
        tst::logIn(QStringLiteral("su"),
                   {QStringLiteral("Login"), QStringLiteral("Menu Master"), QStringLiteral("User Master")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
};

TEST_P(UserMasterLists, RightSavedTwiceIsOfferedAndGrantedTwiceAndNullNamesAreNoEntries)
{
    tst::mastersNamedApart();
    exec(QStringLiteral("insert into MenuM (Active, Code, Icode, Name) values ('T', 'INS', 1, null)"));
    exec(QStringLiteral("insert into DepartmentM (Active, Code, ICode, Name, Type) values ('T', 'D', 9, null, 'Doctor')"));
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'nurse1', '', '', 'Bob', ?, ?, ?)"),
         {QDate(2026, 1, 5), QDate(2026, 1, 5), QDate(2026, 1, 5)});

    auto* menus = dynamic_cast<shell::MenuMaster*>(ui::forms().show(QStringLiteral("MenuMaster")));
    ASSERT_NE(menus, nullptr);
    type(menus->ACode, Master);
    for (int i = 0; i < 2; ++i) {
        type(menus->FName, QStringLiteral("Night Desk"));
        menus->BSave->click();
    }
    EXPECT_EQ(itemsOf(menus->LMenu).count(QStringLiteral("Night Desk")), 2);
    EXPECT_FALSE(itemsOf(menus->LMenu).contains(QString()));

    auto* f = dynamic_cast<shell::UserMaster*>(ui::forms().show(QStringLiteral("UserMaster")));
    ASSERT_NE(f, nullptr);
    const QStringList offered = itemsOf(f->LMenuMaster);
    EXPECT_EQ(offered.count(QStringLiteral("Night Desk")), 2);
    EXPECT_FALSE(offered.contains(QString()));
    // Every current name is offered, sorted as a sorted list keeps them.
    EXPECT_EQ(offered.size(), rowsOf(QStringLiteral("select Name from MenuM where Active = 'T' and Name is not null")).size());
    for (qsizetype i = 1; i < offered.size(); ++i)
        EXPECT_LE(offered[i - 1].compare(offered[i], Qt::CaseInsensitive), 0) << offered[i].toStdString();
    EXPECT_EQ(itemsOf(f->FDepartment), tst::NamesApartSorted);

    // Every offered right granted: the name twice, no empty one.
    tst::clickEntry(f->FUserName, QStringLiteral("nurse1"));
    f->BAllMove->click();
    EXPECT_TRUE(f->saveRights());
    const QStringList granted =
        rowsOf(QStringLiteral("select Name from UserMenuM where Active = 'T' and UserName = 'nurse1' order by ICode"));
    EXPECT_EQ(granted, offered);
}

TEST_ON_BOTH_ENGINES(UserMasterLists);

}  // namespace
