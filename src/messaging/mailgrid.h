#pragma once

#include "messaging/mail.h"

class QWidget;

namespace ui {
class FlexGrid;
}

// The mail list of the inbox and of the trash: six columns under one
// heading row (priority, sender, subject, date, time and the start of the
// body). Rows are only ever added, so a shorter list leaves empty rows below.
namespace messaging {

// A new list: the heading row and one empty row, no fixed column.
void prepareMailGrid(ui::FlexGrid* grid);

// Empties every cell (the row count stays), sets the headings and widths,
// and fills one row per mail from the first row below the heading,
// appending a row whenever the list reaches the last one.
void showMails(ui::FlexGrid* grid, const QList<Mail>& mails);

// The same for a list that has nothing to do but show, the trash and the
// sent mail: its second column names the recipient ("To") for the sent
// mail, and an empty list says so in its first row (`emptyText`).
enum class Party { Sender, Recipient };
void showMailList(ui::FlexGrid* grid, const QList<Mail>& mails, Party party, const QString& emptyText);

// Loads a window that only shows the logged-in user's mail of one box (the
// trash, the sent view): its picture, then the list. An empty list says
// `emptyText`, or nothing while nobody is logged in, whose list it would be.
void loadMailList(QWidget* window, ui::FlexGrid* grid, MailBox box, Party party, const QString& emptyText);

}  // namespace messaging
