#include "common/ui/captions.h"

#include "common/ui/accessiblecombo.h"
#include "common/ui/flexgrid.h"
#include "common/ui/twips.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// Type prefixes of control names that a reader need not hear.
bool isTypePrefix(QChar c)
{
    return c == QLatin1Char('F') || c == QLatin1Char('L') || c == QLatin1Char('T') || c == QLatin1Char('C') ||
           c == QLatin1Char('U');
}

// The smallest type a caption is shrunk to; below it nobody reads it.
constexpr double SmallestPoints = 6.0;

// Marks a box whose name nameBoxes() gave, so that a later caption (or its
// loss) renames it while a name given on purpose stays.
const char* const AutoName = "ui_autoName";

// A fitted caption starts again from its own place and type at each fit, so
// that a caption changed to a shorter text gets its type back. A control
// that the program has moved or restyled since is taken as it now stands.
class FitScope {
public:
    explicit FitScope(QWidget* w) : w_(w)
    {
        const QVariant fitted = w->property(FittedPlace);
        if (fitted.isValid() && fitted.toRect() == w->geometry() &&
            w->property(FittedFont).value<QFont>() == w->font()) {
            w->setGeometry(w->property(OwnPlace).toRect());
            const QVariant own = w->property(OwnFont);
            w->setFont(own.isValid() ? own.value<QFont>() : QFont());
        } else {
            w->setProperty(OwnPlace, w->geometry());
            w->setProperty(OwnFont, w->testAttribute(Qt::WA_SetFont) ? QVariant(w->font()) : QVariant());
        }
        place_ = w->geometry();
        font_ = w->font();
    }
    ~FitScope()
    {
        const bool changed = w_->geometry() != place_ || w_->font() != font_;
        w_->setProperty(FittedPlace, changed ? QVariant(w_->geometry()) : QVariant());
        w_->setProperty(FittedFont, changed ? QVariant(w_->font()) : QVariant());
    }
    FitScope(const FitScope&) = delete;
    FitScope& operator=(const FitScope&) = delete;

private:
    static constexpr const char* OwnPlace = "ui_captionPlace";
    static constexpr const char* OwnFont = "ui_captionFont";
    static constexpr const char* FittedPlace = "ui_fittedPlace";
    static constexpr const char* FittedFont = "ui_fittedFont";
    QWidget* w_;
    QRect place_;
    QFont font_;
};

bool isPlainCaption(const QLabel* l)
{
    if (l->text().isEmpty() || !l->pixmap().isNull() || l->textFormat() == Qt::RichText)
        return false;
    return l->textFormat() == Qt::PlainText || !Qt::mightBeRichText(l->text());
}

// The text a label draws: the '&' of an access key is drawn only where the
// label has a buddy to move to.
QString drawnText(const QLabel* l)
{
    return l->buddy() ? shownCaption(l->text()) : l->text();
}

// The room a label draws its text in.
QRect textRoom(const QLabel* l)
{
    const int m = l->margin();
    QRect cr = l->contentsRect().adjusted(m, m, -m, -m);
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0)
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (a & Qt::AlignLeft)
            cr.setLeft(cr.left() + indent);
        else if (a & Qt::AlignRight)
            cr.setRight(cr.right() - indent);
    }
    return cr;
}

// The size of a label's text in its own font, laid out as the label lays it out.
QSize textSize(const QLabel* l, const QFontMetrics& fm)
{
    const QString text = drawnText(l);
    if (l->wordWrap())
        return fm.boundingRect(textRoom(l), int(l->alignment()) | Qt::TextWordWrap, text).size();
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return QSize(width, fm.height() * int(lines.size()));
}

// Where a label's caption is drawn, in its parent's coordinates.
QRect drawnRect(const QLabel* l)
{
    const QRect room = textRoom(l);
    const QSize need = textSize(l, l->fontMetrics()).boundedTo(room.size());
    return QStyle::alignedRect(l->layoutDirection(), QStyle::visualAlignment(l->layoutDirection(), l->alignment()),
                               need, room)
        .translated(l->pos());
}

bool labelFits(const QLabel* l, const QFontMetrics& fm)
{
    const QSize need = textSize(l, fm);
    const QRect room = textRoom(l);
    return need.width() <= room.width() && (!l->wordWrap() || need.height() <= room.height());
}

// The room a button or check box draws its caption in.
int captionRoom(const QAbstractButton* b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (qobject_cast<const QPushButton*>(b)) {
        int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        if (!b->icon().isNull())
            room -= b->iconSize().width() + 4;
        return room;
    }
    const auto element = qobject_cast<const QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                               : QStyle::SE_CheckBoxContents;
    int room = b->style()->subElementRect(element, &opt, b).width();
    if (!b->icon().isNull())
        room -= b->iconSize().width() + 4;
    return room;
}

int captionWidth(const QAbstractButton* b, const QFontMetrics& fm)
{
    return fm.horizontalAdvance(shownCaption(b->text()));
}

bool isSelfFitting(const QWidget* w)
{
    return w->inherits("ui::WrapButton");
}

// What a control covers of its parent: a label without a background only
// its caption.
QRect footprint(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w); l && l->pixmap().isNull() && !l->autoFillBackground())
        return l->text().isEmpty() ? QRect() : drawnRect(l);
    return w->geometry();
}

// The pixels a grown caption leaves clear of the control it meets: text
// drawn up to a box's border reads as part of the box.
constexpr int ClearPx = 2;

// How far a control may reach inside its parent before it comes within
// ClearPx of the nearest sibling on its rows: the rightmost x it may take
// (`right`), or the leftmost. A sibling that holds the whole control is a
// background under it and does not count; one that already overlaps it
// does, so the limit may lie inside the control.
int reachLimit(const QWidget* w, bool right)
{
    const QWidget* parent = w->parentWidget();
    const QRect g = w->geometry();
    if (!parent)
        return right ? g.right() : g.left();
    const QRect band = footprint(w);
    int limit = right ? parent->width() - 1 : 0;
    for (const QObject* o : parent->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || s->isWindow() || !s->isVisibleTo(parent) || s->width() <= 0 || s->height() <= 0)
            continue;
        const QRect sg = footprint(s);
        if (sg.isEmpty() || s->geometry().contains(g) || sg.bottom() < band.top() || sg.top() > band.bottom())
            continue;
        if (right && sg.left() > g.left())
            limit = std::min(limit, sg.left() - 1 - ClearPx);
        else if (!right && sg.right() < g.right())
            limit = std::max(limit, sg.right() + 1 + ClearPx);
    }
    return limit;
}

// Shrinks the widget's font until `fits` holds or the type is as small as
// a caption may be.
template <class Fits>
void shrinkUntil(QWidget* w, Fits fits)
{
    QFont f = w->font();
    while (!fits(QFontMetrics(f)) && f.pointSizeF() > SmallestPoints) {
        f.setPointSizeF(std::max(SmallestPoints, f.pointSizeF() - 0.5));
        w->setFont(f);
    }
}

// A part of another control (a drop-down's list, a spin box's text, a
// view's cell editor) or of a window of its own.
bool isInnerPart(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QAbstractItemView*>(p))
            return true;
        if (p == root)
            return false;
        // Without a root the control's own window ends the search; below a
        // root, a window met first is one of its own (a popup).
        if (p->isWindow())
            return root != nullptr;
    }
    return false;
}

QString describe(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The labels under `root` by the box each stands for.
QHash<const QWidget*, const QLabel*> captionsByBox(const QWidget* root)
{
    QHash<const QWidget*, const QLabel*> by;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->buddy())
            by.insert(l->buddy(), l);
    return by;
}

void giveName(QWidget* w, const QString& name)
{
    w->setAccessibleName(name);
    w->setProperty(AutoName, true);
    if (auto* box = qobject_cast<QComboBox*>(w))
        readByName(box);
}

// A check box whose caption is only its access key ("&P"): the screen gives
// it room for its square, and a label of its own stands beside it.
bool isKeyOnly(const QCheckBox* box)
{
    const QString text = box->text();
    return text.size() == 2 && text[0] == QLatin1Char('&') && text[1].isLetterOrNumber();
}

const char* const SquareOnlyMark = "ui_squareOnly";

// Draws a key-only check box as its square alone: the letter stays its
// text and its access key (Alt+letter ticks it), but is not drawn.
class SquareOnly : public QObject {
public:
    static SquareOnly* instance()
    {
        static SquareOnly* one = new SquareOnly;
        return one;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* box = qobject_cast<QCheckBox*>(o);
        if (e->type() != QEvent::Paint || !box || !isKeyOnly(box))
            return false;
        QStyleOptionButton opt;
        opt.initFrom(box);
        if (box->isDown())
            opt.state |= QStyle::State_Sunken;
        opt.state |= box->checkState() == Qt::Checked         ? QStyle::State_On
                     : box->checkState() == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                 : QStyle::State_Off;
        QStylePainter p(box);
        p.drawControl(QStyle::CE_CheckBox, opt);
        return true;
    }
};

// The label that stands beside a control on its right, on its row.
const QLabel* labelBeside(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return nullptr;
    const QLabel* best = nullptr;
    for (const QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!l->isVisibleTo(parent) || shownCaption(l->text()).trimmed().isEmpty() || l->x() < w->geometry().right() ||
            l->geometry().bottom() < w->y() || l->y() > w->geometry().bottom())
            continue;
        if (!best || l->x() < best->x())
            best = l;
    }
    return best;
}

// `captioned`: a label already stands for the box and names it.
void squareOnly(QCheckBox* box, bool captioned)
{
    if (!box->property(SquareOnlyMark).toBool()) {
        box->setProperty(SquareOnlyMark, true);
        box->installEventFilter(SquareOnly::instance());
        box->update();
    }
    // Without its letter the box is read by the caption beside it.
    if (!captioned && (box->accessibleName().isEmpty() || box->property(AutoName).toBool())) {
        const QLabel* beside = labelBeside(box);
        giveName(box, beside ? shownCaption(beside->text()).simplified() : readableName(box->objectName()));
    }
}

void gridFaults(const QTableWidget* grid, QStringList& faults)
{
    const auto* flex = qobject_cast<const FlexGrid*>(grid);
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) <= 0)
            continue;
        for (int r = 0; r < grid->rowCount(); ++r) {
            // A flex grid's rows shown without cell objects are read through its texts.
            const QTableWidgetItem* it = grid->item(r, c);
            const QString text = flex ? flex->textMatrix(r, c) : it ? it->text() : QString();
            if (text.isEmpty() || grid->isRowHidden(r))
                continue;
            const int need = cellNeed(grid, text, itemFont(grid, it));
            if (need > grid->columnWidth(c)) {
                const bool heading = flex ? r < flex->fixedRows() : false;
                faults << QStringLiteral("%1 %2 (%3, %4) \"%5\": cut (%6 px in %7)")
                              .arg(describe(grid), heading ? QStringLiteral("heading") : QStringLiteral("cell"))
                              .arg(r)
                              .arg(c)
                              .arg(text)
                              .arg(need)
                              .arg(grid->columnWidth(c));
            }
        }
    }
}

void labelFaults(const QLabel* l, QStringList& faults)
{
    if (!isPlainCaption(l))
        return;
    const QString name = QStringLiteral("%1 \"%2\"").arg(describe(l), l->text());
    if (!l->buddy() && shownCaption(l->text()) != l->text() && l->textFormat() != Qt::PlainText)
        faults << name + QStringLiteral(": draws its '&' (no box to move to)");
    const QFontMetrics fm = l->fontMetrics();
    const QSize need = textSize(l, fm);
    const QRect room = textRoom(l);
    if (!labelFits(l, fm)) {
        faults << name + QStringLiteral(": cut (%1x%2 px in %3x%4)")
                             .arg(need.width())
                             .arg(need.height())
                             .arg(room.width())
                             .arg(room.height());
        return;
    }
    const QRect drawn = drawnRect(l);
    const QWidget* parent = l->parentWidget();
    if (!parent)
        return;
    // A caption wholly beyond its parent's edge is not on the screen at
    // this size (a part shown when the window widens); one across it is cut.
    if (!parent->rect().intersects(drawn))
        return;
    if (!parent->rect().contains(drawn)) {
        faults << name + QStringLiteral(": cut by the edge of %1").arg(describe(parent));
        return;
    }
    const QObjectList siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QLabel*>(l)) + 1; i < siblings.size(); ++i) {
        const auto* s = qobject_cast<const QWidget*>(siblings[i]);
        if (!s || s->isWindow() || !s->isVisibleTo(parent) || !s->geometry().intersects(drawn))
            continue;
        // A label draws nothing but its caption over the text.
        if (const auto* sl = qobject_cast<const QLabel*>(s);
            sl && sl->pixmap().isNull() && !sl->autoFillBackground() &&
            (sl->text().isEmpty() || !drawnRect(sl).intersects(drawn)))
            continue;
        faults << name + QStringLiteral(": under %1 (caption at x %2..%3, %1 at %4..%5)")
                             .arg(describe(s))
                             .arg(drawn.left())
                             .arg(drawn.right())
                             .arg(s->geometry().left())
                             .arg(s->geometry().right());
        return;
    }
}

void buttonFaults(const QAbstractButton* b, QStringList& faults)
{
    // A square filled and drawn in no colour at all (a transparent
    // background given to the box) is not there for the user.
    if (qobject_cast<const QCheckBox*>(b) && b->palette().color(QPalette::Base).alpha() == 0)
        faults << QStringLiteral("%1 \"%2\": draws no square").arg(describe(b), b->text());
    if (b->text().isEmpty() || isSelfFitting(b) || !(qobject_cast<const QPushButton*>(b) ||
                                                     qobject_cast<const QCheckBox*>(b) ||
                                                     qobject_cast<const QRadioButton*>(b)))
        return;
    if (const auto* box = qobject_cast<const QCheckBox*>(b); box && isKeyOnly(box)) {
        if (!box->property(SquareOnlyMark).toBool())
            faults << QStringLiteral("%1 \"%2\": draws a lone letter beside its square").arg(describe(b), b->text());
        return;
    }
    const int need = captionWidth(b, b->fontMetrics());
    const int room = captionRoom(b);
    if (need > room)
        faults << QStringLiteral("%1 \"%2\": cut (%3 px in %4)").arg(describe(b), b->text()).arg(need).arg(room);
}

}  // namespace

void pairCaption(QLabel* caption, QWidget* box)
{
    caption->setBuddy(box);
}

QString shownCaption(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

QString readableName(const QString& controlName)
{
    QString base = controlName;
    QString index;
    if (const qsizetype open = base.indexOf(QLatin1Char('(')); open > 0 && base.endsWith(QLatin1Char(')'))) {
        index = base.mid(open + 1, base.size() - open - 2);
        base.truncate(open);
    }
    // "FName", "LService", "TCategory", "FRFCode": the type letter goes;
    // "TA" or "Fgrid" keep theirs, nothing readable would be left.
    while (base.size() > 2 && isTypePrefix(base[0]) && base[1].isUpper() &&
           (base[2].isLower() || (base.size() > 3 && base[2].isUpper())))
        base.remove(0, 1);
    QString words;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const QChar c = base[i];
        if (c == QLatin1Char('_')) {
            words += QLatin1Char(' ');
            continue;
        }
        if (i > 0 && !words.endsWith(QLatin1Char(' '))) {
            const QChar prev = base[i - 1];
            const bool next_lower = i + 1 < base.size() && base[i + 1].isLower();
            if ((c.isUpper() && (prev.isLower() || prev.isDigit() || (prev.isUpper() && next_lower))) ||
                (c.isDigit() && prev.isLetter()))
                words += QLatin1Char(' ');
        }
        words += c;
    }
    if (!index.isEmpty())
        words += QLatin1Char(' ') + index;
    words = words.simplified();
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

bool isBox(const QWidget* w)
{
    if (!(qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
          qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
          qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w)))
        return false;
    return !isInnerPart(w, nullptr);
}

void nameBoxes(QWidget* root)
{
    const QHash<const QWidget*, const QLabel*> captions = captionsByBox(root);
    struct Place {
        const QWidget* parent;
        QRect geometry;
        QString caption;
    };
    QList<Place> captioned;
    QSet<const QWidget*> named;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const QLabel* l = captions.value(w);
        const QString caption = l ? shownCaption(l->text()).simplified() : QString();
        if (caption.isEmpty())
            continue;
        giveName(w, caption);
        named.insert(w);
        captioned.append({w->parentWidget(), w->geometry(), caption});
    }
    for (QCheckBox* box : root->findChildren<QCheckBox*>())
        if (isKeyOnly(box) && !isInnerPart(box, root))
            squareOnly(box, named.contains(box));
    for (QWidget* w : widgets) {
        // A caption not yet filled in (a report's parameter, a special
        // field) leaves its box to be read by its own name meanwhile.
        if (!isBox(w) || named.contains(w) || w->objectName().isEmpty())
            continue;
        // A name given on purpose stays; a drop-down so named is still read
        // by that name and says its entry, as every other one is.
        if (!w->accessibleName().isEmpty() && !w->property(AutoName).toBool()) {
            if (auto* box = qobject_cast<QComboBox*>(w))
                readByName(box);
            continue;
        }
        // A box that stands in for a captioned one at its very place (a
        // text box shown over a list while a new entry is typed) is read by
        // the same caption.
        QString name = readableName(w->objectName());
        for (const Place& p : captioned)
            if (p.parent == w->parentWidget() && p.geometry == w->geometry())
                name = p.caption;
        giveName(w, name);
    }
}

void fitLabel(QLabel* l)
{
    if (!isPlainCaption(l))
        return;
    const FitScope fit(l);
    if (!l->wordWrap()) {
        // The caption needs its width clear of the neighbours: the label
        // reaches no further than they leave room, and grows (away from
        // its aligned side) as far as that room allows.
        QRect g = l->geometry();
        const int leftmost = reachLimit(l, false);
        const int rightmost = reachLimit(l, true);
        const int covered = std::max(0, g.right() - rightmost) + std::max(0, leftmost - g.left());
        const int extra = textSize(l, l->fontMetrics()).width() - (textRoom(l).width() - covered);
        if (extra <= 0)
            return;
        const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (a & Qt::AlignRight) {
            g.setLeft(g.left() - extra);
        } else if (a & Qt::AlignHCenter) {
            g.adjust(-(extra + 1) / 2, 0, (extra + 1) / 2, 0);
        } else {
            g.setRight(g.right() + extra);
        }
        g.setLeft(std::max(g.left(), leftmost));
        g.setRight(std::min(g.right(), rightmost));
        if (g.width() > 0)
            l->setGeometry(g);
    }
    shrinkUntil(l, [l](const QFontMetrics& fm) { return labelFits(l, fm); });
}

void fitButton(QWidget* w)
{
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b || b->text().isEmpty() || isSelfFitting(b))
        return;
    const bool pushButton = qobject_cast<QPushButton*>(b) != nullptr;
    if (!pushButton && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b))
        return;
    // Its letter is not drawn: there is nothing to fit.
    if (const auto* box = qobject_cast<const QCheckBox*>(b); box && isKeyOnly(box))
        return;
    const FitScope fit(b);
    int extra = captionWidth(b, b->fontMetrics()) - captionRoom(b);
    if (extra <= 0)
        return;
    // A check box's caption runs to its right like a label's, and the box
    // may also take free room on its left; a button keeps its shape.
    if (!pushButton) {
        QRect g = b->geometry();
        const int right = std::clamp(reachLimit(b, true) - g.right(), 0, extra);
        g.setRight(g.right() + right);
        extra -= right;
        g.setLeft(g.left() - std::clamp(g.left() - reachLimit(b, false), 0, extra));
        b->setGeometry(g);
    }
    shrinkUntil(b, [b](const QFontMetrics& fm) { return captionWidth(b, fm) <= captionRoom(b); });
}

void fitCaptions(QWidget* root)
{
    for (FlexGrid* g : root->findChildren<FlexGrid*>())
        fitHeadings(g);
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!isInnerPart(l, root))
            fitLabel(l);
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (!isInnerPart(b, root))
            fitButton(b);
}

QStringList captionFaults(QWidget* root)
{
    QStringList faults;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isWindow() || isInnerPart(w, root))
            continue;
        const bool shown = w->isVisibleTo(root);
        if (const auto* l = qobject_cast<const QLabel*>(w); l && shown)
            labelFaults(l, faults);
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && shown)
            buttonFaults(b, faults);
        else if (const auto* g = qobject_cast<const QGroupBox*>(w); g && shown && !g->title().isEmpty()) {
            const int need = g->fontMetrics().horizontalAdvance(shownCaption(g->title())) + 16;
            if (need > g->width())
                faults << QStringLiteral("%1 \"%2\": cut (%3 px in %4)").arg(describe(g), g->title()).arg(need).arg(g->width());
        }
        if (const auto* t = qobject_cast<const QTableWidget*>(w); t && shown)
            gridFaults(t, faults);
        if (!isBox(w))
            continue;
        QString name;
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
            name = a->text(QAccessible::Name);
        if (qobject_cast<const QComboBox*>(w) && (w->accessibleName().isEmpty() || name != w->accessibleName()))
            faults << QStringLiteral("%1: read by its entry (\"%2\"), no name").arg(describe(w), name);
        else if (name.trimmed().isEmpty())
            faults << QStringLiteral("%1: no name").arg(describe(w));
    }
    return faults;
}

}  // namespace ui
