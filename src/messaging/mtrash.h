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

}  // namespace messaging
