#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "masters/wardm_data.h"

#include <optional>
#include <vector>

namespace masters {

class ParallelLists;

// "Ward Master": for every patient category the list of its wards, each
// with its number of beds (0 makes an out-patient ward) and its ward advance.
// One category is edited at a time in three parallel lists; Save replaces
// that category's rows of WardM.
class WardM : public ui::Form {
    Q_OBJECT
public:
    WardM();

    QComboBox* CCompany;
    QLineEdit* TCategory;
    QListWidget* ListWard;
    QListWidget* LWard;
    QListWidget* LNoofBeds;
    QListWidget* LWardAdvance;
    QLineEdit* TWard;
    QLineEdit* TNoofBeds;
    QLineEdit* TWardAdvance;
    QPushButton* NewWard;
    QPushButton* WAdd;
    QPushButton* WDel;
    QPushButton* CADD;
    QPushButton* BSave;
    QPushButton* BExit;

    void chooseCategory();     // a category picked in CCompany
    void addCategory();        // "Add Cate&gory"
    void categoryBoxLeft();    // TCategory loses the focus
    void newWard();            // "&New Ward"
    void addListedWard();      // "&Add Ward >>"
    void deleteWard();         // "&Del Ward"
    bool save();               // "&Save": true when the category was saved

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void loadLists();
    void showRow(int row, QListWidget* by);
    void stepRow(QLineEdit* editor, int delta);

    ParallelLists* rows_;
    bool leavingCategoryBox_ = false;  // guards the box's lost-focus step
    // The chosen category's wards as they were read when it was chosen: the
    // save writes only what the user changed since over the rows as they are.
    QString loadedCategory_;
    std::optional<std::vector<WardEntry>> loaded_;
};

}  // namespace masters
