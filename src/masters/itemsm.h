#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "masters/itemsm_data.h"

#include <QDateTime>
#include <optional>

namespace masters {

// The stock items master: one current row per item name with its batch,
// prices, quantity purchased and issued, expiry, unit and category; units
// and categories are added on the spot. Stock on hand is shown, never stored.
class ItemsM : public ui::Form {
    Q_OBJECT
public:
    ItemsM();

    QComboBox* FName;
    QLineEdit* FBatchNo;
    QComboBox* FUnits;
    QPushButton* BUnitAdd;
    QLineEdit* FExpiry;
    QComboBox* FCategory;
    QPushButton* BCategoryAdd;
    QLineEdit* FSPrice;
    QLineEdit* FPPrice;
    QLineEdit* FPurchase;
    QLineEdit* FIssue;
    QLabel* FStock;
    QPushButton* BSave;
    QPushButton* BRefresh;
    QPushButton* BExit;
    QFrame* FrameUnits;
    QLineEdit* FFUnits;
    QFrame* FrameCategory;
    QLineEdit* FFCategory;

    void ResetItemsForm();
    void loadItem();      // a name chosen from the list
    bool save();          // "&Save": true when the item was written
    void clear();         // "&Clear"
    bool addUnit();       // Enter in FFUnits
    bool addCategory();   // Enter in FFCategory

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void resetNow();
    void relistNames();
    void showStock(bool blankAfterColon);
    bool addLookup(bool units);

    // The item the boxes were loaded from, as it was read then: the save
    // compares it with the row as it is when saved.
    QString loadedName_;
    std::optional<items::Item> loaded_;
};

}  // namespace masters
