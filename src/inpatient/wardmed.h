#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <QString>

#include <cstdint>

namespace inpatient {

// "Ward Medicine": a ward issues items to one admitted patient. Enter in the
// patient number loads the patient's current stay; Enter in the item list
// adds a line priced from the item master; the Qty cell takes the quantity
// key by key; Save charges the issue to the patient on credit.
class WardMed : public ui::Form {
    Q_OBJECT
public:
    WardMed();

    QComboBox* FromWard;
    QLineEdit* FRFICode;
    QLineEdit* FName;
    QLineEdit* FWard;
    QLineEdit* FBedno;
    QComboBox* FDoctor;
    QListWidget* LItems;
    ui::FlexGrid* Fgrid;
    QPushButton* BremoveItem;
    QLineEdit* FTotal;
    QPushButton* BClear;
    QPushButton* BSave;
    QPushButton* BExit;
    QLineEdit* FRDICode;  // hidden
    QLineEdit* FAge;      // hidden
    QLineEdit* FCompany;  // hidden

    // The grid row the next added line takes.
    int16_t NextRow = 1;

    void lookupPatient();      // Enter in FRFICode
    void addLine();            // Enter in LItems
    void gridKey(QChar key);   // a key in the grid
    void RecalcIssueTotal();
    void removeItem();         // "&Remove Item"
    void clear();              // "C&lear"
    bool save();               // "&Save": true when the issue was recorded

    // The patient of the last successful lookup, 0 when none.
    int loadedPatient() const { return loaded_.patient; }

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setUpGrid();
    bool figuring_ = false;  // the form itself is writing a line's amount or the total

    struct Loaded {
        int patient = 0;
        QString numberText;  // FRFICode as the lookup left it
        int stay = 0;
        int episode = 0;
        QString name, company;
        double age = 0;
    } loaded_;
};

}  // namespace inpatient
