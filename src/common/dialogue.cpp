#include "common/dialogue.h"

namespace dialogue {

std::optional<QString> newPassword(const Ask& ask, const Say& say, const QString& what)
{
    const QString first = ask(what + QStringLiteral(": "), true);
    if (first.isEmpty()) {
        say(what + QStringLiteral(" cannot be empty."));
        return std::nullopt;
    }
    if (ask(what + QStringLiteral(" again: "), true) != first) {
        say(QStringLiteral("The two passwords differ."));
        return std::nullopt;
    }
    return first;
}

}  // namespace dialogue
