#pragma once

// Boxes shown for real instead of scripted, and what a person (or an
// accessibility tool) does while one waits: closing the window under it,
// then answering it.
#include "common/ui/form.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace tst {

// While this lives the message and input boxes are real windows with their
// own event loop, as in the program; the scripting that the test had is
// back afterwards (with nothing recorded).
class RealBoxes {
public:
    RealBoxes() : wasScripted_(ui::script::active()) { ui::script::end(); }
    ~RealBoxes()
    {
        if (wasScripted_)
            ui::script::begin();
    }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    bool wasScripted_;
};

// A program asked to end (by a signal, say) that does not end within 20
// seconds has its boxes closed, its windows unloaded and its event loop
// ended all the same (with 1), so that a failing test ends instead of
// waiting for ever. Start it before the event loop runs.
class EndsOrIsEnded {
public:
    EndsOrIsEnded()
    {
        timer_.setSingleShot(true);
        timer_.callOnTimeout([this] {
            ended_ = false;
            for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i)
                static_cast<QDialog*>(QApplication::activeModalWidget())->reject();
            ui::forms().unloadAll();
            QCoreApplication::exit(1);
        });
        timer_.start(20000);
    }
    // Whether it ended by itself.
    bool ended() const { return ended_; }

private:
    QTimer timer_;
    bool ended_ = true;
};

// Presses a button as a screen reader or an automation tool does, through
// the accessibility interface: it works while a modal box blocks the mouse.
inline void pressByAccessibility(QWidget* button)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(face && face->actionInterface()) << button->objectName().toStdString();
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Answers a waiting box: a message box by the caption of one of its
// buttons ("OK", "Yes", "No", "Cancel"), an input box by the text typed
// and OK; an empty answer is Escape (the box closed without an answer).
inline void answer(QWidget* box, const QString& how)
{
    ASSERT_TRUE(box) << "no box is waiting";
    if (how.isEmpty()) {
        static_cast<QDialog*>(box)->reject();
        return;
    }
    if (auto* m = qobject_cast<QMessageBox*>(box)) {
        for (QAbstractButton* b : m->buttons())
            if (b->text().remove(QLatin1Char('&')).compare(how, Qt::CaseInsensitive) == 0) {
                b->click();
                return;
            }
        FAIL() << "no button " << how.toStdString();
    }
    if (auto* in = qobject_cast<QInputDialog*>(box)) {
        in->setTextValue(how);
        in->accept();
        return;
    }
    FAIL() << "not a box this helper answers: " << box->metaObject()->className();
}

// Once the next box has opened (inside its own event loop), closes the
// form under it with `close` (pressing its Exit, say) and, once the form
// has unloaded, answers the box with the first of `answers`; each box that
// the handler opens after it takes the next. What the first box said is
// put in `said`. Arm it, then do what opens the box.
struct CloseUnderBox {
    QString said;
    QString boxClass;
    bool closed = false;

    void arm(ui::Form* form, std::function<void()> close, QStringList answers)
    {
        QPointer<ui::Form> f = form;
        answers_ = std::move(answers);
        QObject::connect(form, &ui::Form::unloaded, form, [this] {
            closed = true;
            // Answered in the box's own loop, after the close has run out.
            QTimer::singleShot(0, &stuck_, [this] { answerNext(); });
        });
        QTimer::singleShot(0, &stuck_, [this, f, close = std::move(close)] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box) << "no box opened";
            boxClass = QString::fromLatin1(box->metaObject()->className());
            if (auto* m = qobject_cast<QMessageBox*>(box))
                said = m->text();
            else if (auto* in = qobject_cast<QInputDialog*>(box))
                said = in->labelText();
            ASSERT_TRUE(f);
            close();
        });
        // Should the form never unload, the box is closed all the same, so
        // that a failing test ends instead of waiting for ever.
        stuck_.setSingleShot(true);
        stuck_.callOnTimeout([this] {
            ADD_FAILURE() << "the form did not unload under its box";
            for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i)
                static_cast<QDialog*>(QApplication::activeModalWidget())->reject();
        });
        stuck_.start(20000);
    }

private:
    // Each answer is given in the loop of the box it answers; the next is
    // then waiting for the box that the handler may open after it.
    void answerNext()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || answers_.isEmpty())
            return;
        const QString how = answers_.takeFirst();
        if (!answers_.isEmpty())
            QTimer::singleShot(0, &stuck_, [this] { answerNext(); });
        answer(box, how);
    }

    QStringList answers_;
    QTimer stuck_;
};

}  // namespace tst
