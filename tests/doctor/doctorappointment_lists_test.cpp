// The appointment book's doctors on both engines: a blank entry, then the
// doctors sorted as the list keeps them.
#include "support/screenlists.h"

namespace {

using DoctorLists = tst::ScreenLists;

TEST_P(DoctorLists, AppointmentDoctorsAreSortedAfterABlank)
{
    const tst::ListCase cases[] = {{"DoctorAppointment", "FDoctor", nullptr, {QStringLiteral(" ")}}};
    expectLists(cases);
}

TEST_ON_BOTH_ENGINES(DoctorLists);

}  // namespace
