#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "inpatient/admitted.h"
#include "registration/patient.h"

#include <optional>

namespace db {
class Connection;
}

namespace inpatient {

// "IP Registration": admits a registered patient to a free bed, or to the
// bed his mother or his baby lies in. Enter in
// the number box loads the patient; the four pickers (category, ward, bed,
// doctor) refresh their dependants on Enter and when they lose the focus;
// Save records the admission and prints the admission receipt.
class IPReg : public ui::Form {
    Q_OBJECT
public:
    IPReg();

    QLineEdit* FToday;
    QLineEdit* FTime;
    QLineEdit* FRegno;
    QPushButton* BSearch;
    QLineEdit* FAge;
    QLineEdit* FName;
    QLineEdit* Fadd1;
    QLineEdit* Fadd2;
    QLineEdit* FCity;
    QLineEdit* FPin;
    QComboBox* FCompany;
    QComboBox* FWard;
    QComboBox* FBedno;
    QComboBox* FDoctor;
    QListWidget* FAddlDoc;
    QLineEdit* Charges;
    QLineEdit* nCharges;
    QLineEdit* Others;
    QPushButton* BClear;
    QPushButton* BSave;
    QPushButton* BAdvance;
    QPushButton* BExit;
    // Hidden: the state of the admission that the screen does not show.
    QLineEdit* FICode;
    QLineEdit* FAilgment;
    QLineEdit* FMotherID;
    QLineEdit* FDepartment;

    // Set while a picker is refreshed because it lost the focus.
    bool SkipFocusMove = false;

    void lookupPatient();             // Enter in FRegno
    void companyRefresh();            // FCompany: the wards of the category
    void wardRefresh();               // FWard: the beds of the ward the patient may take
    void bedRefresh();                // FBedno: the charges of the bed
    void doctorRefresh();             // FDoctor: the consultant's department
    void search();                    // "<P"
    void clear();                     // "Clear"
    bool save();                      // "&Save": true when the admission was recorded

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillWards(db::Connection& r);  // the in-patient wards of the category shown
    void moveFocusAfter(QWidget* picker);
    void refreshOf(QWidget* picker);
    void pickBedAgain();  // after a refusal over the bed: its ward's free beds and their rates read again

    // What the screen showed, for the save to compare with the rows then.
    std::optional<registration::PatientRow> loaded_;  // the register row of the last successful lookup
    struct RatesShown {
        QString company, ward, bedNo;
        std::optional<BedRates> rates;  // none: the category has no row of the bed, "0" shown
    };
    std::optional<RatesShown> ratesShown_;  // of the last charge refresh
};

}  // namespace inpatient
