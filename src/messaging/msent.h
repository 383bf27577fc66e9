#pragma once

#include "common/ui/form.h"

class QLabel;

namespace ui {
class FlexGrid;
}

namespace messaging {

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

}  // namespace messaging
