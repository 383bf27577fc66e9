/*
 * Keeps half characters out of a watched text box: dropHalves runs on each textChanged, and its
 * own setText makes it run once more, where whole text ends it.
 */
#include "common/ui/wholetyping.h"

#include "common/characters.h"

#include <QLineEdit>
#include <QVariant>

namespace ui {

namespace {

const char* const Watched = "corvalentaWholeText";

void dropHalves(QLineEdit* box)
{
    const QString text = box->text();
    if (rt::isWholeText(text))
        return;
    // Read before setText, which moves the cursor to the end; it goes back by the units dropped
    // before it.
    const int cursor = box->cursorPosition();
    const qsizetype before = rt::wholeCharactersOf(QStringView(text).first(cursor)).size();
    box->setText(rt::wholeCharactersOf(text));
    box->setCursorPosition(int(before));
}

}  // namespace

void keepTypedTextWhole(QObject* polished)
{
    auto* box = qobject_cast<QLineEdit*>(polished);
    if (!box || box->property(Watched).toBool())
        return;
    box->setProperty(Watched, true);
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { dropHalves(box); });
    dropHalves(box);
}

}  // namespace ui
