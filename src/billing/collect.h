#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <cstdint>

namespace billing {

// "Collection": a borderless collecting list of amounts, two texts and a credit
// or a debit a row, with the running balance of the two totals typed into
// it. No screen opens it.
class Collect : public ui::Form {
    Q_OBJECT
public:
    Collect();

    ui::FlexGrid* Fgrid;
    QLineEdit* CrAmount;
    QLineEdit* DrAmount;
    QLineEdit* Balance;
    QPushButton* Init;

    // Append an empty row, then fill the first row from row 1 down whose
    // column 0 is empty; both return 1.
    int UpdateDebits(const QString& first, const QString& second, int16_t amount);
    int UpdateCredits(const QString& first, const QString& second, int16_t amount);

    void init();  // "Init": empties the grid and makes row 2 current

private:
    int addLine(const QString& first, const QString& second, const QString& credit, const QString& debit);
};

}  // namespace billing
