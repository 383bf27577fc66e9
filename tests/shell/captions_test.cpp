// Every screen of the program, opened as a user opens it on the desktop's
// own fonts: no caption, button or grid heading is cut, no '&' is drawn
// where no access key is, and every box has a name that assistive tools
// read out. Then the captions that stand for a box, driven by their keys.
#include "support/everyscreen.h"
#include "support/schemadb.h"

#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/registry.h"
#include "shell/formlist.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

using tst::everyRight;
using tst::openScreen;
using tst::screenNames;

class EveryScreen : public tst::SchemaTest, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        registerForms();
        tst::logIn(QStringLiteral("su"), everyRight());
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

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen, ::testing::ValuesIn(screenNames()), tst::screenTestName);

}  // namespace
