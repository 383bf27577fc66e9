// A master's key (a name or a code by which its rows are found) is read one
// way by every path that writes or reads its table, on either engine: a key
// typed with blanks around it is the stored one, and a key stored with
// blanks around it (as PostgreSQL pads it, and as rows copied from padded
// columns hold it on SQLite) is found by the name its list shows. Through
// the stores, doctor, department and fee screens.
#include "support/dropdown.h"
#include "support/screens.h"

#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "masters/departmentm.h"
#include "masters/doctorm.h"
#include "masters/doctortype.h"
#include "masters/itemsm.h"

#include <QListWidget>
#include <QPushButton>

#include <functional>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

void department(const QString& code, const QString& name)
{
    exec(QStringLiteral("insert into DepartmentM values ('T', ?, 1, ?, 'IN', 'Dr. Iyer', -1, 0, 'Doctor', ?)"),
         {code, name, QDate(2026, 11, 2)});
}

void doctor(const QString& code, const QString& name)
{
    exec(QStringLiteral("insert into DoctorM values ('T', ?, 1, ?, '1 Lake Rd', '', 'Kochi', '', '', '', '', '', '', "
                        "'', '', 'Consultant', 'Neurology', 'MD', ?)"),
         {code, name, QDate(2026, 11, 2)});
}

void fee(const QString& type, double reg, double amount, double share)
{
    exec(QStringLiteral("insert into DoctorTypeM values ('T', 'R', 1, ?, 'General', 'OP', 'First Visit', ?, ?, ?, "
                        "'su', ?)"),
         {type, reg, amount, share, QDate(2026, 11, 2)});
}

class KeyReading : public tst::ScreensOnBothEngines {
protected:
    void SetUp() override
    {
        if (!startScreens({QStringLiteral("Stores Master"), QStringLiteral("Doctor Master"),
                           QStringLiteral("Department Master"), QStringLiteral("Doctor Type Master")}))
            return;
        exec(QStringLiteral("insert into WardM values ('T', 'Zem', 1, 'General', 'W', 'OP', 0, 0, 0, 0, 0, 0, 0, ?, "
                            "'su')"),
             {QDate(2026, 11, 2)});
    }
    static void enter(QWidget* w)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
    static void typeName(masters::Form2_DoctorM* f, const QString& name)
    {
        f->NameC->setFocus();
        f->NameC->clearEditText();
        QTest::keyClicks(f->NameC, name);
        QTest::keyClick(f->NameC, Qt::Key_Return);
    }
};

// Typed with blanks around it, a key is the one stored: a unit or category
// added again replaces its row, a code held by another doctor or department
// is refused.
TEST_P(KeyReading, AKeyTypedWithBlanksIsTheStoredOne)
{
    exec(QStringLiteral("insert into UnitsM values ('T', 'INS', 1, 'Strip')"));
    exec(QStringLiteral("insert into CategoryM values ('T', 'INS', 1, 'Tablet')"));
    doctor(QStringLiteral("D07"), QStringLiteral("Dr. Old"));
    department(QStringLiteral("NEU"), QStringLiteral("Neurology"));
    const struct {
        const char* what;
        std::function<void()> type;
        QStringList shown;
        const char* stored;  // a query of what stands after it
        QStringList rows;
    } cases[] = {
        {"a unit added again",
         [] {
             auto* f = open<masters::ItemsM>("ItemsM");
             f->BUnitAdd->click();
             QTest::keyClicks(f->FFUnits, QStringLiteral("Strip "));
             QTest::keyClick(f->FFUnits, Qt::Key_Return);
         },
         {"Added New Unit by Name :Strip "}, "select Active, Name from UnitsM order by Active", {"M|Strip", "T|Strip"}},
        {"a category added again",
         [] {
             auto* f = open<masters::ItemsM>("ItemsM");
             f->BCategoryAdd->click();
             QTest::keyClicks(f->FFCategory, QStringLiteral(" Tablet"));
             QTest::keyClick(f->FFCategory, Qt::Key_Return);
         },
         {"Added New Category by Name : Tablet"}, "select Active, Name from CategoryM order by Active",
         {"M|Tablet", "T|Tablet"}},
        {"a doctor's code",
         [] {
             auto* f = open<masters::Form2_DoctorM>("Form2_DoctorM");
             typeName(f, QStringLiteral("Dr. New"));
             typeOver(f->DCode, QStringLiteral("D07 "));
             QTest::mouseClick(f->Save, Qt::LeftButton);
         },
         {"Duplicate Code"}, "select Code, Name from DoctorM order by Name", {"D07|Dr. Old"}},
        {"a department's code",
         [] {
             auto* f = open<masters::DepartmentM>("DepartmentM");
             f->Badd->click();
             QTest::keyClicks(f->TDept, QStringLiteral("Cardiology"));
             QTest::keyClick(f->TDept, Qt::Key_Return);
             QTest::keyClick(f->CDept, Qt::Key_Return);
             QTest::keyClicks(f->TCode, QStringLiteral(" NEU"));
             QTest::keyClick(f->TCode, Qt::Key_Return);
         },
         {"Duplicate Code. Already Used By Neurology"}, "select Code, Name from DepartmentM order by Name",
         {"NEU|Neurology"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::forms().unloadAll();
        ui::script::clearShown();
        c.type();
        EXPECT_EQ(ui::script::shown(), c.shown);
        EXPECT_EQ(rowsOf(QString::fromLatin1(c.stored)), c.rows);
    }
}

// Stored with blanks around it, a key is the name its list shows: the
// doctor and the department load by it, and a save writes over their row,
// never beside it; the fee matrix shows the type's fees and its save keeps
// one current row of the pair.
TEST_P(KeyReading, AKeyStoredWithBlanksIsTheNameItsListShows)
{
    doctor(QStringLiteral("D07"), QStringLiteral("  Dr. Old  "));
    department(QStringLiteral("CAR"), QStringLiteral(" Cardiology  "));
    fee(QStringLiteral(" Consultant  "), 10, 20, 5);

    auto* d = open<masters::Form2_DoctorM>("Form2_DoctorM");
    ASSERT_EQ(tst::itemsOf(d->NameC), QStringList{"Dr. Old"});
    typeName(d, QStringLiteral("Dr. Old"));
    EXPECT_EQ(d->DCode->text(), QStringLiteral("D07"));
    EXPECT_EQ(d->City->text(), QStringLiteral("Kochi"));
    typeOver(d->City, QStringLiteral("Pune"));
    QTest::mouseClick(d->Save, Qt::LeftButton);
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), City from DoctorM where Active = 'T'")),
              QStringList{"Dr. Old|Pune"});

    auto* p = open<masters::DepartmentM>("DepartmentM");
    ASSERT_EQ(tst::itemsOf(p->CDept), QStringList{"Cardiology"});
    p->CDept->setCurrentIndex(0);
    enter(p->CDept);
    EXPECT_EQ(p->TCode->text(), QStringLiteral("CAR"));
    EXPECT_EQ(p->THOD->text(), QStringLiteral("Dr. Iyer"));
    typeOver(p->THOD, QStringLiteral("Dr. Menon"));
    QTest::mouseClick(p->BSave, Qt::LeftButton);
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), HOD from DepartmentM where Active = 'T'")),
              QStringList{"Cardiology|Dr. Menon"});

    auto* m = open<masters::F_DoctorType>("F_DoctorType");
    ASSERT_EQ(tst::itemsOf(m->Item), QStringList{"Consultant"});
    m->Item->setFocus();
    m->Item->setEditText(QStringLiteral("Consultant"));
    m->CVisit->setCurrentIndex(m->CVisit->findText(QStringLiteral("First Visit")));
    EXPECT_EQ(m->Fgrid->textMatrix(1, 2) + QLatin1Char('/') + m->Fgrid->textMatrix(1, 3) + QLatin1Char('/') +
                  m->Fgrid->textMatrix(1, 4),
              QStringLiteral("10/20/5"));
    m->Fgrid->setRow(1);
    m->Fgrid->setCol(3);
    m->Fgrid->setFocus();
    QTest::keyClick(m->Fgrid, Qt::Key_Escape);
    QTest::keyClicks(m->Fgrid, QStringLiteral("30"));
    ui::script::clearShown();
    QTest::mouseClick(m->BSave, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(), QStringList());
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Name), RegAmt, Amount, share from DoctorTypeM where Active = 'T'")),
              QStringList{"Consultant|10|30|5"});
}

TEST_ON_BOTH_ENGINES(KeyReading);

}  // namespace
