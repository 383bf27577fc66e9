// Two workstations on the masters: desk A is the screen under test, driven
// as a user drives it; desk B is another workstation that commits its own
// change, on a connection of its own, between desk A's load and its Save.
// A save writes only what its screen showed: a record changed, removed or
// made elsewhere meanwhile is refused in words with nothing written; a list
// keeps another desk's change of another row and refuses a row changed on
// both; the issues the bills add to a stores item all day are merged.
#include "beds_fixture.h"
#include "items_fixture.h"
#include "user_keys.h"
#include "support/dropdown.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "masters/bedm.h"
#include "masters/bedm_data.h"
#include "masters/departmentm.h"
#include "masters/departmentm_data.h"
#include "masters/doctorm.h"
#include "masters/doctorm_data.h"
#include "masters/itemsm.h"
#include "masters/itemsm_data.h"
#include "masters/stockitems.h"
#include "masters/wardm.h"
#include "masters/wardm_data.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <tuple>

using masterstest::addBed;
using masterstest::addWard;
using masterstest::click;
using masterstest::retype;
using tst::exec;
using tst::rowsOf;

namespace {

using Desk = std::function<void(db::Connection&)>;

// Commits `work` as another workstation does: on a connection of its own.
void atAnotherDesk(const QString& connectionString, const Desk& work)
{
    db::Connection other(QStringLiteral("AnotherDesk"));
    other.setDataSource(connectionString);
    db::OpenScope open(other);
    work(other);
}

// A statement committed by another workstation (a row removed, a bed
// occupied by an admission): what no master screen of ours does itself.
Desk statement(const QString& table, const QString& sql)
{
    return [=](db::Connection& c) {
        db::SaveTransaction tx(c, {table});
        c.execute(sql);
        tx.commit();
    };
}

QString changed(const QString& what, const QString& changes, const QString& reload)
{
    return QStringLiteral("Another workstation changed %1 since this screen was loaded (%2). Nothing was saved: %3.")
        .arg(what, changes, reload);
}

// One case of a screen: what desk A loads, what desk B commits meanwhile,
// what desk A then types before its Save, and what the user then sees and
// the rows hold.
template <class Form>
struct Case {
    const char* name;
    std::function<void(Form*)> load;
    Desk meanwhile;
    std::function<void(Form*)> edit;
    QStringList shown;  // the message boxes after Save; none when it saved quietly
    QStringList rows;   // the current rows afterwards
    std::function<void(Form*)> screenAfter = {};  // what the screen still holds
};

template <class Form>
void PrintTo(const Case<Form>& c, std::ostream* os)
{
    *os << c.name;
}

template <class Form>
class TwoDesks : public tst::DbTestBase, public ::testing::WithParamInterface<std::tuple<tst::Engine, Case<Form>>> {
protected:
    void SetUp() override
    {
        startDatabase(std::get<0>(this->GetParam()));
        if (this->IsSkipped())
            return;
        tst::createSchema();
        ui::forms().add<masters::WardM>(QStringLiteral("WardM"));
        ui::forms().add<masters::BedM>(QStringLiteral("BedM"));
        ui::forms().add<masters::DepartmentM>(QStringLiteral("DepartmentM"));
        ui::forms().add<masters::Form2_DoctorM>(QStringLiteral("Form2_DoctorM"));
        ui::forms().add<masters::ItemsM>(QStringLiteral("ItemsM"));
        tst::logIn(QStringLiteral("nurse1"),
                   {QStringLiteral("Login"), QStringLiteral("Ward Master"), QStringLiteral("Bed Master"),
                    QStringLiteral("Department Master"), QStringLiteral("Doctor Master"),
                    QStringLiteral("Stores Master")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::DbTestBase::TearDown();
    }
    const Case<Form>& thisCase() const { return std::get<1>(this->GetParam()); }

    Form* open(const QString& name)
    {
        auto* f = dynamic_cast<Form*>(ui::forms().show(name));
        QApplication::setActiveWindow(f);
        return f;
    }
    // Desk A's load, desk B's change, then desk A's typing and Save; the
    // messages and rows checked.
    void run(Form* f, QPushButton* save, const QString& rowsSql)
    {
        const Case<Form>& c = thisCase();
        c.load(f);
        if (c.meanwhile)
            atAnotherDesk(connectionString(), c.meanwhile);
        c.edit(f);
        ui::script::clearShown();
        save->click();
        EXPECT_EQ(ui::script::shown(), c.shown);
        EXPECT_EQ(rowsOf(rowsSql), c.rows);
        if (c.screenAfter)
            c.screenAfter(f);
    }
};

template <class Form>
std::string caseName(const ::testing::TestParamInfo<std::tuple<tst::Engine, Case<Form>>>& info)
{
    return std::string(std::get<0>(info.param) == tst::Engine::SQLite ? "SQLite_" : "PostgreSQL_") +
           std::get<1>(info.param).name;
}

// ---------------------------------------------------------------- ItemsM

using masters::ItemsM;
using masters::items::ItemEntry;

// Another desk's stores master: loads the item, changes it, saves.
Desk itemSaved(const char* name, std::function<void(ItemEntry&)> change)
{
    return [=](db::Connection& c) { masterstest::itemSavedAt(c, name, change); };
}

// A pharmacy bill issuing from the item at another desk.
Desk itemIssued(const char* name, double quantity)
{
    return [=](db::Connection& c) {
        db::SaveTransaction tx(c, {QStringLiteral("ItemsM")});
        masters::items::addIssued(c, QString::fromLatin1(name), quantity);
        tx.commit();
    };
}

void pickParacetamol(ItemsM* f)
{
    tst::clickEntry(f->FName, QStringLiteral("paracetamol"));
    ASSERT_EQ(f->FPurchase->text(), QStringLiteral("100"));
}
void sellingRate44(ItemsM* f) { retype(f->FSPrice, QStringLiteral("44")); }
// The name typed and left with Tab: nothing loaded, the boxes empty.
void typeParacetamol(ItemsM* f)
{
    f->FName->setFocus();
    QTest::keyClicks(f->FName, QStringLiteral("paracetamol"));
    QTest::keyClick(f->FName, Qt::Key_Tab);
    ASSERT_EQ(f->FPurchase->text(), QStringLiteral("0"));
}

const QString itemRows = QStringLiteral("select trim(Name), trim(BatchNo), SPrice, Stock, Issue from ItemsM "
                                        "where Active = 'T' "
                                        "order by Name");
const QString itemWhat = QStringLiteral("the item paracetamol");
const QString itemReload = QStringLiteral("pick it again from the Item Name list");

// The same name typed with a blank after it, as a hurried hand types it.
void typeParacetamolAndABlank(ItemsM* f)
{
    f->FName->setFocus();
    QTest::keyClicks(f->FName, QStringLiteral("paracetamol "));
    QTest::keyClick(f->FName, Qt::Key_Tab);
}

void itemKeptAsTyped(ItemsM* f)
{
    EXPECT_EQ(f->FName->currentText(), QStringLiteral("paracetamol"));
    EXPECT_EQ(f->FSPrice->text(), QStringLiteral("44"));
    EXPECT_EQ(f->FPurchase->text(), QStringLiteral("100"));
}

const Case<ItemsM> itemCases[] = {
    // A batch (its number, expiry, prices and purchase) is one value: a
    // purchase booked elsewhere is not undone, nor priced here unseen.
    {"APurchaseBookedElsewhereIsKept", pickParacetamol,
     itemSaved("paracetamol", [](ItemEntry& e) { e.purchase = "150"; }), sellingRate44,
     {changed(itemWhat, QStringLiteral("Purchase: \"100\" on this screen, \"150\" now"), itemReload)},
     {"Amoxycillin|B-3|10|50|0", "paracetamol|B-17|42.75|150|10"},
     itemKeptAsTyped},
    {"ValuesOfOneBatchChangedElsewhereAndHereAreRefused", pickParacetamol,
     itemSaved("paracetamol",
               [](ItemEntry& e) {
                   e.batchNo = "B-18";
                   e.sellingPrice = "45";
               }),
     [](ItemsM* f) { retype(f->FPurchase, QStringLiteral("120")); },
     {changed(itemWhat,
              QStringLiteral("Batch No.: \"B-17\" on this screen, \"B-18\" now; Selling Rate: \"42.75\" on this screen, "
                             "\"45\" now"),
              itemReload)},
     {"Amoxycillin|B-3|10|50|0", "paracetamol|B-18|45|100|10"}},
    {"AValueChangedOnBothIsRefusedAndNamed", pickParacetamol,
     itemSaved("paracetamol",
               [](ItemEntry& e) {
                   e.batchNo = "B-18";
                   e.sellingPrice = "45";
               }),
     sellingRate44,
     {changed(itemWhat, QStringLiteral("Selling Rate: \"42.75\" on this screen, \"45\" now"), itemReload)},
     {"Amoxycillin|B-3|10|50|0", "paracetamol|B-18|45|100|10"},
     itemKeptAsTyped},
    {"ASaleMeanwhileIsMergedNotRefused", pickParacetamol, itemIssued("paracetamol", 5), sellingRate44, {},
     {"Amoxycillin|B-3|10|50|0", "paracetamol|B-17|44|100|15"}},
    {"AnotherItemChangedElsewhereIsKept", pickParacetamol,
     itemSaved("Amoxycillin", [](ItemEntry& e) { e.purchase = "80"; }),
     sellingRate44, {}, {"Amoxycillin|B-3|10|80|0", "paracetamol|B-17|44|100|10"}},
    {"AnItemRemovedElsewhereIsSaidNotSavedAgain", pickParacetamol,
     statement(QStringLiteral("ItemsM"), QStringLiteral("update ItemsM set Active = 'F' where Name = 'paracetamol'")),
     sellingRate44,
     {changed(itemWhat, QStringLiteral("the item: \"paracetamol\" on this screen, none now"), itemReload)},
     {"Amoxycillin|B-3|10|50|0"},
     itemKeptAsTyped},
    {"OneDeskSavesAsBefore", pickParacetamol, {}, sellingRate44, {},
     {"Amoxycillin|B-3|10|50|0", "paracetamol|B-17|44|100|10"}},
    // A name typed, not picked, takes the boxes as they stand over the
    // stored item, but never the sales the bills counted, here or meanwhile
    // (its Issue was set back to 0 before).
    {"AnItemTypedNotPickedKeepsItsSales", typeParacetamol, itemIssued("paracetamol", 5), sellingRate44, {},
     {"Amoxycillin|B-3|10|50|0", "paracetamol||44|0|15"}},
    // The blanks around a typed name are no part of it, on either engine
    // (SQLite made a second item of it, PostgreSQL replaced the first).
    {"ANameTypedWithABlankIsTheStoredItem", typeParacetamolAndABlank, {}, sellingRate44, {},
     {"Amoxycillin|B-3|10|50|0", "paracetamol||44|0|10"}},
};

class StoresTwoDesks : public TwoDesks<ItemsM> {};

TEST_P(StoresTwoDesks, SaveChangesOnlyWhatTheScreenShowed)
{
    for (const auto& [name, batch, price, stock, issue] :
         {std::tuple{"paracetamol", "B-17", 42.75, 100, 10}, std::tuple{"Amoxycillin", "B-3", 10.0, 50, 0}})
        exec(QStringLiteral("insert into ItemsM values ('T', '08:00:00', 1, ?, ?, ?, 12.5, ?, ?, ?, 'Strip', "
                            "'Tablet', 'su', ?)"),
             {QString::fromLatin1(name), QString::fromLatin1(batch), price, stock, issue, QDate(2027, 6, 30),
              QDate(2026, 11, 2)});
    exec(QStringLiteral("insert into UnitsM values ('T', 'INS', 1, 'Strip')"));
    exec(QStringLiteral("insert into CategoryM values ('T', 'INS', 1, 'Tablet')"));
    ItemsM* f = open(QStringLiteral("ItemsM"));
    run(f, f->BSave, itemRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoresTwoDesks,
                         ::testing::Combine(::testing::Values(tst::Engine::SQLite, tst::Engine::PostgreSQL),
                                            ::testing::ValuesIn(itemCases)),
                         caseName<ItemsM>);

// A unit or category that another desk added too, after this screen filled
// its lists: the quick add keeps one current row of the name, and the list
// it refills offers the other desk's new names as well.
class StoresQuickAddTwoDesks : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        ui::forms().add<ItemsM>(QStringLiteral("ItemsM"));
        tst::logIn(QStringLiteral("stores"), {QStringLiteral("Login"), QStringLiteral("Stores Master")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
};

TEST_P(StoresQuickAddTwoDesks, ANameAddedAtBothDesksIsCurrentOnceAndListed)
{
    using masters::items::Lookup;
    exec(QStringLiteral("insert into UnitsM values ('T', 'INS', 1, 'Strip')"));
    exec(QStringLiteral("insert into CategoryM values ('T', 'INS', 1, 'Tablet')"));
    auto* f = dynamic_cast<ItemsM*>(ui::forms().show(QStringLiteral("ItemsM")));
    QApplication::setActiveWindow(f);
    const struct {
        Lookup which;
        QPushButton* add;
        QLineEdit* box;
        QComboBox* list;
        const char* table;
        const char* added;
    } cases[] = {
        {Lookup::Units, f->BUnitAdd, f->FFUnits, f->FUnits, "UnitsM", "Added New Unit by Name :Box"},
        {Lookup::Category, f->BCategoryAdd, f->FFCategory, f->FCategory, "CategoryM",
         "Added New Category by Name :Box"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        atAnotherDesk(connectionString(), [&](db::Connection& other) {
            masters::items::addLookupName(other, c.which, QStringLiteral("Box"));
            masters::items::addLookupName(other, c.which, QStringLiteral("Vial"));
        });
        c.add->click();
        QTest::keyClicks(c.box, QStringLiteral("Box"));
        QTest::keyClick(c.box, Qt::Key_Return);
        EXPECT_EQ(ui::script::last(), QString::fromLatin1(c.added));
        EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name) from %1 where Active = 'T' order by Name")
                             .arg(QString::fromLatin1(c.table))),
                  (QStringList{"Box", c.which == Lookup::Units ? "Strip" : "Tablet", "Vial"}));
        QStringList listed = tst::itemsOf(c.list);
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"Box", c.which == Lookup::Units ? "Strip" : "Tablet", "Vial"}));
    }
}

TEST_ON_BOTH_ENGINES(StoresQuickAddTwoDesks);

// ----------------------------------------------------------- DepartmentM

using masters::DepartmentM;

void department(const char* code, const char* name, const char* hod, double advance, const char* type)
{
    exec(QStringLiteral("insert into DepartmentM values ('T', ?, 1, ?, 'IN', ?, ?, 0, ?, ?)"),
         {QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(hod), advance,
          QString::fromLatin1(type), QDate(2026, 11, 2)});
}

// Another desk's department master: loads the department (when it has a
// row) and saves it with `change` made.
Desk departmentSaved(const char* name, std::function<void(masters::DepartmentInput&)> change)
{
    return [=](db::Connection& c) {
        const QString n = QString::fromLatin1(name);
        const auto d = masters::departmentByName(c, n);
        masters::DepartmentInput in{n, QString(), QString(), QStringLiteral("-1"), QString()};
        if (d)
            in = {n, d->code, d->hod, d->advance ? rt::plainNumber(*d->advance) : QString(), d->type};
        change(in);
        const masters::ShownDepartment shown{n, d};
        EXPECT_EQ(masters::saveDepartment(c, in, &shown), QString());
    };
}

// Desk A picks a department from the list and presses Enter in it.
void chooseDepartment(DepartmentM* f, const QString& name)
{
    tst::clickEntry(f->CDept, name);
    f->CDept->setFocus();
    QTest::keyClick(f->CDept, Qt::Key_Return);
}

void cardiology(DepartmentM* f) { chooseDepartment(f, QStringLiteral("Cardiology")); }
void advance750(DepartmentM* f) { retype(f->TAdvance, QStringLiteral("750")); }

// Desk A presses Add and types a department's name with Enter.
void addNamed(DepartmentM* f, const QString& name)
{
    f->Badd->click();
    QTest::keyClicks(f->TDept, name);
    QTest::keyClick(f->TDept, Qt::Key_Return);
}

// Desk A adds a department, which has no row when Enter looks for it.
void oncology(DepartmentM* f)
{
    addNamed(f, QStringLiteral("Oncology"));
    QTest::keyClick(f->CDept, Qt::Key_Return);
}
const QString cardiologyNotLoaded = QStringLiteral(
    "The department Cardiology is stored: press Enter in the Department list to load it first. Nothing was saved.");

void oncologyTyped(DepartmentM* f)
{
    retype(f->TCode, QStringLiteral("ON"));
    retype(f->TAdvance, QStringLiteral("0"));
}

const QString departmentRows =
    QStringLiteral("select trim(Name), trim(Code), trim(HOD), Advance from DepartmentM where Active = 'T' "
                   "order by Name");
const QString cardiologyReload = QStringLiteral("press Enter in the Department list to load it again");

void cardiologyKeptAsTyped(DepartmentM* f)
{
    EXPECT_EQ(f->CDept->currentText(), QStringLiteral("Cardiology"));
    EXPECT_EQ(f->TAdvance->text(), QStringLiteral("750"));
}

const Case<DepartmentM> departmentCases[] = {
    {"AnotherValueChangedElsewhereIsMerged", cardiology,
     departmentSaved("Cardiology", [](auto& d) { d.hod = "Dr Iyer"; }), advance750, {},
     {"Cardiology|C1|Dr Iyer|750", "Stores|S1||-1"}},
    {"AValueChangedOnBothIsRefused", cardiology, departmentSaved("Cardiology", [](auto& d) { d.advance = "600"; }),
     advance750,
     {changed(QStringLiteral("the department Cardiology"),
              QStringLiteral("Ward Advance to be collected: \"500\" on this screen, \"600\" now"), cardiologyReload)},
     {"Cardiology|C1|Dr Rao|600", "Stores|S1||-1"},
     cardiologyKeptAsTyped},
    {"RemovedElsewhereIsSaidNotSavedAgain", cardiology,
     statement(QStringLiteral("DepartmentM"),
               QStringLiteral("update DepartmentM set Active = 'F' where Name = 'Cardiology'")),
     advance750,
     {changed(QStringLiteral("the department Cardiology"),
              QStringLiteral("the department: \"Cardiology\" on this screen, none now"), cardiologyReload)},
     {"Stores|S1||-1"},
     cardiologyKeptAsTyped},
    {"MadeElsewhereAfterEnterFoundNoneIsRefused", oncology,
     departmentSaved("Oncology",
                     [](auto& d) {
                         d.code = "ONC";
                         d.hod = "Dr Paul";
                     }),
     oncologyTyped,
     {changed(QStringLiteral("the department Oncology"),
              QStringLiteral("the department: none on this screen, \"Oncology\" now"), cardiologyReload)},
     {"Cardiology|C1|Dr Rao|500", "Oncology|ONC|Dr Paul|-1", "Stores|S1||-1"}},
    {"AnotherDepartmentChangedElsewhereIsKept", cardiology,
     departmentSaved("Stores", [](auto& d) { d.hod = "Mr Nair"; }),
     advance750, {}, {"Cardiology|C1|Dr Rao|750", "Stores|S1|Mr Nair|-1"}},
    {"OneDeskSavesAsBefore", cardiology, {}, advance750, {}, {"Cardiology|C1|Dr Rao|750", "Stores|S1||-1"}},
    {"OneDeskAddsAsBefore", oncology, {}, oncologyTyped, {},
     {"Cardiology|C1|Dr Rao|500", "Oncology|ON||0", "Stores|S1||-1"}},
    // A stored department's name typed, not loaded with Enter: never written
    // over unseen (its code, head and advance were replaced before).
    {"AStoredNameTypedNotLoadedIsRefused", [](DepartmentM* f) { addNamed(f, QStringLiteral("Cardiology")); }, {},
     oncologyTyped, {cardiologyNotLoaded}, {"Cardiology|C1|Dr Rao|500", "Stores|S1||-1"}},
    // Blanks around a stored name: that department on either engine.
    {"AStoredNameTypedWithBlanksIsThatDepartment", [](DepartmentM* f) { addNamed(f, QStringLiteral(" Cardiology ")); },
     {}, oncologyTyped, {cardiologyNotLoaded}, {"Cardiology|C1|Dr Rao|500", "Stores|S1||-1"}},
};

class DepartmentTwoDesks : public TwoDesks<DepartmentM> {};

TEST_P(DepartmentTwoDesks, SaveChangesOnlyWhatTheScreenShowed)
{
    department("C1", "Cardiology", "Dr Rao", 500, "Doctor");
    department("S1", "Stores", "", -1, "Department");
    DepartmentM* f = open(QStringLiteral("DepartmentM"));
    run(f, f->BSave, departmentRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, DepartmentTwoDesks,
                         ::testing::Combine(::testing::Values(tst::Engine::SQLite, tst::Engine::PostgreSQL),
                                            ::testing::ValuesIn(departmentCases)),
                         caseName<DepartmentM>);

// -------------------------------------------------------- Form2_DoctorM

using masters::Form2_DoctorM;

void doctor(const char* code, const char* name)
{
    exec(QStringLiteral("insert into DoctorM values ('T', ?, 1, ?, '1 Lake Rd', 'Ernakulam', 'Kochi', '682001', "
                        "'0484 1', 'dr@example.org', '', '', '', '', '', 'Consultant', 'Neurology', 'MD', ?)"),
         {QString::fromLatin1(code), QString::fromLatin1(name), QDate(2026, 11, 2)});
}

// Another desk's doctor master: loads the doctor (when he has a row) and
// saves him with `change` made.
Desk doctorSaved(const char* name, std::function<void(masters::DoctorRecord&)> change)
{
    return [=](db::Connection& c) {
        const QString n = QString::fromLatin1(name);
        const auto d = masters::doctorRecord(c, n);
        masters::DoctorRecord r = d ? *d : masters::DoctorRecord{};
        r.name = n;
        change(r);
        const masters::ShownDoctor shown{n, d};
        EXPECT_TRUE(masters::saveDoctor(c, r, &shown));
    };
}

// Desk A types a name and presses Enter: the doctor is loaded (if any).
void typeDoctor(Form2_DoctorM* f, const QString& name)
{
    f->NameC->setFocus();
    f->NameC->clearEditText();
    QTest::keyClicks(f->NameC, name);
    QTest::keyClick(f->NameC, Qt::Key_Return);
}

void anand(Form2_DoctorM* f) { typeDoctor(f, QStringLiteral("Dr. Anand")); }
// Another desk gives Dr. Anand a new street, city and pin: he moved.
const Desk doctorMoved = doctorSaved("Dr. Anand", [](auto& d) {
    d.add1 = QStringLiteral("7 Hill Street");
    d.city = QStringLiteral("Nashik");
    d.pin = QStringLiteral("422001");
});
void qualDM(Form2_DoctorM* f) { retype(f->Qual, QStringLiteral("DM")); }

const QString doctorRows = QStringLiteral("select trim(Name), trim(Code), trim(Phone), trim(Qual) from DoctorM "
                                          "where Active = 'T' order by Name");
const QString doctorReload = QStringLiteral("press Enter in the Name box to load the doctor again");

void anandKeptAsTyped(Form2_DoctorM* f)
{
    EXPECT_EQ(f->NameC->currentText(), QStringLiteral("Dr. Anand"));
    EXPECT_EQ(f->Qual->text(), QStringLiteral("DM"));
    EXPECT_EQ(f->DCode->text(), QStringLiteral("D01"));
}

const Case<Form2_DoctorM> doctorCases[] = {
    {"AnotherValueChangedElsewhereIsMerged", anand, doctorSaved("Dr. Anand", [](auto& d) { d.phone = "0484 9"; }),
     qualDM, {}, {"Dr. Anand|D01|0484 9|DM", "Dr. Zubair|D02|0484 1|MD"}},
    {"AValueChangedOnBothIsRefused", anand, doctorSaved("Dr. Anand", [](auto& d) { d.qual = "MS"; }), qualDM,
     {changed(QStringLiteral("the doctor Dr. Anand"), QStringLiteral("Qualification: \"MD\" on this screen, \"MS\" now"),
              doctorReload)},
     {"Dr. Anand|D01|0484 1|MS", "Dr. Zubair|D02|0484 1|MD"},
     anandKeptAsTyped},
    {"RemovedElsewhereIsSaidNotSavedAgain", anand,
     statement(QStringLiteral("DoctorM"), QStringLiteral("update DoctorM set Active = 'F' where Name = 'Dr. Anand'")),
     qualDM,
     {changed(QStringLiteral("the doctor Dr. Anand"),
              QStringLiteral("the doctor: \"Dr. Anand\" on this screen, none now"), doctorReload)},
     {"Dr. Zubair|D02|0484 1|MD"},
     anandKeptAsTyped},
    {"MadeElsewhereAfterEnterFoundNoneIsRefused", [](Form2_DoctorM* f) { typeDoctor(f, QStringLiteral("Dr. New")); },
     doctorSaved("Dr. New", [](auto& d) { d.code = "D08"; }),
     [](Form2_DoctorM* f) { retype(f->DCode, QStringLiteral("D07")); },
     {changed(QStringLiteral("the doctor Dr. New"), QStringLiteral("the doctor: none on this screen, \"Dr. New\" now"),
              doctorReload)},
     {"Dr. Anand|D01|0484 1|MD", "Dr. New|D08||", "Dr. Zubair|D02|0484 1|MD"}},
    {"AnotherDoctorChangedElsewhereIsKept", anand, doctorSaved("Dr. Zubair", [](auto& d) { d.phone = "0484 7"; }),
     qualDM, {}, {"Dr. Anand|D01|0484 1|DM", "Dr. Zubair|D02|0484 7|MD"}},
    {"ACodeTakenElsewhereIsStillADuplicate", anand, doctorSaved("Dr. Zubair", [](auto& d) { d.code = "D09"; }),
     [](Form2_DoctorM* f) { retype(f->DCode, QStringLiteral("D09")); },
     {QStringLiteral("Duplicate Code")},
     {"Dr. Anand|D01|0484 1|MD", "Dr. Zubair|D09|0484 1|MD"},
     [](Form2_DoctorM* f) { EXPECT_TRUE(f->DCode->text().isEmpty()); }},
    {"OneDeskSavesAsBefore", anand, {}, qualDM, {}, {"Dr. Anand|D01|0484 1|DM", "Dr. Zubair|D02|0484 1|MD"}},
    // An address is one place: the street, city and pin changed elsewhere
    // (the doctor moved) with the second line changed here would make a
    // place nobody wrote; a value apart from the address is merged.
    {"AnAddressIsNeverMadeOfTwoDesks", anand, doctorMoved,
     [](Form2_DoctorM* f) { retype(f->Add2, QStringLiteral("Behind Lake Temple, Gate 2")); },
     {changed(QStringLiteral("the doctor Dr. Anand"),
              QStringLiteral("Address: \"1 Lake Rd\" on this screen, \"7 Hill Street\" now; City: \"Kochi\" on this "
                             "screen, \"Nashik\" now; Pin: \"682001\" on this screen, \"422001\" now"),
              doctorReload)},
     {"Dr. Anand|D01|0484 1|MD", "Dr. Zubair|D02|0484 1|MD"},
     [](Form2_DoctorM* f) { EXPECT_EQ(f->Add2->text(), QStringLiteral("Behind Lake Temple, Gate 2")); }},
    {"AnAddressElsewhereAndAnotherValueHereAreMerged", anand, doctorMoved, qualDM, {},
     {"Dr. Anand|D01|0484 1|DM", "Dr. Zubair|D02|0484 1|MD"}},
    // A doctor another desk stored after this screen filled its list: his
    // name typed is in no entry to load, and the save never writes over
    // him unseen (his code and the rest were replaced before).
    {"AStoredNameTypedNotLoadedIsRefused", [](Form2_DoctorM* f) { f->BClear->click(); },
     doctorSaved("Dr. New", [](auto& d) { d.code = "D08"; }),
     [](Form2_DoctorM* f) {
         f->NameC->setFocus();
         f->NameC->setEditText(QStringLiteral("Dr. New"));
         retype(f->DCode, QStringLiteral("D07"));
     },
     {QStringLiteral("The doctor Dr. New is stored: press Enter in the Name box to load him first. Nothing was saved.")},
     {"Dr. Anand|D01|0484 1|MD", "Dr. New|D08||", "Dr. Zubair|D02|0484 1|MD"}},
};

class DoctorTwoDesks : public TwoDesks<Form2_DoctorM> {};

TEST_P(DoctorTwoDesks, SaveChangesOnlyWhatTheScreenShowed)
{
    exec(QStringLiteral("insert into DepartmentM values ('T', 'NEU', 1, 'Neurology', 'IN', '', -1, 0, 'Doctor', ?)"),
         {QDate(2026, 11, 2)});
    exec(QStringLiteral("insert into DoctorTypeM values ('T', 'R', 1, 'Consultant', 'General', 'OP', 'First Visit', "
                        "1, 2, 3, 'su', ?)"),
         {QDate(2026, 11, 2)});
    doctor("D01", "Dr. Anand");
    doctor("D02", "Dr. Zubair");
    Form2_DoctorM* f = open(QStringLiteral("Form2_DoctorM"));
    run(f, f->Save, doctorRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoctorTwoDesks,
                         ::testing::Combine(::testing::Values(tst::Engine::SQLite, tst::Engine::PostgreSQL),
                                            ::testing::ValuesIn(doctorCases)),
                         caseName<Form2_DoctorM>);

// ----------------------------------------------------------------- WardM

using masters::WardM;

// Another desk's ward master: loads Routine's wards, changes them, saves.
Desk wardsSaved(std::function<void(std::vector<masters::WardEntry>&)> change)
{
    return [=](db::Connection& c) {
        const std::vector<masters::WardEntry> shown = masters::categoryWards(c, QStringLiteral("Routine"));
        std::vector<masters::WardEntry> wards = shown;
        change(wards);
        EXPECT_EQ(masters::saveWards(c, QStringLiteral("Routine"), wards, &shown), QString());
    };
}

// An admission at another desk puts a patient in bed I1 of the ICU.
const Desk admittedToICU = statement(
    QStringLiteral("BedM"),
    QStringLiteral("update BedM set Occupied = 'T', Ailgnment = 'Fever', Dept = 'Medicine' where bedNo = 'I1'"));

void routine(WardM* f)
{
    tst::clickEntry(f->CCompany, QStringLiteral("Routine"));
    ASSERT_EQ(tst::itemsOf(f->LWard), (QStringList{"General", "ICU", "Private"}));
}

// Desk A's edits of Routine's list (General, ICU, Private in that order).
void generalAdvance300(WardM* f)
{
    click(f->LWardAdvance, 0);
    QTest::keyClicks(f->TWardAdvance, QStringLiteral("300"));
}
void generalBeds11(WardM* f)
{
    click(f->LNoofBeds, 0);
    QTest::keyClicks(f->TNoofBeds, QStringLiteral("11"));
}
void privateAdvance300(WardM* f)
{
    click(f->LWardAdvance, 2);
    QTest::keyClicks(f->TWardAdvance, QStringLiteral("300"));
}
std::function<void(WardM*)> wardDeleted(int row)
{
    return [row](WardM* f) {
        click(f->LWard, row);
        f->WDel->click();
    };
}
// Desk A adds the ward Maternity with `beds` beds: New Ward, its name, its beds.
std::function<void(WardM*)> maternityAdded(const char* beds)
{
    return [beds](WardM* f) {
        f->NewWard->click();
        QTest::keyClicks(f->TWard, QStringLiteral("Maternity"));
        click(f->LNoofBeds, f->LNoofBeds->count() - 1);
        QTest::keyClicks(f->TNoofBeds, QString::fromLatin1(beds));
    };
}
const Desk maternityAddedElsewhere =
    wardsSaved([](auto& w) { w.push_back({QStringLiteral("Maternity"), QStringLiteral("6"), QStringLiteral("0")}); });

void icuRenamed(WardM* f)
{
    click(f->LWard, 1);
    QTest::keyClicks(f->TWard, QStringLiteral("ICU-2"));
}

const QString wardRows = QStringLiteral("select trim(Name), NoofBeds, WardAdvance from WardM where Active = 'T' "
                                        "and Company = 'Routine' order by ICode");
const QString routineWhat = QStringLiteral("the wards of Routine");
const QString routineReload = QStringLiteral("choose the category again");
const QStringList routineAsSeeded{"General|10|0", "ICU|4|0", "Private|2|0"};
const QString icuOccupied =
    QStringLiteral("Ward ICU has a patient in bed I1 and cannot be removed. Nothing was saved.");

std::function<void(WardM*)> wardListStill(QStringList names, QStringList advances)
{
    return [=](WardM* f) {
        EXPECT_EQ(f->CCompany->currentText(), QStringLiteral("Routine"));
        EXPECT_EQ(tst::itemsOf(f->LWard), names);
        EXPECT_EQ(tst::itemsOf(f->LWardAdvance), advances);
    };
}

const Case<WardM> wardCases[] = {
    {"AnotherWardChangedElsewhereIsKept", routine, wardsSaved([](auto& w) { w[1].beds = "6"; }), generalAdvance300, {},
     {"General|10|300", "ICU|6|0", "Private|2|0"}},
    {"AWardsOtherValueChangedElsewhereIsMerged", routine, wardsSaved([](auto& w) { w[0].beds = "12"; }),
     generalAdvance300, {}, {"General|12|300", "ICU|4|0", "Private|2|0"}},
    {"AWardsValueChangedOnBothIsRefused", routine, wardsSaved([](auto& w) { w[0].beds = "12"; }), generalBeds11,
     {changed(routineWhat,
              QStringLiteral("ward General: \"10 beds, advance 0\" on this screen, \"12 beds, advance 0\" now"),
              routineReload)},
     {"General|12|0", "ICU|4|0", "Private|2|0"},
     wardListStill({"General", "ICU", "Private"}, {"0", "0", "0"})},
    {"AWardRemovedElsewhereStaysRemoved", routine, wardsSaved([](auto& w) { w.pop_back(); }), generalAdvance300, {},
     {"General|10|300", "ICU|4|0"}},
    {"AWardRemovedElsewhereAndChangedHereIsRefused", routine, wardsSaved([](auto& w) { w.pop_back(); }),
     privateAdvance300,
     {changed(routineWhat, QStringLiteral("ward Private: \"2 beds, advance 0\" on this screen, none now"),
              routineReload)},
     {"General|10|0", "ICU|4|0"},
     wardListStill({"General", "ICU", "Private"}, {"0", "0", "300"})},
    {"AWardAddedElsewhereIsKept", routine,
     wardsSaved([](auto& w) { w.push_back({QStringLiteral("Maternity"), QStringLiteral("6"), QStringLiteral("0")}); }),
     generalAdvance300, {}, {"General|10|300", "ICU|4|0", "Private|2|0", "Maternity|6|0"}},
    {"AWardWithAPatientInItIsNotDeleted", routine, admittedToICU, wardDeleted(1), {icuOccupied}, routineAsSeeded,
     wardListStill({"General", "Private"}, {"0", "0"})},
    {"AWardWithAPatientInItIsNotRenamed", routine, admittedToICU, icuRenamed, {icuOccupied}, routineAsSeeded},
    {"AFreeWardIsDeletedAsBefore", routine, {}, wardDeleted(2), {}, {"General|10|0", "ICU|4|0"}},
    // One ward of a name per category from two desks: the same ward added
    // on both is that ward, once; added otherwise, the second is refused.
    {"AWardAddedAlikeOnBothIsOneWard", routine, maternityAddedElsewhere, maternityAdded("6"), {},
     {"General|10|0", "ICU|4|0", "Private|2|0", "Maternity|6|0"}},
    {"AWardAddedOtherwiseOnBothIsRefused", routine, maternityAddedElsewhere, maternityAdded("5"),
     {changed(routineWhat, QStringLiteral("ward Maternity: none on this screen, \"6 beds, advance 0\" now"),
              routineReload)},
     {"General|10|0", "ICU|4|0", "Private|2|0", "Maternity|6|0"}},
    {"OneDeskSavesAsBefore", routine, {}, generalAdvance300, {}, {"General|10|300", "ICU|4|0", "Private|2|0"}},
};

class WardTwoDesks : public TwoDesks<WardM> {};

TEST_P(WardTwoDesks, SaveChangesOnlyWhatTheScreenShowed)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 0);
    addWard(QStringLiteral("Routine"), QStringLiteral("ICU"), 4, 1);
    addWard(QStringLiteral("Routine"), QStringLiteral("Private"), 2, 2);
    addWard(QStringLiteral("Staff"), QStringLiteral("ICU"), 4, 0);
    addBed({1, QStringLiteral("Routine"), QStringLiteral("ICU"), QStringLiteral("I1"), 900, 90});
    addBed({2, QStringLiteral("Staff"), QStringLiteral("ICU"), QStringLiteral("I1"), 800, 80});
    WardM* f = open(QStringLiteral("WardM"));
    run(f, f->BSave, wardRows);
    // The other category's ward of the same name is never touched.
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), NoofBeds from WardM where Active = 'T' and Company = 'Staff'")),
              QStringList{"ICU|4"});
}

// Two wards of one name in a category, each desk deleting another: both
// stay deleted. (They were told apart by their place among the wards of
// that name, so the second became the first once the other desk deleted
// the first, and this desk's save brought it back.)
class WardNamedTwice : public TwoDesks<WardM> {};

TEST_P(WardNamedTwice, TwoWardsOfOneNameAreToldApartByTheirValues)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("ICU"), 4, 0);
    addWard(QStringLiteral("Routine"), QStringLiteral("ICU"), 6, 1);
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 10, 2);
    WardM* f = open(QStringLiteral("WardM"));
    tst::clickEntry(f->CCompany, QStringLiteral("Routine"));
    ASSERT_EQ(tst::itemsOf(f->LNoofBeds), (QStringList{"4", "6", "10"}));
    atAnotherDesk(connectionString(), wardsSaved([](auto& w) { w.erase(w.begin() + 1); }));
    click(f->LWard, 0);
    f->WDel->click();
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(), QStringList());
    EXPECT_EQ(rowsOf(wardRows), QStringList{"General|10|0"});
}

INSTANTIATE_TEST_SUITE_P(Cases, WardNamedTwice,
                         ::testing::Combine(::testing::Values(tst::Engine::SQLite, tst::Engine::PostgreSQL),
                                            ::testing::Values(wardCases[0])),
                         caseName<WardM>);

INSTANTIATE_TEST_SUITE_P(Cases, WardTwoDesks,
                         ::testing::Combine(::testing::Values(tst::Engine::SQLite, tst::Engine::PostgreSQL),
                                            ::testing::ValuesIn(wardCases)),
                         caseName<WardM>);

// ------------------------------------------------------------------ BedM

using masters::BedM;

// Another desk's bed master: loads Routine / General, changes its rows, saves.
Desk bedsSaved(std::function<void(std::vector<masters::BedEntry>&)> change)
{
    return [=](db::Connection& c) {
        const QString routine = QStringLiteral("Routine"), general = QStringLiteral("General");
        const QString count = masters::wardBedCount(c, routine, general);
        const masters::PairBeds beds = masters::pairBeds(c, routine, general, count.toInt());
        std::vector<masters::BedEntry> rows = beds.rows;
        change(rows);
        const masters::ShownPair shown{count, beds.storedRows};
        EXPECT_EQ(masters::saveBeds(c, routine, general, rows, &shown), QString());
    };
}

void general(BedM* f)
{
    tst::clickEntry(f->FCompany, QStringLiteral("Routine"));
    tst::clickEntry(f->FWard, QStringLiteral("General"));
    ASSERT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", "G3", "G4"}));
}

// Desk A types a bed charge into a row: a click on the row, then the editor.
std::function<void(BedM*)> bedCharge(int row, const char* charge)
{
    return [=](BedM* f) {
        click(f->Charges, row);
        QTest::keyClicks(f->TCharges, QString::fromLatin1(charge));
    };
}

const QString bedRows = QStringLiteral("select trim(bedNo), Charges, NCharges, Occupied from BedM where Active = 'T' "
                                       "and Company = 'Routine' and Ward = 'General' order by ICode");
const QString generalWhat = QStringLiteral("the beds of Routine / General");
const QString generalReload = QStringLiteral("pick the ward again");
const QStringList bedsAsSeeded{"G1|100|10|F", "G2|200|20|F", "G3|300|30|F", "G4|400|40|F"};

const Case<BedM> bedCases[] = {
    {"AnotherRowChangedElsewhereIsKept", general, bedsSaved([](auto& b) { b[0].charges = "150"; }),
     bedCharge(2, "350"), {},
     {"G1|150|10|F", "G2|200|20|F", "G3|350|30|F", "G4|400|40|F"}},
    {"ARowChangedOnBothIsRefused", general, bedsSaved([](auto& b) { b[1].charges = "250"; }), bedCharge(1, "260"),
     {changed(generalWhat,
              QStringLiteral("bed G2: \"bed charge 200, nursing charge 20\" on this screen, "
                             "\"bed charge 250, nursing charge 20\" now"),
              generalReload)},
     {"G1|100|10|F", "G2|250|20|F", "G3|300|30|F", "G4|400|40|F"},
     [](BedM* f) {
         EXPECT_EQ(f->FWard->currentText(), QStringLiteral("General"));
         EXPECT_EQ(tst::itemsOf(f->Charges), (QStringList{"100", "260", "300", "400"}));
     }},
    {"ANumberOfBedsChangedElsewhereIsRefused", general,
     [](db::Connection& c) {
         const auto shown = masters::categoryWards(c, QStringLiteral("Routine"));
         EXPECT_EQ(masters::saveWards(c, QStringLiteral("Routine"),
                                      {{QStringLiteral("General"), QStringLiteral("5"), QStringLiteral("0")}}, &shown),
                   QString());
     },
     bedCharge(2, "350"),
     {changed(generalWhat, QStringLiteral("Total Beds: \"4\" on this screen, \"5\" now"), generalReload)},
     bedsAsSeeded},
    {"AWardRemovedElsewhereIsRefused", general,
     [](db::Connection& c) {
         const auto shown = masters::categoryWards(c, QStringLiteral("Routine"));
         EXPECT_EQ(masters::saveWards(c, QStringLiteral("Routine"), {}, &shown), QString());
     },
     bedCharge(2, "350"),
     {changed(generalWhat, QStringLiteral("the ward: \"General\" on this screen, none now"), generalReload)},
     bedsAsSeeded},
    {"AnAdmissionMeanwhileKeepsItsBedOccupied", general,
     statement(QStringLiteral("BedM"), QStringLiteral("update BedM set Occupied = 'T' where bedNo = 'G2'")),
     bedCharge(2, "350"), {}, {"G1|100|10|F", "G2|200|20|T", "G3|350|30|F", "G4|400|40|F"}},
    {"OneDeskSavesAsBefore", general, {}, bedCharge(2, "350"), {},
     {"G1|100|10|F", "G2|200|20|F", "G3|350|30|F", "G4|400|40|F"}},
    // A charge stored without a value shows as 0; changed on one desk
    // alone it is saved, not refused as changed elsewhere.
    {"AChargeStoredEmptyIsChangedOnOneDesk",
     [](BedM* f) {
         exec(QStringLiteral("update BedM set Charges = null where bedNo = 'G1'"));
         general(f);
     },
     {}, bedCharge(0, "150"), {}, {"G1|150|10|F", "G2|200|20|F", "G3|300|30|F", "G4|400|40|F"}},
};

class BedTwoDesks : public TwoDesks<BedM> {};

TEST_P(BedTwoDesks, SaveChangesOnlyWhatTheScreenShowed)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 4);
    for (int i = 1; i <= 4; ++i)
        addBed({i, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G%1").arg(i), 100.0 * i,
                10.0 * i});
    BedM* f = open(QStringLiteral("BedM"));
    run(f, f->BSave, bedRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, BedTwoDesks,
                         ::testing::Combine(::testing::Values(tst::Engine::SQLite, tst::Engine::PostgreSQL),
                                            ::testing::ValuesIn(bedCases)),
                         caseName<BedM>);

// A pair of 4 beds with none stored, loaded on two desks, each typing the
// beds B1..B4: the pair holds 4 beds, never 8, and one bed number once.
void emptyPair(BedM* f)
{
    tst::clickEntry(f->FCompany, QStringLiteral("Routine"));
    tst::clickEntry(f->FWard, QStringLiteral("General"));
    ASSERT_EQ(tst::itemsOf(f->bedno), (QStringList{"", "", "", ""}));
}

// Desk A types B1..B4 and fills the bed charges with `charge`.
std::function<void(BedM*)> bedsTyped(const char* charge)
{
    return [charge](BedM* f) {
        for (int i = 0; i < 4; ++i) {
            click(f->bedno, i);
            QTest::keyClicks(f->TbedNo, QStringLiteral("B%1").arg(i + 1));
        }
        retype(f->FBedCharges, QString::fromLatin1(charge));
        QTest::keyClick(f->FBedCharges, Qt::Key_Return);
    };
}

const Desk bedsTypedElsewhere = bedsSaved([](auto& b) {
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = {QStringLiteral("B%1").arg(i + 1), QStringLiteral("500"), QStringLiteral("0")};
});

QString typedElsewhere(int bed)
{
    return QStringLiteral("bed B%1: none on this screen, \"bed charge 500, nursing charge 0\" now").arg(bed);
}

const Case<BedM> emptyPairCases[] = {
    {"TheSameBedsTypedOnBothAreStoredOnce", emptyPair, bedsTypedElsewhere, bedsTyped("500"), {},
     {"B1|500|0|F", "B2|500|0|F", "B3|500|0|F", "B4|500|0|F"}},
    {"BedsTypedOtherwiseOnBothAreRefused", emptyPair, bedsTypedElsewhere, bedsTyped("600"),
     {changed(generalWhat,
              QStringList{typedElsewhere(1), typedElsewhere(2), typedElsewhere(3), typedElsewhere(4)}.join(
                  QStringLiteral("; ")),
              generalReload)},
     {"B1|500|0|F", "B2|500|0|F", "B3|500|0|F", "B4|500|0|F"}},
    {"ABedNumberTypedTwiceIsRefused", emptyPair, {},
     [](BedM* f) {
         bedsTyped("500")(f);
         click(f->bedno, 3);
         QTest::keyClicks(f->TbedNo, QStringLiteral("B1"));
     },
     {QStringLiteral("Bed B1 stands twice in the ward General of Routine: give each bed its own number. Nothing was "
                     "saved.")},
     {}},
    // Two beds stored of four: each desk types two more beds of its own.
    {"MoreBedsThanTheWardHoldsAreRefused",
     [](BedM* f) {
         for (int i = 1; i <= 2; ++i)
             addBed({i, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G%1").arg(i), 100.0 * i,
                     10.0 * i});
         tst::clickEntry(f->FCompany, QStringLiteral("Routine"));
         tst::clickEntry(f->FWard, QStringLiteral("General"));
         ASSERT_EQ(tst::itemsOf(f->bedno), (QStringList{"G1", "G2", "", ""}));
     },
     bedsSaved([](auto& b) {
         b[2] = {QStringLiteral("G3"), QStringLiteral("300"), QStringLiteral("30")};
         b[3] = {QStringLiteral("G4"), QStringLiteral("400"), QStringLiteral("40")};
     }),
     [](BedM* f) {
         for (int i = 2; i < 4; ++i) {
             click(f->bedno, i);
             QTest::keyClicks(f->TbedNo, QStringLiteral("G%1").arg(i + 3));
         }
     },
     {QStringLiteral("The ward General of Routine has 4 beds, and this save would leave 6 in it: pick the ward again. "
                     "Nothing was saved.")},
     bedsAsSeeded},
};

class BedsOfAnEmptyPair : public TwoDesks<BedM> {};

TEST_P(BedsOfAnEmptyPair, HoldNoMoreBedsThanTheWardNorANumberTwice)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 4);
    BedM* f = open(QStringLiteral("BedM"));
    run(f, f->BSave, bedRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, BedsOfAnEmptyPair,
                         ::testing::Combine(::testing::Values(tst::Engine::SQLite, tst::Engine::PostgreSQL),
                                            ::testing::ValuesIn(emptyPairCases)),
                         caseName<BedM>);

}  // namespace
