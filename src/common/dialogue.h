#pragma once

#include <QString>

#include <functional>
#include <optional>

// Questions that code without a window puts to a person: on a terminal
// (`corvalenta --first-day`, `--master-password`) or in the input boxes of a
// screen. `Ask` shows a prompt and returns the answer (a secret one is not
// shown as typed), a null text when there is none (the input ended, or
// Cancel was pressed); `Say` shows a line.
namespace dialogue {

using Ask = std::function<QString(const QString& prompt, bool secret)>;
using Say = std::function<void(const QString& line)>;

// Why a new password cannot be taken; empty when it can.
using Refusal = std::function<QString(const QString& password)>;

// Asks for a new password twice, `what` naming it ("Password of su"), and
// again, saying why, while the first answer is empty or refused, or the
// second differs. Nothing when an answer is not given.
std::optional<QString> newPassword(const Ask& ask, const Say& say, const QString& what, const Refusal& refusal = {});

}  // namespace dialogue
