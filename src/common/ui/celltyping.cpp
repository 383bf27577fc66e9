#include "common/ui/celltyping.h"

namespace ui {

namespace {

constexpr ushort Backspace = 8;
constexpr ushort Escape = 27;

}  // namespace

QString typeIntoText(const QString& text, QChar key, int limit)
{
    QString t = text;
    const ushort code = key.unicode();
    if (code == Backspace)
        t.chop(1);
    else if (code == Escape)
        t.clear();
    else if (code >= 32 && code <= 128 && t.size() < limit)
        t += key;
    return t;
}

QString typeIntoNumber(const QString& text, QChar key, int limit)
{
    QString t = text;
    const ushort code = key.unicode();
    if (code == Backspace) {
        t.chop(1);
    } else if (code == Escape) {
        t.clear();
    } else if (key == QLatin1Char('-')) {
        if (t.isEmpty())
            t += key;
    } else if (key == QLatin1Char('.')) {
        t += key;
    } else if (key >= QLatin1Char('0') && key <= QLatin1Char('9')) {
        if (t.size() < limit)
            t += key;
    }
    return t;
}

}  // namespace ui
