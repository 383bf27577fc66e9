#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <optional>

namespace billing {

struct PharmacyBill;

// "Pharmacy Billing": sells stock items to a registered, admitted or
// outside patient, in cash or on credit. Lines come from the item list at
// each item's selling price; a quantity typed into a line's "Qty" cell
// prices it (a negative one is a return); the total, an automatic rounding
// concession the clerk may overwrite and the net amount follow the lines.
// Save records the bill under the shared receipt series and prints it.
class PharmacyBilling : public ui::Form {
    Q_OBJECT
public:
    PharmacyBilling();

    QLineEdit* FRFCode;
    QPushButton* BSearch;
    QCheckBox* FOUT;
    QLabel* Label15;
    QFrame* Line2;
    QLabel* FIPOP;
    QLineEdit* FRDICode;
    QLineEdit* FName;
    QLabel* Label7;
    QLineEdit* FAge;
    QComboBox* FSex;
    QComboBox* FDoctor;
    QComboBox* FCompany;
    QListWidget* LItems;
    ui::FlexGrid* Fgrid;
    QPushButton* BremoveItem;
    QLineEdit* FTotal;
    QLineEdit* FConcess;
    QLineEdit* FNetAmt;
    QCheckBox* FCredit;
    QLabel* Label9;
    QLineEdit* FAuthorised;
    QPushButton* BSave;
    QPushButton* BClear;
    QPushButton* BExit;

    // The next free row of the grid; the lines are rows 1 to NextLineRow - 1.
    int NextLineRow = 1;

    // Opens the bill in credit mode for an admitted patient (the status
    // board's pharmacy button): the outside-patient controls hidden until
    // the form is unloaded, credit ticked, the number written and looked up.
    static PharmacyBilling* openForPatient(int number);

    void lookupPatient();      // Enter in FRFCode
    void outsideClicked();     // FOUT ticked or unticked
    void searchPatient();      // "<P"
    void addLine();            // Enter or double click in LItems
    void quantityKey(QChar key);  // a key typed in the grid
    void removeItem();         // "&Remove Item"
    void RecalcBillTotal();
    void clear();              // "C&lear"
    bool save();               // "&Save": true when the bill was recorded

    // The patient the last successful lookup loaded, 0 when none.
    int loadedPatient() const { return loadedPatient_; }

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillItems();
    void fillDoctors();
    void setGridHeadings();
    void totalChanged();
    void concessionChanged();
    // A line's cell written by anything but the quantity keys: its amount
    // and the totals follow it.
    void lineCellChanged(int row, int col);
    void sendDownKey(QWidget* changed);
    // The bill as the form shows it, every typed number read as typed; a box
    // or cell that is no number is said, given the focus, and no bill made.
    std::optional<PharmacyBill> billOnForm();

    // What the last successful lookup loaded: the save bills this patient,
    // under this name, against this admission, and no other.
    int loadedPatient_ = 0;
    QString loadedName_;
    int loadedEpisode_ = 0;
    int loadedStay_ = 0;
    bool figuring_ = false;  // the form itself is writing a line's amount
};

}  // namespace billing
