// The doctor master driven as an administrator would: loading a doctor,
// moving through the fields with Enter, the code test and the save, and the
// department master and fee matrix opened from it.
#include "support/dropdown.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "masters/departmentm.h"
#include "masters/doctorm.h"
#include "masters/doctortype.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;


// Inserts one DoctorM row without naming columns, so the values must follow the table's column
// order: the doctor type is bound before the department, although both are plain strings and a
// swap would compile. Contact details are the same for each doctor, which lets tests expect
// "Kochi" or "1 Lake Rd" whichever row was loaded.
void doctor(const char* active, const char* code, const char* name, const char* type, const char* dept)
{
    exec(QStringLiteral("insert into DoctorM values (?, ?, 1, ?, '1 Lake Rd', 'Ernakulam', 'Kochi', '682001', '0484 1', "
                        "'dr@example.org', 'Alt 1', 'Alt 2', 'Alleppey', '688001', '0477 2', ?, ?, 'MD', ?)"),
         {QString::fromLatin1(active), QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(type),
          QString::fromLatin1(dept), QDate(2026, 11, 2)});
}


// The doctor master with its two lists seeded, on one engine (Base
// tst::SchemaTest) or on both (tst::SchemaDbTest).
template <class Base>
class DoctorMasterOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again here before any form or table is touched.
        if (this->IsSkipped())
            return;
        // The registry opens forms by these names, so the two screens behind the Add buttons are
        // registered along with the doctor master itself.
        ui::forms().add<masters::DepartmentM>(QStringLiteral("DepartmentM"));
        ui::forms().add<masters::F_DoctorType>(QStringLiteral("F_DoctorType"));
        ui::forms().add<masters::Form2_DoctorM>(QStringLiteral("Form2_DoctorM"));
        // The rights are the screen captions. The last two are what the Add buttons ask for; a
        // later test logs in without them to see the refusals.
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("Doctor Master"),
                                              QStringLiteral("Department Master"), QStringLiteral("Doctor Type Master")});
        // Billing has another category than "Doctor" and is expected to be missing from the
        // Specialist list. The lower-case "cardiology" shows that sorting ignores case: by
        // character code "N" would come before "c".
        const char* const departments[][3] = {{"NEU", "Neurology", "Doctor"},
                                              {"BIL", "Billing", "Administator"},
                                              {"CAR", "cardiology", "Doctor"}};
        for (const auto& d : departments)
            exec(QStringLiteral("insert into DepartmentM values ('T', ?, 1, ?, 'IN', '', -1, 0, ?, ?)"),
                 {QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), QString::fromLatin1(d[2]), QDate(2026, 11, 2)});
        // Consultant is seeded twice to show that the list offers a name once, and the inactive
        // Retired to show that it is left out.
        const char* const types[][2] = {{"T", "Resident"}, {"T", "Consultant"}, {"T", "Consultant"}, {"F", "Retired"}};
        for (const auto& t : types)
            exec(QStringLiteral("insert into DoctorTypeM values (?, 'R', 1, ?, 'General', 'OP', 'First Visit', 1, 2, 3, 'su', ?)"),
                 {QString::fromLatin1(t[0]), QString::fromLatin1(t[1]), QDate(2026, 11, 2)});
    }
    void TearDown() override
    {
        Session::logout();
        Base::TearDown();
    }

    // Shows the form through the registry and makes it the active window, because Qt reports a
    // focus widget only inside the active window and many tests check where the focus went. The
    // cast yields null if the registry returns no form of this type.
    masters::Form2_DoctorM* open()
    {
        auto* f = dynamic_cast<masters::Form2_DoctorM*>(ui::forms().show(QStringLiteral("Form2_DoctorM")));
        QApplication::setActiveWindow(f);
        return f;
    }

    // Enters a name as a user does and ends with Enter, which is what makes the form look the
    // doctor up and move on to the code box. The old text is cleared first because some tests call
    // this repeatedly on one form.
    void typeName(masters::Form2_DoctorM* f, const QString& name)
    {
        f->NameC->setFocus();
        f->NameC->clearEditText();
        QTest::keyClicks(f->NameC, name);
        QTest::keyClick(f->NameC, Qt::Key_Return);
    }
};

// Tests on the first fixture run on a single engine. The second is for TEST_P cases whose outcome
// should be confirmed on both.
class DoctorMaster : public DoctorMasterOn<tst::SchemaTest> {};
class DoctorMasterOnEngines : public DoctorMasterOn<tst::SchemaDbTest> {};

// The doctors are inserted in reverse alphabetical order, with one inactive, so the expected name
// list proves both the sorting and the filter on Active.
TEST_F(DoctorMaster, OpensNarrowWithSortedListsAndTheFirstEntriesChosen)
{
    doctor("T", "D02", "Dr. Zubair", "Resident", "Neurology");
    doctor("T", "D01", "Dr. Anand", "Consultant", "cardiology");
    doctor("F", "D00", "Dr. Gone", "Consultant", "cardiology");
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Doctor Master"));
    // This is the inner width. The outer width checked in the widening test is 6840, so 240 twips
    // of that belong to the frame.
    EXPECT_EQ(ui::twips(f->width()), 6600);
    EXPECT_EQ(ui::twips(f->height()), 4800);
    EXPECT_EQ(tst::itemsOf(f->NameC), (QStringList{"Dr. Anand", "Dr. Zubair"}));
    EXPECT_TRUE(f->NameC->currentText().isEmpty());
    EXPECT_EQ(tst::itemsOf(f->Specialist), (QStringList{"cardiology", "Neurology"}));
    EXPECT_EQ(tst::itemsOf(f->DoctorType), (QStringList{"Consultant", "Resident"}));
    EXPECT_EQ(f->Specialist->currentIndex(), 0);
    EXPECT_EQ(f->DoctorType->currentIndex(), 0);
    EXPECT_EQ(f->DCode->maxLength(), 10);
    EXPECT_FALSE(f->isBusy());
    // The alternate address lies beyond the opening width.
    EXPECT_GE(f->AltAdd1->x(), f->width());
    // The odd spacing is part of the expected caption, so tidying the button text on the form
    // fails here.
    EXPECT_EQ(f->BOtherDetails->text(), QStringLiteral("OTHER   DETAI LS"));
}

// Saves a doctor unknown to the table and compares the whole row, so a value bound to the wrong
// column shows up. The apostrophe in the name would break a statement built by joining strings.
TEST_F(DoctorMaster, NewDoctorIsSavedWithEveryColumnInOrderAndTheTextsTrimmed)
{
    auto* f = open();
    typeName(f, QStringLiteral("  Dr. Asha O'Neil  "));
    EXPECT_EQ(QApplication::focusWidget(), f->DCode);
    // Stray spaces sit before some texts, after others and on both sides of a few. The inner blank
    // in "D 01 " must survive.
    const std::pair<QLineEdit*, const char*> typed[] = {
        {f->DCode, "D 01 "},        {f->Add1, " 12 Hill Road"},  {f->Add2, "Kottayam "},  {f->City, " Kochi "},
        {f->Pin, " 686001"},        {f->Phone, "0481 22 "},      {f->email, " asha@example.org"},
        {f->Qual, " MBBS, MD "},    {f->AltAdd1, " Flat 3"},     {f->AltAdd2, "Rose Villa "},
        {f->AltCity, " Pala"},      {f->AltPin, "686575 "},      {f->AltPhone, " 99"}};
    for (const auto& [box, text] : typed)
        QTest::keyClicks(box, QString::fromLatin1(text));
    f->Specialist->setCurrentIndex(f->Specialist->findText(QStringLiteral("Neurology")));
    f->DoctorType->setCurrentIndex(f->DoctorType->findText(QStringLiteral("Resident")));
    f->Save->click();

    // The last column is the save date. It is a literal, so the test depends on the application
    // seeing 14 December 2026 as today, unlike the seeded rows, which carry 2 November.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from DoctorM")),
              QStringList{"T|D 01|1|Dr. Asha O'Neil|12 Hill Road|Kottayam|Kochi|686001|0481 22|asha@example.org|Flat 3|"
                          "Rose Villa|Pala|686575|99|Resident|Neurology|MBBS, MD|14/12/2026"});
    // The row text above shows the code as "D 01", so only this single-value read reveals that its
    // trailing blank is kept in the table.
    EXPECT_EQ(scalar(QStringLiteral("select Code from DoctorM")).toString(), QStringLiteral("D 01 "));  // as typed
    // Cleared: empty boxes, first entries chosen, the new name listed.
    EXPECT_TRUE(f->DCode->text().isEmpty());
    EXPECT_TRUE(f->Add1->text().isEmpty());
    EXPECT_TRUE(f->NameC->currentText().isEmpty());
    EXPECT_EQ(tst::itemsOf(f->NameC), QStringList{"Dr. Asha O'Neil"});
    EXPECT_EQ(f->Specialist->currentIndex(), 0);
    EXPECT_EQ(f->DoctorType->currentIndex(), 0);
}

// The two rows share name and code but differ in Active, department and type, so the values shown
// after loading tell which was read: the active one. Neither of its list values is a first entry,
// so a list that fell back to its first entry while being refilled would be saved as cardiology or
// Consultant and be noticed.
TEST_F(DoctorMaster, LoadedDoctorWalkedThroughWithEnterKeepsDepartmentAndType)
{
    doctor("F", "D05", "Dr. Rao", "Consultant", "cardiology");
    doctor("T", "D05", "Dr. Rao", "Resident", "Neurology");
    auto* f = open();
    typeName(f, QStringLiteral("Dr. Rao"));
    EXPECT_EQ(f->DCode->text(), QStringLiteral("D05"));
    EXPECT_EQ(f->City->text(), QStringLiteral("Kochi"));
    EXPECT_EQ(f->AltPhone->text(), QStringLiteral("0477 2"));
    EXPECT_EQ(f->Specialist->currentText(), QStringLiteral("Neurology"));
    EXPECT_EQ(f->DoctorType->currentText(), QStringLiteral("Resident"));

    // Enter through every field; the department and doctor-type lists are
    // read again as the focus enters them, and the last Enter presses Save.
    const std::vector<QWidget*> order{f->DCode,      f->Add1,       f->Add2,    f->City,    f->Pin,     f->Phone,
                                      f->email,      f->Qual,       f->Specialist, f->DoctorType, f->AltAdd1, f->AltAdd2,
                                      f->AltCity,    f->AltPin,     f->AltPhone, f->Save};
    // The focus is asserted before each key, because an Enter sent to a widget out of turn would
    // make the later steps meaningless. The index printed on failure points to the entry in the
    // order above.
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        QTest::keyClick(order[i], Qt::Key_Return);
    }
    // Saving does not update in place: the active row turns to F and a new T row is added, which
    // makes three rows out of two.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, DoctorType, Specialist from DoctorM order by Active")),
              (QStringList{"F|D05|Consultant|cardiology", "F|D05|Resident|Neurology", "T|D05|Resident|Neurology"}));
}

// The tables change behind an open form. Since the lists are read again on focus, the new
// department must appear without reopening the screen, and the loaded choice must survive the
// refill if it is still offered.
TEST_F(DoctorMaster, ListsReadAgainOfferWhatOtherScreensSavedAndDropWhatIsGone)
{
    doctor("T", "D05", "Dr. Rao", "Resident", "Neurology");
    auto* f = open();
    typeName(f, QStringLiteral("Dr. Rao"));

    exec(QStringLiteral("insert into DepartmentM values ('T', 'ORT', 1, 'Orthopaedics', 'IN', '', -1, 0, 'Doctor', ?)"),
         {QDate(2026, 12, 14)});
    exec(QStringLiteral("update DoctorTypeM set Active = 'F' where Name = 'Resident'"));
    f->Specialist->setFocus();
    EXPECT_EQ(tst::itemsOf(f->Specialist), (QStringList{"cardiology", "Neurology", "Orthopaedics"}));
    EXPECT_EQ(f->Specialist->currentText(), QStringLiteral("Neurology"));
    f->DoctorType->setFocus();
    EXPECT_EQ(tst::itemsOf(f->DoctorType), QStringList{"Consultant"});
    // With Resident gone the list stays unselected. Falling back to entry 0 would quietly turn the
    // doctor into a Consultant at the next save.
    EXPECT_EQ(f->DoctorType->currentIndex(), -1);  // the type is no longer offered
    EXPECT_FALSE(f->isBusy());
}

// A code counts as taken when a row with another name holds it, active or not. An empty code gets
// the same comparison, so it is refused here because Dr. Blank already has it.
TEST_F(DoctorMaster, CodeOfAnyRowOfAnotherDoctorIsRefused)
{
    doctor("F", "D07", "Dr. Old", "Resident", "Neurology");  // superseded, but the code stays his
    doctor("T", "D08", "Dr. Old", "Resident", "Neurology");
    doctor("T", "", "Dr. Blank", "Resident", "Neurology");
    auto* f = open();
    // After each refusal only the code box is emptied, so every round sets the name, code and
    // address afresh.
    for (const char* code : {"D07", "D08", ""}) {
        typeName(f, QStringLiteral("Dr. New"));
        f->DCode->setText(QString::fromLatin1(code));
        f->Add1->setText(QStringLiteral("5 Beach Rd"));
        EXPECT_FALSE(f->save()) << code;
        EXPECT_EQ(ui::script::last(), QStringLiteral("Duplicate Code")) << code;
        EXPECT_TRUE(f->DCode->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), f->DCode);
        EXPECT_EQ(f->Add1->text(), QStringLiteral("5 Beach Rd"));  // the rest stays for a new code
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DoctorM where Name = 'Dr. New'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DoctorM")).toInt(), 3);

    // The doctor's own earlier rows never count against him.
    ui::script::clearShown();
    // Loading Dr. Old brings up D08 from his active row. Going back to D07 is allowed because that
    // row bears his own name, and the save then retires D08.
    typeName(f, QStringLiteral("Dr. Old"));
    f->DCode->setText(QStringLiteral("D07"));
    EXPECT_TRUE(f->save());
    EXPECT_TRUE(ui::script::shown().isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code from DoctorM where Name = 'Dr. Old' order by Active, Code")),
              (QStringList{"F|D07", "F|D08", "T|D07"}));
}

// Each text is one character over its column's limit, and the message has to name the field, the
// limit and the length given.
TEST_F(DoctorMaster, TextLongerThanItsColumnIsRefusedNotCut)
{
    auto* f = open();
    const struct {
        QLineEdit* box;
        int length;
        const char* message;
    } cases[] = {
        {f->City, 16, "City can hold at most 15 characters (16 given). Nothing was saved."},
        {f->AltPin, 11, "Alternate Pin can hold at most 10 characters (11 given). Nothing was saved."},
        {f->Qual, 41, "Qualification can hold at most 40 characters (41 given). Nothing was saved."},
    };
    for (const auto& c : cases) {
        typeName(f, QStringLiteral("Dr. Long"));
        f->DCode->setText(QStringLiteral("L1"));
        // QLineEdit cuts setText to its maximum length, so the full text arrives only if the box
        // sets no tighter limit. The size check after the save confirms that it did.
        c.box->setText(QString(c.length, QLatin1Char('x')));
        EXPECT_FALSE(f->save());
        EXPECT_EQ(ui::script::last(), QString::fromLatin1(c.message));
        EXPECT_EQ(QApplication::focusWidget(), c.box);
        EXPECT_EQ(c.box->text().size(), c.length);
        // Emptied so that the next round, and finally the name check, has just one text that is
        // too long.
        c.box->clear();
    }
    typeName(f, QString(41, QLatin1Char('N')));
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Name can hold at most 40 characters (41 given). Nothing was saved."));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DoctorM")).toInt(), 0);
}

TEST_F(DoctorMaster, ChoosingANameFromTheListLoadsThatDoctor)
{
    doctor("T", "D01", "Dr. Anand", "Consultant", "cardiology");
    doctor("T", "D02", "Dr. Zubair", "Resident", "Neurology");
    auto* f = open();
    f->NameC->setCurrentIndex(1);
    // Changing the index from code does not emit activated, which Qt reserves for a choice made by
    // the user, so the signal is sent by hand. Index 1 is Dr. Zubair in the sorted list.
    emit f->NameC->activated(1);
    EXPECT_EQ(f->DCode->text(), QStringLiteral("D02"));
    EXPECT_EQ(f->Specialist->currentText(), QStringLiteral("Neurology"));

    // A name with no row keeps the details shown, ready to be saved as a new doctor.
    typeName(f, QStringLiteral("Dr. Zubair Jr"));
    EXPECT_EQ(f->Add1->text(), QStringLiteral("1 Lake Rd"));
    f->DCode->setText(QStringLiteral("D03"));
    f->Save->click();
    EXPECT_EQ(rowsOf(QStringLiteral("select Code, Name, Add1, Specialist from DoctorM where Active = 'T' order by Code")),
              (QStringList{"D01|Dr. Anand|1 Lake Rd|cardiology", "D02|Dr. Zubair|1 Lake Rd|Neurology",
                           "D03|Dr. Zubair Jr|1 Lake Rd|Neurology"}));
}

// The button is a toggle: the first click brings the alternate address inside the form, the second
// returns to the opening width.
TEST_F(DoctorMaster, OtherDetailsWidensAndNarrowsTheForm)
{
    auto* f = open();
    EXPECT_EQ(f->outerWidthTwips(), 6840);
    f->BOtherDetails->click();
    EXPECT_EQ(f->outerWidthTwips(), 10905);
    EXPECT_LE(f->AltPhone->geometry().right(), f->width());
    f->BOtherDetails->click();
    EXPECT_EQ(f->outerWidthTwips(), 6840);
}

TEST_F(DoctorMaster, AddButtonsOpenTheDepartmentMasterAndTheFeeMatrix)
{
    auto* f = open();
    f->BDeptAdd->click();
    f->BDoctype->click();
    EXPECT_NE(ui::forms().find(QStringLiteral("DepartmentM")), nullptr);
    EXPECT_NE(ui::forms().find(QStringLiteral("F_DoctorType")), nullptr);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // The forms opened under the first login must be gone, otherwise the null checks at the end
    // would find those instead of proving that the clerk was refused.
    ui::forms().unloadAll();

    // Without the right the screen stays closed.
    tst::logIn(QStringLiteral("clerk"), {QStringLiteral("Login"), QStringLiteral("Doctor Master")});
    f = open();
    f->BDeptAdd->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("You have no right to open the Department Master."));
    f->BDoctype->click();
    EXPECT_EQ(ui::script::last(), QStringLiteral("You have no right to open the Doctor Type Master."));
    EXPECT_EQ(ui::forms().find(QStringLiteral("DepartmentM")), nullptr);
    EXPECT_EQ(ui::forms().find(QStringLiteral("F_DoctorType")), nullptr);
}

TEST_F(DoctorMaster, FailingStatementIsReportedAndLeavesTheFormUsable)
{
    auto* f = open();
    // Renaming the table makes the lookup and the save fail while keeping its structure, so it can
    // be put back for the final save.
    exec(QStringLiteral("alter table DoctorM rename to DoctorOld"));
    typeName(f, QStringLiteral("Dr. Rao"));
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_FALSE(f->isBusy());
    f->DCode->setText(QStringLiteral("D01"));
    EXPECT_FALSE(f->save());
    EXPECT_FALSE(f->isBusy());
    exec(QStringLiteral("alter table DoctorOld rename to DoctorM"));
    // Nothing is typed again before this save, so it also shows that the failed attempts left the
    // name and code in the form.
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, Name from DoctorM")), QStringList{"T|D01|Dr. Rao"});
}

// A department and a doctor type picked from their drop-downs, with the
// mouse or with Alt+Down, the arrow keys and Enter, are what the save
// stores: the focus coming back from a list's own drop-down neither refills
// the list nor drops the entry being picked.
TEST_P(DoctorMasterOnEngines, DepartmentAndTypePickedFromTheDropDownsAreSaved)
{
    struct Case {
        const char* name;
        bool mouse;
    };
    for (const Case& k : {Case{"Dr. Mouse", true}, Case{"Dr. Keys", false}}) {
        SCOPED_TRACE(k.name);
        auto* f = open();
        typeName(f, QString::fromLatin1(k.name));
        // The last four letters give "ouse" and "Keys", two different codes, so the second doctor
        // is not turned away as a duplicate.
        QTest::keyClicks(f->DCode, QString::fromLatin1(k.name).right(4));
        ASSERT_EQ(f->Specialist->currentText(), QStringLiteral("cardiology"));  // the first entries, as Clear chose
        ASSERT_EQ(f->DoctorType->currentText(), QStringLiteral("Consultant"));
        // Named objects live until the end of the round; temporaries would be destroyed before a
        // drop-down is opened.
        const tst::DesktopFocusReturn departmentBack(f->Specialist), typeBack(f->DoctorType);
        if (k.mouse) {
            tst::clickEntry(f->Specialist, QStringLiteral("Neurology"));
            tst::clickEntry(f->DoctorType, QStringLiteral("Resident"));
        } else {
            // Starting one field earlier lets the focus reach the department list through Enter,
            // the route on which the list is read again.
            f->Qual->setFocus();
            QTest::keyClick(f->Qual, Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), f->Specialist);
            tst::keyToEntry(f->Specialist, QStringLiteral("Neurology"));
            QTest::keyClick(f->Specialist, Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), f->DoctorType);
            tst::keyToEntry(f->DoctorType, QStringLiteral("Resident"));
        }
        EXPECT_EQ(tst::itemsOf(f->Specialist), (QStringList{"cardiology", "Neurology"}));
        EXPECT_EQ(f->Specialist->currentText(), QStringLiteral("Neurology"));
        EXPECT_EQ(f->DoctorType->currentText(), QStringLiteral("Resident"));
        EXPECT_TRUE(f->save());
        // The first doctor's row is still in the table during the second round, hence the filter
        // on the name.
        EXPECT_EQ(rowsOf(QStringLiteral("select Specialist, DoctorType from DoctorM where Active = 'T' and Name = ?"),
                         {QString::fromLatin1(k.name)}),
                  QStringList{"Neurology|Resident"});
    }
}

// A TEST_P has no runs until its suite is instantiated with parameters, which is left to this
// line.
TEST_ON_BOTH_ENGINES(DoctorMasterOnEngines);

}  // namespace
