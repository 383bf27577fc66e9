#pragma once

#include <QString>

namespace registration {

// The caller's side of the patient search: shows `PSearch` for the calling
// form's key (its form name; "SerNLab" for the services and laboratory
// bill); the search writes the chosen patient number back into that
// caller's patient-number box. An empty key only looks patients up.
void openPatientSearch(const QString& callingProgram);

// The callers the search answers, by their key (compared exactly): the
// form and the objectName of its patient-number box.
struct SearchCaller {
    QString key;
    QString form;
    QString box;
};
// The caller a key names, or an empty caller when it names none.
SearchCaller searchCaller(const QString& key);

// Writes a picked patient number into the box of the caller that `key`
// names, when that form is open (a closed caller is never opened by it).
// Runs nothing on the caller. Returns whether a box received the number.
bool deliverPatientNumber(const QString& key, const QString& number);

}  // namespace registration
