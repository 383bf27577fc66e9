#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "masters/doctortype_data.h"

#include <optional>

namespace masters {

// "Doctor Type": the fee matrix of one doctor type and one visit type. Every
// (patient category, ward) pair is a grid row with its registration fee,
// visit fee and the doctor's share; Save replaces the whole slice.
class F_DoctorType : public ui::Form {
    Q_OBJECT
public:
    F_DoctorType();

    QComboBox* Item;
    QComboBox* CVisit;
    QLineEdit* FSRegAmt;
    QLineEdit* FSDocAmt;
    QLineEdit* FSDocShare;
    ui::FlexGrid* Fgrid;
    QPushButton* BClear;
    QPushButton* BSave;
    QPushButton* BExit;

    void clear();                   // "C&lear"
    void loadMatrix();              // a visit type chosen
    void fillColumn(QLineEdit* box);  // Enter in a fill-all box
    void editCell(QChar key);       // a key pressed on the grid
    bool save();                    // "&Save": true when the slice was written

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void clearNow();
    void setHeadings();

    // The slice the grid was loaded from, which the save compares with the rows then.
    std::optional<LoadedFees> loaded_;
};

}  // namespace masters
