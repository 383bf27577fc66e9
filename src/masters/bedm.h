#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "masters/bedm_data.h"

#include <optional>

namespace masters {

class ParallelLists;

// "Bed Master": the beds of one patient category and ward, one row per bed
// of the ward's number of beds in the ward master, each with its bed number,
// bed charge and nursing charge. Save replaces the pair's rows of BedM; a bed
// that is occupied keeps its occupant through the save.
class BedM : public ui::Form {
    Q_OBJECT
public:
    BedM();

    QComboBox* FCompany;
    QComboBox* FWard;
    QLineEdit* noofbeds;
    QLineEdit* FBedCharges;
    QLineEdit* FNursingCharges;
    QListWidget* sl;
    QListWidget* bedno;
    QListWidget* Charges;
    QListWidget* nCharges;
    QLineEdit* TbedNo;
    QLineEdit* TCharges;
    QLineEdit* TNCharges;
    QPushButton* BSave;
    QPushButton* BExit;

    void chooseCategory();  // a category picked in FCompany
    void chooseWard();      // a ward picked in FWard: builds the bed rows
    bool save();            // "&Save": true when the pair was saved

    // Each puts the text of the selected row of its list into its editor,
    // whole text selected; the focus does not move.
    void LoadBedNoEditor();
    void LoadChargeEditor();
    void LoadNursingChargeEditor();

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void loadForm();
    void enterStep(QLineEdit* editor);
    void arrowStep(QLineEdit* editor, int delta);
    void loadEditorOf(QLineEdit* editor);
    void highlightListOf(QLineEdit* editor);

    ParallelLists* rows_;
    int bedCol_ = 0, chargeCol_ = 0, nursingCol_ = 0;
    // The pair the lists were built from, as it was read when the ward was
    // chosen: the save writes only the rows the user changed since.
    QString loadedCategory_, loadedWard_;
    std::optional<ShownPair> loaded_;
};

}  // namespace masters
