/*
 * Puts up a small window with one bold, wrapped label that carries a fixed notice; the constructor
 * builds it and onLoad asks for the background picture.
 */
#include "messaging/mread.h"

#include "common/ui/steps.h"
#include "messaging/mailwindow.h"

#include <QLabel>

namespace messaging {

const QString MRead::NothingToReadText =
    QStringLiteral("No mail to read here. Mail is read in the Mail Box: double-click a mail in the list.");

MRead::MRead() : ui::Form(QStringLiteral("MRead"))
{
    setWindowTitle(QStringLiteral("Message box - Read"));
    setTwipsSize(6735, 1815);
    setTeal(this);
    Label1 = label(QStringLiteral("Label1"), NothingToReadText, 360, 360, 6015, 1095);
    // Without wrapping, the two sentences would run past the label's right edge.
    Label1->setWordWrap(true);
    Label1->setFont(ui::makeFont(QStringLiteral("Times New Roman"), 11.25, true));
}

void MRead::onLoad()
{
    ui::runLoadSteps({[&] { loadBackground(this); }});
}

}  // namespace messaging
