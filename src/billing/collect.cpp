/*
 * Builds a frameless tool window with a four-column grid and three amount boxes. UpdateDebits()
 * and UpdateCredits() turn a whole amount into text and hand it to addLine(), which finds the row;
 * a credit goes into column 2, a debit into column 3, and the other side gets "0". Lines added to
 * the grid do not change the amount boxes.
 */
#include "billing/collect.h"

#include "common/runtime.h"
#include "common/ui/flexgrid.h"

#include <QLineEdit>
#include <QPushButton>

namespace billing {

Collect::Collect() : ui::Form(QStringLiteral("Collect"))
{
    setWindowTitle(QStringLiteral("Collection"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setTwipsSize(6000, 4200);
    Fgrid = placed<ui::FlexGrid>(120, 120, 5700, 2700, QStringLiteral("Fgrid"));
    Fgrid->setCols(4);
    Fgrid->setFixedRows(1);
    Fgrid->setFixedCols(0);
    Fgrid->setRows(2);
    label(QStringLiteral("Label1"), QStringLiteral("Credits"), 120, 2960, 900);
    CrAmount = placed<QLineEdit>(1020, 2900, 1100, 315, QStringLiteral("CrAmount"), QStringLiteral("0"));
    label(QStringLiteral("Label2"), QStringLiteral("Debits"), 2220, 2960, 900);
    DrAmount = placed<QLineEdit>(3120, 2900, 1100, 315, QStringLiteral("DrAmount"), QStringLiteral("0"));
    label(QStringLiteral("Label3"), QStringLiteral("Balance"), 120, 3440, 900);
    Balance = placed<QLineEdit>(1020, 3380, 1100, 315, QStringLiteral("Balance"), QStringLiteral("0"));
    Init = placed<QPushButton>(4320, 3380, 1200, 400, QStringLiteral("Init"), QStringLiteral("Init"));
    pairCaptions({{"Label1", CrAmount}, {"Label2", DrAmount}, {"Label3", Balance}});

    connect(CrAmount, &QLineEdit::textChanged, this, [this] {
        Balance->setText(rt::plainNumber(rt::val(CrAmount->text()) - rt::val(DrAmount->text())));
    });
    connect(Init, &QPushButton::clicked, this, [this] { init(); });
}

int Collect::addLine(const QString& first, const QString& second, const QString& credit, const QString& debit)
{
    // The grid grows before the search, so that there is a blank row to find. A fresh grid of 2
    // rows grows to 3 and the line lands in row 1, which leaves row 2 for the next one. Column 0
    // alone marks a row as taken, so `first` should not be empty.
    Fgrid->setRows(Fgrid->rows() + 1);
    for (int r = 1; r < Fgrid->rows(); ++r) {
        if (!Fgrid->textMatrix(r, 0).isEmpty())
            continue;
        Fgrid->setTextMatrix(r, 0, first);
        Fgrid->setTextMatrix(r, 1, second);
        Fgrid->setTextMatrix(r, 2, credit);
        Fgrid->setTextMatrix(r, 3, debit);
        break;
    }
    return 1;
}

int Collect::UpdateDebits(const QString& first, const QString& second, int16_t amount)
{
    return addLine(first, second, QStringLiteral("0"), QString::number(amount));
}

int Collect::UpdateCredits(const QString& first, const QString& second, int16_t amount)
{
    return addLine(first, second, QString::number(amount), QStringLiteral("0"));
}

void Collect::init()
{
    // Only the grid is emptied; the typed totals and the balance stay as they are.
    Fgrid->clearCells();
    // A fresh grid has no row 2; the current row then stays where it is.
    if (Fgrid->rows() > 2)
        Fgrid->setRow(2);
}

}  // namespace billing
