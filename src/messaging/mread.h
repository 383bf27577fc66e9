#pragma once

#include "common/ui/form.h"

namespace messaging {

// A reading window that no screen opens.
class MRead : public ui::Form {
    Q_OBJECT
public:
    MRead();
};

}  // namespace messaging
