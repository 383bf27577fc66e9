#include "messaging/mread.h"

namespace messaging {

MRead::MRead() : ui::Form(QStringLiteral("MRead"))
{
    setWindowTitle(QStringLiteral("Message box - Read"));
}

}  // namespace messaging
