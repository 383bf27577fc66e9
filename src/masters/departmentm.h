#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "masters/departmentm_data.h"

#include <optional>

namespace masters {

// "Department Master": one department at a time (name, code, head, advance
// and type), written to DepartmentM only when Save is pressed. A new name is
// typed over the list after "Add" and exists only as a list entry until saved.
class DepartmentM : public ui::Form {
    Q_OBJECT
public:
    DepartmentM();

    // The department types, in the order the list offers them.
    static const QStringList& departmentTypes();

    QLabel* LModify;
    QComboBox* CDept;
    QLineEdit* TDept;
    QLineEdit* TCode;
    QLineEdit* THOD;
    QLineEdit* TAdvance;
    QComboBox* FType;
    QPushButton* Badd;
    QPushButton* BSave;
    QPushButton* BExit;

    void chooseDepartment();  // Enter in the department list
    void addDepartment();     // "&Add"
    void takeNewName();       // Enter in the new-name box, or the box losing the focus
    bool testCode();          // Enter in the code box: true when the code is free
    void normaliseAdvance();  // Enter in the advance box
    bool save();              // "&Save": true when the row was written

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void loadSteps();

    bool takingName_ = false;
    // The department that Enter in the list loaded, as it was read then; the
    // save compares it with the row as it is when saved.
    std::optional<ShownDepartment> loaded_;
};

}  // namespace masters
