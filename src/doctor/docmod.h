#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <QStringList>

namespace doctor {

struct TabularView;

// "Doctors Module": the doctor's desk. A patient is loaded by Enter in the
// number box; the one grid then shows the patient's history views or the
// list of prescriptions, and the editor below it writes and revises them.
// Every view, save and summary works on the loaded patient: the number read
// at the last Enter and the name loaded then; a save is refused while the
// box holds another number, and a revision while its prescription is not
// the version the editor was opened from.
class DocMod : public ui::Form {
    Q_OBJECT
public:
    DocMod();

    QLabel* Label4;
    QLineEdit* FDate;
    QLineEdit* FTime;
    QLabel* Label1;
    QLineEdit* FRegno;
    QPushButton* BSearch;
    QLabel* Label2;
    QLineEdit* FName;
    QLineEdit* FAge;
    QComboBox* FSex;
    QLabel* FWorking;
    ui::FlexGrid* Fgrid;
    QPlainTextEdit* FPrescrip;
    QLineEdit* FDoctor;
    QLineEdit* FPart;
    QLineEdit* FDocFile;
    QLineEdit* FPresCode;
    QLabel* LRemarks;
    QLabel* LDoctor;
    QLabel* LFileName;

    QPushButton* BNewRegistration;
    QPushButton* BAilments;
    QPushButton* BPersonal;
    QPushButton* BOldPrescriptions;
    QPushButton* BPharmacy;
    QPushButton* BLab;
    QPushButton* BLabValues;
    QPushButton* BServices;
    QPushButton* BNewPrescription;
    QPushButton* BSavePrescrip;
    QPushButton* BPresClose;
    QPushButton* BAppointment;
    QPushButton* BReport;
    QPushButton* BReportAll;
    QPushButton* BExit;

    int loadedPatient() const { return patient_; }
    bool headingSortDescending() const { return headingSortDescending_; }

    void loadPatient();                 // Enter in FRegno
    void searchPatient();               // "<P"
    void lookUpPatient();               // F2 in FRegno
    void showPersonal();                // "Personal &Details"
    void showView(const TabularView& view);
    void openPrescription();            // double-click or Enter on the grid
    void newPrescription();             // "New &Prescription"
    void closePrescription();           // "C&lose Prescription" or Esc in the editor
    bool savePrescription();            // "&Save Prescription"
    void printSummary(const QString& reportName);  // "Report", "Report All"
    QString summaryKey() const;         // the key the summaries are printed with
    void headingClick(int row, int col);  // a click on the grid at a cell
    void openRegistration();            // "&New Registration"
    void openAppointments();            // "View Appointment"

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showEditor(bool on);  // the editor and its companions
    // Runs a view's common start: refuses without a patient, else names the view.
    bool startView(const QString& name, const QString& refusal);

    int patient_ = 0;
    QString patientName_;
    QStringList openedVersion_;  // the prescription in the editor as it was read
    bool headingSortDescending_ = false;
};

}  // namespace doctor
