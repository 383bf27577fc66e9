/*
 * Applies one typed key to a cell's text, and later turns finished cells into numbers. The two
 * typing functions keep no state: they return the new text, or the same text for a key they don't
 * take. They let through unfinished numbers such as a lone "-", so readTypedCells checks again.
 */
#include "common/ui/celltyping.h"

#include "common/characters.h"
#include "common/typednumber.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"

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
        t = rt::withoutLastCharacter(t);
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
        // Typed after "5", a minus leaves "5".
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

bool readTypedCells(FlexGrid& grid, int row, std::initializer_list<std::pair<int, double*>> cells)
{
    // Values are stored in list order, so on false the targets before the refused cell have
    // already changed.
    for (const auto& [col, value] : cells) {
        try {
            *value = rt::typedValue(QStringLiteral("%1 of line %2").arg(grid.textMatrix(0, col)).arg(row),
                                    grid.textMatrix(row, col));
        } catch (const rt::TypedNumberRefused& e) {
            msgBox(e.message());
            grid.setRow(row);
            grid.setCol(col);
            grid.setFocus();
            return false;
        }
    }
    return true;
}

}  // namespace ui
