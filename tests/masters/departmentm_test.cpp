// The department master driven as an administrator would: adding and
// choosing departments, the code test, the advance and the save.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "masters/departmentm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;


void department(const char* active, const char* code, const char* name, const char* hod, double advance, const char* type)
{
    // The insert names no columns, so the values follow the table's order, with fixed ones in
    // between: Active, Code, 1, Name, 'IN', HOD, Advance, 0, Type and the date. A change to the
    // table's columns has to be made here too.
    exec(QStringLiteral("insert into DepartmentM values (?, ?, 1, ?, 'IN', ?, ?, 0, ?, ?)"),
         {QString::fromLatin1(active), QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(hod), advance,
          QString::fromLatin1(type), QDate(2026, 11, 2)});
}


// Shows the form through the registry for a logged-in user who holds the Department Master right.
// The helpers below work the form by focus and keys, because much of its behaviour hangs on Enter
// and on leaving a box.
class DepartmentMaster : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<masters::DepartmentM>(QStringLiteral("DepartmentM"));
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("Department Master")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // The window is made active because the tests read QApplication::focusWidget(), which depends
    // on it.
    masters::DepartmentM* open()
    {
        auto* f = dynamic_cast<masters::DepartmentM*>(ui::forms().show(QStringLiteral("DepartmentM")));
        QApplication::setActiveWindow(f);
        return f;
    }

    void enter(QWidget* w)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }

    // Setting the index is followed by Enter, which the tests rely on to load the department's row
    // into the fields. The name must be listed: findText gives -1 otherwise, and that clears the
    // choice.
    void choose(masters::DepartmentM* f, const QString& name)
    {
        f->CDept->setCurrentIndex(f->CDept->findText(name));
        enter(f->CDept);
    }

    // The old text is cleared first so that the typed one stands alone; sending keys goes through
    // the box's length limit as a user's typing does.
    void type(QLineEdit* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }
};

TEST_F(DepartmentMaster, OpensWithTheCurrentNamesAndTheSixTypesAndNothingChosen)
{
    department("T", "NEU", "Neurology", "", 0, "Doctor");
    // Active is F, so this name must be missing from the list.
    department("F", "OLD", "Old Wing", "", 0, "Doctor");
    department("T", "CAR", "Cardiology", "", 0, "Doctor");
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Department Master"));
    EXPECT_EQ(tst::itemsOf(f->CDept), (QStringList{"Neurology", "Cardiology"}));  // as the table returns them
    EXPECT_EQ(f->CDept->currentIndex(), -1);
    EXPECT_EQ(tst::itemsOf(f->FType), (QStringList{"Doctor", "Administator", "Department", "Ailment", "User", "Others"}));
    EXPECT_EQ(f->FType->currentIndex(), -1);
    EXPECT_TRUE(f->TDept->isHidden());
    // The box for a new name lies exactly over the list of names and is shown in its place while a
    // name is typed.
    EXPECT_EQ(f->TDept->geometry(), f->CDept->geometry());
    EXPECT_EQ(f->TAdvance->text(), QStringLiteral("0"));
    EXPECT_EQ(f->TCode->maxLength(), 5);
    EXPECT_EQ(f->THOD->maxLength(), 39);
    EXPECT_EQ(f->TAdvance->maxLength(), 8);
    EXPECT_EQ(f->TDept->maxLength(), 39);
}

TEST_F(DepartmentMaster, NewDepartmentTypedThroughTheFieldsIsSavedAsOneCurrentRow)
{
    auto* f = open();
    f->Badd->click();
    EXPECT_TRUE(f->TDept->isVisible());
    // A new department starts with an advance of -1, whereas the form opens with 0.
    EXPECT_EQ(f->TAdvance->text(), QStringLiteral("-1"));
    EXPECT_EQ(QApplication::focusWidget(), f->TDept);
    QTest::keyClicks(f->TDept, QStringLiteral("Cardiology"));
    QTest::keyClick(f->TDept, Qt::Key_Return);
    EXPECT_TRUE(f->TDept->isHidden());
    EXPECT_EQ(tst::itemsOf(f->CDept), QStringList{"Cardiology"});  // taken once, though hiding the box took its focus
    EXPECT_EQ(f->CDept->currentText(), QStringLiteral("Cardiology"));
    EXPECT_EQ(QApplication::focusWidget(), f->CDept);

    QTest::keyClick(f->CDept, Qt::Key_Return);  // a name with no row yet: the fields reset
    EXPECT_EQ(f->TAdvance->text(), QStringLiteral("-1"));
    EXPECT_EQ(QApplication::focusWidget(), f->TCode);
    QTest::keyClicks(f->TCode, QStringLiteral("CAR"));
    QTest::keyClick(f->TCode, Qt::Key_Return);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->THOD);
    // The apostrophe must come back unchanged in the stored row; it would end the string early in
    // a statement put together from text.
    QTest::keyClicks(f->THOD, QStringLiteral("Dr. O'Brien"));
    QTest::keyClick(f->THOD, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->TAdvance);
    type(f->TAdvance, QStringLiteral("1500"));
    QTest::keyClick(f->TAdvance, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FType);
    f->FType->setCurrentIndex(f->FType->findText(QStringLiteral("Doctor")));
    QTest::keyClick(f->FType, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->BSave);
    f->BSave->click();

    // Reading the table without a filter shows both the complete row and that it is the only one.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from DepartmentM")),
              QStringList{"T|CAR|1|Cardiology|IN|Dr. O'Brien|1500|0|Doctor|14/12/2026"});
    // The form stays open, reloaded.
    EXPECT_EQ(tst::itemsOf(f->CDept), QStringList{"Cardiology"});
    EXPECT_EQ(f->CDept->currentIndex(), -1);
    EXPECT_TRUE(f->TCode->text().isEmpty());
    EXPECT_TRUE(f->THOD->text().isEmpty());
    EXPECT_EQ(f->TAdvance->text(), QStringLiteral("0"));
    EXPECT_EQ(f->FType->currentIndex(), -1);
}

TEST_F(DepartmentMaster, CodeOfAnotherCurrentDepartmentIsRefusedWithItsName)
{
    department("T", "CAR", "Cardiology", "Dr. Rao", 1500, "Doctor");
    department("T", "NEU", "Neurology", "Dr. Iyer", -1, "Doctor");
    department("F", "OLD", "Old Wing", "", 0, "Doctor");
    auto* f = open();

    choose(f, QStringLiteral("Neurology"));
    EXPECT_EQ(f->TCode->text(), QStringLiteral("NEU"));
    type(f->TCode, QStringLiteral("CAR"));
    QTest::keyClick(f->TCode, Qt::Key_Return);
    // The message names the department that holds the code, so the lookup has to return its name
    // and not just a match.
    EXPECT_EQ(ui::script::last(), QStringLiteral("Duplicate Code. Already Used By Cardiology"));
    EXPECT_EQ(f->TCode->text(), QStringLiteral("CAR"));
    EXPECT_EQ(QApplication::focusWidget(), f->TCode);

    // A superseded row's code and the department's own code are free.
    ui::script::clearShown();
    // OLD belongs to a row with Active F, and NEU to the chosen department itself. Both let Enter
    // move on to the next box.
    for (const char* code : {"OLD", "NEU"}) {
        type(f->TCode, QString::fromLatin1(code));
        enter(f->TCode);
        EXPECT_EQ(QApplication::focusWidget(), f->THOD) << code;
    }
    choose(f, QStringLiteral("Cardiology"));
    enter(f->TCode);
    EXPECT_EQ(QApplication::focusWidget(), f->THOD);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // Testing a code writes nothing: the three seeded rows are still the only ones.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DepartmentM")).toInt(), 3);
}

TEST_F(DepartmentMaster, ChoosingADepartmentShowsItsRowAndSavingReplacesIt)
{
    department("T", "CAR", "Cardiology", "Dr. Rao", 1.5, "Surgical");  // a type that is none of the six
    department("P", "NEU", "Neurology", "", 0, "Doctor");               // left over from an interrupted save
    auto* f = open();
    choose(f, QStringLiteral("Cardiology"));
    EXPECT_EQ(f->TCode->text(), QStringLiteral("CAR"));
    EXPECT_EQ(f->THOD->text(), QStringLiteral("Dr. Rao"));
    EXPECT_EQ(f->TAdvance->text(), QStringLiteral("1.5"));
    // Surgical matches no entry of the type box, so nothing is selected, and the save below stores
    // an empty type.
    EXPECT_EQ(f->FType->currentIndex(), -1);
    EXPECT_EQ(f->TDept->text(), QStringLiteral("Cardiology"));
    EXPECT_EQ(QApplication::focusWidget(), f->TCode);

    type(f->THOD, QStringLiteral("Dr. Menon"));
    f->BSave->click();
    // The old Cardiology row turns from T to F and a new T row takes its place. The save also
    // retires the Neurology row left at P, although that department was not chosen.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Name, HOD, Advance, Type from DepartmentM order by Active, Name")),
              (QStringList{"F|CAR|Cardiology|Dr. Rao|1.5|Surgical", "F|NEU|Neurology||0|Doctor",
                           "T|CAR|Cardiology|Dr. Menon|1.5|"}));
}

// Enter tidies an advance that is a number as typed; one that is not is
// said to be none, naming its box, and stays as typed with the focus in
// it, never turned into the number it begins with. Save without Enter
// refuses it alike, storing nothing.
TEST_F(DepartmentMaster, AdvanceIsTakenAsTypedOrRefusedNamingItsBox)
{
    auto* f = open();
    // Reading just the leading digits would turn 12abc into 12 and 1,500 into 1; such texts have
    // to be refused whole. An empty box counts as 0, and -1 is allowed although it is negative.
    const struct {
        const char* typed;
        const char* shown;  // nothing when refused
    } cases[] = {{"", "0"},       {"1.50", "1.5"},  {"-1", "-1"},    {" 25 ", "25"},  {"1500.50", "1500.5"},
                 {"12abc", nullptr}, {" 2 5", nullptr}, {"x9", nullptr}, {"1,500", nullptr}, {"Rs200", nullptr}};
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.typed);
        ui::script::clearShown();
        type(f->TAdvance, text);
        QTest::keyClick(f->TAdvance, Qt::Key_Return);
        if (c.shown) {
            EXPECT_EQ(f->TAdvance->text(), QString::fromLatin1(c.shown)) << c.typed;
            EXPECT_TRUE(ui::script::shown().isEmpty()) << c.typed;
            // An accepted advance sends the focus on to the type box, while a refused one keeps it
            // in place.
            EXPECT_EQ(QApplication::focusWidget(), f->FType) << c.typed;
        } else {
            // Enter stores nothing in either case, so this message lacks the closing words that
            // the one at Save carries.
            EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Ward Advance to be collected must be a number as typed: \"") +
                                                       text + QStringLiteral("\"")});
            EXPECT_EQ(f->TAdvance->text(), text);
            EXPECT_EQ(QApplication::focusWidget(), f->TAdvance) << c.typed;
        }
    }

    // Saved without Enter in the box: refused while it is no number, stored as typed once it is.
    f->Badd->click();
    QTest::keyClicks(f->TDept, QStringLiteral("Pharmacy"));
    QTest::keyClick(f->TDept, Qt::Key_Return);
    type(f->TAdvance, QStringLiteral("75rs"));
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_EQ(ui::script::shown(),
              QStringList{"Ward Advance to be collected must be a number as typed: \"75rs\". Nothing was saved."});
    // The new name was listed but its save was refused, so the table is still empty.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Name, Advance, Type from DepartmentM")), QStringList{});
    type(f->TAdvance, QStringLiteral("75.50"));
    f->BSave->click();
    // The refusal left Pharmacy chosen, so correcting the advance is enough for the second save.
    // No type was picked, hence the empty last column.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Name, Advance, Type from DepartmentM")), QStringList{"T|Pharmacy|75.5|"});
}

TEST_F(DepartmentMaster, NewNameLivesOnlyInTheListUntilSaved)
{
    department("T", "CAR", "Cardiology", "", 0, "Doctor");
    auto* f = open();
    f->Badd->click();
    QTest::keyClicks(f->TDept, QStringLiteral("Radiology"));
    f->TCode->setFocus();  // leaving the box takes the name as Enter does
    EXPECT_TRUE(f->TDept->isHidden());
    EXPECT_EQ(tst::itemsOf(f->CDept), (QStringList{"Cardiology", "Radiology"}));
    EXPECT_EQ(f->CDept->currentText(), QStringLiteral("Radiology"));
    // The one row is the seeded Cardiology; Radiology has not reached the table.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DepartmentM")).toInt(), 1);

    // A name already listed is added a second time; saving it replaces that department.
    f->Badd->click();
    f->TDept->setText(QStringLiteral("Cardiology"));
    QTest::keyClick(f->TDept, Qt::Key_Return);
    EXPECT_EQ(tst::itemsOf(f->CDept), (QStringList{"Cardiology", "Radiology", "Cardiology"}));
    // The entry just added is the chosen one, not the first Cardiology at index 0.
    EXPECT_EQ(f->CDept->currentIndex(), 2);
    f->BExit->click();
    // Exit closes the form, so the registry no longer finds it, and the unsaved names go with it.
    EXPECT_EQ(ui::forms().find(QStringLiteral("DepartmentM")), nullptr);
    EXPECT_EQ(rowsOf(QStringLiteral("select Name from DepartmentM")), QStringList{"Cardiology"});
}

}  // namespace
