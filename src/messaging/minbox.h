#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "messaging/mail.h"

#include <QList>

#include <optional>

namespace messaging {

// "Messages": the logged-in user's inbox. Lists the user's mail, opens one
// in the reading frame over the list, moves it to the trash, answers it,
// and opens the compose window, the sent view and the trash. It follows the
// logged-in user: a new login lists the new user's mail.
class MInbox : public ui::Form {
    Q_OBJECT
public:
    MInbox();

    QPushButton* BMailBox;
    QPushButton* BCompose;
    QPushButton* BSent;
    QPushButton* BTrash;
    QLabel* Label1;
    ui::FlexGrid* Ginbox;

    // The reading frame.
    QFrame* FMessage;
    QLineEdit* FFUserID;
    QLineEdit* FFSubject;
    QPlainTextEdit* FFMessage;
    QPushButton* FFDelete;
    QPushButton* FFReply;
    QPushButton* FFClose;

    // What the list says in its first row when the inbox holds no mail.
    static const QString NoMailText;

    void loadInbox();   // load and "Mail Box"
    void readMail();    // double-click on the list: the current row, if it holds a mail
    void closeMail();   // "Close"
    void deleteMail();  // "Delete"
    void reply();       // "Reply"

protected:
    void onLoad() override;

private:
    void userChanged();
    void enableViews(bool on);

    QList<Mail> listed_;  // the mails in the list, from its first row below the heading
    std::optional<Mail> reading_;  // the mail open in the reading frame, as listed
};

}  // namespace messaging
