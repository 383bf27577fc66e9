#pragma once

#include "common/ui/controls_fwd.h"
#include "inpatient/stayform.h"

namespace inpatient {

// The bed picker's frame height in twips for n beds: (n / 6 + 1) x 450 + 500,
// the division keeping its fraction.
int bedFrameHeight(int beds);

// "Patient Transfer": moves an admitted patient from the bed of his current
// stay to another bed. Enter in the patient box loads the current stay;
// choosing a ward opens the bed picker; Transfer closes the stay, opens the
// next one at the new bed and runs the bed-charge statements.
class IPTransfer : public StayForm {
    Q_OBJECT
public:
    static constexpr int BedButtons = 60;

    IPTransfer();

    // Opens the screen (loading it if needed) for a patient and runs the
    // lookup, whatever has the focus: the status board's call.
    static IPTransfer* openForPatient(int patient);

    QLineEdit* FName;
    QLineEdit* FCompany;
    QLineEdit* FRDICode;
    QLineEdit* FBaby;
    QLineEdit* FDAdmitted;
    QLineEdit* FTAdmitted;
    QLineEdit* FromWard;
    QLineEdit* FromBed;
    QComboBox* FWard;
    QLineEdit* FBedno;
    QPushButton* BTransfer;
    QPushButton* BExit;
    QFrame* BedFrame;
    QPushButton* BA[BedButtons];
    QPushButton* BedClose;

    void lookup() override;      // Enter in FICode
    void showBeds();             // an entry of FWard chosen
    void takeBed(int k);         // click on BA(k)
    void closeBeds();            // "C&lose"
    bool transfer();             // "Transfer": true when the patient was moved
    int bedFrameTwips() const { return frameTwips_; }

protected:
    void onLoad() override;

private:
    void forget();

    int stay_ = 0;      // the stay the lookup showed, with FromWard and FromBed
    QString bedWard_;   // the ward of the bed in FBedno
    int frameTwips_ = 0;
    bool filling_ = false;
};

}  // namespace inpatient
