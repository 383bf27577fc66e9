/*
 * Lists the logged-in user's trashed mail in a grid under a heading. The constructor prepares the
 * empty grid and listens for a change of user; loadTrash fills it, once when the form loads and
 * again after such a change.
 */
#include "messaging/mtrash.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "messaging/mail.h"
#include "messaging/mailgrid.h"
#include "messaging/mailwindow.h"

#include <QLabel>

namespace messaging {

MTrash::MTrash() : ui::Form(QStringLiteral("MTrash"))
{
    setWindowTitle(QStringLiteral("Message box - Trash"));
    setTwipsSize(8415, 5745);
    setTeal(this);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("TRASH"), 480, 360, 1500, 330);
    Label1->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 14.25, true));
    Ginbox = placed<ui::FlexGrid>(480, 840, 7335, 4575, QStringLiteral("Ginbox"));
    prepareMailGrid(Ginbox);
    pairCaptions({{"Label1", Ginbox}});
    connect(Session::events(), &SessionEvents::userChanged, this, [this] {
        // The refusal is tested for the new user before anything is read, so a refused user sees
        // the window close, not another user's mail.
        if (mailBoxRefused())
            close();
        else
            loadTrash();
    });
}

void MTrash::onLoad()
{
    centreOnScreen();
    loadTrash();
}

void MTrash::loadTrash()
{
    loadMailList(this, Ginbox, MailBox::Trash, Party::Sender, QStringLiteral("No mail in the trash"));
}

}  // namespace messaging
