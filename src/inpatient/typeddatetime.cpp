/*
 * Turns typed text into a date or time in two steps, a digit pattern and then Qt's own validity
 * check, giving nullopt when either fails.
 */
#include "inpatient/typeddatetime.h"

#include <QRegularExpression>

namespace inpatient {

std::optional<QDate> typedDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    if (!shape.match(text.trimmed()).hasMatch())
        return std::nullopt;
    // 31/02/2024 fits the pattern but is no real day, so it comes back invalid.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QTime> typedTime(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d$"));
    if (!shape.match(text.trimmed()).hasMatch())
        return std::nullopt;
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

}  // namespace inpatient
