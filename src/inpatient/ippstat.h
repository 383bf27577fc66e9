#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

namespace inpatient {

// "IP Patient Status": the board of everyone admitted now. It lists the
// patients of all wards or of one, shows a chosen patient's open episode,
// address and stays, draws a view-only map of a ward's beds, and opens the
// transfer, services bill, doctors' visits, pharmacy bill and discharge
// screens for the patient selected in the lists. It writes no row.
class IPPStat : public ui::Form {
    Q_OBJECT
public:
    static constexpr int BedButtons = 60;

    IPPStat();

    QLabel* Label1;
    QComboBox* FWard;
    QListWidget* FPatient0;  // patient numbers
    QListWidget* FPatient1;  // the names of the same stays
    QLineEdit* SRFICode;
    QLineEdit* FRDICode;
    QLineEdit* ICategory;
    QLineEdit* IWard;
    QLineEdit* IBedno;
    QLineEdit* IName;
    QLineEdit* IAge;
    QLineEdit* IAdd1;
    QLineEdit* IAdd2;
    QLineEdit* ICity;
    QLineEdit* IPin;
    QLineEdit* IPhone;
    QLineEdit* IAilgnment;
    QLineEdit* IDepartment;
    QLineEdit* IDoctor;
    QLineEdit* Iadmitted;
    QLineEdit* IDischarge;
    QLineEdit* IAproxBill;
    QLineEdit* IMotherICode;
    QLabel* LMotherICode;
    ui::FlexGrid* Fgrid;
    QPushButton* BBed;
    QGroupBox* BedFrame;
    QPushButton* BA[BedButtons];
    QPushButton* BedClose;
    QPushButton* BIPTransfer;
    QPushButton* BIPService;
    QPushButton* BDoctorVisit;
    QPushButton* BPharmacy;
    QPushButton* BDischarge;
    QPushButton* BWardDet;
    QPushButton* BRefresh;
    QPushButton* BExit;

    // The board must reload the next time a patient list takes the focus
    // (set once the discharge screen has been opened from here).
    bool RefreshPending = false;

    void reload();                 // the load; also "&Refresh" and the pending refresh
    void wardChosen();             // a ward chosen in FWard
    void nameChosen(int row);      // a name selected in FPatient1
    void numberTyped();            // Enter in SRFICode
    void showBeds();               // "Beds"
    void closeBeds();              // "Close"
    void toggleGrid();             // "&Ward On/Off"
    void openTransfer();           // "&Transfer"
    void openServices();           // "&Service"
    void openDoctorVisit();        // "Doctor &Visit"
    void openPharmacy();           // "&Pharmacy"
    void openDischarge();          // "&Discharge"

    // The bed map's height in twips as last drawn.
    int bedFrameTwips() const { return frameTwips_; }

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showPatient(int patient);
    void writeGridHeadings();
    void clearEpisode();
    void clearAddress();
    // The patient selected in FPatient0 when the user holds the right to
    // the screen named; 0 after the message that says why not.
    int actionPatient(const QString& right, const QString& caption);

    int frameTwips_ = 0;
    // The current row of FPatient1 when the mouse was last pressed on it.
    int currentAtPress_ = -1;
    QWidget* namesViewport_ = nullptr;  // where FPatient1 takes the mouse
};

}  // namespace inpatient
