#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

namespace messaging {

// A reading window that no screen opens: mail is read in the inbox's
// reading frame. Opened by its name all the same, it says where mail is
// read instead of standing empty.
class MRead : public ui::Form {
    Q_OBJECT
public:
    MRead();

    static const QString NothingToReadText;

    QLabel* Label1;

protected:
    void onLoad() override;
};

}  // namespace messaging
