#pragma once

#include "common/db/connection.h"
#include "inpatient/admitted.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace inpatient {

// One bed of the picker: the current BedM rows of a category and ward, by
// bed number as text, as they stand for `patient`.
struct BedOffer {
    QString bedNo, ailment, charges, nCharges, occupied;  // trimmed texts
    // Occupied, but only by those the patient may lie beside (his babies):
    // his to take with "Mothers Code" empty.
    bool shared = false;
    // "Rates : " bed charge "+" nursing charge " , " ailment.
    QString toolTip() const;
};
std::vector<BedOffer> bedsOffered(db::Connection& c, const QString& company, const QString& ward, int patient);

// A transfer as the screen asks for it.
struct TransferRequest {
    int patient = 0;
    int episode = 0;      // the loaded episode; only its current stay moves
    ShownStay from;       // the stay the screen loaded, which the transfer closes
    QString name, company;
    QString toWard, toBed;
    QString date;         // dd/mm/yyyy as typed
    QString time;         // hh:mm as typed
    // "Mothers Code": above 0, the new bed may be one the mother lies in (a
    // baby beside its mother). Only the patient's mother counts: the one his
    // registration names, or the one his stay already carries.
    int motherICode = 0;
};

// OutOfOrder: the transfer is dated before the current stay began, before
// the patient was born, too far back or later than now (see stayclock.h); BedHeld: the new bed was another patient's from the
// transfer's moment on (see bedstays.h); NotMother: "Mothers Code" names
// someone who is not the patient's mother. The result's refusal says which.
enum class TransferOutcome { Done, BadDateTime, NotFound, OutOfOrder, BedNotFound, BedOccupied, BedHeld, NotMother };

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Done;
    int newStay = 0;
    QString refusal = {};  // the words of an OutOfOrder, BedHeld or NotMother refusal
    // The message a refusal is shown with; empty when done.
    QString message() const;
};

// The transfer's writes, in one transaction that locks BedM and then
// IPPatientD. The transfer moment must not fall before the current stay (as
// read again inside the transaction) began, nor be later than `now`, the
// moment of the save, by more than the clock's drift (OutOfOrder). Then it
// frees the old bed unless another current stay still lies in it, closes
// the current stay as 'TRANSFER' on the transfer date, takes the next stay
// number and writes the new 'ADMITTED' stay at the new bed's daily rates for
// the category (0 when it has none), and occupies the new bed.
// Bed texts (Ailgnment, Dept) and the episode row are not touched. A refusal
// writes nothing; a database failure rolls back and throws. Runs on an open
// connection; the bed-charge statements are the caller's, after this.
TransferResult transferPatient(db::Connection& c, const TransferRequest& r, const QDateTime& now);

}  // namespace inpatient
