#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "registration/patient.h"

#include <optional>

namespace registration {

struct OPFeeInputs;

// "Out Patient Registration": one out-patient visit of a registered
// patient. Enter in the number box loads the patient and takes over the
// choices of his last visit; the visit is priced from the doctor-type
// tariff and the administrator's fee queries; Save posts its journal lines
// under the receipt series, records the episode and prints the receipt.
class OPReg : public ui::Form {
    Q_OBJECT
public:
    OPReg();

    QComboBox* FCompany;
    QComboBox* FWard;
    QLineEdit* FDoctorType;  // hidden: the shown doctor's type
    QLineEdit* FICode;
    QPushButton* BSearch;
    QLineEdit* FName;
    QLineEdit* FAge;
    QComboBox* FSex;
    QLineEdit* FDOB;
    QLineEdit* FTOB;
    QComboBox* FDoctor;
    QComboBox* FDepartment;
    QLineEdit* FAilment;
    QComboBox* FVisit;
    QListWidget* FDisplay;
    QLineEdit* FRegFee;
    QLineEdit* FConsult;
    QLineEdit* FTotal;
    QCheckBox* FCredit;
    QPushButton* BClear;
    QPushButton* BSave;
    QPushButton* BExit;
    ui::ClickLabel* Label14;

    bool isBusy() const { return busy_; }
    bool isLoading() const { return loading_; }
    // The patient that the last Enter in FICode loaded, 0 when none.
    int loadedPatient() const { return loadedPatient_; }

    void loadPatient();        // Enter in FICode
    void companyKey();         // a key in FCompany: wards refilled, fee, focus to FWard
    void doctorLookup(bool moveFocus = true);  // Enter in FDoctor or FVisit
    void calcOPFees();         // prices the visit shown
    void dobEntered();         // Enter in FDOB
    void ageEntered();         // Enter in FAge
    void clear();              // "C&lear"
    bool save();               // "&Save": true when the visit was recorded
    void searchPatient();      // "<P"
    void showPlaceholders();   // "*"

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    OPFeeInputs feeInputs() const;
    void wardClicked();
    void updateTotal();
    void showAgeFromDob();  // the age of a complete, real date in FDOB
    void fillWards();

    bool busy_ = false;
    bool loading_ = false;
    int loadedPatient_ = 0;
    std::optional<PatientRow> loadedRow_;  // his register row as loaded, compared at the save
    QString typeDoctor_;  // the doctor whose type FDoctorType holds
};

}  // namespace registration
