// The registration screens' choice lists on both engines: sorted as their
// lists keep them, but the visit types in the order of their codes.
#include "support/screenlists.h"

namespace {

using RegistrationLists = tst::ScreenLists;

TEST_P(RegistrationLists, EachListInItsOrder)
{
    const tst::ListCase cases[] = {
        {"OPReg", "FCompany"},
        // The out-patient wards of the category chosen first, "adam".
        {"OPReg", "FWard"},
        {"OPReg", "FDoctor"},
        {"OPReg", "FDepartment"},
        {"OPReg", "FVisit", "select Name from VisitM where Active = 'T' order by ICode"},
        {"RegNew", "TCompany"},
    };
    expectLists(cases);
}

TEST_ON_BOTH_ENGINES(RegistrationLists);

}  // namespace
