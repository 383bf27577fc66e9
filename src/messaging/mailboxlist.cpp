/*
 * Builds the list window for the trash or the sent mail from one record of settings per box. The
 * constructor lays out the caption and the grid, onLoad fills the grid through loadList, and a
 * change of the logged-in user closes the window or lists the new user's mail. The box chosen at
 * construction is kept in box_ and decides every later load.
 */
#include "messaging/mailboxlist.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "messaging/mailgrid.h"
#include "messaging/mailright.h"
#include "messaging/mailwindow.h"

#include <QLabel>

#include <stdexcept>

namespace messaging {

namespace {

// What tells the two windows apart.
struct BoxWindow {
    const char* formName;
    const char* title;
    int width, height;  // of the window, in twips
    const char* caption;
    const char* gridName;
    int gridWidth;
    Party party;  // whom the second column names
    const char* emptyText;
};

// The constructor calls this for the base class's argument, so a window asked for the inbox throws
// before any control exists. The records are static, so the returned reference stays valid.
const BoxWindow& windowOf(MailBox box)
{
    static const BoxWindow trash{"MTrash", "Message box - Trash", 8415, 5745, "TRASH", "Ginbox",
                                 7335,     Party::Sender,         "No mail in the trash"};
    static const BoxWindow sent{"MSent", "Message box - Sent", 8775, 5835, "SENT", "Gsent",
                                7695,    Party::Recipient,     "No mail sent"};
    switch (box) {
    case MailBox::Trash:
        return trash;
    case MailBox::Sent:
        return sent;
    case MailBox::Inbox:
        break;
    }
    throw std::invalid_argument("the inbox is a window of its own");
}

}  // namespace

MailBoxList::MailBoxList(MailBox box)
    : ui::Form(QString::fromLatin1(windowOf(box).formName)), box_(box)
{
    const BoxWindow& w = windowOf(box);
    setWindowTitle(QString::fromLatin1(w.title));
    setTwipsSize(w.width, w.height);
    setTeal(this);
    Label1 = label(QStringLiteral("Label1"), QString::fromLatin1(w.caption), 480, 360, 1500, 330);
    Label1->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 14.25, true));
    Grid = placed<ui::FlexGrid>(480, 840, w.gridWidth, 4575, QString::fromLatin1(w.gridName));
    prepareMailGrid(Grid);
    pairCaptions({{"Label1", Grid}});
    // The right is asked before the new user's mail is read. With nobody logged in the window
    // stays open and loadList leaves the grid blank.
    connect(Session::events(), &SessionEvents::userChanged, this, [this] {
        if (mailBoxRefused())
            close();
        else
            loadList();
    });
}

void MailBoxList::onLoad()
{
    centreOnScreen();
    loadList();
}

void MailBoxList::loadList()
{
    const BoxWindow& w = windowOf(box_);
    loadMailList(this, Grid, box_, w.party, QString::fromLatin1(w.emptyText));
}

}  // namespace messaging
