#pragma once

// The date and time typed on the transfer and discharge screens.

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace inpatient {

// Whether the screen's date and time texts are a real dd/mm/yyyy date and
// hh:mm time.
std::optional<QDate> typedDate(const QString& text);
std::optional<QTime> typedTime(const QString& text);

}  // namespace inpatient
