#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "lab/composition.h"

#include <vector>

namespace lab {

// "Lab Group Definition": breaks one charge (a laboratory tariff name) into
// its ordered component tests. A charge's list is loaded into the grid, a
// row is edited through the editor below it and put back with OK, and Save
// replaces the charge's stored list by the grid's rows up to the row counter.
class LabGroup : public ui::Form {
    Q_OBJECT
public:
    LabGroup();

    // The number of data rows the grid opens with; a charge stored with more grows it.
    static constexpr int DataRows = 21;

    ui::FlexGrid* FDisplayTest;
    QComboBox* FCharge;
    QComboBox* FType;
    QLineEdit* FName;
    QComboBox* FLabType;
    QLineEdit* FNormalValue;
    QLineEdit* FNormalResult;
    QPushButton* BOK;
    QPushButton* BClear;
    QPushButton* BSave;
    QPushButton* BExit;

    // The last grid row that Save writes: 0 until a charge is loaded.
    int rowCounter() const { return rowCounter_; }

    void loadCharge();   // a charge chosen in FCharge
    void rowToEditor();  // a click or Enter in the grid
    void editorToRow();  // "OK", or Enter in FName or FNormalValue
    void clearEditor();  // "C&lear"
    bool save();         // "&Save": true when the list was written

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void chooseIn(QComboBox* list, const QString& text);

    int rowCounter_ = 0;
    // The charge whose list the grid was loaded with, and that list as it
    // was read (then as this screen last saved it): the save changes only
    // the rows that differ from it, over what the list holds by then.
    QString loadedCharge_;
    std::vector<CompositionRow> loaded_;
};

}  // namespace lab
