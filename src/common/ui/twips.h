#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

class QWidget;

namespace ui {

// Positions and sizes of the screens are given in twips: 15 to a pixel at 96 dpi.
constexpr int TwipsPerPixel = 15;
inline int px(int twips) { return (twips + (twips >= 0 ? TwipsPerPixel / 2 : -TwipsPerPixel / 2)) / TwipsPerPixel; }
inline int twips(int pixels) { return pixels * TwipsPerPixel; }
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}
void setTwipsGeometry(QWidget* w, int left, int top, int width, int height);

// A picture that lies beside the program, found by name whatever its letter
// case; a missing picture gives a null pixmap and is otherwise ignored.
QPixmap picture(const QString& fileName);
// Sets a picture as a widget's background, when the picture is there.
void setBackgroundPicture(QWidget* w, const QString& fileName);
// The folders searched for pictures: the program's own folder first. Tests add theirs.
void addPictureFolder(const QString& folder);

// A font as the screens name it: family, size in points and style.
QFont makeFont(const QString& family, double points, bool bold = false, bool italic = false, bool underline = false);

// The screens were drawn for the fonts of another desktop. Each family they
// name is drawn here in an installed family of the same character widths
// (see scripts/install-deps.sh), so that every caption fits the place drawn
// for it; a family missing here falls back to the next in its list.
void useDesignFonts();
// The font of a screen's controls where the screen names none.
QFont designDefaultFont();

// The colours of the desktop scheme that the screens use by name.
enum class SysColor { Highlight, HighlightText, WindowText, Window, ButtonFace };
QColor sysColor(SysColor c);

}  // namespace ui
