#include "shell/form1.h"

#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/twips.h"
#include "shell/login.h"
#include "shell/menus.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace shell {

namespace {

// Inserts a fast-menu entry in its sorted place (alphabetical, letter case ignored).
void insertSorted(QComboBox* box, const QString& text)
{
    int at = 0;
    while (at < box->count() && box->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, text);
}

}  // namespace

// ---- menus ----

void Form1::hideSubMenus()
{
    for (QPushButton* b : BB) {
        b->hide();
        b->resize(ui::px(2000), b->height());
    }
    placeHeading();
    bringScreensBack();
}

QRect Form1::openColumn() const
{
    QRect column;
    for (const QPushButton* b : BB)
        if (!b->isHidden())
            column |= QRect(b->mapToGlobal(QPoint()), b->size());
    return column;
}

// A menu shows above what is open, as a menu does: the open screens that
// the column crosses step aside (they are hidden, their state kept) until
// the column closes, so that each of its buttons can be seen and clicked
// whatever is open, on any desktop; the other screens stay as they are.
void Form1::bringColumnForward()
{
    bringScreensBack();
    const QRect column = openColumn();
    if (column.isEmpty())
        return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || !qobject_cast<ui::Form*>(w) || !w->frameGeometry().intersects(column))
            continue;
        behindColumn_.emplace_back(w);
        w->hide();
    }
}

void Form1::bringScreensBack()
{
    const std::vector<QPointer<QWidget>> behind = std::move(behindColumn_);
    behindColumn_.clear();
    for (const QPointer<QWidget>& w : behind)
        if (w) {
            w->show();
            w->raise();
        }
}

void Form1::openGroup(int group)
{
    hideSubMenus();
    for (int i = 10 * group; i < 10 * group + 10; ++i)
        if (!BB[size_t(i)]->text().isEmpty()) {
            BB[size_t(i)]->show();
            BB[size_t(i)]->raise();
        }
    placeHeading();
    bringColumnForward();
    if (group != 2 && BB[size_t(10 * group)]->isEnabled())
        BB[size_t(10 * group)]->setFocus();
}

void Form1::pressSubMenu(int index)
{
    if (index < 0 || index >= int(BB.size()))
        return;
    const menus::SubMenu& m = menus::subMenus()[size_t(index)];
    // The right is checked when the button is pressed, not only when it was
    // enabled: one taken away since the login stops here, and its button
    // goes grey.
    if (!*m.caption)
        return;
    if (!ui::hasRight(QString::fromLatin1(m.caption))) {
        BB[size_t(index)]->setEnabled(false);
        return;
    }
    ui::Form* form = ui::forms().show(QString::fromLatin1(m.form));
    // The screen stands beside the column it was opened from where the
    // desktop leaves room; where it does not, the column closes, as a menu
    // does once its choice is made.
    const QRect column = openColumn();
    if (form && !column.isEmpty() && !form->keepClearOf(column))
        hideSubMenus();
}

void Form1::mousePressEvent(QMouseEvent* e)
{
    if (!childAt(e->position().toPoint()))
        hideSubMenus();
    ui::Form::mousePressEvent(e);
}

// ---- fast menu ----

void Form1::openFastMenu()
{
    LMenuName->show();
    if (LMenu->count())
        LMenu->setCurrentIndex(0);
    LMenu->show();
    LMenu->raise();
    LMenu->setFocus();
    LMenu->showPopup();
}

void Form1::chooseFastMenu()
{
    LMenu->hidePopup();
    LMenu->hide();
    LMenuName->hide();
    const QString chosen = LMenu->currentIndex() >= 0 ? LMenu->currentText() : QString();
    if (chosen == QLatin1String("Login")) {
        MBLogin->click();
        return;
    }
    for (int i = 0; i < int(BB.size()); ++i)
        if (BB[size_t(i)]->text() == chosen)
            pressSubMenu(i);
}

void Form1::addToFastMenu(const QString& name)
{
    insertSorted(LMenu, name);
}

}  // namespace shell
