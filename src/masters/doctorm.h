#pragma once

#include "common/db/names.h"
#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "masters/doctorm_data.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace masters {

// "Doctor Master": one doctor at a time (name, code, addresses, phone,
// e-mail, qualification, department and doctor type), written to DoctorM
// only when Save is pressed. The department and doctor-type lists are read
// again whenever the focus enters them (not when it comes back from their
// own drop-down), so that what was just saved on the department master or
// the fee matrix is offered at once.
class Form2_DoctorM : public ui::Form {
    Q_OBJECT
public:
    Form2_DoctorM();

    // A choice list of the masters, read on an open connection.
    using ListRead = QStringList (*)(db::Connection&, db::Listed);

    QComboBox* NameC;
    QLineEdit* DCode;
    QLineEdit* Add1;
    QLineEdit* Add2;
    QLineEdit* City;
    QLineEdit* Pin;
    QLineEdit* Phone;
    QLineEdit* email;
    QLineEdit* Qual;
    QComboBox* Specialist;
    QComboBox* DoctorType;
    QLineEdit* AltAdd1;
    QLineEdit* AltAdd2;
    QLineEdit* AltCity;
    QLineEdit* AltPin;
    QLineEdit* AltPhone;
    QPushButton* BClear;
    QPushButton* Save;
    QPushButton* BExit;
    QPushButton* BDeptAdd;
    QPushButton* BDoctype;
    QPushButton* BOtherDetails;

    // Set while one of the handlers talks to the database, so that they never run inside one another.
    bool isBusy() const { return busy_; }

    void clear();               // "C&lear"
    void loadDoctor();          // Enter in the name box, or a name chosen from its list
    void refillDepartments();   // the focus entering the department list
    void refillDoctorTypes();   // the focus entering the doctor-type list
    bool save();                // "&Save": true when the row was written
    void toggleOtherDetails();  // "OTHER   DETAI LS"
    void openDepartments();     // "<A" beside the department list
    void openDoctorTypes();     // "<A" beside the doctor-type list

    // The form's width with its frame, in twips.
    int outerWidthTwips() const;

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillChoiceLists();
    void refill(QComboBox* list, ListRead read);
    void focusAfter(QWidget* field);

    std::vector<QWidget*> order_;  // the fields in the order Enter follows
    bool busy_ = false;
    // The doctor the name box loaded, as he was read then; the save compares
    // him with the row as it is when saved.
    std::optional<ShownDoctor> loaded_;
};

}  // namespace masters
