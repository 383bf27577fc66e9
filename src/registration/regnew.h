#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "registration/patient.h"

#include <array>
#include <optional>

namespace registration {

struct RegistrationValues;

// "Patient Registration", the front desk's registration of a new patient and revision of a
// registered one: the details, up to four site-defined special fields, the
// save under the next patient number, loading a registered patient by his
// number and starting a baby's registration from the mother's record.
class RegNew : public ui::Form {
    Q_OBJECT
public:
    RegNew();

    QLineEdit* TICode;
    QPushButton* BSearch;
    QPushButton* BBaby;
    QLineEdit* TName;
    QComboBox* TSex;
    QLineEdit* TAge;
    QLineEdit* TDOB;
    QLineEdit* TTOB;
    QLineEdit* Tadd1;
    QLineEdit* Tadd2;
    QLineEdit* TCity;
    QLineEdit* TPin;
    QLineEdit* TPhone;
    QLineEdit* TAilgment;
    QComboBox* TBloodGrp;
    QComboBox* TCompany;
    QLineEdit* TDOA;
    QLineEdit* TTOA;
    QLineEdit* TMotherID;
    QLineEdit* BAdmitted;
    QLineEdit* TReligion;
    QLineEdit* TNation;
    QLineEdit* TIncome;
    QLineEdit* TOccupation;
    QLineEdit* TKinName;
    QLineEdit* TKinAdd1;
    QLineEdit* TkinAdd2;
    std::array<QLineEdit*, 4> FSpecial;
    std::array<QLabel*, 4> LSpecialN;  // LSpecial1 .. LSpecial4
    QLabel* LSpecial;
    QLabel* LMother;
    QLabel* Label3;
    ui::ClickLabel* Label10;
    QPushButton* BClear;
    QPushButton* BOpReg;
    QPushButton* BIpReg;
    QPushButton* BSave;
    QPushButton* BExit;

    void clear();               // "C&lear"
    bool save();                // "&Save": true when the patient was saved
    void loadPatient();         // Enter in TICode
    void loadMother();          // Enter in TMotherID
    void searchPatient();       // "<P"
    void registerBaby();        // "Reg. Baby"
    void openOutPatientVisit(); // "&OP Reg"
    void openAdmission();       // "&IP Reg"
    void setupAid();            // a click on "*"

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void placeControls();
    void enter(QWidget* field);
    void keepAgeANumber();
    void ageEntered();
    void dobEntered();
    void showAgeFromDob();
    void emptyPatientFields();
    void showPatientRow(const PatientRow& p, bool asMother);
    RegistrationValues values() const;

    std::array<QString, 4> configuredCaptions_;
    int loadedPatient_ = 0;  // the patient the last Enter in TICode loaded
    // His rows as loaded, which the save compares with the rows then.
    std::optional<PatientRow> loadedRow_;
    std::optional<SpecialFieldsRow> loadedSpecial_;
};

}  // namespace registration
