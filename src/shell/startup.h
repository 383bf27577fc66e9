#pragma once

#include <QDate>
#include <QString>

// The pure parts of the main window's start-up checks.
namespace startup {

// Whether a date text fits the mask "99/99/9999": two digits, a separator,
// two digits, the same separator, four digits.
bool dateFitsMask(const QString& text);

// The date text the check is made on: today as the program writes dates.
QString dateCheckText(const QDate& today);

// The status-bar version text for a stored version: "CorvalentaKWD     [V.112]".
QString versionText(int storedVersion);

// The stored version as the start-up compares it: the numeric value of the
// stored text, rounded half to even; 0 when it does not fit 16 bits.
int versionFromText(const QString& stored);

}  // namespace startup
