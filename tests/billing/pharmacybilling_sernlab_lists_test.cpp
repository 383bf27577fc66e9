// The bills' choice lists on both engines: the pharmacy bill's categories
// in the order the database returns them after a blank, every other list
// sorted as it keeps itself, the services and laboratory tests of a ward
// one entry per tariff row.
#include "support/dropdown.h"
#include "support/screenlists.h"

#include "billing/serbill.h"

namespace {

using BillLists = tst::ScreenLists;

TEST_P(BillLists, EachListInItsOrder)
{
    const tst::ListCase cases[] = {
        {"PharmacyBilling", "FCompany", "select distinct Company from WardM where Active = 'T' order by Company",
         {QStringLiteral(" ")}},
        {"PharmacyBilling", "FDoctor"},
        {"PharmacyBilling", "LItems"},
        {"SerNlab", "FDoctor"},
        {"SerNlab", "ToDoctor"},
        {"SerNlab", "FCompany"},
        {"SerNlab", "FWard"},
    };
    expectLists(cases);
}

TEST_P(BillLists, TariffsOfTheWardPickedAreSortedAndAStoredTwiceNameListedTwice)
{
    tst::exec(QStringLiteral("insert into ServiceM values ('T', 'INS', 2, 'Bob', 'Bob', 'adam', 'adam', 12, 'old', ?)"),
              {QDate(2026, 1, 5)});
    tst::exec(QStringLiteral("insert into LabM1 values ('T', 'INS', 2, 'Bob', 'Bob', null, 'x', 12, 'old', ?)"),
              {QDate(2026, 1, 5)});
    auto* f = dynamic_cast<billing::SerNlab*>(open("SerNlab"));
    ASSERT_NE(f, nullptr);
    tst::clickEntry(f->FCompany, QStringLiteral("Bob"));
    tst::clickEntry(f->FWard, QStringLiteral("Bob"));
    EXPECT_EQ(tst::itemsOf(f->LService), (QStringList{"adam", "adam", "Bob", "Yan", "Zed"}));
    EXPECT_EQ(tst::itemsOf(f->LLab), tst::NamesApartSorted);
}

TEST_ON_BOTH_ENGINES(BillLists);

}  // namespace
