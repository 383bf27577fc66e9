#pragma once

#include "common/ui/form.h"

class QLabel;

namespace ui {
class FlexGrid;
}

namespace messaging {

// The trash: the logged-in user's mail moved there by Delete, listed as the
// inbox lists its mail. It opens, restores and deletes nothing; it follows
// the logged-in user like the inbox.
class MTrash : public ui::Form {
    Q_OBJECT
public:
    MTrash();

    QLabel* Label1;
    ui::FlexGrid* Ginbox;

    void loadTrash();

protected:
    void onLoad() override;
};

// The sent view: the mail the logged-in user sent, to whom, wherever its
// recipient keeps it now (inbox or trash), listed as the trash lists its
// mail; "No mail sent" when there is none. It follows the logged-in user.
class MSent : public ui::Form {
    Q_OBJECT
public:
    MSent();

    QLabel* Label1;
    ui::FlexGrid* Gsent;

    void loadSent();

protected:
    void onLoad() override;
};

// A reading window that no screen opens.
class MRead : public ui::Form {
    Q_OBJECT
public:
    MRead();
};

}  // namespace messaging
