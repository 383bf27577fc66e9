#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"

#include <functional>

namespace db {
class Connection;
}

namespace shell {

// "Menu Master": the catalogue of right names that the user master offers
// for granting. Adding or deleting a name needs the installation's master
// password typed into the authorisation box.
class MenuMaster : public ui::Form {
    Q_OBJECT
public:
    MenuMaster();

    QLabel* Label1;  // "Menu List"
    QListWidget* LMenu;
    QLabel* Label2;  // "Authorisation"
    QLineEdit* ACode;
    QLabel* Label3;  // "Menu Name"
    QLineEdit* FName;
    QLabel* Label4;  // "Remarks"
    QLineEdit* FRemarks;
    QPushButton* BSave;
    QPushButton* BDelete;
    QPushButton* BExit;

    void reload();  // the load, run again after every Save and Delete
    bool save();    // "&Save": true when the name was added
    bool remove();  // "&Delete": true when the name was deleted

protected:
    void onLoad() override;

private:
    bool authorised() const;
    // The list filled with the catalogue as it is now.
    void listCatalogue(db::Connection& r);
    // The remarks of each entry of the list that bears the name (blanks
    // around it ignored), as the list read them.
    QStringList listedRemarks(const QString& name) const;
    // Runs a save of the catalogue on R; when another workstation changed
    // the name meanwhile, the refusal is said and the list shows the
    // catalogue as it is now, with the boxes as typed.
    bool runListedSave(const std::function<void(db::Connection&)>& save);
};

}  // namespace shell
