// Every screen of the program, opened as a user opens it on the desktop's
// own fonts: no caption, button or grid heading is cut, no '&' is drawn
// where no access key is, and every box has a name that assistive tools
// read out. Then the captions that stand for a box, driven by their keys.
#include "support/schemadb.h"

#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/registry.h"
#include "reports/engine/reportwriter.h"
#include "shell/formlist.h"
#include "shell/menus.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// The report window also shows its designer (for the master password) and
// the designer's page-format frame; each is a screen of its own to look at.
const QString Designer = QStringLiteral("ReportWriter+Designer");
const QString PageFormat = QStringLiteral("ReportWriter+PageFormat");

std::vector<QString> screenNames()
{
    registerForms();
    QStringList names = ui::forms().names();
    names.sort();
    names << Designer << PageFormat;
    return {names.begin(), names.end()};
}

QStringList everyRight()
{
    QStringList rights{QStringLiteral("Login")};
    for (const menus::SubMenu& m : menus::subMenus())
        if (*m.caption)
            rights << QString::fromLatin1(m.caption);
    return rights;
}

// Opens the screen as the menus would, su holding every right; the report
// window's frames as its password keys open them.
ui::Form* openScreen(const QString& screen)
{
    if (screen != Designer && screen != PageFormat)
        return ui::forms().show(screen);
    tst::setMasterPassword(QStringLiteral("check-master"));
    auto* w = dynamic_cast<reports::ReportWriter*>(ui::forms().show(QStringLiteral("ReportWriter")));
    w->UPassword->setText(QStringLiteral("check-master"));
    w->passwordKey(Qt::Key_F2);
    w->MBEdit->click();
    if (screen == PageFormat)
        w->Frame1->BRFormat->click();
    return w;
}

class EveryScreen : public tst::SchemaTest, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        registerForms();
        Session::login(QStringLiteral("su"), everyRight());
    }
    void TearDown() override
    {
        ui::forms().unloadAll();
        Session::logout();
        tst::SchemaTest::TearDown();
    }
};

TEST_P(EveryScreen, CaptionsAreWholeAndBoxesNamed)
{
    ui::Form* form = openScreen(GetParam());
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    const QStringList faults = ui::captionFaults(form);
    EXPECT_TRUE(faults.isEmpty()) << GetParam().toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// Every drop-down is read by its caption and says the entry it shows, as
// its value and as its text (how the value reaches the desktop's bus).
TEST_P(EveryScreen, DropDownsSayTheirValue)
{
    ui::Form* form = openScreen(GetParam());
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        if (!ui::isBox(box))
            continue;
        const QString entry = box->isEditable() ? box->lineEdit()->text() : box->currentText();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(a, nullptr) << box->objectName().toStdString();
        EXPECT_EQ(a->text(QAccessible::Value), entry) << GetParam().toStdString() << " " << box->objectName().toStdString();
        ASSERT_NE(a->textInterface(), nullptr) << box->objectName().toStdString();
        EXPECT_EQ(a->textInterface()->text(0, -1), entry) << box->objectName().toStdString();
    }
}

// A title names the screen: never empty, never a designer's default.
TEST_P(EveryScreen, TitleNamesTheScreen)
{
    ui::Form* form = openScreen(GetParam());
    ASSERT_NE(form, nullptr);
    static const QRegularExpression placeholder(QStringLiteral("^(Form\\d*|Frame\\d*)?$"));
    EXPECT_FALSE(placeholder.match(form->windowTitle().trimmed()).hasMatch())
        << GetParam().toStdString() << ": \"" << form->windowTitle().toStdString() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen, ::testing::ValuesIn(screenNames()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             QString n = info.param;
                             n.replace(QLatin1Char('+'), QLatin1Char('_'));
                             return n.toStdString();
                         });

}  // namespace
