#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <QList>
#include <QStringList>

namespace doctor {

// "Doctor New  Appointment": one ordered appointment list per doctor. The
// schedule shows the chosen doctor's stored list, the patients grid the
// doctor's out-patient visits and open admissions; Save replaces the list.
class DoctorAppointment : public ui::Form {
    Q_OBJECT
public:
    DoctorAppointment();

    QLabel* LHeading;
    QComboBox* FDoctor;
    QLineEdit* FDate;
    ui::FlexGrid* FDocGrid;
    ui::FlexGrid* Fgrid;
    QPushButton* Badd;
    QPushButton* BRemove;
    QPushButton* BSave;
    QPushButton* BExit;

    void loadDoctor();                 // a doctor chosen, or Enter in FDate
    void putPatientOn();               // double-click, Enter or Space in the patients grid
    void patientsKey(QChar ch);        // any key typed in the patients grid
    void scheduleKey(QChar ch);        // a key typed in the schedule
    void addRow();
    void removeRow();
    bool save();

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void load();
    void InitScheduleGrid();
    void InitPatientsGrid();
    void RenumberSchedule();

    int patientsRow_ = 1;  // the next patients-grid row to fill
    // The doctor whose list the schedule was loaded with, and the booked
    // rows as read: the save changes only what differs from them.
    QString loadedDoctor_;
    QList<QStringList> loaded_;
};

}  // namespace doctor
