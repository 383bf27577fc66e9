#include "common/ui/msgbox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <deque>

namespace ui {

namespace {
bool scripting = false;
std::deque<Answer> answers;
std::deque<QString> inputs;
QStringList shownTexts;

QString titleOr(const QString& t)
{
    return t.isEmpty() ? QStringLiteral("Corvalenta") : t;
}
}  // namespace

Answer msgBox(const QString& text, Buttons buttons, const QString& title)
{
    if (scripting) {
        shownTexts << text;
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(titleOr(title));
    box.setText(text);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Cancel;
    }
}

namespace {
QString textBox(const QString& prompt, const QString& title, const QString& defaultText, QLineEdit::EchoMode echo)
{
    if (scripting) {
        shownTexts << prompt;
        if (!inputs.empty()) {
            QString t = inputs.front();
            inputs.pop_front();
            return t;
        }
        return defaultText;
    }
    bool ok = false;
    const QString t = QInputDialog::getText(QApplication::activeWindow(), titleOr(title), prompt, echo, defaultText, &ok);
    return ok ? t : QString();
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
    scripting = false;
    answers.clear();
    inputs.clear();
}
bool active() { return scripting; }
void answer(Answer a) { answers.push_back(a); }
void input(const QString& text) { inputs.push_back(text); }
const QStringList& shown() { return shownTexts; }
QString last() { return shownTexts.isEmpty() ? QString() : shownTexts.last(); }
void clearShown() { shownTexts.clear(); }
int pending() { return int(answers.size() + inputs.size()); }
}  // namespace script

}  // namespace ui
