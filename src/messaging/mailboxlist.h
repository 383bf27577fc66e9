#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "messaging/mail.h"

namespace messaging {

// A window that only lists the logged-in user's mail of one box, as the
// inbox lists its mail; it opens, restores and deletes nothing, and follows
// the logged-in user like the inbox.
// - The trash ("MTrash"): the mail moved there by Delete.
// - The sent view ("MSent"): the mail the user sent, to whom, wherever its
//   recipient keeps it now (inbox or trash).
// An empty list says so ("No mail in the trash", "No mail sent").
class MailBoxList : public ui::Form {
    Q_OBJECT
public:
    // `box` is MailBox::Trash or MailBox::Sent; the inbox is MInbox, which
    // also reads and deletes.
    explicit MailBoxList(MailBox box);


    QLabel* Label1;
    ui::FlexGrid* Grid;  // named "Ginbox" in the trash, "Gsent" in the sent view

    void loadList();

protected:
    void onLoad() override;

private:
    MailBox box_;
};

}  // namespace messaging
