#pragma once

#include <QString>

#include <functional>
#include <optional>

// Questions that code without a window puts to a person: on a terminal
// (`corvalenta --first-day`, `--master-password`) or in the input boxes of a
// screen. `Ask` shows a prompt and returns the answer (a secret one is not
// shown as typed); `Say` shows a line.
namespace dialogue {

using Ask = std::function<QString(const QString& prompt, bool secret)>;
using Say = std::function<void(const QString& line)>;

// Asks for a new password twice, `what` naming it ("Password of su").
// Nothing when the first answer is empty or the second differs (`say`
// tells which).
std::optional<QString> newPassword(const Ask& ask, const Say& say, const QString& what);

}  // namespace dialogue
