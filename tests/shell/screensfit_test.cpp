// Every screen on a desktop of 1280x1024, as the test command runs it at
// scale 1 and again at 1.5 (QT_SCALE_FACTOR): it opens inside the desktop's
// free area, below the main window's menu rows, no caption is drawn under
// 8 points and no two boxes lie over each other. Then a screen resized by
// its user, and screens opened where their user left them.
#include "support/everyscreen.h"
#include "support/schemadb.h"

#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"
#include "common/ui/registry.h"
#include "common/ui/scaling.h"
#include "shell/form1.h"
#include "shell/formlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// The main window maximised, as the program starts, then su logged in.
class OnTheDesktop : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        registerForms();
        main_ = dynamic_cast<shell::Form1*>(ui::forms().show(QStringLiteral("Form1")));
        QApplication::processEvents();
        Session::login(QStringLiteral("su"), tst::everyRight());
    }
    void TearDown() override
    {
        ui::forms().unloadAll();
        Session::logout();
        tst::SchemaTest::TearDown();
    }
    // The lowest point of the main window's top bar on the desktop.
    int menuBottom() const
    {
        int bottom = 0;
        for (const QPushButton* b : main_->topBar)
            bottom = std::max(bottom, b->mapToGlobal(QPoint(0, b->height() - 1)).y());
        return bottom;
    }
    shell::Form1* main_ = nullptr;
};

// The size a caption is drawn at on this desktop: its points times the
// desktop's scale.
double drawnPoints(const QWidget* w, const QFont& f)
{
    return f.pointSizeF() * w->devicePixelRatioF();
}

QString captionOf(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return {};
}

bool isInput(const QWidget* w)
{
    return ui::isBox(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// Whether the user sees the box: not under a frame that the screen shows
// over it (the report designer's page format over its lists).
bool inSight(QWidget* form, const QWidget* w)
{
    const QWidget* top = form->childAt(w->mapTo(form, w->rect().center()));
    return top && (top == w || w->isAncestorOf(top));
}

// Boxes drawn edge to edge share their borders: an overlap only where
// they lie deeper in each other than a border's width.
constexpr int BorderPx = 3;

class EveryScreenFits : public OnTheDesktop, public ::testing::WithParamInterface<QString> {};

TEST_P(EveryScreenFits, InsideTheFreeAreaWithCaptionsOfEightPointsAndNoBoxOverAnother)
{
    ui::Form* form = tst::openScreen(GetParam());
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    const QString name = GetParam();
    const QRect area = ui::freeArea(form->screen());
    const QRect frame = form->frameGeometry();

    EXPECT_TRUE(area.contains(frame)) << name.toStdString() << ": " << frame.x() << "," << frame.y() << " "
                                      << frame.width() << "x" << frame.height() << " outside " << area.x() << ","
                                      << area.y() << " " << area.width() << "x" << area.height();
    EXPECT_GT(frame.top(), menuBottom()) << name.toStdString() << " opens over the menu bar";

    QStringList small;
    QList<QWidget*> inputs;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form))
            continue;
        if (!captionOf(w).isEmpty() && drawnPoints(w, w->font()) < 8 - 0.01)
            small << QStringLiteral("%1 \"%2\" %3 pt").arg(w->objectName(), captionOf(w)).arg(drawnPoints(w, w->font()));
        if (isInput(w) && w->window() == form && inSight(form, w))
            inputs << w;
        if (auto* grid = qobject_cast<ui::FlexGrid*>(w))
            for (int r = 0; r < std::min(grid->fixedRows(), grid->rows()); ++r)
                for (int c = 0; c < grid->cols(); ++c)
                    if (const QTableWidgetItem* it = grid->item(r, c);
                        it && !it->text().isEmpty() && !grid->isColumnHidden(c) && drawnPoints(grid, it->font()) < 8 - 0.01)
                        small << QStringLiteral("%1 heading \"%2\" %3 pt").arg(grid->objectName(), it->text()).arg(drawnPoints(grid, it->font()));
    }
    EXPECT_TRUE(small.isEmpty()) << name.toStdString() << ":\n  " << small.join(QStringLiteral("\n  ")).toStdString();

    QStringList overlaps;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        for (qsizetype j = i + 1; j < inputs.size(); ++j) {
            const QWidget* a = inputs[i];
            const QWidget* b = inputs[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect ra(a->mapTo(form, QPoint()), a->size());
            const QRect rb(b->mapTo(form, QPoint()), b->size());
            if (const QRect both = ra.intersected(rb); both.width() > BorderPx && both.height() > BorderPx) {
                overlaps << QStringLiteral("%1 and %2 (%3x%4 px)").arg(a->objectName(), b->objectName()).arg(both.width()).arg(both.height());
            }
        }
    EXPECT_TRUE(overlaps.isEmpty()) << name.toStdString() << ":\n  " << overlaps.join(QStringLiteral("\n  ")).toStdString();
}

// Every screen but the main window, which is the desktop they open on.
std::vector<QString> screensOnTheMainWindow()
{
    std::vector<QString> names = tst::screenNames();
    std::erase(names, QStringLiteral("Form1"));
    return names;
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenFits, ::testing::ValuesIn(screensOnTheMainWindow()), tst::screenTestName);

// Where each control of a screen stands and the type it is drawn in.
struct Shown {
    QRect place;
    double points;
};

std::map<QString, Shown> controlsOf(const QWidget* form)
{
    std::map<QString, Shown> shown;
    for (const QWidget* w : form->findChildren<QWidget*>())
        if (w->parentWidget() == form && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            shown[w->objectName()] = {w->geometry(), w->font().pointSizeF()};
    return shown;
}

using ScreenSize = OnTheDesktop;

TEST_F(ScreenSize, DoublingTheWindowDoublesEveryControlAndTypeAndTheGridKeepsItsColumns)
{
    auto* form = tst::openScreen(QStringLiteral("LabGroup"));
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    const QSize design = form->designSize();
    ASSERT_EQ(form->size(), design);
    const std::map<QString, Shown> before = controlsOf(form);
    auto* grid = form->findChild<ui::FlexGrid*>();
    ASSERT_NE(grid, nullptr);
    std::vector<int> widths;
    for (int c = 0; c < grid->cols(); ++c)
        widths.push_back(grid->columnWidth(c));

    // The user drags the window to twice its size.
    form->resize(design * 2);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(form->scale(), 2.0);
    for (const auto& [name, was] : controlsOf(form)) {
        const Shown& had = before.at(name);
        EXPECT_EQ(was.place, QRect(had.place.topLeft() * 2, had.place.size() * 2)) << name.toStdString();
        EXPECT_DOUBLE_EQ(was.points, had.points * 2) << name.toStdString();
    }
    for (int c = 0; c < grid->cols(); ++c)
        EXPECT_EQ(grid->columnWidth(c), widths[size_t(c)] * 2) << "column " << c;
    // Widths in twips are those of the design, whatever the size shown.
    EXPECT_EQ(grid->colWidth(0), ui::twips(widths[0]));

    // Wider than high: the smaller ratio rules and the screen keeps its shape.
    form->resize(design.width() * 3, design.height() * 2);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(form->scale(), 2.0);

    // And back: every control where it was drawn.
    form->resize(design);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(form->scale(), 1.0);
    for (const auto& [name, was] : controlsOf(form)) {
        EXPECT_EQ(was.place, before.at(name).place) << name.toStdString();
        EXPECT_DOUBLE_EQ(was.points, before.at(name).points) << name.toStdString();
    }
}

TEST_F(ScreenSize, BoxesColouredByTheScreenTakeTheTypeOfTheScreenAtEverySize)
{
    // The services bill opens maximised, its header boxes light yellow.
    auto* form = tst::openScreen(QStringLiteral("SerNlab"));
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    ASSERT_GT(form->scale(), 1.0);
    const QStringList boxes{QStringLiteral("FRFCode"), QStringLiteral("FName"),  QStringLiteral("FAge"),
                            QStringLiteral("FSex"),    QStringLiteral("FWard"),  QStringLiteral("FDoctor"),
                            QStringLiteral("FCompany")};
    const auto expectScreenType = [&](const char* when) {
        for (const QString& name : boxes) {
            const QWidget* box = form->findChild<QWidget*>(name);
            ASSERT_NE(box, nullptr) << name.toStdString();
            EXPECT_DOUBLE_EQ(box->font().pointSizeF(), form->font().pointSizeF()) << when << ": " << name.toStdString();
        }
    };
    expectScreenType("maximised");

    // The user brings it back to its drawn size.
    form->setWindowState(Qt::WindowNoState);
    form->resize(form->designSize());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(form->scale(), 1.0);
    expectScreenType("drawn size");
}

TEST_F(ScreenSize, AScreenOpensWhereItsUserLeftItAndEachUserHasHisOwn)
{
    auto* form = tst::openScreen(QStringLiteral("WardM"));
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    const QRect area = ui::freeArea(form->screen());
    // Opened the first time: centred in the free area, at its design size.
    EXPECT_EQ(form->size(), form->designSize());
    EXPECT_LE(std::abs(form->frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(form->frameGeometry().center().y() - area.center().y()), 1);

    const QSize larger = ui::scaledSize(form->designSize(), 1.2);
    form->resize(larger);
    form->move(area.topLeft() + QPoint(20, 30));
    QApplication::processEvents();
    form->close();
    QApplication::processEvents();

    form = tst::openScreen(QStringLiteral("WardM"));
    QApplication::processEvents();
    EXPECT_EQ(form->size(), larger);
    EXPECT_EQ(form->frameGeometry().topLeft(), area.topLeft() + QPoint(20, 30));
    EXPECT_DOUBLE_EQ(form->scale(), ui::fitScale(form->designSize(), larger));
    form->close();
    QApplication::processEvents();

    // Another user finds it as it was drawn.
    Session::login(QStringLiteral("nurse"), tst::everyRight());
    form = tst::openScreen(QStringLiteral("WardM"));
    QApplication::processEvents();
    EXPECT_EQ(form->size(), form->designSize());
}

TEST_F(ScreenSize, APlaceLeftOnALargerDesktopIsBroughtInsideAndScaledToFit)
{
    ui::Form* unseen = ui::forms().access(QStringLiteral("WardM"));
    const QSize design = unseen->designSize();
    unseen->close();
    QApplication::processEvents();
    ui::rememberPlace(QStringLiteral("WardM"), QRect(QPoint(3000, -200), design * 3));
    auto* form = tst::openScreen(QStringLiteral("WardM"));
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    const QRect area = ui::freeArea(form->screen());
    EXPECT_TRUE(area.contains(form->frameGeometry()));
    EXPECT_GT(form->frameGeometry().top(), menuBottom());
    // As large as the free area allows, all of it at one factor.
    EXPECT_LT(form->scale(), 3.0);
    EXPECT_DOUBLE_EQ(form->scale(), ui::fitScale(design, form->size()));
}

}  // namespace
