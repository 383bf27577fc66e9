/*
 * Lists the mail sent by the logged-in user in a grid under a heading. The constructor prepares
 * the empty grid and subscribes to user changes; loadSent fills it, once when the form loads and
 * again whenever another user takes over the session.
 */
#include "messaging/msent.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "messaging/mail.h"
#include "messaging/mailgrid.h"
#include "messaging/mailwindow.h"

#include <QLabel>

namespace messaging {

MSent::MSent() : ui::Form(QStringLiteral("MSent"))
{
    setWindowTitle(QStringLiteral("Message box - Sent"));
    setTwipsSize(8775, 5835);
    setTeal(this);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("SENT"), 480, 360, 1500, 330);
    Label1->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 14.25, true));
    Gsent = placed<ui::FlexGrid>(480, 840, 7695, 4575, QStringLiteral("Gsent"));
    prepareMailGrid(Gsent);
    pairCaptions({{"Label1", Gsent}});
    connect(Session::events(), &SessionEvents::userChanged, this, [this] {
        // A user who is refused the mail box must not keep the previous user's list on screen, so
        // the window closes instead of reloading.
        if (mailBoxRefused())
            close();
        else
            loadSent();
    });
}

void MSent::onLoad()
{
    centreOnScreen();
    loadSent();
}

void MSent::loadSent()
{
    loadMailList(this, Gsent, MailBox::Sent, Party::Recipient, QStringLiteral("No mail sent"));
}

}  // namespace messaging
