/*
 * Lets an administrator add users, change a user's password or department, and edit the list of
 * rights a user holds. reload() brings the form to a blank state with no user chosen; picking a
 * name runs selectUser(), which reads the user's row and rights into shownUser_ and shownRights_.
 * Edits then live only in the controls until saveUser() or saveRights() hands them to the data
 * functions together with what was first read. A successful save reloads the form, so the user has
 * to be picked again. newUserMode_ tells a name being added from one picked in the list.
 */
#include "shell/usermaster.h"

#include "common/db/dataenv.h"
#include "common/db/names.h"
#include "common/password.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/keys.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/rights.h"
#include "common/ui/scaling.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "masters/lookups.h"
#include "schema/userdirectory.h"
#include "shell/rightcatalogue.h"
#include "shell/usermaster_data.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>


namespace shell {

namespace {

const QString UserMasterRight = QStringLiteral("User Master");
const QString DepartmentRight = QStringLiteral("Department Master");
const QString NoUserSelected = QStringLiteral("No User Selected");
// A new user must have a password: an empty password box on an existing
// user means "keep the stored one", so a blank one is never stored.
const QString BlankNewPassword = QStringLiteral("Password Cannot be Blank for a New User");


}  // namespace

// Creates every control before the event filters and connections at the end, so that no handler
// can run while a box it touches does not exist yet. The lists stay empty until onLoad().
UserMaster::UserMaster() : ui::Form(QStringLiteral("UserMaster"))
{
    setWindowTitle(QStringLiteral("User Master"));
    setTwipsSize(12100, 6600);

    auto button = [&](const QString& name, const QString& caption, int left, int top, int width) {
        QPushButton* b = control<QPushButton>(name, caption);
        ui::setTwipsGeometry(b, left, top, width, 450);
        return b;
    };

    // The user: name, password twice and department.
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("User Name"), 360, 760, 1500, 300);
    FUserName = placed<QComboBox>(1920, 720, 2880, 315, QStringLiteral("FUserName"));
    // Lies over FUserName and is shown only while a new name is typed; acceptNewName() then moves
    // the name into the combo box, where the rest of the form reads it.
    TUserName = placed<QLineEdit>(1920, 710, 2880, 315, QStringLiteral("TUserName"));
    TUserName->setMaxLength(20);
    TUserName->hide();
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Password"), 360, 1240, 1500, 300);
    FPassword = placed<QLineEdit>(1920, 1200, 1800, 315, QStringLiteral("FPassword"));
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Retype Password"), 360, 1720, 1500, 300);
    FRePassword = placed<QLineEdit>(1920, 1680, 1800, 315, QStringLiteral("FRePassword"));
    // Both boxes stop at the longest password a login takes, so that what is typed here can also
    // be typed at login.
    for (QLineEdit* box : {FPassword, FRePassword}) {
        box->setMaxLength(password::LoginLength);
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    }
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Department"), 360, 2200, 1500, 300);
    FDepartment = placed<QComboBox>(1920, 2160, 2880, 315, QStringLiteral("FDepartment"));
    BNewDept = placed<QPushButton>(4860, 2160, 435, 315, QStringLiteral("BNewDept"), QStringLiteral("<A"));
    // Stays hidden until reload() finds that the current user holds the Department Master right.
    BNewDept->hide();

    BNewUser = button(QStringLiteral("BNewUser"), QStringLiteral("&New User"), 360, 3000, 1440);
    BSavePassword = button(QStringLiteral("BSavePassword"), QStringLiteral("Save &User"), 1920, 3000, 1440);
    BCExit = button(QStringLiteral("BCExit"), QStringLiteral("Exit"), 3480, 3000, 1440);
    LNote = label(QStringLiteral("LNote"), QStringLiteral("Note:: User Name Cannot be Changed/Modified"), 360, 3720, 4800, 300);

    // The rights: the catalogue, the user's list and the buttons between them.
    UName = label(QStringLiteral("UName"), NoUserSelected, 5640, 240, 6240, 300);
    QFont bold = UName->font();
    bold.setBold(true);
    UName->setFont(bold);
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("All Rights"), 5640, 600, 2400, 300);
    LMenuMaster = placed<QListWidget>(5640, 900, 2400, 5100, QStringLiteral("LMenuMaster"));
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("User Rights"), 9480, 600, 2400, 300);
    LUserMenu = placed<QListWidget>(9480, 900, 2400, 5100, QStringLiteral("LUserMenu"));
    Badd = button(QStringLiteral("Badd"), QStringLiteral("&Add >"), 8160, 1200, 1200);
    BAllMove = button(QStringLiteral("BAllMove"), QStringLiteral("Add >>>"), 8160, 1740, 1200);
    BRemove = button(QStringLiteral("BRemove"), QStringLiteral("< &Remove"), 8160, 2280, 1200);
    BRemoveMove = button(QStringLiteral("BRemoveMove"), QStringLiteral("<<< Remove"), 8160, 2820, 1200);
    BSaveRights = button(QStringLiteral("BSaveRights"), QStringLiteral("Save &Rights"), 8160, 4860, 1200);
    BExit = button(QStringLiteral("BExit"), QStringLiteral("E&xit"), 8160, 5460, 1200);
    pairCaptions({{"Label1", FUserName}, {"Label2", FPassword}, {"Label3", FRePassword}, {"Label4", FDepartment},
                  {"Label5", LMenuMaster}, {"Label6", LUserMenu}});

    setTabOrder(FUserName, FPassword);
    setTabOrder(FPassword, FRePassword);
    setTabOrder(FRePassword, FDepartment);
    setTabOrder(FDepartment, BSavePassword);

    // TUserName is watched for losing the focus and for Enter, the other four for Enter alone; see
    // eventFilter().
    for (QWidget* w : std::initializer_list<QWidget*>{TUserName, FPassword, FRePassword, FDepartment, LMenuMaster})
        w->installEventFilter(this);

    // An index of -1 means that the selection was cleared, and there is then no user to read.
    connect(FUserName, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            selectUser();
    });
    connect(BNewUser, &QPushButton::clicked, this, [this] { newUser(); });
    connect(BSavePassword, &QPushButton::clicked, this, [this] { saveUser(); });
    connect(BSaveRights, &QPushButton::clicked, this, [this] { saveRights(); });
    connect(Badd, &QPushButton::clicked, this, [this] { addRight(); });
    connect(BAllMove, &QPushButton::clicked, this, [this] { addAllRights(); });
    connect(BRemove, &QPushButton::clicked, this, [this] { removeRight(); });
    connect(BRemoveMove, &QPushButton::clicked, this, [this] { removeAllRights(); });
    connect(BNewDept, &QPushButton::clicked, this, [this] { openDepartments(); });
    connect(BCExit, &QPushButton::clicked, this, [this] { close(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    // What is typed here belongs to the administrator who opened the window.
    ui::closeOnUserChange(this);
}

void UserMaster::onLoad()
{
    centreOnScreen();
    reload();
}

// The one way back to the blank form, used on load, before a new name and after a save. Whatever
// was typed or moved between the lists without being saved is dropped.
void UserMaster::reload()
{
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BNewUser, BSavePassword, BSaveRights, Badd, BAllMove, BRemove, BRemoveMove, BCExit, BExit});
            BNewDept->setIcon(ui::picture(QStringLiteral("Sbutton.jpg")));
        },
        [&] {
            // The flag is cleared before the box is hidden: hiding a box that has the focus makes
            // it lose it, and eventFilter() checks the name only while the flag is set.
            newUserMode_ = false;
            TUserName->move(ui::designRect(FUserName).x(), ui::designRect(FUserName).y() - ui::px(10));
            const QSignalBlocker a(FDepartment), b(FUserName);
            FDepartment->setCurrentIndex(-1);
            FUserName->setCurrentIndex(-1);
            TUserName->hide();
            BNewDept->hide();
        },
        [&] { BNewDept->setVisible(ui::hasRight(DepartmentRight)); },
        [&] {
            FPassword->clear();
            FRePassword->clear();
            LUserMenu->clear();
            // Both records of what was read go together with the controls they describe; otherwise
            // a later save would be given the previous user's row or rights as its starting point.
            shownUser_.reset();
            shownRights_.clear();
        },
        [&] { fillUsers(); },
        [&] { fillDepartments(); },
        [&] { fillCatalogue(); },
        [&] {
            // The catalogue's enabled state doubles as the permission to add rights: addRight()
            // and addAllRights() test it, and selectUser() turns it on once a stored row is found.
            LMenuMaster->setEnabled(false);
            UName->setText(NoUserSelected);
        },
    });
}

void UserMaster::fillUsers()
{
    // Filling an empty combo box makes its first entry current. Without the blocker that would run
    // selectUser() for the first user before anybody chose one; the -1 at the end then leaves none
    // selected.
    const QSignalBlocker block(FUserName);
    FUserName->clear();
    db::OpenScope r(db::D().R());
    FUserName->addItems(db::sortedIgnoringCase(users::names(*r)));
    FUserName->setCurrentIndex(-1);
}

void UserMaster::fillDepartments()
{
    const QSignalBlocker block(FDepartment);
    FDepartment->clear();
    db::OpenScope r(db::D().R());
    FDepartment->addItems(masters::departmentNames(*r, db::Listed::Sorted));
    // Undoes the automatic selection of the first entry, so that a department nobody chose is not
    // saved with a new user.
    FDepartment->setCurrentIndex(-1);
}

void UserMaster::fillCatalogue()
{
    LMenuMaster->clear();
    db::OpenScope r(db::D().R());
    // A name the catalogue holds twice is offered twice, as it is stored.
    LMenuMaster->addItems(db::sortedIgnoringCase(rightCatalogue(*r)));
}

QString UserMaster::chosenName() const
{
    return FUserName->currentIndex() >= 0 ? FUserName->currentText() : QString();
}

// Runs for a picked user and also for a name just accepted by acceptNewName(). In the second case,
// when no row is found, newUserMode_, the typed password and the department stay as they are, and
// the catalogue stays disabled as newUser() left it: a new user is saved first and given rights
// afterwards.
void UserMaster::selectUser()
{
    const QString name = chosenName();
    ui::runOnR([&](db::Connection& r) {
        const std::optional<UserRow> row = userRow(r, name);
        shownUser_ = row;
        if (row) {
            // An existing user chosen: whatever new name was being typed is dropped.
            newUserMode_ = false;
            TUserName->hide();
            // The stored password is never shown: both boxes start empty.
            FPassword->clear();
            FRePassword->clear();
            // With no equal entry nothing is selected, so that the previous
            // user's department is never saved onto this one.
            FDepartment->setCurrentIndex(
                FDepartment->findText(row->department, Qt::MatchExactly | Qt::MatchCaseSensitive));
            LMenuMaster->setEnabled(true);
        }
        const QStringList rights = userRights(r, name);
        LUserMenu->clear();
        LUserMenu->addItems(rights);
        // Keeps the rights as they were read, while the list box is edited. If A and B were read
        // and B is then removed, saveRights() passes A and B as the starting point and A as the
        // wanted list.
        shownRights_ = rights;
        UName->setText(name);
    });
}

void UserMaster::newUser()
{
    // Has to come first, since reload() clears newUserMode_ and hides the box that the following
    // lines set and show.
    reload();
    newUserMode_ = true;
    TUserName->clear();
    // Covers the combo box exactly, undoing the small upward shift that reload() gave it; raise()
    // then puts it on top.
    TUserName->setGeometry(ui::designRect(FUserName));
    TUserName->show();
    TUserName->raise();
    TUserName->setFocus();
}

// Takes the typed name into the user list. False means only that the name is a duplicate; true
// also covers a hidden box, an empty one and a call made during a check, so it does not prove that
// a name was added.
bool UserMaster::acceptNewName()
{
    if (checkingName_ || TUserName->isHidden())
        return true;
    const QString name = rt::trimBlanks(TUserName->text());
    if (name.isEmpty())
        return true;  // nothing typed yet; Save User then finds no name
    // The message box, and hiding the text box, can take the focus from TUserName, which leads
    // through eventFilter() back into this method. The flag makes that inner call return at once
    // instead of checking and reporting twice.
    checkingName_ = true;
    bool accepted = false;
    // The comparison respects case, so "Ravi" is not a duplicate of "ravi" here. It covers the
    // names read at the last reload; the save reports a duplicate of its own.
    if (FUserName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        ui::msgBox(QStringLiteral("Duplicate User - Cannot Add"));
        TUserName->clear();
        TUserName->setFocus();
    } else {
        QStringList listed;
        for (int i = 0; i < FUserName->count(); ++i)
            listed << FUserName->itemText(i);
        const int at = int(db::sortedPosition(listed, name));
        {
            // Keeps the insertion from signalling by itself, so that selectUser() is left to the
            // index change below, when the list is complete.
            const QSignalBlocker block(FUserName);
            FUserName->insertItem(at, name);
        }
        FUserName->setCurrentIndex(at);  // selects it, as a click would
        TUserName->hide();
        accepted = true;
    }
    checkingName_ = false;
    return accepted;
}

// Returns true only after the save has run and the form is reloaded. A refusal over the password,
// or a failed database call, keeps what was typed so that it can be corrected; a missing name, a
// declined confirmation or a duplicate found by the save clears the form.
bool UserMaster::saveUser()
{
    if (!ui::rightAssigned(UserMasterRight))
        return false;
    // A name still in the new-name box is checked as if the box had been left.
    if (newUserMode_ && !TUserName->isHidden() && !acceptNewName())
        return false;
    if (FPassword->text() != FRePassword->text()) {
        ui::msgBox(QStringLiteral("Retype Password"));
        return false;
    }
    const QString name = chosenName();
    const QString typed = FPassword->text();
    const QString department = FDepartment->currentIndex() >= 0 ? FDepartment->currentText() : QStringLiteral("");

    bool save = true;
    if (name.isEmpty()) {
        ui::msgBox(QStringLiteral("User Name Cannot be Blank"));
        save = false;
    } else {
        // A user shown from its row keeps the stored password; the save
        // itself says when that row has gone meanwhile.
        if (typed.isEmpty() && !shownUser_) {
            // Without a shown row the name is looked up, and a blank password is refused only if
            // it has no row. A name stored by someone else in the meantime passes on to the save,
            // whose outcome settles it.
            bool exists = false;
            if (!ui::runOnR([&](db::Connection& r) {
                    exists = userDepartment(r, name).has_value();
                }))
                return false;
            if (!exists) {
                ui::msgBox(BlankNewPassword);
                FPassword->setFocus();
                return false;
            }
        }
        // Only a new user is confirmed; changes to an existing one are saved without a question.
        if (newUserMode_ && ui::msgBox(QStringLiteral("Save User ::") + name, ui::Buttons::OkCancel) != ui::Answer::Ok)
            save = false;
    }
    if (!save) {
        ui::msgBox(QStringLiteral("Error : Not Saved"));
        FPassword->setFocus();
        reload();
        return false;
    }

    UserSave outcome = UserSave::Saved;
    const bool ran = ui::runOnR([&](db::Connection& r) {
        // A user picked from the list is saved against the row that was shown, so that the save
        // can tell what it started from; otherwise the overload taking the new-user flag is used.
        // The shell:: prefix is required, because this method's own name hides the free functions.
        outcome = !newUserMode_ && shownUser_ ? shell::saveUser(r, name, typed, department, *shownUser_)
                                              : shell::saveUser(r, name, typed, department, newUserMode_);
    });
    if (!ran)
        return false;  // reported; the form keeps what was typed
    // Reloading also reads the user names again, so that the list can show the one that was in the
    // way.
    if (outcome == UserSave::Duplicate) {
        ui::msgBox(QStringLiteral("Duplicate User - Cannot Add"));
        reload();
        return false;
    }
    if (outcome == UserSave::BlankPassword || outcome == UserSave::TooLong) {
        ui::msgBox(outcome == UserSave::TooLong ? password::loginLengthRefusal(typed) : BlankNewPassword);
        FPassword->setFocus();
        return false;
    }
    reload();
    return true;
}

// Hands over the rights as first read, the list as it now stands, and whether a user row was
// shown. A failed save skips the reload, so the edited list remains and can be saved again.
bool UserMaster::saveRights()
{
    if (!ui::rightAssigned(UserMasterRight))
        return false;
    const QString name = chosenName();
    if (name.isEmpty()) {
        ui::msgBox(QStringLiteral("Select the User and Click Save"));
        reload();
        return false;
    }
    QStringList rights;
    for (int i = 0; i < LUserMenu->count(); ++i)
        rights << LUserMenu->item(i)->text();
    const bool saved = ui::runOnR([&](db::Connection& r) {
        saveUserRights(r, name, shownRights_, rights, shownUser_.has_value());
    });
    if (saved)
        reload();
    return saved;
}

// The button itself stays enabled without a user, so the test of the catalogue is what stops the
// addition. Nothing is stored before saveRights().
void UserMaster::addRight()
{
    if (!LMenuMaster->isEnabled())
        return;
    if (const QListWidgetItem* item = ui::pickedEntry(LMenuMaster))
        LUserMenu->addItem(item->text());
}

void UserMaster::addAllRights()
{
    if (!LMenuMaster->isEnabled()) {
        ui::msgBox(QStringLiteral("Select User Name to give Rights"));
        return;
    }
    for (int i = 0; i < LMenuMaster->count(); ++i)
        LUserMenu->addItem(LMenuMaster->item(i)->text());
}

void UserMaster::removeRight()
{
    // takeItem() gives up the list's ownership of the entry, so it has to be deleted here.
    if (QListWidgetItem* item = ui::pickedEntry(LUserMenu))
        delete LUserMenu->takeItem(LUserMenu->row(item));
    LUserMenu->setFocus();
    if (LUserMenu->count())
        LUserMenu->setCurrentRow(0);
}

// Empties only the list on the screen; shownRights_ keeps what was read, and a following
// saveRights() passes it with an empty wanted list.
void UserMaster::removeAllRights()
{
    LUserMenu->clear();
}

void UserMaster::openDepartments()
{
    // The right may have been withdrawn by a new login since the form loaded.
    if (!ui::hasRight(DepartmentRight)) {
        BNewDept->hide();
        return;
    }
    if (ui::forms().has(QStringLiteral("DepartmentM")))
        ui::forms().show(QStringLiteral("DepartmentM"));
}

// Checks a new name when its box is left, and lets Enter walk through the fields. Enter in
// TUserName needs no check of its own: moving the focus to FPassword makes the box lose it, which
// comes back here as FocusOut.
bool UserMaster::eventFilter(QObject* o, QEvent* e)
{
    if (o == TUserName && e->type() == QEvent::FocusOut) {
        if (newUserMode_ && ui::leavesBox(o, e))
            acceptNewName();
        // Not consumed, so that the line edit still does its own work on losing the focus.
        return false;
    }
    if (!ui::isPlainEnter(e))
        return ui::Form::eventFilter(o, e);
    if (o == TUserName)
        FPassword->setFocus();
    else if (o == FPassword)
        FRePassword->setFocus();
    else if (o == FRePassword)
        FDepartment->setFocus();
    else if (o == FDepartment)
        BSavePassword->setFocus();
    else if (o == LMenuMaster) {
        // Goes through the button, so that Enter and a click add a right by the same path. The
        // selection then moves down, and repeated Enter adds consecutive rights: with 10 entries,
        // row 4 leads to row 5, while on row 9 the next would be 10 and the selection stays.
        Badd->click();
        const int next = LMenuMaster->currentRow() + 1;
        if (next < LMenuMaster->count())
            LMenuMaster->setCurrentRow(next);
    } else {
        return ui::Form::eventFilter(o, e);
    }
    return true;
}

}  // namespace shell
