#pragma once

// The admission a charge is booked against, as every bill and issue of an
// admitted patient finds it: the patient's current bed stay (IPPatientD,
// Active 'T', Status 'ADMITTED'). A screen reads it when it loads the
// patient; the save reads it again inside its transaction and books the
// charge only while that same stay is still the current one. A discharge
// closes it, a transfer replaces it by a new stay and a new admission by a
// stay of another episode: in every case the screen's patient is no longer
// where it was loaded, and the charge would land on an admission whose bill
// may already be printed.

#include "common/db/connection.h"

#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>

namespace registration {

// The current bed stay of a patient (the first by stay number should there
// be several): what every bill, issue, transfer and discharge reads of it.
// Texts trimmed.
struct OpenAdmission {
    int stay = 0;     // IPPatientD.ICode: every stay has its own number
    int episode = 0;  // RDICode: the admission's episode
    QString name;
    QString company;  // the patient category of the stay
    QString ward;
    QString bedNo;
    QDate doa;        // when the stay began: its date
    QString toa;      // ... and its time of day, as stored
    int motherICode = 0;  // a baby's mother's patient number, 0 for none
};
std::optional<OpenAdmission> openAdmission(db::Connection& c, int patient);

// The one message of a save refused because the admission it was loaded
// with is no longer open.
QString admissionChangedMessage();

// A save refused by checkStillAdmitted; what() is admissionChangedMessage().
class AdmissionChanged : public std::runtime_error {
public:
    AdmissionChanged();
    QString message() const;
};

// The table a save that checks the admission locks with its own, so that
// no admission, transfer or discharge of the patient commits between the
// check and the save's commit (the transaction puts it in the global lock
// order itself).
QString admissionsTable();

// Inside a save's transaction that locks admissionsTable(): whether the
// patient's current bed stay is still `stay` (the number the screen loaded)
// and, when `episode` is given, belongs to that episode.
bool stillAdmitted(db::Connection& c, int patient, int stay, std::optional<int> episode = std::nullopt);
// The same, throwing AdmissionChanged when not.
void checkStillAdmitted(db::Connection& c, int patient, int stay, std::optional<int> episode = std::nullopt);

}  // namespace registration
