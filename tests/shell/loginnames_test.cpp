// A login name typed with blanks around it is the user of that name on
// either engine, as the user master lists him: he logs in with his rights,
// the program names him without the blanks, and his failed passwords count
// under his one name whichever way it was typed.
#include "form1_fixture.h"
#include "support/schemadb.h"

#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "shell/formlist.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

using tst::rowsOf;

namespace {

class LoginNames : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        tst::exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'nurse1', ?, '', 'Nursing', ?, ?, ?)"),
                  {tst::digestOf(QStringLiteral("Secret#20")), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
        int i = 0;
        for (const char* right : {"Ward Master", "Bed Master"})
            tst::exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', ?, 'nurse1', ?, ?, 'T', 'T', ?)"),
                      {i++, QString::fromLatin1(right), QString::fromLatin1(right), QDate(2026, 12, 1)});
        registerForms();
        f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
        f->show();
        QApplication::setActiveWindow(f);
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
    QStringList fastMenu() const
    {
        QStringList items;
        for (int i = 0; i < f->LMenu->count(); ++i)
            items << f->LMenu->itemText(i);
        return items;
    }
    shell::Form1* f = nullptr;
};

TEST_P(LoginNames, ANameTypedWithBlanksLogsInItsUser)
{
    for (const char* typed : {"nurse1 ", " nurse1", "  nurse1  "}) {
        SCOPED_TRACE(typed);
        Session::logout();
        tst::exec(QStringLiteral("update UserMaster set Icode = 0, Code = 'UPD' where Name = 'nurse1'"));
        ui::script::clearShown();
        tst::typeLogin(f, QString::fromLatin1(typed), QStringLiteral("Secret#20"));
        EXPECT_EQ(ui::script::shown(), QStringList()) << ui::script::last().toStdString();
        EXPECT_EQ(Session::userId(), QStringLiteral("nurse1"));
        EXPECT_EQ(f->UserID->text(), QStringLiteral("nurse1"));
        EXPECT_EQ(fastMenu(), (QStringList{"Bed Master", "Login", "Ward Master"}));
        EXPECT_EQ(rowsOf(QStringLiteral("select Icode, Code from UserMaster where Active = 'T' and trim(Name) = 'nurse1'")),
                  QStringList{"1|09:15:30"});
    }
}

TEST_P(LoginNames, FailuresCountUnderTheOneNameWhicheverWayItIsTyped)
{
    for (int i = 0; i < 5; ++i) {
        tst::typeLogin(f, i % 2 ? QStringLiteral("nurse1 ") : QStringLiteral("nurse1"), QStringLiteral("guess"));
        EXPECT_EQ(ui::script::last(), QStringLiteral("Incorrect Password...")) << i;
    }
    tst::typeLogin(f, QStringLiteral(" nurse1"), QStringLiteral("Secret#20"));
    EXPECT_TRUE(tst::isWaitOfAtMost(ui::script::last(), 5)) << ui::script::last().toStdString();
    EXPECT_TRUE(Session::userId().isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("select '[' || Name || ']', Icode from UserMasterD where Code = 'LOGIN'")),
              QStringList{"[nurse1]|5"});
}

// A quick message whose addressee was stored with blanks around the name
// (as a padded column holds it) is hers, as her mail box already reads it.
TEST_P(LoginNames, AQuickMessageToHerNameStoredWithBlanksReachesHer)
{
    tst::exec(QStringLiteral("insert into MessageM values ('T', 'INS', 1, 'see me', ' nurse1  ', 'N', 'O', 'admin', ?)"),
              {QDate(2026, 12, 14)});
    tst::typeLogin(f, QStringLiteral("nurse1"), QStringLiteral("Secret#20"));
    ASSERT_EQ(Session::userId(), QStringLiteral("nurse1"));
    QStringList listed;
    for (int i = 0; i < f->LMessage->count(); ++i)
        listed << f->LMessage->item(i)->text();
    EXPECT_EQ(listed, QStringList{"admin : see me"});
}

TEST_ON_BOTH_ENGINES(LoginNames);

}  // namespace
