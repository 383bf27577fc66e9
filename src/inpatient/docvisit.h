#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <QString>

namespace inpatient {

// "Doctor Visit": bills doctors' visits to an admitted patient. Enter in the
// patient number loads the patient's current stay; Enter or a double-click
// in the doctor list adds a line for the highlighted doctor; the grid's
// visits, rate and share cells take their text key by key; the visit-type
// list, floated over the grid, prices a line from the doctor-type fees of
// the stay's category and ward. Save posts, writes, empties and prints.
class DocVisit : public ui::Form {
    Q_OBJECT
public:
    DocVisit();

    // Opens the screen (loading it if needed) for a patient and runs the
    // patient load, whatever has the focus: the status board's call.
    static DocVisit* openForPatient(int patient);

    QLineEdit* FRFICode;
    QLineEdit* FName;
    QLineEdit* FWard;
    QLineEdit* FCategory;
    QLabel* LRDICode;      // hidden
    QLineEdit* FRDICode;   // hidden: the episode of the admission
    QListWidget* LDoctor;
    ui::FlexGrid* Fgrid;
    QListWidget* LVisitType;  // hidden until a visit type is asked for
    QLineEdit* FTotalAmount;
    QCheckBox* FCredit;
    QPushButton* BRemove;
    QPushButton* BClear;
    QPushButton* BSave;
    QPushButton* BExit;

    // The grid row the next added line takes; the lines are rows 1 to
    // NextVisitLine - 1.
    int NextVisitLine = 1;

    void loadPatient();           // Enter in FRFICode
    void addLine();               // Enter or double-click in LDoctor
    void gridKey(QChar key);      // a character key in Fgrid
    void showVisitTypes();        // the visit-type list over the grid, focused
    void chooseVisitType();       // Enter, Space or double-click in LVisitType
    void ResetVisitGrid();
    void RecalcVisitTotal();
    void removeLine();            // "&Remove Item"
    void clear();                 // "Clear"
    bool save();                  // "&Save": true when the bill was recorded

    // The patient of the last successful load, 0 when none.
    int loadedPatient() const { return loaded_.patient; }

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // A line's amount and doctor's amount from its visits, rate and share.
    void showLineAmounts(int row);
    bool figuring_ = false;  // the form itself is writing cells or the total

    struct Loaded {
        int patient = 0;
        int stay = 0;
        int episode = 0;
        QString name, category, ward;
    } loaded_;
};

}  // namespace inpatient
