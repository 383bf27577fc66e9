#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "shell/usermaster_data.h"

#include <QStringList>

#include <optional>

namespace shell {

// "User Master": the users who may log in, each with a password and a
// department, and the right names granted to each. A user's name is never
// changed and no user is deleted; a save replaces the user's current row
// (or rows of rights) and keeps the old ones as history.
class UserMaster : public ui::Form {
    Q_OBJECT
public:
    UserMaster();

    QLabel* Label1;       // "User Name"
    QComboBox* FUserName;
    QLineEdit* TUserName;  // the name of a new user, laid over FUserName
    QLabel* Label2;       // "Password"
    QLineEdit* FPassword;
    QLabel* Label3;       // "Retype Password"
    QLineEdit* FRePassword;
    QLabel* Label4;       // "Department"
    QComboBox* FDepartment;
    QPushButton* BNewDept;
    QLabel* LNote;
    QLabel* UName;
    QLabel* Label5;  // "All Rights"
    QListWidget* LMenuMaster;
    QLabel* Label6;  // "User Rights"
    QListWidget* LUserMenu;
    QPushButton* BNewUser;
    QPushButton* BSavePassword;
    QPushButton* BSaveRights;
    QPushButton* Badd;
    QPushButton* BAllMove;
    QPushButton* BRemove;
    QPushButton* BRemoveMove;
    QPushButton* BCExit;
    QPushButton* BExit;

    bool newUserMode() const { return newUserMode_; }

    void reload();          // the load, run again after the saves and by New User
    void selectUser();      // a user chosen in FUserName
    void newUser();         // "&New User"
    bool acceptNewName();   // TUserName left: false when the name was refused
    bool saveUser();        // "Save &User": true when the row was written
    bool saveRights();      // "Save &Rights": true when the rows were written
    void addRight();        // "&Add >"
    void addAllRights();    // "Add >>>"
    void removeRight();     // "< &Remove"
    void removeAllRights(); // "<<< Remove"
    void openDepartments(); // "<A"

protected:
    void onLoad() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString chosenName() const;
    void fillUsers();
    void fillDepartments();
    void fillCatalogue();

    bool newUserMode_ = false;
    bool checkingName_ = false;
    // What the chosen user's row and rights held when the user was chosen:
    // the saves write over them only this screen's own changes.
    std::optional<UserRow> shownUser_;
    QStringList shownRights_;
};

}  // namespace shell
