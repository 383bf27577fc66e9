#pragma once

// The loads and the save of the ward master ("Ward Master", masters/wardm.h):
// the wards of one patient category with their number of beds and advance.
// Each runs on an open connection; a database failure throws db::DbError.
// The category and ward-name lists are the masters' (masters/lookups.h).

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace masters {

// One ward as the ward master lists it: name, number of beds and advance, as texts.
struct WardEntry {
    QString name, beds, advance;
};

// The current wards of a category, in the order of their codes (ICode).
std::vector<WardEntry> categoryWards(db::Connection& c, const QString& category);

// The largest number of beds any current ward of that name has, as stored;
// nothing when none has one.
std::optional<QString> largestBedCount(db::Connection& c, const QString& ward);

// The beds a pair stores beyond the number of beds a save gives its ward:
// in the bed master's order (by code), those after the first so many,
// which it would no longer show.
struct BedsBeyond {
    QString ward;
    int beds = 0;          // the number of beds the save gives the ward
    QStringList stored;    // every bed of the pair, in code order
    QStringList retired;   // those beyond `beds`
    QStringList occupied;  // of those, the beds with a patient in them
};

// Replaces the category's rows of WardM with `wards`, in one transaction.
// The number of beds is the numeric value of its text ("12abc" is 12), the
// advance the number typed (an empty text is 0). Returns the message of a
// refusal (nothing written): an advance that is not a number as typed, a
// text too long for its column, a number of beds out of range, or a ward
// removed from the category (deleted or renamed) while a bed of it is
// occupied; empty when saved.
//
// `shown` is the category's list as the master loaded it (categoryWards),
// when it was loaded: the save then writes only the wards the user changed,
// added or removed since, over the category's rows as they are now, so a
// ward another workstation changed, added or removed meanwhile stays as
// that workstation left it. A ward changed here and there differently
// refuses the save with db::ChangedElsewhere (nothing written). Without
// `shown` the list replaces the category's rows as it stands.
//
// A ward's number of beds is never below the beds the bed master stores for
// its pair: a ward this save gives fewer beds is refused in words naming
// them (and an occupied one always), checked under the locks the bed
// master's save takes, unless `retiring` holds the beds beyond it as they
// stand (bedsBeyond, agreed by the user): those are retired with the save.
QString saveWards(db::Connection& c, const QString& category, const std::vector<WardEntry>& wards,
                  const std::vector<WardEntry>* shown = nullptr, const std::vector<BedsBeyond>& retiring = {});

// The wards of `wards` given another number of beds than `shown` lists
// that would leave beds beyond it, as the beds stand now.
std::vector<BedsBeyond> bedsBeyond(db::Connection& c, const QString& category, const std::vector<WardEntry>& wards,
                                   const std::vector<WardEntry>* shown);
// The question that asks the user to retire them with the save.
QString bedsBeyondQuestion(const QString& category, const std::vector<BedsBeyond>& beyond);

}  // namespace masters
