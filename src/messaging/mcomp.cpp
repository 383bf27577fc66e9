/*
 * Collects a mail in the compose window and hands it to sendMail. The constructor builds the
 * controls, onLoad empties them and fills the two lists, and send passes their texts on as a Draft
 * and closes the window once the mail is stored. The controls hold the only copy of the draft.
 * onLoad clears the recipient and the subject, so setAnswer has to come after it.
 */
#include "messaging/mcomp.h"

#include "common/session.h"
#include "common/db/connection.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "messaging/mail.h"
#include "messaging/mailright.h"
#include "messaging/mailwindow.h"
#include "schema/userdirectory.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace messaging {

namespace {

// setEditable comes first because it creates the line edit the completer belongs to; a box that is
// not editable ignores setCompleter.
QComboBox* makeEditable(QComboBox* box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);  // Enter adds no entry to the list
    box->setCompleter(nullptr);                 // typing completes nothing by itself
    return box;
}

}  // namespace

MComp::MComp() : ui::Form(QStringLiteral("MComp"))
{
    setWindowTitle(QStringLiteral("Message box - Compose"));
    setTwipsSize(7980, 6495);
    setTeal(this);

    FTo = makeEditable(placed<QComboBox>(1560, 960, 2775, 375, QStringLiteral("FTo")));
    FTo->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25));
    FSubject = placed<QLineEdit>(1560, 1440, 6135, 375, QStringLiteral("FSubject"));
    FMessage = placed<QPlainTextEdit>(600, 1920, 7215, 3855, QStringLiteral("FMessage"));
    // Tab leaves the body instead of typing a tab character, so the order set below can go on from
    // the body to the priority.
    FMessage->setTabChangesFocus(true);
    QPalette white = FMessage->palette();
    white.setColor(QPalette::Base, Qt::white);
    FMessage->setPalette(white);
    FPrioiry = makeEditable(placed<QComboBox>(600, 6000, 1575, 315, QStringLiteral("FPrioiry")));
    BSend = placed<QPushButton>(6120, 6000, 1500, 375, QStringLiteral("BSend"), QStringLiteral("&Send"));
    // Captions of the recipient and subject boxes, drawn as buttons; they do nothing.
    Command2 = placed<QPushButton>(480, 960, 975, 375, QStringLiteral("Command2"), QStringLiteral("&To"));
    Command3 = placed<QPushButton>(480, 1440, 975, 375, QStringLiteral("Command3"), QStringLiteral("Sub&ject"));
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("COMPOSE"), 480, 360, 1800, 330);
    Label1->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 14.25, true));

    setTabOrder(FTo, FSubject);
    setTabOrder(FSubject, FMessage);
    setTabOrder(FMessage, FPrioiry);
    setTabOrder(FPrioiry, BSend);
    setTabOrder(BSend, Command2);
    setTabOrder(Command2, Command3);

    // What is typed is the recipient (and the priority): the list follows
    // the typing to the entry it names, never on to the next user.
    for (QComboBox* box : {FTo, FPrioiry})
        ui::followTyping(box);
    connect(BSend, &QPushButton::clicked, this, [this] { send(); });
    // send takes the sender from the session at the click, so a draft left open across a login
    // would go out under the new user's name.
    connect(Session::events(), &SessionEvents::userChanged, this, [this] { close(); });
}

void MComp::onLoad()
{
    centreOnScreen();
    ui::runLoadSteps({
        [&] {
            loadBackground(this);
            for (QPushButton* b : {Command2, Command3, BSend})
                loadButtonPicture(b, QStringLiteral("button.jpg"));
        },
        [&] { FTo->clear(); },
        ui::onR([&](db::Connection& r) {
            FTo->addItems(users::names(r));
            // Adding entries to an empty combo box selects the first one. Without this reset a new
            // mail would start out addressed to the first user in the list.
            FTo->setCurrentIndex(-1);
            FTo->setEditText(QString());
        }),
        [&] {
            FPrioiry->clear();
            FPrioiry->addItems({QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")});
            // A mail sent with this box untouched has the priority "Low", of which "L" is stored.
            FPrioiry->setCurrentIndex(0);
        },
        [&] {
            FSubject->clear();
            FMessage->clear();
        },
    });
    FTo->setFocus();
}

// send reads the text of the recipient box and not its chosen entry, so a name absent from the
// list still reaches sendMail, which decides whether it is a current user.
void MComp::setAnswer(const QString& to, const QString& subject)
{
    FTo->setEditText(to);
    FSubject->setText(subject);
}

// Each path that returns false leaves the window open with the typed texts in place, so the user
// can correct them and send again.
bool MComp::send()
{
    if (!mailBoxAtClick())
        return false;
    const Draft draft{FTo->currentText(), FSubject->text(), FMessage->toPlainText(), FPrioiry->currentText()};
    SendOutcome outcome;
    // Without this return a failed sendMail would leave outcome at its default, Refusal::None, and
    // the mail would pass for a stored one.
    if (!ui::runHandler([&] { outcome = sendMail(Session::userId(), draft); }))
        return false;
    if (outcome.refusal != Refusal::None) {
        ui::msgBox(outcome.message);
        // Only these two refusals concern the recipient; after the others the focus is not moved.
        if (outcome.refusal == Refusal::NoSuchRecipient || outcome.refusal == Refusal::RecipientTooLong)
            FTo->setFocus();
        return false;
    }
    close();
    return true;
}

}  // namespace messaging
