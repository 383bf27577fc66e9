// Every screen of the program, opened as a user opens it on the desktop's
// own fonts: no caption, button or grid heading is cut, no '&' is drawn
// where no access key is, and every box has a name that assistive tools
// read out. Then the captions that stand for a box, driven by their keys.
#include "support/everyscreen.h"
#include "support/schemadb.h"

#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"
#include "common/ui/registry.h"
#include "shell/formlist.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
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

// A title names the screen: never empty, never a designer's default, and
// never with a doubled blank, which a reader hears as a pause, unless the
// hospital's own caption has it (the appointment book's, as its staff know
// it from the older screens).
TEST_P(EveryScreen, TitleNamesTheScreen)
{
    ui::Form* form = openScreen(GetParam());
    ASSERT_NE(form, nullptr);
    const QString title = form->windowTitle();
    static const QRegularExpression placeholder(QStringLiteral("^(Form\\d*|Frame\\d*)?$"));
    EXPECT_FALSE(placeholder.match(title.trimmed()).hasMatch()) << GetParam().toStdString() << ": \"" << title.toStdString() << "\"";
    static const QStringList spelledWithTwoBlanks{QStringLiteral("Doctor New  Appointment")};
    if (!spelledWithTwoBlanks.contains(title)) {
        EXPECT_FALSE(title.contains(QStringLiteral("  "))) << GetParam().toStdString() << ": \"" << title.toStdString() << "\"";
    }
}

// Collects the warnings written while it lives.
class WarningsCaught {
public:
    WarningsCaught() { previous_ = qInstallMessageHandler(&WarningsCaught::keep); }
    ~WarningsCaught() { qInstallMessageHandler(previous_); }
    static QStringList& warnings()
    {
        static QStringList w;
        return w;
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            warnings() << msg;
    }
    QtMessageHandler previous_;
};

// Every grid is read as a table whose cells are numbered as the table view
// numbers the cell it tells a reader of (the toolkit's own reading of a
// plain table of the same shape shows that numbering): each child it
// announces exists and is that cell, so a reader that asks for it hears the
// cell's text and no warning is written.
TEST_P(EveryScreen, GridsGiveEveryCellTheyAnnounce)
{
    ui::Form* form = openScreen(GetParam());
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    WarningsCaught::warnings().clear();
    {
        const WarningsCaught caught;
        for (ui::FlexGrid* g : form->findChildren<ui::FlexGrid*>()) {
            SCOPED_TRACE(g->objectName().toStdString());
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(g);
            ASSERT_TRUE(a && a->tableInterface());
            QTableWidget plain(g->rows(), g->cols());
            QAccessibleInterface* p = QAccessible::queryAccessibleInterface(&plain);
            ASSERT_TRUE(p && p->tableInterface());
            ASSERT_EQ(a->childCount(), p->childCount());
            // The cells of the first rows, and the last row of a long list.
            QList<int> rows;
            for (int r = 0; r < std::min(g->rows(), 12); ++r)
                rows << r;
            if (g->rows() > 12)
                rows << g->rows() - 1;
            for (int r : rows)
                for (int c = 0; c < g->cols(); ++c) {
                    const int told = p->indexOfChild(p->tableInterface()->cellAt(r, c));
                    QAccessibleEvent e(g, QAccessible::Focus);
                    e.setChild(told);
                    QAccessibleInterface* cell = e.accessibleInterface();
                    ASSERT_TRUE(cell && cell->tableCellInterface()) << r << "," << c;
                    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), r);
                    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), c);
                    EXPECT_EQ(cell->text(QAccessible::Name), g->textMatrix(r, c)) << r << "," << c;
                    EXPECT_EQ(a->indexOfChild(cell), told);
                }
            // Every child it counts, the places of its hidden headings too.
            for (int i : {0, 1, g->cols(), g->cols() + 1, a->childCount() - 1}) {
                QAccessibleEvent e(g, QAccessible::Focus);
                e.setChild(i);
                QAccessibleInterface* child = e.accessibleInterface();
                ASSERT_TRUE(child) << i;
                EXPECT_EQ(a->indexOfChild(child), i);
            }
        }
    }
    EXPECT_TRUE(WarningsCaught::warnings().filter(QStringLiteral("accessible")).isEmpty())
        << GetParam().toStdString() << ":\n  " << WarningsCaught::warnings().join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen, ::testing::ValuesIn(screenNames()), tst::screenTestName);

}  // namespace
