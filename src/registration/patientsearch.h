#pragma once

#include <QString>

namespace registration {

// The caller's side of the patient search: shows `PSearch` for the calling
// form's key (its form name; "SerNLab" for the services and laboratory
// bill); the search writes the chosen patient number back into that
// caller's patient-number box. An empty key only looks patients up.
void openPatientSearch(const QString& callingProgram);

}  // namespace registration
