#pragma once

// The rules of the ward issue's Qty cell, without a window.

#include <QChar>
#include <QString>

namespace inpatient {

// The Qty cell after one key: Backspace drops the last character, Escape
// empties it, "-" only into an empty cell, "." always, a digit while the
// cell holds fewer than 8 characters; any other key changes nothing.
QString qtyAfterKey(const QString& cell, QChar key);

// The Amount cell of a line: numeric Qty x numeric Rate, "####0.00".
// Throws rt::OverflowError for an amount too large to count in cents.
QString lineAmountText(const QString& qty, const QString& rate);

}  // namespace inpatient
