/*
 * Shows the catalogue of right names and adds or deletes names in it. Loading fills the list, and
 * each entry carries its remarks unseen, so the list doubles as the record of what this desk last
 * read. Save and delete check the user's right, then the master password, then pass the remarks
 * listed under the name to the catalogue functions, which compare them with the database's rows. A
 * write that goes through reloads the form; one that fails leaves the boxes as typed.
 */
#include "shell/menumaster.h"

#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/runtime.h"
#include "common/ui/formsetup.h"
#include "common/ui/lists.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "schema/masterpassword.h"
#include "shell/menumaster_data.h"
#include "shell/rightcatalogue.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace shell {

namespace {
const QString MenuMasterRight = QStringLiteral("Menu Master");
}  // namespace

MenuMaster::MenuMaster() : ui::Form(QStringLiteral("MenuMaster"))
{
    setWindowTitle(QStringLiteral("Menu Master"));
    setTwipsSize(8400, 5400);

    // The call is qualified because inside this initialiser the bare name label means the lambda
    // itself.
    auto label = [&](const QString& name, const QString& caption, int left, int top) {
        return ui::Form::label(name, caption, left, top, 1440, 300);
    };
    auto box = [&](const QString& name, int top) {
        QLineEdit* b = control<QLineEdit>(name);
        ui::setTwipsGeometry(b, 5640, top, 2520, 315);
        return b;
    };
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Menu List"), 240, 240);
    LMenu = placed<QListWidget>(240, 540, 3600, 4440, QStringLiteral("LMenu"));
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Authorisation"), 4080, 600);
    ACode = box(QStringLiteral("ACode"), 540);
    ACode->setEchoMode(QLineEdit::Password);  // as the login's password box
    ACode->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Menu Name"), 4080, 1200);
    FName = box(QStringLiteral("FName"), 1140);
    FName->setMaxLength(39);
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Remarks"), 4080, 1800);
    FRemarks = box(QStringLiteral("FRemarks"), 1740);
    FRemarks->setMaxLength(39);

    // Three buttons of 1200 with gaps of 240 run from 4080 to 8160, where the text boxes also end
    // (5640 + 2520), leaving 240 to the form's edge.
    auto button = [&](const QString& name, const QString& caption, int left) {
        QPushButton* b = control<QPushButton>(name, caption);
        ui::setTwipsGeometry(b, left, 3000, 1200, 450);
        return b;
    };
    BSave = button(QStringLiteral("BSave"), QStringLiteral("&Save"), 4080);
    BDelete = button(QStringLiteral("BDelete"), QStringLiteral("&Delete"), 5520);
    BExit = button(QStringLiteral("BExit"), QStringLiteral("E&xit"), 6960);
    pairCaptions({{"Label1", LMenu}, {"Label2", ACode}, {"Label3", FName}, {"Label4", FRemarks}});

    setTabOrder(ACode, FName);
    setTabOrder(FName, FRemarks);
    setTabOrder(FRemarks, BSave);

    connect(BSave, &QPushButton::clicked, this, [this] { save(); });
    connect(BDelete, &QPushButton::clicked, this, [this] { remove(); });
    connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    // The authorisation typed here belongs to the user who opened the window.
    ui::closeOnUserChange(this);
}

void MenuMaster::onLoad()
{
    centreOnScreen();
    reload();
}

// The list is cleared before it is filled, since listCatalogue only appends. ACode is not emptied,
// so a code typed once serves the next save too, which checks it again.
void MenuMaster::reload()
{
    ui::runLoadSteps({
        [&] {
            ui::showPlainPictures(this, {BSave, BDelete, BExit});
            FName->clear();
            FRemarks->clear();
        },
        [&] { LMenu->clear(); },
        ui::onR([&](db::Connection& r) { listCatalogue(r); }),
        [&] { ui::msgBox(QStringLiteral("Enter the Authorised code to unlock Menu master")); },
    });
}

bool MenuMaster::authorised() const
{
    // An installation without a master password unlocks nothing, nor does
    // a database that cannot be asked.
    try {
        db::OpenScope r(db::D().R());
        // The wait comes first: while it lasts, its message is shown and the typed code is not
        // compared.
        if (const QString wait = schema::masterPasswordWait(*r); !wait.isEmpty()) {
            ui::msgBox(wait);
            return false;
        }
        return schema::isMasterPassword(*r, ACode->text());
    } catch (const db::DbError&) {
        return false;
    }
}

void MenuMaster::listCatalogue(db::Connection& r)
{
    // Each entry keeps its listing's remarks, which the list does not show:
    // a save tells the listings of one name apart by them.
    for (const RightListing& l : rightListings(r)) {
        // Giving LMenu as the parent appends the entry and makes the list its owner, so clearing
        // the list deletes it.
        auto* item = new QListWidgetItem(l.name, LMenu);
        item->setData(Qt::UserRole, l.remarks);
    }
}

// With "Stock" listed twice, remarks "a" and "b", the name " Stock " gives both; an unlisted name
// gives an empty list, so rows found under it count as added elsewhere.
QStringList MenuMaster::listedRemarks(const QString& name) const
{
    const QString trimmed = rt::trimBlanks(name);
    QStringList remarks;
    for (int i = 0; i < LMenu->count(); ++i)
        if (LMenu->item(i)->text() == trimmed)
            remarks << LMenu->item(i)->data(Qt::UserRole).toString();
    return remarks;
}

bool MenuMaster::runListedSave(const std::function<void(db::Connection&)>& save)
{
    bool refused = false;
    const bool ran = ui::runOnR([&](db::Connection& r) {
        try {
            save(r);
        } catch (const db::ChangedElsewhere&) {
            // Noted here because the caller gets back only a bool, which does not tell this
            // refusal from other failures.
            refused = true;
            throw;  // said in its own words by the handler
        }
    });
    // The list shows the catalogue as it is now; what was typed stays.
    if (refused)
        ui::runLoadSteps({[&] { LMenu->clear(); }, ui::onR([&](db::Connection& r) { listCatalogue(r); })});
    return ran;
}

bool MenuMaster::save()
{
    if (!ui::rightAssigned(MenuMasterRight))
        return false;
    bool added = false;
    // A blank name or a refused code skips the write but still reaches the reload below, which
    // empties the name and remarks.
    if (!rt::trimBlanks(FName->text()).isEmpty() && authorised()) {
        const QStringList listed = listedRemarks(FName->text());
        // True means the save went through, even where addRightName inserted no row because
        // another workstation had added the same name and remarks.
        added = runListedSave([&](db::Connection& r) { addRightName(r, FName->text(), FRemarks->text(), listed); });
        if (!added)
            return false;  // reported; the form keeps what was typed
    }
    reload();
    FName->setFocus();
    return added;
}

bool MenuMaster::remove()
{
    if (!ui::rightAssigned(MenuMasterRight))
        return false;
    const QListWidgetItem* item = ui::pickedEntry(LMenu);
    bool removed = false;
    if (item && authorised()) {
        const QString name = item->text();
        // Every listing of the picked name goes, not just the picked one: with remarks "a" and "b"
        // listed, both rows are removed. The item must not be used after runListedSave, which may
        // clear the list.
        const QStringList listed = listedRemarks(name);
        removed = runListedSave([&](db::Connection& r) { removeRightName(r, name, listed); });
        if (!removed)
            return false;
    }
    reload();
    return removed;
}

}  // namespace shell
