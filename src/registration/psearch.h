#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

namespace registration {

struct PatientFilter;
struct PatientSearchResult;

// "Patient Search ": lists the current patients that pass the ticked
// filters, in the order chosen, and hands the number of the patient picked
// back to the form that opened it (its key in CallingProgram). Opened
// without a key it only looks patients up.
class PSearch : public ui::Form {
    Q_OBJECT
public:
    PSearch();

    QCheckBox* CVisit;
    QLineEdit* FromReg;
    QLineEdit* ToReg;
    QCheckBox* CName;
    QLineEdit* FName;
    QCheckBox* CPhone;
    QLineEdit* FPhone;
    QCheckBox* CAddress;
    QLineEdit* FAddress;
    QCheckBox* CCompany;
    QLineEdit* FCompany;
    QPushButton* BSearch;
    QComboBox* FOrderBy;
    ui::FlexGrid* LDetails;
    QPushButton* OK;
    QLineEdit* FRFCode;         // hidden: the pick
    QLineEdit* CallingProgram;  // hidden: the caller's key

    void searchPatients();  // "S&earch", or Enter in a filter box
    void pick();            // a click or a key in the grid
    void ok();              // "&OK": the call-back, then closes
    // Fills the grid, prepared by a search, with its result (one row per
    // patient, numbered), and says when the list was cut.
    void showResult(PatientSearchResult result);

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void checkClicked(QCheckBox* box);
    PatientFilter filter() const;
    void prepareGrid();
};

}  // namespace registration
