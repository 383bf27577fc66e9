// Every screen on a desktop of 1280x1024, as the test command runs it at
// scale 1 and again at 1.25, 1.5 and 1.75 (QT_SCALE_FACTOR): it opens inside
// the desktop's free area, between the main window's menu rows and its
// status row, no caption is drawn under 8 points, no two boxes lie over each
// other and every border of a list, grid or frame is drawn whole. Made wider
// or taller than drawn it keeps its controls in its middle, and made as
// small as its user can it keeps its captions at 8 points. Each caption's
// text stands clear of the box it names, as opened and made larger, and a
// grid whose columns stand side by side shows every one whole. Then a
// screen resized by its user, and screens opened where their user left them.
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
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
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
    // The main window's status row (user, clock, MSG, fast menu) on the desktop.
    QRect statusRow() const
    {
        return QRect(main_->Fennelbay->mapToGlobal(QPoint()), main_->Fennelbay->size());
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

// Captions drawn under 8 points, each as "name \"caption\" points".
QStringList smallCaptions(QWidget* form)
{
    QStringList small;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form))
            continue;
        if (!captionOf(w).isEmpty() && drawnPoints(w, w->font()) < 8 - 0.01)
            small << QStringLiteral("%1 \"%2\" %3 pt").arg(w->objectName(), captionOf(w)).arg(drawnPoints(w, w->font()));
        if (auto* grid = qobject_cast<ui::FlexGrid*>(w))
            for (int r = 0; r < std::min(grid->fixedRows(), grid->rows()); ++r)
                for (int c = 0; c < grid->cols(); ++c)
                    if (const QTableWidgetItem* it = grid->item(r, c);
                        it && !it->text().isEmpty() && !grid->isColumnHidden(c) && drawnPoints(grid, it->font()) < 8 - 0.01)
                        small << QStringLiteral("%1 heading \"%2\" %3 pt").arg(grid->objectName(), it->text()).arg(drawnPoints(grid, it->font()));
    }
    return small;
}

// A control that draws a border round its inside: a list, a grid, a text
// area or a frame (not a part of another control, nor a line).
bool bordered(const QWidget* form, const QWidget* w)
{
    const auto* f = qobject_cast<const QFrame*>(w);
    if (!f || !w->isVisibleTo(form) || w->window() != form || w->width() <= 0 || w->height() <= 0 ||
        f->frameWidth() <= 0 || f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine)
        return false;
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p))
            return false;
    return qobject_cast<const QAbstractScrollArea*>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

// The borders of lists, grids and frames that the user does not see whole,
// as "name: bottom cut". A border is seen where, across the middle of an
// edge, a line of its own colour parts the control's inside from what lies
// outside it (on a desktop drawn at 1.5 a control's inside may paint over
// its border); a control reaching out of its frame or window has that edge
// cut.
QStringList cutBorders(QWidget* form)
{
    QApplication::processEvents();
    const QImage shot = form->grab().toImage();
    const double d = shot.width() / double(form->width());
    const auto colour = [&](QPointF logical) {
        const QPoint p(int(std::floor(logical.x() * d)), int(std::floor(logical.y() * d)));
        return shot.rect().contains(p) ? std::optional<QRgb>(shot.pixel(p)) : std::nullopt;
    };
    QStringList cut;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!bordered(form, w))
            continue;
        const QWidget* parent = w->parentWidget();
        const QRect inParent = w->geometry();
        const QRect room = parent == form ? form->rect() : parent->contentsRect();
        const QRect r(w->mapTo(form, QPoint()), w->size());
        struct Edge {
            const char* name;
            bool out;       // beyond its frame or window
            QPointF inside;  // three pixels in from the edge, in the middle of it
            QPointF step;    // outwards, one device pixel
        };
        const QPointF mid = QRectF(r).center();
        const Edge edges[] = {
            {"left", inParent.left() < room.left(), {r.left() + 3.0, mid.y()}, {-1 / d, 0}},
            {"top", inParent.top() < room.top(), {mid.x(), r.top() + 3.0}, {0, -1 / d}},
            {"right", inParent.right() > room.right(), {r.right() + 1 - 3.0, mid.y()}, {1 / d, 0}},
            {"bottom", inParent.bottom() > room.bottom(), {mid.x(), r.bottom() + 1 - 3.0}, {0, 1 / d}},
        };
        for (const Edge& e : edges) {
            if (e.out) {
                cut << QStringLiteral("%1: %2 edge beyond its %3 (%4,%5 %6x%7 in %8,%9 %10x%11)")
                           .arg(w->objectName(), QLatin1String(e.name),
                                parent == form ? QStringLiteral("window") : QStringLiteral("frame"))
                           .arg(inParent.x()).arg(inParent.y()).arg(inParent.width()).arg(inParent.height())
                           .arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height());
                continue;
            }
            // Only an edge in sight: the inside is the control's own, and
            // beyond the edge lies what it stands on (next to another
            // control, the two borders meet).
            const QWidget* at = form->childAt(e.inside.toPoint());
            if (!at || (at != w && !w->isAncestorOf(at)))
                continue;
            const QPointF edge = e.inside + e.step * d * 4;
            if (const QWidget* beyond = form->childAt(edge.toPoint()); beyond && !beyond->isAncestorOf(w))
                continue;
            const std::optional<QRgb> inner = colour(e.inside);
            // From the inside outwards to a device pixel beyond the edge.
            std::vector<QRgb> line;
            QPointF p = e.inside;
            for (int i = 0; i < int(std::ceil(3 * d)) + 2; ++i, p += e.step)
                if (const std::optional<QRgb> c = colour(p))
                    line.push_back(*c);
            if (!inner || line.size() < 2 || line.back() == *inner)
                continue;  // nothing to tell the border from
            const QRgb outer = line.back();
            if (std::none_of(line.begin(), line.end(), [&](QRgb c) { return c != *inner && c != outer; }))
                cut << QStringLiteral("%1: %2 border not drawn").arg(w->objectName(), QLatin1String(e.name));
        }
    }
    return cut;
}

// How far the screen's controls lie from its middle: the room left of
// them against the room right of them (and above against below), beyond
// what the factor makes of the room they had as drawn. Labels and check
// boxes are left out, since the fitting of captions widens them.
QPoint offCentre(const QWidget* form, const QRect& drawn, QSize design, double factor)
{
    QRect shown;
    for (const QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(form) && !qobject_cast<const QLabel*>(w) && !qobject_cast<const QCheckBox*>(w) &&
            !qobject_cast<const QRadioButton*>(w))
            shown |= w->geometry();
    const auto off = [&](int before, int after, int drawnBefore, int drawnAfter) {
        return int(std::lround((before - factor * drawnBefore) - (after - factor * drawnAfter)));
    };
    return QPoint(off(shown.left(), form->width() - 1 - shown.right(), drawn.left(), design.width() - 1 - drawn.right()),
                  off(shown.top(), form->height() - 1 - shown.bottom(), drawn.top(), design.height() - 1 - drawn.bottom()));
}

// The place of a screen's controls at its design size, as offCentre counts them.
QRect drawnPlace(const QWidget* form)
{
    QRect drawn;
    for (const QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(form) && !qobject_cast<const QLabel*>(w) && !qobject_cast<const QCheckBox*>(w) &&
            !qobject_cast<const QRadioButton*>(w))
            drawn |= ui::designRect(w);
    return drawn;
}

// A band beside the controls wider than this is a fault: a pixel for the
// rounding of each side.
constexpr int BandPx = 3;

// The main window and the report window lay themselves out by their
// window's size; every other screen is resized by its user as a whole.
bool scaledAsAWhole(const QString& screen)
{
    return screen != QLatin1String("ReportWriter") && screen != tst::DesignerScreen && screen != tst::PageFormatScreen;
}

TEST_P(EveryScreenFits, InsideTheFreeAreaWithCaptionsOfEightPointsNoBoxOverAnotherAndBordersWhole)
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
    EXPECT_FALSE(frame.intersects(statusRow())) << name.toStdString() << " opens over the status row";

    const QStringList small = smallCaptions(form);
    EXPECT_TRUE(small.isEmpty()) << name.toStdString() << ":\n  " << small.join(QStringLiteral("\n  ")).toStdString();
    // Whole, at the size it opens at on this desktop.
    const QStringList faults = ui::captionFaults(form);
    EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();

    QList<QWidget*> inputs;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w->isVisibleTo(form) && isInput(w) && w->window() == form && inSight(form, w))
            inputs << w;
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

    const QStringList cut = cutBorders(form);
    EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n  " << cut.join(QStringLiteral("\n  ")).toStdString();

    // The designer's frames leave the report window's own controls (its
    // selection bar) in sight.
    if (auto* w = qobject_cast<reports::ReportWriter*>(form); w && !w->Frame1->isHidden()) {
        QRect frames = w->Frame1->geometry();
        if (!w->Frame1->FFormatReport->isHidden())
            frames |= w->Frame1->FFormatReport->geometry();
        for (QWidget* c : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c != w->Frame1 && c != w->Frame1->FFormatReport && !c->isHidden() && c->geometry().intersects(frames))
                ADD_FAILURE() << name.toStdString() << ": the designer lies over " << c->objectName().toStdString();
    }
}

TEST_P(EveryScreenFits, ResizedItKeepsItsControlsInItsMiddleAndItsCaptionsAtEightPoints)
{
    const QString name = GetParam();
    if (!scaledAsAWhole(name))
        GTEST_SKIP() << name.toStdString() << " lays itself out by its window";
    ui::Form* form = tst::openScreen(name);
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    const QSize design = form->designSize();
    const QRect drawn = drawnPlace(form);

    struct Size {
        const char* what;
        QSize size;
    };
    const Size sizes[] = {
        {"wider than drawn", QSize(design.width() * 3 / 2, design.height())},
        {"taller than drawn", QSize(design.width(), design.height() * 3 / 2)},
        {"twice as wide, a third taller", QSize(design.width() * 2, design.height() * 4 / 3)},
    };
    for (const Size& s : sizes) {
        form->resize(s.size);
        QApplication::processEvents();
        // (A screen of captions alone has nothing to centre but them.)
        if (!drawn.isEmpty()) {
            const QPoint off = offCentre(form, drawn, design, form->scale());
            EXPECT_LE(std::abs(off.x()), BandPx) << name.toStdString() << " " << s.what << ": " << off.x() << " px off centre across";
            EXPECT_LE(std::abs(off.y()), BandPx) << name.toStdString() << " " << s.what << ": " << off.y() << " px off centre down";
        }
        const QStringList cut = cutBorders(form);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << " " << s.what << ":\n  " << cut.join(QStringLiteral("\n  ")).toStdString();
    }

    // Dragged as small as it goes: no smaller than its captions allow.
    form->resize(10, 10);
    QApplication::processEvents();
    EXPECT_GT(form->width(), 10) << name.toStdString();
    const QStringList small = smallCaptions(form);
    EXPECT_TRUE(small.isEmpty()) << name.toStdString() << " at its smallest, " << form->width() << "x" << form->height()
                                 << ":\n  " << small.join(QStringLiteral("\n  ")).toStdString();
}

// Where a label draws its caption, in the form's coordinates: across, the
// shown text (an access key's '&' is not drawn) as wide as the caption's
// own font makes it, placed in the label's inside by its alignment; down,
// the ink of its letters on their line (a caption without descenders
// leaves the foot of its line clear). A label clips its text to its inside.
QRect drawnCaption(const QLabel* l, const QWidget* form)
{
    const int m = l->margin();
    QRect room = l->contentsRect().adjusted(m, m, -m, -m);
    const Qt::Alignment align = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0)
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0 && (align & Qt::AlignLeft))
        room.setLeft(room.left() + indent);
    else if (indent > 0 && (align & Qt::AlignRight))
        room.setRight(room.right() - indent);
    const QFontMetrics fm = l->fontMetrics();
    const QString text = l->buddy() ? ui::shownCaption(l->text()) : l->text();
    QSize need;
    if (l->wordWrap()) {
        need = fm.boundingRect(room, int(align) | Qt::TextWordWrap, text).size();
    } else {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            need.setWidth(std::max(need.width(), fm.horizontalAdvance(line)));
        need.setHeight(fm.height() * int(lines.size()));
    }
    QRect drawn = QStyle::alignedRect(l->layoutDirection(), align, need.boundedTo(room.size()), room);
    if (!l->wordWrap() && !text.contains(QLatin1Char('\n'))) {
        const QRect ink = fm.tightBoundingRect(text);
        const int baseline = drawn.top() + fm.ascent();
        drawn.setTop(std::max(drawn.top(), baseline + ink.top()));
        drawn.setBottom(std::min(drawn.bottom(), baseline + ink.bottom()));
    }
    return drawn.translated(l->mapTo(form, QPoint()));
}

// The pixels left clear between two places: across where they lie side by
// side, down where one stands above the other, the more of the two where
// they meet at a corner; negative where they overlap.
int clearBetween(const QRect& a, const QRect& b)
{
    const int across = std::max(b.left() - a.right(), a.left() - b.right()) - 1;
    const int down = std::max(b.top() - a.bottom(), a.top() - b.bottom()) - 1;
    return std::max(across, down);
}

// A caption drawn with fewer pixels than this between its text and its box
// reads as touching it.
constexpr int CaptionClearPx = 2;

// Captions that their screen's own places draw against their box: the
// places in twips (left, top, width x height) that the screen is drawn to
// leave no room between the two.
struct Touching {
    const char* screen;
    const char* caption;
};
const Touching touchingByDesign[] = {
    // "Additional Specialist if any" at 5640, 600, 2295 x 255 above the
    // list of additional doctors at 5640, 840: the caption's last 15 twips
    // lie on the list, and made larger its descenders meet the list's border.
    {"IPReg", "Label13"},
};

bool touchesByDesign(const QString& screen, const QLabel* l)
{
    return std::any_of(std::begin(touchingByDesign), std::end(touchingByDesign), [&](const Touching& t) {
        return screen == QLatin1String(t.screen) && l->objectName() == QLatin1String(t.caption);
    });
}

// What a box draws, in the form's coordinates: a check box or an option
// button its square or circle and its own caption beside it (the square
// alone where its caption is only its access key, "&P": a label of its own
// stands beside it), any other box its whole place.
QRect drawnBox(const QWidget* box, const QWidget* form)
{
    const auto* button = qobject_cast<const QAbstractButton*>(box);
    if (!button || !(qobject_cast<const QCheckBox*>(box) || qobject_cast<const QRadioButton*>(box)))
        return QRect(box->mapTo(form, QPoint()), box->size());
    const bool radio = qobject_cast<const QRadioButton*>(box) != nullptr;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    QRect drawn = box->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                               &opt, box);
    const QString text = ui::shownCaption(button->text());
    const bool keyOnly = button->text().size() == 2 && button->text().startsWith(QLatin1Char('&'));
    if (!text.isEmpty() && !keyOnly) {
        const QRect contents = box->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, box);
        const QSize need(button->fontMetrics().horizontalAdvance(text), button->fontMetrics().height());
        drawn |= QStyle::alignedRect(box->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                     need.boundedTo(contents.size()), contents);
    }
    return drawn.translated(box->mapTo(form, QPoint()));
}

// Captions in sight whose text touches or runs into the box they stand
// for, as "Label3 \"Name\" at 1 px from FName".
QStringList captionsOnTheirBoxes(QWidget* form, const QString& screen)
{
    QStringList touching;
    for (const QLabel* l : form->findChildren<QLabel*>()) {
        const QWidget* box = l->buddy();
        if (!box || l->text().isEmpty() || !l->isVisibleTo(form) || !box->isVisibleTo(form) || l->window() != form ||
            touchesByDesign(screen, l))
            continue;
        const QRect caption = drawnCaption(l, form);
        const QRect boxPlace = drawnBox(box, form);
        if (const int clear = clearBetween(caption, boxPlace); clear < CaptionClearPx)
            touching << QStringLiteral("%1 \"%2\" %3 %4 (caption at %5,%6 %7x%8, box at %9,%10 %11x%12)")
                            .arg(l->objectName(), l->text(),
                                 clear < 0 ? QStringLiteral("runs into") : QStringLiteral("at %1 px from").arg(clear),
                                 box->objectName())
                            .arg(caption.x())
                            .arg(caption.y())
                            .arg(caption.width())
                            .arg(caption.height())
                            .arg(boxPlace.x())
                            .arg(boxPlace.y())
                            .arg(boxPlace.width())
                            .arg(boxPlace.height());
    }
    return touching;
}

TEST_P(EveryScreenFits, EachCaptionStandsClearOfItsBox)
{
    const QString name = GetParam();
    ui::Form* form = tst::openScreen(name);
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    const QStringList touching = captionsOnTheirBoxes(form, name);
    EXPECT_TRUE(touching.isEmpty()) << name.toStdString() << ":\n  " << touching.join(QStringLiteral("\n  ")).toStdString();
    if (!scaledAsAWhole(name))
        return;
    // Made larger by its user, its captions and boxes grow at one factor
    // and the captions are fitted anew; made as small as it goes, a check
    // box's square (which keeps its size) still stands clear of its caption.
    for (const QSize size : {form->designSize() * 3 / 2, QSize(10, 10)}) {
        form->resize(size);
        QApplication::processEvents();
        const QStringList resized = captionsOnTheirBoxes(form, name);
        EXPECT_TRUE(resized.isEmpty()) << name.toStdString() << " at " << form->width() << "x" << form->height()
                                       << ":\n  " << resized.join(QStringLiteral("\n  ")).toStdString();
    }
}

// Grids whose columns stand side by side (not scrolled to) that end a
// column beyond their visible width, as "Fgrid: column 3 ends at 600 px of 544".
QStringList columnsOutOfView(QWidget* form)
{
    QApplication::processEvents();
    QStringList out;
    for (const ui::FlexGrid* grid : form->findChildren<ui::FlexGrid*>()) {
        if (!grid->columnsInView() || !grid->isVisibleTo(form))
            continue;
        for (int c = 0; c < grid->cols(); ++c)
            if (const int end = grid->columnViewportPosition(c) + grid->columnWidth(c);
                !grid->isColumnHidden(c) && end > grid->viewport()->width())
                out << QStringLiteral("%1: column %2 ends at %3 px of %4")
                           .arg(grid->objectName())
                           .arg(c)
                           .arg(end)
                           .arg(grid->viewport()->width());
    }
    return out;
}

TEST_P(EveryScreenFits, GridsThatShowTheirColumnsSideBySideShowEveryOneWhole)
{
    const QString name = GetParam();
    ui::Form* form = tst::openScreen(name);
    ASSERT_NE(form, nullptr);
    QStringList out = columnsOutOfView(form);
    EXPECT_TRUE(out.isEmpty()) << name.toStdString() << ":\n  " << out.join(QStringLiteral("\n  ")).toStdString();
    if (!scaledAsAWhole(name))
        return;
    for (const QSize size : {form->designSize() * 3 / 2, QSize(10, 10)}) {
        form->resize(size);
        out = columnsOutOfView(form);
        EXPECT_TRUE(out.isEmpty()) << name.toStdString() << " at " << form->width() << "x" << form->height()
                                   << ":\n  " << out.join(QStringLiteral("\n  ")).toStdString();
    }
}

// Every screen but the main window, which is the desktop they open on.
std::vector<QString> screensOnTheMainWindow()
{
    std::vector<QString> names = tst::screenNames();
    std::erase(names, QStringLiteral("Form1"));
    return names;
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenFits, ::testing::ValuesIn(screensOnTheMainWindow()), tst::screenTestName);

// Where each control of a screen stands, the type it is drawn in, and
// whether it draws a border round its inside.
struct Shown {
    QRect place;
    double points;
    QRect design;
    bool border;
};

std::map<QString, Shown> controlsOf(QWidget* form)
{
    std::map<QString, Shown> shown;
    for (const QWidget* w : form->findChildren<QWidget*>())
        if (w->parentWidget() == form && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            shown[w->objectName()] = {w->geometry(), w->font().pointSizeF(), ui::designRect(w), bordered(form, w)};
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
        // On a desktop of part pixels a border stands on a whole device
        // pixel, a pixel or two in (on a whole one, exactly doubled).
        const QRect doubled = had.border ? ui::wholeBorders(QRect(had.design.topLeft() * 2, had.design.size() * 2),
                                                            form->devicePixelRatioF())
                                         : QRect(had.place.topLeft() * 2, had.place.size() * 2);
        EXPECT_EQ(was.place, doubled) << name.toStdString();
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
    // (Larger than drawn, or on a small desktop smaller: not as drawn.)
    ASSERT_NE(form->scale(), 1.0);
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

    // Larger, as far as the free area leaves room beside the place.
    const QSize larger =
        ui::scaledSize(form->designSize(), std::min(1.2, ui::fitScale(form->designSize(), area.size() - QSize(40, 60))));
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

namespace {

TEST_F(ScreenSize, AScreenOpenedFromAColumnStandsBesideItOrTheColumnCloses)
{
    struct Case {
        int group;
        int button;
        const char* form;
    };
    // Columns near the left, in the middle and near the right of the bar;
    // the services bill opens maximised and leaves no room beside any.
    const Case cases[] = {
        {0, 0, "DoctorAppointment"}, {5, 50, "WardM"}, {6, 61, "UserMaster"}, {1, 14, "SerNlab"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        tst::logIn(QStringLiteral("su"), tst::everyRight());
        main_->topBar[size_t(c.group + 1)]->click();
        QRect column;
        for (const QPushButton* b : main_->BB)
            if (!b->isHidden())
                column |= QRect(b->mapToGlobal(QPoint()), b->size());
        ASSERT_FALSE(column.isEmpty());
        main_->pressSubMenu(c.button);
        QApplication::processEvents();
        ui::Form* form = ui::forms().find(QString::fromLatin1(c.form));
        ASSERT_NE(form, nullptr);
        const QRect frame = form->frameGeometry();
        const QRect area = ui::freeArea(form->screen());
        EXPECT_TRUE(area.contains(frame));
        const bool room = column.left() - area.left() >= frame.width() || area.right() - column.right() >= frame.width();
        // Open, the column is in sight; closed, there was no room beside it.
        if (!main_->BB[size_t(c.button)]->isHidden()) {
            EXPECT_FALSE(frame.intersects(column));
        } else {
            EXPECT_FALSE(room) << frame.width() << " px wide beside a column at " << column.left() << ".." << column.right();
        }
        form->close();
        QApplication::processEvents();
    }
}

TEST(Scaling, BordersStandWhereTheDesktopDrawsThemWhole)
{
    struct Case {
        double ratio;
        QRect place;
        QRect whole;
    };
    const Case cases[] = {
        // Whole device pixels: every place is whole.
        {1.0, QRect(11, 11, 101, 101), QRect(11, 11, 101, 101)},
        {2.0, QRect(11, 11, 101, 101), QRect(11, 11, 101, 101)},
        // At 1.5 a border row starts in the first half of a device pixel on
        // even pixels: first and last rows move in to even ones.
        {1.5, QRect(10, 10, 101, 101), QRect(10, 10, 101, 101)},
        {1.5, QRect(11, 11, 100, 100), QRect(12, 12, 99, 99)},
        {1.5, QRect(10, 10, 100, 100), QRect(10, 10, 99, 99)},
        // At 1.25 on pixels 0 and 1 of every four, at 1.75 on 0 and 3.
        {1.25, QRect(10, 12, 103, 101), QRect(12, 12, 101, 101)},
        {1.75, QRect(10, 11, 100, 100), QRect(11, 11, 98, 98)},
        // Too small to move in: as it was.
        {1.5, QRect(11, 11, 2, 2), QRect(11, 11, 2, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::wholeBorders(c.place, c.ratio), c.whole) << c.ratio << " " << c.place.x() << "," << c.place.y()
                                                                << " " << c.place.width() << "x" << c.place.height();
}

}  // namespace
