#include "messaging/mailgrid.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/steps.h"
#include "messaging/mailwindow.h"

#include <QHeaderView>

namespace messaging {

namespace {

struct Column {
    const char* heading;
    int width;  // twips
};

// The body goes under a second "Time" heading, in a narrow column that
// shows only its start; the reading frame shows it whole.
const Column columns[] = {{"", 250}, {"From", 1500}, {"Subject", 4000}, {"Date", 1000}, {"Time", 1000}, {"Time", 300}};
constexpr int PartyColumn = 1;
constexpr int SubjectColumn = 2;
constexpr int DateColumn = 3;

}  // namespace

void prepareMailGrid(ui::FlexGrid* grid)
{
    grid->setCols(int(std::size(columns)));
    grid->setRows(2);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    // The priority and the start of the body have narrow columns.
    grid->horizontalHeader()->setMinimumSectionSize(1);
}

void showMailList(ui::FlexGrid* grid, const QList<Mail>& mails, Party party, const QString& emptyText)
{
    grid->clearCells();
    for (int c = 0; c < int(std::size(columns)); ++c) {
        grid->setColWidth(c, columns[c].width);
        grid->setTextMatrix(0, c, QString::fromLatin1(columns[c].heading));
    }
    if (party == Party::Recipient)
        grid->setTextMatrix(0, PartyColumn, QStringLiteral("To"));
    ui::fitDateColumn(grid, DateColumn);
    if (mails.isEmpty() && !emptyText.isEmpty()) {
        grid->setTextMatrix(1, SubjectColumn, emptyText);
        // A sentence, not a mail: it is not drawn as a chosen row.
        grid->setCurrentCell(-1, -1);
        grid->clearSelection();
        return;
    }
    int row = 0;
    for (const Mail& m : mails) {
        ++row;
        if (row == grid->rows())
            grid->setRows(grid->rows() + 1);
        const QString cells[] = {m.priority, party == Party::Sender ? m.from : m.to, m.subject, m.date, m.time, m.body};
        for (int c = 0; c < int(std::size(cells)); ++c)
            grid->setTextMatrix(row, c, cells[c]);
    }
}

void loadMailList(QWidget* window, ui::FlexGrid* grid, MailBox box, Party party, const QString& emptyText)
{
    ui::runLoadSteps({
        [&] { loadBackground(window); },
        [&] { showMails(grid, {}); },
        [&] {
            showMailList(grid, mailsFor(Session::userId(), box), party,
                         Session::userId().isEmpty() ? QString() : emptyText);
        },
    });
}

void showMails(ui::FlexGrid* grid, const QList<Mail>& mails)
{
    showMailList(grid, mails, Party::Sender, QString());
}

}  // namespace messaging
