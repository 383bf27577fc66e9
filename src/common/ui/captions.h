#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace ui {

// The label stands for the box: the box is its buddy, so assistive tools
// read the box by the caption and an '&' in it is the box's access key.
void pairCaption(QLabel* caption, QWidget* box);

// A caption as it is drawn: an '&' marks the access key and is not drawn,
// "&&" draws one '&'.
QString shownCaption(const QString& text);

// A control's name read aloud when no caption stands for it: its type
// prefix dropped and its words parted ("FName" is "Name", "FRFCode" is
// "RF Code", "TA(3)" is "TA 3").
QString readableName(const QString& controlName);

// Whether the widget is a box that the user types into or picks from (a
// text box, spin box, drop-down, list or grid), not a part of another box.
bool isBox(const QWidget* w);

// Gives every box under `root` its name for assistive tools: the caption of
// the label whose buddy it is, otherwise its readable control name. A
// drop-down so is read by its caption, not by its current entry. A check
// box whose caption is only its access key ("&P", room for the square and a
// label of its own beside it) draws its square alone: the letter stays its
// key, and the box is read by its label.
void nameBoxes(QWidget* root);

// Makes a label's caption whole where the desktop's font is wider than the
// screen was drawn for: the label grows away from its aligned side into
// free room of its parent, and where there is too little the font shrinks
// until the caption fits.
void fitLabel(QLabel* label);
// The same for a button or a check box's caption, which may only shrink.
void fitButton(QWidget* button);
// Every label, button and grid heading under `root`.
void fitCaptions(QWidget* root);

// What a user would find wrong with the captions and boxes under `root`,
// one line each ("Label3 \"Patient Category\": cut (105 px in 97)"): a label
// or button whose caption is cut, hidden under another control or out of
// its parent; an '&' drawn where no access key is; a grid heading or cell
// wider than its column; a box with no name for assistive tools; a check
// box that draws a lone access-key letter beside its square.
QStringList captionFaults(QWidget* root);

}  // namespace ui
