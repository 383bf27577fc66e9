// The masters' choice lists as their screens show them, on both engines:
// the ward master's and the bed master's in the order the database returns
// them, the rate masters' names by name as read, the doctor master's, the
// fee matrix's and the stock items' sorted as their lists keep them.
#include "support/screenlists.h"

namespace {

using MasterLists = tst::ScreenLists;

TEST_P(MasterLists, EachListInItsOrder)
{
    const tst::ListCase cases[] = {
        {"WardM", "CCompany", "select distinct Company from WardM where Active = 'T' order by Company"},
        {"WardM", "ListWard", "select distinct Name from WardM where Active = 'T' order by Name"},
        {"BedM", "FCompany", "select distinct Company from WardM where Active = 'T' order by Company"},
        {"Form2_DoctorM", "NameC"},
        {"Form2_DoctorM", "Specialist"},
        {"Form2_DoctorM", "DoctorType"},
        {"F_DoctorType", "Item"},
        {"F_DoctorType", "CVisit"},
        {"ServiceM", "FName", "select distinct name from ServiceM where active = 'T' order by name"},
        {"LabM1", "FName", "select distinct name from LabM1 where active = 'T' order by name"},
        {"ServiceM", "FCategory", "select distinct company from wardM where active = 'T' and deptward = 'W' order by company"},
        {"ServiceM", "FWard", "select distinct name from wardM where active = 'T' and deptward = 'W' order by name"},
        {"ItemsM", "FName"},
    };
    expectLists(cases);
}

TEST_ON_BOTH_ENGINES(MasterLists);

}  // namespace
