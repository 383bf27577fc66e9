#pragma once

#include "inpatient/admitted.h"
#include "inpatient/stayform.h"

namespace inpatient {

// "In Patient Discharge": processes and prints the in-patient bill of an
// admitted patient and discharges him. Every key in the patient box sets the
// discharge date and time to now; Enter loads the patient's current stay and
// open episode. "Process IP Bill" stamps the discharge moment, runs the
// bed-charge statements and prints the chosen bill; "Discharge" processes
// the bill and then frees the bed and closes the stays, episode and patient.
class IPDischarge : public StayForm {
    Q_OBJECT
public:
    IPDischarge();

    // Opens the screen (loading it if needed) for a patient, sets the
    // discharge date and time to now and runs the lookup, whatever has the
    // focus: the status board's call.
    static IPDischarge* openForPatient(int patient);

    QLineEdit* FRDICode;
    QLineEdit* FName;
    QLineEdit* FAge;
    QLineEdit* Fadd1;
    QLineEdit* Fadd2;
    QLineEdit* Fadd3;
    QLineEdit* FCompany;
    QLineEdit* FWard;
    QLineEdit* FBedno;
    QComboBox* BType;
    QPushButton* BBill;
    QPushButton* BDischarge;
    QPushButton* BExit;

    void lookup() override;        // Enter in FICode
    bool processBill();            // "Process IP Bill": true when stamped, run and printed
    bool discharge();              // "Discharge": true when the patient was discharged

protected:
    void onLoad() override;
    void patientKey() override { setMomentNow(); }  // any key in FICode

private:
    void forget();

    ShownStay stay_;   // the current stay the lookup found
    int toldNoBedCharges_ = 0;  // the episode whose bill was said to carry no bed charges
};

}  // namespace inpatient
