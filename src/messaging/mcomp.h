#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

namespace messaging {

// The compose window: a new mail or an answer, sent from the logged-in
// user. Send stores the mail and closes the window; a change of the
// logged-in user closes it without sending.
class MComp : public ui::Form {
    Q_OBJECT
public:
    MComp();

    QComboBox* FTo;
    QLineEdit* FSubject;
    QPlainTextEdit* FMessage;
    QComboBox* FPrioiry;
    QPushButton* BSend;
    QPushButton* Command2;
    QPushButton* Command3;
    QLabel* Label1;

    // Reply's settings: the recipient and the subject of the answer.
    void setAnswer(const QString& to, const QString& subject);
    // "&Send": true when the mail was stored (the window then closes).
    bool send();

protected:
    void onLoad() override;
};

}  // namespace messaging
