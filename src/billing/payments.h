#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <QString>

namespace billing {

// "Payments and Receipts": the journal voucher. A set of lines, each a
// voucher account (section) with a debit or a credit, in one of three
// modes: "ALL" (no patient), "In Patient" (a patient and one of his
// admissions) or "Out Patient" (a patient). A balanced voucher is posted
// under the next receipt number; the form then clears itself. Its frame
// "Section Master" adds new accounts on the spot.
class Payments : public ui::Form {
    Q_OBJECT
public:
    Payments();

    QPushButton* BAll;
    QPushButton* BInPatient;
    QPushButton* BOutPatient;
    QLineEdit* Dt;
    QLineEdit* Tm;
    QLabel* LRegno;
    QLineEdit* FRegno;
    QPushButton* BSearch;
    QLabel* LRef;
    QComboBox* FRef;
    QLabel* LStatus;
    QLineEdit* FStatus;
    QLabel* LDetails;
    QLineEdit* FDetails;
    QLabel* LInvoiceNo;
    QLineEdit* FInvoiceNo;
    QPushButton* BInventory;
    QLineEdit* FName;
    QLineEdit* Fadd1;
    QLineEdit* Fadd2;
    QLineEdit* FCity;
    QLineEdit* FPin;
    ui::FlexGrid* Fgrid;
    QComboBox* FLoad;
    QLabel* LDr;
    QLabel* LCr;
    QLabel* LBalance;
    QLineEdit* FNarration;
    QPushButton* BClear;
    QPushButton* BAddSection;
    QPushButton* BSave;
    QPushButton* BExit;
    QGroupBox* FSection;
    QLineEdit* FsName;
    QComboBox* FsType;
    QLineEdit* FsRemarks;
    QPushButton* FrBSave;
    QPushButton* FrBCancel;

    // The mode whose layout and picker are shown; the one a save writes.
    const QString& mode() const { return mode_; }
    bool dbBusy() const { return DbBusy; }

    void showMode(const QString& mode);  // the three mode buttons
    void clear();                        // "C&lear": back to "ALL"
    void lookupPatient();                // Enter in FRegno
    void lookupStatus();                 // leaving or clicking FRef
    void openPicker();                   // floats FLoad over column 0
    void pickerLeft();                   // FLoad loses the focus
    void gridKey(QChar key);             // a key in the grid
    // The sums of the amount cells as typed; none (empty labels) while a
    // cell is no amount, as no save could post it. Run on every change of a
    // cell, typed or written. False when a cell is no amount.
    bool recomputeSums();
    bool save();                         // "&Save": true when the voucher was posted
    void searchPatient();                // "<P"
    void addSection();                   // "Add Section"
    void sectionSave();                  // the frame's "Save"
    void sectionCancel();                // the frame's "Cancel"

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillPicker();
    void addToPicker(const QString& name);
    void resetVoucher();

    bool DbBusy = false;
    QString mode_;
    // The patient number whose lookup last ran (0: none since the clear):
    // the only patient a save in a patient's mode is for.
    int loadedPatient_ = 0;
};

}  // namespace billing
