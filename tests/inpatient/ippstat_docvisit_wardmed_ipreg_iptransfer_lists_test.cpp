// The in-patient screens' choice lists on both engines: the status board's
// wards and the doctors' visits bill's doctors and visit types in the order
// their statements return them, the ward-medicine issue's lists as read,
// the admission's sorted but its additional doctors as read. The wards with
// beds are those with more than 0; a ward stored without a name is none.
#include "support/dropdown.h"
#include "support/screenlists.h"

#include "iptransfer_fixture.h"

#include "inpatient/ipreg.h"
#include "inpatient/iptransfer.h"

#include <QApplication>
#include <QLineEdit>

namespace {

using InpatientLists = tst::ScreenLists;

TEST_P(InpatientLists, EachListInItsOrder)
{
    const tst::ListCase cases[] = {
        {"IPPStat", "FWard", "select distinct name from wardm where active = 'T' and noofbeds > 0 order by name",
         {QStringLiteral("All Wards")}},
        {"DocVisit", "LDoctor", "select name from DoctorM where active = 'T' order by name"},
        {"DocVisit", "LVisitType", "select name from visitm where active = 'T' order by name"},
        {"WardMed", "FromWard", "select distinct Name from WardM where Active = 'T' order by Name"},
        {"WardMed", "FDoctor", "select Name from DoctorM where Active = 'T' order by Name", {QStringLiteral(" ")}},
        {"WardMed", "LItems", "select Name from ItemsM where Active = 'T' order by Name"},
        {"IPReg", "FCompany"},
        {"IPReg", "FDoctor"},
        {"IPReg", "FAddlDoc", "select Name from DoctorM where Active = 'T' order by Name"},
    };
    expectLists(cases);
}

TEST_P(InpatientLists, WardsWithBedsAreThoseAboveNoneAndANamelessWardIsNone)
{
    tst::exec(QStringLiteral("insert into WardM values ('T', 'Zem', 7, 'Bob', 'W', 'Minus', -1, 0, 0, 0, 0, 0, 0, ?, 'old')"),
              {QDate(2026, 1, 5)});
    tst::exec(QStringLiteral("insert into WardM values ('T', 'Zem', 8, 'Bob', 'W', null, 2, 0, 0, 0, 0, 0, 0, ?, 'old')"),
              {QDate(2026, 1, 5)});
    transfertest::patient(1002, QStringLiteral("Ravi Kumar"), QStringLiteral("Bob"));
    transfertest::admit(1002, 1, 1, QStringLiteral("Zed"), QStringLiteral("1"));

    const tst::ListCase board[] = {
        {"IPPStat", "FWard",
         "select distinct name from wardm where active = 'T' and noofbeds > 0 and name is not null order by name",
         {QStringLiteral("All Wards")}},
        {"WardMed", "FromWard", "select distinct Name from WardM where Active = 'T' and Name is not null order by Name"},
    };
    expectLists(board);

    // The admission offers the category's wards with beds, sorted.
    auto* reg = dynamic_cast<inpatient::IPReg*>(open("IPReg"));
    ASSERT_NE(reg, nullptr);
    QApplication::setActiveWindow(reg);
    tst::clickEntry(reg->FCompany, QStringLiteral("Bob"));
    reg->FCompany->setFocus();
    QTest::keyClick(reg->FCompany, Qt::Key_Return);
    EXPECT_EQ(tst::itemsOf(reg->FWard), tst::NamesApartSorted);

    // The transfer offers them as the database returns them.
    auto* transfer = dynamic_cast<inpatient::IPTransfer*>(open("IPTransfer"));
    ASSERT_NE(transfer, nullptr);
    QApplication::setActiveWindow(transfer);
    typeAndEnter(transfer->FICode, QStringLiteral("1002"));
    EXPECT_EQ(tst::itemsOf(transfer->FWard),
              tst::rowsOf(QStringLiteral("select Name from WardM where Active = 'T' and NoofBeds > 0 and Company = 'Bob' "
                                         "and Name is not null order by Name")));
    EXPECT_EQ(transfer->FWard->currentText(), QStringLiteral("Zed"));
}

TEST_ON_BOTH_ENGINES(InpatientLists);

}  // namespace
