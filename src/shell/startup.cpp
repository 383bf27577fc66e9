/*
 * Checks a date text's shape and makes the date text, version text and version number from the
 * arguments alone, keeping no state.
 */
#include "shell/startup.h"

#include "common/runtime.h"

namespace startup {

bool dateFitsMask(const QString& text)
{
    if (text.size() != 10)
        return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!text[i].isDigit() || text[i].unicode() > 127)
            return false;
    return !text[2].isDigit() && text[2] == text[5] && !text[2].isSpace();
}

QString dateCheckText(const QDate& today)
{
    return rt::dateText(today);
}

QString versionText(int storedVersion)
{
    return QStringLiteral("CorvalentaKWD     [V.%1]").arg(storedVersion);
}

int versionFromText(const QString& stored)
{
    try {
        return rt::toInt16(rt::val(stored));
    } catch (const rt::OverflowError&) {
        // A stored 40000 is past the 16-bit limit of 32767, so it reads as 0.
        return 0;
    }
}

}  // namespace startup
