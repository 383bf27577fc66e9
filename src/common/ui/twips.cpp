#include "common/ui/twips.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QStringList>
#include <QPalette>
#include <QWidget>

#include <utility>

namespace ui {

void setTwipsGeometry(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsRect(left, top, width, height));
}

namespace {
QStringList& folders()
{
    static QStringList f;
    return f;
}
}  // namespace

void addPictureFolder(const QString& folder)
{
    if (!folders().contains(folder))
        folders().prepend(folder);
}

QPixmap picture(const QString& fileName)
{
    static QHash<QString, QPixmap> cache;
    const QString key = fileName.toLower();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QStringList search = folders();
    search << QCoreApplication::applicationDirPath() << QCoreApplication::applicationDirPath() + QStringLiteral("/pictures");
    QPixmap pm;
    for (const QString& dir : search) {
        const QStringList entries = QDir(dir).entryList(QDir::Files);
        for (const QString& e : entries) {
            if (e.toLower() == key) {
                pm.load(QDir(dir).filePath(e));
                break;
            }
        }
        if (!pm.isNull())
            break;
    }
    cache.insert(key, pm);
    return pm;
}

namespace {
// Keeps a background picture covering its widget as the widget is resized
// (a maximised main window would otherwise show the picture's edge).
class BackgroundFill : public QObject {
public:
    BackgroundFill(QWidget* w, QPixmap pm) : QObject(w), pm_(std::move(pm)) { fill(w); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            fill(static_cast<QWidget*>(o));
        return false;
    }

private:
    void fill(QWidget* w) const
    {
        QPalette pal = w->palette();
        pal.setBrush(QPalette::Window, QBrush(pm_.scaled(w->size().expandedTo(pm_.size()))));
        w->setPalette(pal);
    }
    QPixmap pm_;
};
}  // namespace

void setBackgroundPicture(QWidget* w, const QString& fileName)
{
    const QPixmap pm = picture(fileName);
    if (pm.isNull())
        return;
    // A picture set again replaces the one before (not qobject_cast: the
    // filter has no meta-object of its own).
    const QObjectList children = w->children();
    for (QObject* child : children)
        if (dynamic_cast<BackgroundFill*>(child))
            delete child;
    w->setAutoFillBackground(true);
    w->installEventFilter(new BackgroundFill(w, pm));
}

QFont makeFont(const QString& family, double points, bool bold, bool italic, bool underline)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

void useDesignFonts()
{
    // The old bitmap sans serif (MS Sans Serif, System) is narrower than
    // Arial: measured over every screen, Arial Narrow's widths leave the
    // most captions as drawn (30 of 754 shrunk to fit, one under 8 points,
    // against 47 and 5 with Arial's and 74 and 6 with DejaVu Sans 9).
    // Arial itself keeps its own widths.
    const QStringList bitmapSans{QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Arimo")};
    const QStringList sansSerif{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans")};
    const QStringList serif{QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("Nimbus Roman")};
    const QStringList mono{QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"), QStringLiteral("Nimbus Mono PS")};
    const std::pair<const char*, QStringList> table[] = {
        {"MS Sans Serif", bitmapSans},
        {"Microsoft Sans Serif", bitmapSans},
        {"System", bitmapSans},
        {"Arial", sansSerif},
        {"Helvetica", sansSerif},
        {"Times New Roman", serif},
        {"Times", serif},
        {"MS Serif", serif},
        {"Courier New", mono},
        {"Courier", mono},
        {"Fixedsys", mono},
        {"Calibri", {QStringLiteral("Carlito")}},
        {"Cambria", {QStringLiteral("Caladea")}},
    };
    for (const auto& [family, with] : table) {
        QFont::removeSubstitutions(QString::fromLatin1(family));
        QFont::insertSubstitutions(QString::fromLatin1(family), with);
    }
    QApplication::setFont(designDefaultFont());
}

QFont designDefaultFont()
{
    return makeFont(QStringLiteral("MS Sans Serif"), 8.25);
}

QColor sysColor(SysColor c)
{
    const QPalette pal = QApplication::palette();
    switch (c) {
    case SysColor::Highlight:
        return pal.color(QPalette::Highlight);
    case SysColor::HighlightText:
        return pal.color(QPalette::HighlightedText);
    case SysColor::WindowText:
        return pal.color(QPalette::WindowText);
    case SysColor::Window:
        return pal.color(QPalette::Base);
    case SysColor::ButtonFace:
        return pal.color(QPalette::Button);
    }
    return {};
}

}  // namespace ui
