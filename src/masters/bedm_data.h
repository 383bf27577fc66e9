#pragma once

// The loads and the save of the bed master ("Bed Master", masters/bedm.h):
// the beds of one patient category and ward, one row per bed of the ward's
// number of beds in the ward master. Each runs on an open connection; a
// database failure throws db::DbError.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace masters {

// One bed as the bed master lists it: its number and its two daily charges,
// as texts.
struct BedEntry {
    QString bedNo, charges, nursing;
};

// The wards of a category, whatever their number of beds, in the order of
// their codes (ICode).
QStringList bedMasterWards(db::Connection& c, const QString& category);

// The ward master's number of beds of the pair, as stored ("0" when the pair
// has no current row or no number).
QString wardBedCount(db::Connection& c, const QString& category, const QString& ward);

// The `count` rows the lists show for the pair: its stored beds in code
// order, padded with empty rows (charges "0") or cut to `count`. A pair
// without beds yet (`stored` false) is offered the bed numbers its ward has
// in other categories, so that a bed keeps its number in every category.
struct PairBeds {
    bool stored = false;
    std::vector<BedEntry> rows;
    std::vector<BedEntry> storedRows;  // the pair's stored beds, all of them, in code order
};
PairBeds pairBeds(db::Connection& c, const QString& category, const QString& ward, int count);

// What the bed master showed of the pair when the ward was chosen: the
// ward master's number of beds ("Total Beds") and the pair's stored beds
// (PairBeds::storedRows).
struct ShownPair {
    QString bedCount;
    std::vector<BedEntry> stored;
};

// Replaces the pair's rows of BedM with `beds`, in one transaction. A
// charge is stored as the number typed (an empty text is 0); a bed number
// without the blanks around it. A bed that stays keeps its occupant, also
// one that an admission marked in another category of the ward. Returns the
// message of a refusal (nothing written): a charge that is not a number as
// typed ("1,500", "Rs200") or is below 0, a text too long for its column,
// or an occupied bed of the pair missing from `beds`; empty when saved.
//
// With `shown` the rows are merged, row by row in list order: a row the
// user changed (against `shown.stored`) is written over the pair's row of
// that place as it is now, a row another workstation changed meanwhile
// and the user did not keeps that workstation's values, and a row changed
// on both refuses the save with db::ChangedElsewhere (nothing written); so
// does a pair whose ward is gone or whose number of beds changed since.
QString saveBeds(db::Connection& c, const QString& category, const QString& ward, const std::vector<BedEntry>& beds,
                 const ShownPair* shown = nullptr);

}  // namespace masters
