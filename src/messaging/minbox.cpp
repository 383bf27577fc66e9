/*
 * Shows the logged-in user's inbox and opens one mail at a time in a frame laid over the list.
 * loadInbox fills the grid and listed_ together, and readMail copies the chosen entry to reading_
 * and its texts to the frame. Closing, deleting, replying or a change of user drops reading_ and
 * hides the frame. deleteMail needs the whole Mail in reading_, since trashMail matches columns
 * the grid does not show. The other mail windows are opened by name through the form registry.
 */
#include "messaging/minbox.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "messaging/mail.h"
#include "messaging/mailgrid.h"
#include "messaging/mailright.h"
#include "messaging/mailwindow.h"
#include "messaging/mcomp.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace messaging {

const QString MInbox::NoMailText = QStringLiteral("No mail in the inbox");

MInbox::MInbox() : ui::Form(QStringLiteral("MInbox"))
{
    setWindowTitle(QStringLiteral("Messages"));
    setTwipsSize(8505, 7065);
    setTeal(this);

    const QFont buttonFont = ui::makeFont(QStringLiteral("Times New Roman"), 11.25, true);
    BMailBox = placed<QPushButton>(1200, 240, 1500, 375, QStringLiteral("BMailBox"), QStringLiteral("Mail Box"));
    BCompose = placed<QPushButton>(2760, 240, 1500, 375, QStringLiteral("BCompose"), QStringLiteral("Compose"));
    BSent = placed<QPushButton>(4320, 240, 1500, 375, QStringLiteral("BSent"), QStringLiteral("Sent"));
    BTrash = placed<QPushButton>(5880, 240, 1500, 375, QStringLiteral("BTrash"), QStringLiteral("Trash"));
    for (QPushButton* b : {BMailBox, BCompose, BSent, BTrash})
        b->setFont(buttonFont);

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("INBOX"), 120, 720, 1500, 330);
    Label1->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 14.25, true));

    Ginbox = placed<ui::FlexGrid>(240, 1080, 7695, 5175, QStringLiteral("Ginbox"));
    prepareMailGrid(Ginbox);

    // The reading frame lies over the list, on its place and size.
    FMessage = placed<QFrame>(240, 1080, 7695, 5175, QStringLiteral("FMessage"));
    FMessage->setFrameShape(QFrame::Box);
    FMessage->setAutoFillBackground(true);  // hides the list beneath
    // Places a control of the frame and returns it, so that creating, placing and assigning fit in
    // one expression. Positions count from the frame's corner, not the window's: FFUserID at 1440,
    // 240 lies at 1680, 1320 in the window, as the frame itself starts at 240, 1080.
    const auto in = [&]<class T>(T* w, int left, int top, int width, int height) {
        ui::setTwipsGeometry(w, left, top, width, height);
        return w;
    };
    in(controlIn<QLabel>(FMessage, QStringLiteral("Label2"), QStringLiteral("From")), 240, 300, 1100, 255);
    in(controlIn<QLabel>(FMessage, QStringLiteral("Label3"), QStringLiteral("Subject")), 240, 780, 1100, 255);
    FFUserID = in(controlIn<QLineEdit>(FMessage, QStringLiteral("FFUserID")), 1440, 240, 1935, 375);
    FFSubject = in(controlIn<QLineEdit>(FMessage, QStringLiteral("FFSubject")), 1440, 720, 5415, 375);
    FFMessage = in(controlIn<QPlainTextEdit>(FMessage, QStringLiteral("FFMessage")), 600, 1200, 6375, 3855);
    pairCaptions({{"Label1", Ginbox}, {"Label2", FFUserID}, {"Label3", FFSubject}});
    FFMessage->setTabChangesFocus(true);
    FFDelete = in(controlIn<QPushButton>(FMessage, QStringLiteral("FFDelete"), QStringLiteral("Delete")), 3480, 240, 1000, 375);
    FFReply = in(controlIn<QPushButton>(FMessage, QStringLiteral("FFReply"), QStringLiteral("Reply")), 4560, 240, 1000, 375);
    FFClose = in(controlIn<QPushButton>(FMessage, QStringLiteral("FFClose"), QStringLiteral("Close")), 5640, 240, 1000, 375);
    FMessage->hide();

    // The buttons act under the mail box's right as the user holds it at the click.
    connect(BMailBox, &QPushButton::clicked, this, [this] {
        if (mailBoxAtClick())
            loadInbox();
    });
    // Each lambda keeps its own copy of the form name, because the pair it comes from lasts only
    // as long as the loop.
    for (const auto& opens : {std::pair{BCompose, "MComp"}, std::pair{BSent, "MSent"}, std::pair{BTrash, "MTrash"}})
        connect(opens.first, &QPushButton::clicked, this, [form = QString::fromLatin1(opens.second)] {
            if (mailBoxAtClick())
                ui::forms().show(form);
        });
    connect(Ginbox, &ui::FlexGrid::gridDblClick, this, [this] { readMail(); });
    connect(FFDelete, &QPushButton::clicked, this, [this] { deleteMail(); });
    connect(FFReply, &QPushButton::clicked, this, [this] { reply(); });
    connect(FFClose, &QPushButton::clicked, this, [this] { closeMail(); });
    connect(Session::events(), &SessionEvents::userChanged, this, [this] { userChanged(); });
}

void MInbox::onLoad()
{
    centreOnScreen();
    loadInbox();
}

void MInbox::enableViews(bool on)
{
    for (QPushButton* b : {BCompose, BSent, BTrash})
        b->setEnabled(on);
}

void MInbox::loadInbox()
{
    ui::runLoadSteps({
        [&] {
            loadBackground(this);
            for (QPushButton* b : {BMailBox, BCompose, BSent, BTrash})
                loadButtonPicture(b, QStringLiteral("Button.jpg"));
        },
        [&] {
            // The grid and listed_ are emptied together before the database is read. Should the
            // read fail, no row is left on screen and readMail finds no mail to open.
            listed_.clear();
            showMails(Ginbox, {});
        },
        [&] {
            const QString user = Session::userId();
            const QList<Mail> mails = mailsFor(user, MailBox::Inbox);
            // An empty inbox says so, unless nobody is logged in, whose inbox it would be.
            showMailList(Ginbox, mails, Party::Sender, user.isEmpty() ? QString() : NoMailText);
            // Set only after the grid is filled, so that listed_ never names mails the list has
            // not been given.
            listed_ = mails;
        },
    });
    enableViews(true);
}

void MInbox::readMail()
{
    // With one heading row and three mails, rows 1 to 3 can be read and row 3 is listed_[2]; row 4
    // is past the list. In an empty inbox row 1 already exceeds the size of 0. The right is asked
    // last, so a double-click on a row without mail brings up no message about it.
    const int row = Ginbox->row();
    // The heading, the line that says the inbox is empty and the rows left
    // below the list are no mail: there is nothing to read.
    if (row < Ginbox->fixedRows() || row > listed_.size() || !mailBoxAtClick())
        return;
    // A copy and not a reference: the Mail Box button stays enabled while the frame is open, and
    // loadInbox would replace listed_ beneath it.
    reading_ = listed_[row - Ginbox->fixedRows()];
    // Columns 1, 2 and 5 are the sender, the subject and the body, in the order showMailList
    // writes them. The grid cell holds the whole body even though its column shows only the start.
    FFUserID->setText(Ginbox->textMatrix(row, 1));
    FFSubject->setText(Ginbox->textMatrix(row, 2));
    FFMessage->setPlainText(Ginbox->textMatrix(row, 5));
    enableViews(false);
    FMessage->show();
    FMessage->raise();
}

void MInbox::closeMail()
{
    reading_.reset();
    FMessage->hide();
    enableViews(true);
}

// When trashMail fails, also because the mail has already left the inbox, the frame stays open on
// the same mail and the list is not reloaded.
void MInbox::deleteMail()
{
    const QString user = Session::userId();
    if (user.isEmpty()) {
        ui::msgBox(notLoggedInText());
        return;
    }
    if (!mailBoxAtClick())
        return;
    // The mail open in the frame, as the list showed it, and no other.
    if (reading_ && !ui::runHandler([&] { trashMail(user, *reading_); }))
        return;
    reading_.reset();
    // The reload takes the trashed mail off the list and also enables the view buttons that
    // readMail turned off.
    loadInbox();
    FMessage->hide();
}

void MInbox::reply()
{
    if (Session::userId().isEmpty()) {
        ui::msgBox(notLoggedInText());
        return;
    }
    if (!mailBoxAtClick())
        return;
    if (auto* comp = ui::forms().access<MComp>(QStringLiteral("MComp"))) {
        // The sender of the mail read becomes the recipient of the answer; the body is not carried
        // over.
        comp->setAnswer(FFUserID->text(), replySubject(FFSubject->text()));
        ui::forms().show(QStringLiteral("MComp"));
    }
    enableViews(true);
    reading_.reset();
    FMessage->hide();
}

void MInbox::userChanged()
{
    // Hiding the frame keeps the texts in its fields, so they are cleared here as well. This comes
    // before the right is asked, so the earlier user's open mail is gone whether the window then
    // closes or reloads.
    reading_.reset();
    FMessage->hide();
    FFUserID->clear();
    FFSubject->clear();
    FFMessage->clear();
    if (mailBoxRefused()) {
        close();
        return;
    }
    loadInbox();
}

}  // namespace messaging
