/*
 * Asks the user for a button or a line of text and returns the reply once the box has closed. Each
 * request takes one of three paths, tested in this order: the program is ending, so the text goes
 * to the terminal; a script is running, so the reply comes from a queue; otherwise a real dialog
 * runs inside a ModalScope. The script functions fill the queues and read back the texts that the
 * boxes would have shown.
 */
#include "common/ui/msgbox.h"

#include "common/ui/ending.h"
#include "common/ui/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

#include <deque>

namespace ui {

namespace {
bool scripting = false;
// Replies wait here in the order they were queued, buttons apart from texts, so a text box between
// two message boxes does not use up a button answer.
std::deque<Answer> answers;
std::deque<QString> inputs;
QStringList shownTexts;

QString titleOr(const QString& t)
{
    return t.isEmpty() ? QStringLiteral("Corvalenta") : t;
}

// The answer of a box closed without one (its window gone, the program
// ending): the one that goes no further.
Answer unanswered(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        break;
    }
    return Answer::Cancel;
}

}  // namespace

Answer msgBox(const QString& text, Buttons buttons, const QString& title)
{
    // Tested before scripting, so a box met while ending neither takes a queued answer nor records
    // its text.
    if (endingOnSignal()) {
        sayOnTerminal(text);
        return unanswered(buttons);
    }
    if (scripting) {
        shownTexts << text;
        // The queued answer is returned as it is, without a check that the box offers that button.
        // With only No queued, two YesNo boxes in a row get No and then the default Yes.
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
    // Owned by the window it stands over, held here by a guarded pointer:
    // whatever happens to that window while the box waits, the box is
    // deleted once.
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(titleOr(title));
    box->setText(text);
    switch (buttons) {
    case Buttons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    {
        const ModalScope waiting;
        box->exec();
    }
    QMessageBox::StandardButton pressed = QMessageBox::NoButton;
    // The guarded pointer is null if the box was deleted during exec(). Then, or when no button
    // was clicked, pressed stays NoButton and the switch below falls to unanswered(). The button
    // must be read before the delete, as the box owns it.
    if (box) {
        if (QAbstractButton* b = box->clickedButton())
            pressed = box->standardButton(b);
        delete box.data();
    }
    switch (pressed) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return unanswered(buttons);
    }
}

namespace {
// A null string means no answer, while an empty one that is not null is a real answer; callers
// tell them apart with isNull().
QString textBox(const QString& prompt, const QString& title, const QString& defaultText, QLineEdit::EchoMode echo)
{
    if (endingOnSignal()) {
        sayOnTerminal(prompt + QStringLiteral(" (not asked: the program is ending)"));
        return {};
    }
    if (scripting) {
        shownTexts << prompt;
        // A queued null string comes back null, which is how a script plays Cancel.
        if (!inputs.empty()) {
            QString t = inputs.front();
            inputs.pop_front();
            return t;
        }
        return defaultText;
    }
    QPointer<QInputDialog> box = new QInputDialog(QApplication::activeWindow());
    box->setWindowTitle(titleOr(title));
    box->setLabelText(prompt);
    box->setTextEchoMode(echo);
    box->setTextValue(defaultText);
    bool ok = false;
    {
        const ModalScope waiting;
        ok = box->exec() == QDialog::Accepted;
    }
    // The dialog went away with its parent window while waiting, so there is no text to read and
    // the result is the same as for Cancel.
    if (!box)
        return {};
    const QString t = box->textValue();
    delete box.data();
    // OK on an empty box is an answer, unlike Cancel.
    return ok ? (t.isNull() ? QStringLiteral("") : t) : QString();
}
}  // namespace

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return textBox(prompt, title, defaultText, QLineEdit::Normal);
}

QString passwordBox(const QString& prompt, const QString& title)
{
    return textBox(prompt, title, {}, QLineEdit::Password);
}

namespace script {
void begin()
{
    scripting = true;
    answers.clear();
    inputs.clear();
    shownTexts.clear();
}
void end()
{
    // The shown texts are kept, so they can still be read after the script ends; begin() clears
    // them.
    scripting = false;
    answers.clear();
    inputs.clear();
}
bool active() { return scripting; }
void answer(Answer a) { answers.push_back(a); }
void input(const QString& text) { inputs.push_back(text); }
// This refers to the live list: later scripted boxes add to it, and begin() or clearShown()
// empties it.
const QStringList& shown() { return shownTexts; }
QString last() { return shownTexts.isEmpty() ? QString() : shownTexts.last(); }
void clearShown() { shownTexts.clear(); }
// Counts the replies no box has taken yet, so anything above zero after a run means fewer boxes
// asked than were scripted.
int pending() { return int(answers.size() + inputs.size()); }
}  // namespace script

}  // namespace ui
