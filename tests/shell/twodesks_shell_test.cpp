// Two workstations on the user master and the menu master: desk A is the
// screen under test, desk B another workstation that commits its change
// through the same plain saves while A still shows what it loaded. A save
// writes only over what its screen showed: a right withdrawn elsewhere
// stays withdrawn, a user changed or retired elsewhere refuses the save in
// words, a right name is neither added twice nor removed twice.
#include "support/schemadb.h"
#include "support/seconddesk.h"

#include "common/db/asshown.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "shell/menumaster.h"
#include "shell/menumaster_data.h"
#include "shell/usermaster.h"
#include "shell/usermaster_data.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

const QDate Earlier(2026, 12, 1);
const QString Master = QStringLiteral("Open9");
const QString Locked = QStringLiteral("Enter the Authorised code to unlock Menu master");
const QString PharmacyBilling = QStringLiteral("Pharmacy Billing");
const QString MailBox = QStringLiteral("Mail Box");
const QString WardMaster = QStringLiteral("Ward Master");
const QString BedMaster = QStringLiteral("Bed Master");

QString changed(const QString& what, const QString& changes, const QString& reload)
{
    return QStringLiteral("Another workstation changed %1 since this screen was loaded (%2). Nothing was saved: %3.")
        .arg(what, changes, reload);
}

QString nurseChanged(const QString& changes)
{
    return changed(QStringLiteral("the user nurse1"), changes, QStringLiteral("choose the user again to load what is stored now"));
}

// nurse1's current rights, in the order they are granted.
QStringList nurseRights()
{
    return rowsOf(QStringLiteral("select trim(Name) from UserMenuM where Active = 'T' and UserName = 'nurse1' order by ICode"));
}

QStringList nurseRows()
{
    return rowsOf(QStringLiteral("select trim(Department) from UserMaster where Active = 'T' and Name = 'nurse1'"));
}

// nurse1 as every case finds her: in Nursing, holding Pharmacy Billing and Mail Box.
void seedNurse()
{
    exec(QStringLiteral("delete from UserMaster where Name = 'nurse1'"));
    exec(QStringLiteral("delete from UserMenuM where UserName = 'nurse1'"));
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, 'nurse1', ?, '', 'Nursing', ?, ?, ?)"),
         {tst::digestOf(QStringLiteral("Secret#20")), Earlier, Earlier, Earlier});
    int i = 0;
    for (const QString& r : {PharmacyBilling, MailBox})
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', ?, 'nurse1', ?, ?, 'T', 'T', ?)"), {i++, r, r, Earlier});
}

int catalogueRows(const QString& name)
{
    return scalar(QStringLiteral("select count(*) from MenuM where Active = 'T' and trim(Name) = ?"), {name}).toInt();
}

class TwoDesksShell : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        if (!ui::forms().has(QStringLiteral("UserMaster")))
            ui::forms().add<shell::UserMaster>(QStringLiteral("UserMaster"));
        if (!ui::forms().has(QStringLiteral("MenuMaster")))
            ui::forms().add<shell::MenuMaster>(QStringLiteral("MenuMaster"));
        for (const char* d : {"Pharmacy", "Nursing", "Cardiology"})
            exec(QStringLiteral("insert into DepartmentM values ('T', 'INS', 1, ?, '', '', 0, 0, 'Doctor', ?)"),
                 {QString::fromLatin1(d), Earlier});
        tst::setMasterPassword(Master);
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("User Master"), QStringLiteral("Menu Master")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    template <class T>
    static T* open(const char* name)
    {
        auto* f = dynamic_cast<T*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }
    // User Master open with nurse1 chosen, as the administrator picks her.
    static shell::UserMaster* nurseOnUserMaster()
    {
        auto* f = open<shell::UserMaster>("UserMaster");
        f->FUserName->setCurrentIndex(f->FUserName->findText(QStringLiteral("nurse1")));
        return f;
    }
    static void pick(QListWidget* l, const QString& text)
    {
        const auto found = l->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        l->setCurrentItem(found.first());
    }
    static void addRight(shell::UserMaster* f, const QString& right)
    {
        pick(f->LMenuMaster, right);
        QTest::mouseClick(f->Badd, Qt::LeftButton);
    }
    static void removeRight(shell::UserMaster* f, const QString& right)
    {
        pick(f->LUserMenu, right);
        QTest::mouseClick(f->BRemove, Qt::LeftButton);
    }
    static void typePasswords(shell::UserMaster* f, const QString& pw)
    {
        for (QLineEdit* box : {f->FPassword, f->FRePassword}) {
            box->clear();
            QTest::keyClicks(box, pw);
        }
    }

    void unload()
    {
        ui::forms().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// What desk B does to nurse1 while desk A has her on its User Master.
using DeskB = std::function<void(db::Connection&)>;

// B's User Master, on which nurse1 was chosen as A chose her: its save of
// the rights it showed, edited.
DeskB rightsSavedOnB(const QStringList& edited)
{
    return [edited](db::Connection& c) {
        shell::saveUserRights(c, QStringLiteral("nurse1"), shell::userRights(c, QStringLiteral("nurse1")), edited, true);
    };
}

DeskB userSavedOnB(const QString& typed, const QString& department)
{
    return [typed, department](db::Connection& c) {
        const std::optional<shell::UserRow> shown = shell::userRow(c, QStringLiteral("nurse1"));
        ASSERT_TRUE(shown);
        ASSERT_EQ(shell::saveUser(c, QStringLiteral("nurse1"), typed, department, *shown), shell::UserSave::Saved);
    };
}

// Nobody deletes a user on the screens; a retired one has no current row.
void nurseRetired(db::Connection& c)
{
    c.execute(QStringLiteral("update UserMaster set Active = 'F' where Active = 'T' and Name = 'nurse1'"));
}

TEST_P(TwoDesksShell, SaveRightsChangesOnlyTheRightsThisScreenAddedOrRemoved)
{
    struct Case {
        const char* what;
        DeskB meanwhile;  // nothing: one workstation
        std::function<void(shell::UserMaster*)> edit;
        QStringList rights;  // nurse1's after A's save, in order
        QString told;        // what A is told (nothing when saved)
    };
    const auto adds = [](const QString& right) { return [right](shell::UserMaster* f) { addRight(f, right); }; };
    const Case cases[] = {
        {"one workstation", nullptr, adds(WardMaster), {PharmacyBilling, MailBox, WardMaster}, {}},
        {"a right withdrawn elsewhere stays withdrawn", rightsSavedOnB({MailBox}), adds(WardMaster),
         {MailBox, WardMaster}, {}},
        {"a right granted elsewhere stays granted, after this screen's list", rightsSavedOnB({PharmacyBilling, MailBox, BedMaster}),
         [](shell::UserMaster* f) { removeRight(f, MailBox); }, {PharmacyBilling, BedMaster}, {}},
        {"a right granted on both is granted once", rightsSavedOnB({PharmacyBilling, MailBox, WardMaster}), adds(WardMaster),
         {PharmacyBilling, MailBox, WardMaster}, {}},
        {"a right withdrawn on both stays withdrawn", rightsSavedOnB({MailBox}),
         [](shell::UserMaster* f) { removeRight(f, PharmacyBilling); }, {MailBox}, {}},
        {"a user retired meanwhile is said", nurseRetired, adds(WardMaster), {PharmacyBilling, MailBox},
         nurseChanged(QStringLiteral("the user: \"nurse1\" on this screen, none now"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seedNurse();
        shell::UserMaster* f = nurseOnUserMaster();
        ASSERT_TRUE(f->LMenuMaster->isEnabled());
        ASSERT_EQ(tst::itemsOf(f->LUserMenu), (QStringList{PharmacyBilling, MailBox}));
        if (c.meanwhile)
            tst::SecondDesk(connectionString()).run(c.meanwhile);
        c.edit(f);
        const QStringList onScreen = tst::itemsOf(f->LUserMenu);
        ui::script::clearShown();
        QTest::mouseClick(f->BSaveRights, Qt::LeftButton);
        EXPECT_EQ(nurseRights(), c.rights);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(f->UName->text(), QStringLiteral("No User Selected"));  // saved and reloaded
        } else {
            EXPECT_EQ(ui::script::shown(), QStringList{c.told});
            // The screen keeps what the administrator set.
            EXPECT_EQ(f->UName->text(), QStringLiteral("nurse1"));
            EXPECT_EQ(tst::itemsOf(f->LUserMenu), onScreen);
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMenuM where Active = 'P'")).toInt(), 0);
        unload();
    }
}

// A user shown without rights is a list loaded empty: a right granted
// elsewhere meanwhile stays granted beside the one granted here.
TEST_P(TwoDesksShell, RightsLoadedEmptyKeepWhatWasGrantedElsewhere)
{
    const struct {
        const char* what;
        QStringList theirs;  // granted on desk B meanwhile
        QStringList rights;  // nurse1's after A's save, in order
    } cases[] = {
        {"another right granted elsewhere", {MailBox}, {WardMaster, MailBox}},
        {"the same right granted on both", {WardMaster}, {WardMaster}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seedNurse();
        exec(QStringLiteral("delete from UserMenuM where UserName = 'nurse1'"));
        shell::UserMaster* f = nurseOnUserMaster();
        ASSERT_EQ(tst::itemsOf(f->LUserMenu), QStringList{});
        tst::SecondDesk(connectionString()).run(rightsSavedOnB(c.theirs));
        addRight(f, WardMaster);
        ui::script::clearShown();
        QTest::mouseClick(f->BSaveRights, Qt::LeftButton);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(nurseRights(), c.rights);
        unload();
    }
}

TEST_P(TwoDesksShell, SaveUserWritesOnlyOverTheRowThisScreenShowed)
{
    struct Case {
        const char* what;
        DeskB meanwhile;
        QString typed;       // A's new password, or none
        QStringList stored;  // nurse1's current department after A's save
        QString told;
    };
    const Case cases[] = {
        {"one workstation", nullptr, {}, {"Cardiology"}, {}},
        {"the department changed elsewhere", userSavedOnB({}, QStringLiteral("Pharmacy")), {}, {"Pharmacy"},
         nurseChanged(QStringLiteral("the department: \"Nursing\" on this screen, \"Pharmacy\" now"))},
        {"the password changed elsewhere", userSavedOnB(QStringLiteral("Other#2"), QStringLiteral("Nursing")),
         QStringLiteral("Mine#3"), {"Nursing"},
         nurseChanged(QStringLiteral("the password: \"as loaded\" on this screen, \"changed\" now"))},
        {"the user retired meanwhile", nurseRetired, QStringLiteral("Mine#3"), {},
         nurseChanged(QStringLiteral("the user: \"nurse1\" on this screen, none now"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seedNurse();
        shell::UserMaster* f = nurseOnUserMaster();
        ASSERT_EQ(f->FDepartment->currentText(), QStringLiteral("Nursing"));
        if (c.meanwhile)
            tst::SecondDesk(connectionString()).run(c.meanwhile);
        f->FDepartment->setCurrentIndex(f->FDepartment->findText(QStringLiteral("Cardiology")));
        typePasswords(f, c.typed);
        ui::script::clearShown();
        QTest::mouseClick(f->BSavePassword, Qt::LeftButton);
        EXPECT_EQ(nurseRows(), c.stored);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_EQ(ui::script::shown(), QStringList{c.told});
            EXPECT_EQ(f->UName->text(), QStringLiteral("nurse1"));
            EXPECT_EQ(f->FDepartment->currentText(), QStringLiteral("Cardiology"));
            EXPECT_EQ(f->FPassword->text(), c.typed);
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from UserMaster where Active = 'P'")).toInt(), 0);
        unload();
    }
}

// Chosen again after a refusal, the user's row as stored now saves.
TEST_P(TwoDesksShell, ChoosingTheUserAgainAfterARefusalSaves)
{
    seedNurse();
    shell::UserMaster* f = nurseOnUserMaster();
    tst::SecondDesk(connectionString()).run(userSavedOnB({}, QStringLiteral("Pharmacy")));
    tst::SecondDesk(connectionString()).run(rightsSavedOnB({MailBox}));
    f->FDepartment->setCurrentIndex(f->FDepartment->findText(QStringLiteral("Cardiology")));
    QTest::mouseClick(f->BSavePassword, Qt::LeftButton);
    ASSERT_EQ(nurseRows(), QStringList{"Pharmacy"});

    f->FUserName->setCurrentIndex(f->FUserName->findText(QStringLiteral("su")));
    f->FUserName->setCurrentIndex(f->FUserName->findText(QStringLiteral("nurse1")));
    EXPECT_EQ(f->FDepartment->currentText(), QStringLiteral("Pharmacy"));
    EXPECT_EQ(tst::itemsOf(f->LUserMenu), QStringList{MailBox});
    f->FDepartment->setCurrentIndex(f->FDepartment->findText(QStringLiteral("Cardiology")));
    ui::script::clearShown();
    QTest::mouseClick(f->BSavePassword, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(nurseRows(), QStringList{"Cardiology"});
}

// Each listing of a name is one row of the catalogue: a save acts on the
// listings its list showed, and leaves those another workstation added or
// removed meanwhile as that workstation left them.
TEST_P(TwoDesksShell, MenuMasterActsOnTheListingsItsListShowed)
{
    const QString night = QStringLiteral("Night Round");
    const QString doctorList = QStringLiteral("Doctor List");
    struct Case {
        const char* what;
        DeskB meanwhile;
        bool add;  // Save of `name`, or Delete of it
        QString name;
        int rows;  // the catalogue's current rows of the name afterwards
        QString told;
    };
    const Case cases[] = {
        {"a name added on one workstation", nullptr, true, night, 1, Locked},
        // The same listing added on two workstations at once is one listing
        // (a name is listed twice only when saved again over its listing);
        // with another remark on each, the later save is refused, not the
        // remark typed here left unsaid.
        {"a name added on two workstations at once is listed once",
         [night](db::Connection& c) { shell::addRightName(c, night, QStringLiteral("night duty"), {}); }, true, night,
         1, Locked},
        {"a name added on two workstations with other remarks is refused",
         [night](db::Connection& c) { shell::addRightName(c, night, QString(), {}); }, true, night, 1,
         QStringLiteral("Another workstation changed the right name Night Round since this screen was loaded (the "
                        "right name Night Round: none on this screen, listed now with no remarks). Nothing was saved: "
                        "the list now shows the catalogue as it is.")},
        {"a name removed on one workstation", nullptr, false, doctorList, 0, Locked},
        {"a name removed on both is removed",
         [doctorList](db::Connection& c) { shell::removeRightName(c, doctorList, {QString()}); }, false, doctorList, 0, Locked},
        {"a listing added elsewhere meanwhile is not removed unseen",
         [doctorList](db::Connection& c) { shell::addRightName(c, doctorList, QString(), {QString()}); }, false, doctorList, 1,
         Locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The catalogue lists Doctor List once, and no Night Round.
        exec(QStringLiteral("delete from MenuM where trim(Name) in (?, ?)"), {night, doctorList});
        exec(QStringLiteral("insert into MenuM values ('T', 'INS', 1, ?, 'T', 'T', '', ?)"), {doctorList, Earlier});
        auto* f = open<shell::MenuMaster>("MenuMaster");
        f->ACode->setFocus();
        QTest::keyClicks(f->ACode, Master);
        if (c.add) {
            QTest::keyClicks(f->FName, c.name);
            QTest::keyClicks(f->FRemarks, QStringLiteral("night duty"));
        } else {
            pick(f->LMenu, c.name);
        }
        if (c.meanwhile)
            tst::SecondDesk(connectionString()).run(c.meanwhile);
        ui::script::clearShown();
        QTest::mouseClick(c.add ? f->BSave : f->BDelete, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), QStringList{c.told});
        EXPECT_EQ(catalogueRows(c.name), c.rows);
        if (c.told != Locked) {
            // What was typed stays; the list shows the catalogue as it is now.
            EXPECT_EQ(f->ACode->text(), Master);
            EXPECT_EQ(f->FName->text(), c.add ? c.name : QString());
            EXPECT_EQ(tst::itemsOf(f->LMenu).count(c.name), c.rows);
        }
        unload();
    }
}

// A name added here is compared with the listings another desk added since
// the list was loaded, never with one the list showed: Billing listed with
// the remarks R, another desk adds Billing with Q, this desk (loaded
// before) adds Billing with R: refused, the other desk's listing kept.
TEST_P(TwoDesksShell, MenuMasterComparesANameWithTheListingsAddedSinceItsListWasLoaded)
{
    const QString billing = QStringLiteral("Billing");
    const struct {
        const char* what;
        const char* theirs;  // the remarks of desk B's new listing; none: B adds nothing
        QString told;
        QStringList remarks;  // of the catalogue's listings of Billing afterwards
    } cases[] = {
        {"another remark added elsewhere", "Q",
         changed(QStringLiteral("the right name Billing"),
                 QStringLiteral("the right name Billing: none on this screen, listed now with the remarks \"Q\""),
                 QStringLiteral("the list now shows the catalogue as it is")),
         {"Q", "R"}},
        {"the same remark added elsewhere: one listing", "R", Locked, {"R", "R"}},
        {"nothing elsewhere: the name saved again over its listing", nullptr, Locked, {"R", "R"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from MenuM where trim(Name) = ?"), {billing});
        exec(QStringLiteral("insert into MenuM values ('T', 'INS', 1, ?, 'T', 'T', 'R', ?)"), {billing, Earlier});
        auto* f = open<shell::MenuMaster>("MenuMaster");
        f->ACode->setFocus();
        QTest::keyClicks(f->ACode, Master);
        QTest::keyClicks(f->FName, billing);
        QTest::keyClicks(f->FRemarks, QStringLiteral("R"));
        if (c.theirs) {
            const QString theirs = QString::fromLatin1(c.theirs);
            tst::SecondDesk(connectionString()).run([&](db::Connection& b) { shell::addRightName(b, billing, theirs, {QStringLiteral("R")}); });
        }
        ui::script::clearShown();
        QTest::mouseClick(f->BSave, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(), QStringList{c.told});
        EXPECT_EQ(rowsOf(QStringLiteral("select trim(Remarks) from MenuM where Active = 'T' and trim(Name) = ? "
                                        "order by Remarks"),
                         {billing}),
                  c.remarks);
        unload();
    }
}

TEST_ON_BOTH_ENGINES(TwoDesksShell);

}  // namespace
