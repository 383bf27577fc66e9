#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QEvent;
class QListView;
class QObject;
class QListWidget;
class QListWidgetItem;

namespace ui {

// The entry of a list box that the user has picked: its current entry when
// that is highlighted, none otherwise. An entry that is current without
// being highlighted was chosen by nobody.
QListWidgetItem* pickedEntry(const QListWidget* list);
QString pickedText(const QListWidget* list);

// A list that takes the focus with no current entry keeps none. Qt would
// make its first entry current without highlighting it, so that Enter took
// an entry nobody chose and the first Down skipped that entry; so the first
// Down takes the first entry. The form base keeps every list of a form so.
void keepNoCurrentOnFocus(QListView* list);

// Whether Up and Down stepping through a closed drop-down list pick its
// entries, as a click does, or only move through them.
enum class ArrowSteps { Move, Pick };

// Runs `handler` when the user picks an entry of the box's list: a click or
// Enter in the open drop-down, and with ArrowSteps::Pick also an arrow key
// stepping through the closed box. Text typed into an editable box is never
// a pick, not even when the box takes it for its entry as it loses the focus.
void onPick(QComboBox* box, std::function<void()> handler, ArrowSteps arrows = ArrowSteps::Move);

// Runs `handler` whenever the focus enters the box, but not when it comes
// back from the box's own drop-down list (while the list is open or the
// pick that closed it is being handled): that is no new entry, and a
// handler that refilled the list then would drop the entry being picked.
void onFocusEntry(QComboBox* box, std::function<void()> handler);

// Whether an event is the user leaving the box: the focus going out of it
// to another control of its window. The focus going to another window or
// into a pop-up is no leaving, and neither is a drop-down list opening
// from the box or standing open: the user is still choosing in the box
// (Qt hands the open list the focus more than once, with no pop-up reason
// every time). Screens that check or load on leaving a box ask this.
bool leavesBox(const QObject* box, const QEvent* e);

// Keeps an editable box's list with the text typed into it: the entry equal
// to the typed text becomes the list's entry, the text staying as typed;
// the list never moves past it to another entry.
void followTyping(QComboBox* box);

}  // namespace ui
