#pragma once

// A combo box's drop-down list driven as a user drives it: opened with a
// click on the box or with Alt+Down, an entry taken with a click in the
// open list or with the arrow keys and Enter.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace tst {

// On a desktop the box gets the focus back (reason Qt::PopupFocusReason)
// as its drop-down closes, before the pick is taken; the offscreen platform
// gives it back to nobody. While this lives the box gets it as on a desktop.
class DesktopFocusReturn : public QObject {
public:
    explicit DesktopFocusReturn(QComboBox* box) : box_(box) { box->view()->window()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide) {
            QApplication::setActiveWindow(box_->window());
            if (QApplication::focusWidget() != box_) {
                box_->setFocus(Qt::PopupFocusReason);
            } else {
                QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
                QCoreApplication::sendEvent(box_, &in);
            }
        }
        return false;
    }

private:
    QComboBox* box_;
};

// Opens the box's list with a click on its arrow and clicks the entry.
inline void clickEntry(QComboBox* box, const QString& text)
{
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible()) << "the drop-down did not open";
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    // A release within a double-click's time of the click that opened the
    // list is taken for that click's own, as Qt does on every platform. The
    // list learns that the time is over from a timer: qWait can return past
    // its deadline without a last turn of the event loop (a busy machine
    // sleeps longer than asked), so the timer gets that turn here.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QCoreApplication::processEvents();
    const QRect entry = view->visualRect(view->model()->index(row, box->modelColumn()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    ASSERT_FALSE(view->isVisible()) << "the click picked nothing";
}

// Opens the box's list with Alt+Down, moves to the entry with the arrow
// keys and takes it with Enter.
inline void keyToEntry(QComboBox* box, const QString& text)
{
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible()) << "the drop-down did not open";
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    for (int guard = 0; view->currentIndex().row() != row && guard < box->count() + 1; ++guard)
        QTest::keyClick(view, view->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(view->currentIndex().row(), row);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_FALSE(view->isVisible()) << "Enter picked nothing";
}

}  // namespace tst
