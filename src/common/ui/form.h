#pragma once

#include <QString>
#include <QWidget>

#include <initializer_list>
#include <utility>

class QLabel;

namespace ui {

class ControlScaler;

// The base of every screen. Its objectName is the form's name and every
// control made with control() carries its own name (a member of a control
// array: name and index, as "BB(50)"), so that a test or a support tool
// finds any control by the name the screen gives it.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const QString& formName, QWidget* parent = nullptr);

    QString formName() const { return objectName(); }

    // Runs the load handler once (the registry calls it on first access).
    void runLoad();

    template <class T>
    T* find(const QString& controlName) const { return findChild<T*>(controlName); }

    // The size the screen was drawn at (its natural size) and the factor it
    // is shown at: its window's size over it, the smaller of the width and
    // the height ratio. Every control and type follows that factor, and a
    // window of another shape shows them in its middle. The window cannot
    // be made smaller than the factor at which its captions are drawn at
    // 8 points.
    QSize designSize() const { return designSize_; }
    double scale() const;

    // Moves the window off `keep` (a place on the desktop, such as the menu
    // column it was opened from) into the free area beside it, at its size
    // and as near its place as it goes; false when neither side has room.
    bool keepClearOf(const QRect& keep);

signals:
    // The form has been closed and is on its way out.
    void unloaded();

protected:
    // Form_Load: build lists and defaults. Runs once, before the first show.
    virtual void onLoad() {}
    // Query_Unload: return false to keep the form open.
    virtual bool onQueryUnload() { return true; }
    // Form_Unload: the form is about to be destroyed.
    virtual void onUnload() {}

    // Makes a child control with its name.
    template <class T, class... Args>
    T* control(const QString& name, Args&&... args)
    {
        T* w = new T(std::forward<Args>(args)..., this);
        w->setObjectName(name);
        return w;
    }
    // Makes a child control with its name at its place, in twips.
    template <class T, class... Args>
    T* placed(int left, int top, int width, int height, const QString& name, Args&&... args)
    {
        T* w = control<T>(name, std::forward<Args>(args)...);
        w->setGeometry(QRect(pxOf(left), pxOf(top), pxOf(width), pxOf(height)));
        return w;
    }

    // A label with its name and caption at its place, in twips.
    QLabel* label(const QString& name, const QString& text, int left, int top, int width, int height = 255);
    // Each label named here stands for its box: the box is its buddy, so
    // assistive tools read the box by the caption and an '&' in the caption
    // is the access key (Alt+letter) that moves to the box. A name that no
    // label of the form bears, or that two bear, is a fault of the screen.
    // (ui::pairCaption in captions.h does the same for one caption at hand.)
    void pairCaptions(std::initializer_list<std::pair<const char*, QWidget*>> pairs);

    // Makes a child control with its name inside a frame of the form.
    template <class T, class... Args>
    T* controlIn(QWidget* parent, const QString& name, Args&&... args)
    {
        T* w = new T(std::forward<Args>(args)..., parent);
        w->setObjectName(name);
        return w;
    }
    static int pxOf(int twips);
    static QString arrayName(const QString& name, int index)
    {
        return QStringLiteral("%1(%2)").arg(name).arg(index);
    }

    // Sizes the form in twips: its design size, shown at its factor.
    void setTwipsSize(int width, int height);
    // Centres the form in the desktop's free area (see freeArea in
    // scaling.h), made smaller where it does not fit. A form opens so by
    // itself, or where its user last left it; a form opened from another
    // screen (the active window when it is first shown) opens beside that
    // screen, or cascaded from it where there is no room beside it.
    void centreOnScreen();
    // The main window and the report window lay themselves out by their
    // window: the form base neither places nor scales them.
    void keepOwnLayout() { ownLayout_ = true; }

    // On data-entry forms Enter moves the focus to the next field.
    void setEnterMovesFocus(bool on) { enterMovesFocus_ = on; }

    // Fits every caption to the desktop's font and names every box for
    // assistive tools (by the caption whose buddy it is, else by its name).
    // Done on each show; a screen that makes controls later calls it again.
    void tidyCaptions();

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void openOnDesktop();
    // The screen this one is opened from: the active window when it is
    // first shown, if that is a screen laid out by the form base.
    const Form* opener() const;
    // Where a window of `outer` size opens from `from`: beside it, at its
    // top, on its right or else on its left, where the free area has room;
    // else cascaded, one title bar down and right of its top left corner.
    QRect besideOrCascaded(const Form* from, QSize outer) const;
    // Shows the controls at the factor of the window's size (`again`: also
    // when that factor is the one shown).
    void followWindowSize(bool again = false);
    // Keeps the window from becoming smaller than its captions allow.
    void keepCaptionsReadable();
    // Brings a window of `frame` (outer) into the free area, smaller where
    // it does not fit: centred, or kept as near its place as it fits.
    void placeInside(QRect frame, bool centre, bool again = false);

    bool loaded_ = false;
    bool enterMovesFocus_ = true;
    bool ownLayout_ = false;
    bool opened_ = false;
    bool placing_ = false;
    bool fillFreeArea_ = false;  // shown maximised
    QSize designSize_;
    ControlScaler* scaler_ = nullptr;
};

}  // namespace ui
