/*
 * Runs a question-and-retry loop over the caller's two functions until two answers agree or one is
 * not given.
 */
#include "common/dialogue.h"

namespace dialogue {

std::optional<QString> newPassword(const Ask& ask, const Say& say, const QString& what, const Refusal& refusal)
{
    for (;;) {
        const QString first = ask(what + QStringLiteral(": "), true);
        // Tested before isEmpty(), which is true of a null text too: a cancelled question would
        // otherwise be asked again.
        if (first.isNull())
            return std::nullopt;
        if (first.isEmpty()) {
            say(what + QStringLiteral(" cannot be empty."));
            continue;
        }
        // Calling an empty std::function throws, so without a refusal none is asked for.
        if (const QString refused = refusal ? refusal(first) : QString(); !refused.isEmpty()) {
            say(refused);
            continue;
        }
        const QString second = ask(what + QStringLiteral(" again: "), true);
        if (second.isNull())
            return std::nullopt;
        if (second != first) {
            say(QStringLiteral("The two passwords differ."));
            continue;
        }
        return first;
    }
}

}  // namespace dialogue
