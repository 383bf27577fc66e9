#pragma once

// The loads and the save of the doctor-type fee matrix ("Doctor Type
// Master", masters/doctortype.h): per doctor type and visit type, the
// registration fee, the fee and the doctor's share of every category and
// ward. Each runs on an open connection; a database failure throws
// db::DbError. The type and visit lists, and a pair's amounts
// (doctorTypeFees), are the masters' (masters/lookups.h).

#include "common/db/connection.h"
#include "masters/lookups.h"

#include <QMap>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

namespace masters {

// A category and one of its wards.
struct WardPair {
    QString category, ward;
};
// Every current ward with its category, by category and name.
std::vector<WardPair> wardPairs(db::Connection& c);

// One row of the matrix as the grid holds it (amounts as texts typed).
struct DoctorTypeFeeRow {
    WardPair pair;
    QString regAmt, amount, share;
};
// The grid's headings of the three amounts, which name them in a refusal.
inline const QString DoctorTypeFeeHeadings[3] = {QStringLiteral("Regn Amt"), QStringLiteral("Amount"),
                                                 QStringLiteral("Doc Share")};
// What a visit-type choice loaded into the grid: the doctor type and the
// visit type, and each pair's fees then (doctorTypeFees), by (category, ward).
// A pair without a fee row showed 0 in its three cells.
struct LoadedFees {
    QString type, visit;
    QMap<QPair<QString, QString>, DoctorTypeFees> pairs;
};

// Replaces the type's rows of the visit type with `rows`, in one
// transaction. Each amount is the number typed (an empty text is 0).
// Returns the message of a refusal (nothing written): an amount that is not
// a number as typed ("1.2.3", a lone "-"), or a text too long for its
// column; empty when saved. Under the lock each pair's fees are read again
// and compared with what the grid loaded (`loaded`, when it is of this type
// and visit type): a pair another workstation changed since and the user
// left as shown keeps its row; a pair both changed, to different fees,
// throws db::ChangedElsewhere before anything is written. Amounts shown for
// another type or visit type are written as the grid holds them.
QString saveDoctorTypeFees(db::Connection& c, const QString& type, const QString& visit,
                           const std::vector<DoctorTypeFeeRow>& rows,
                           const std::optional<LoadedFees>& loaded = std::nullopt);

}  // namespace masters
