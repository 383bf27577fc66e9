#pragma once

// The rows of a pharmacy document: a bill at the pharmacy's counter, or a
// ward's issue of medicines to an admitted patient. Both write a header in
// PharmacyM and a row a line in PharmacyD, stamped alike, so both build
// their rows here, each column by its name.

#include "common/db/namedrow.h"
#include "ledger/cents.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace billing {

// The header's values; the time of day of `at` is every row's Code.
struct PharmacyDocument {
    QString fromStore;  // "Pharmacy", or the issuing ward
    int receiptNo = 0;
    bool outside = false;
    QString ipop;       // "In Patient", "OUT Patient", empty, or "OT Med" for a ward's issue
    int patient = 0;
    int episode = 0;
    QString name;
    double age = 0;
    QString sex, doctor, company;
    ledger::Cents total, concession, net;
    QString authorised;
    QString userId;
    QDateTime at;
};

// One line of the document.
struct PharmacyDocumentLine {
    int slno = 0;
    QString item;
    double rate = 0;
    double qty = 0;
    ledger::Cents amount;
    QString batch;
    QVariant expiry;  // a date, or Null when the line has none
};

db::Row pharmacyHeaderRow(const PharmacyDocument& d);
db::Row pharmacyLineRow(const PharmacyDocument& d, const PharmacyDocumentLine& l);

}  // namespace billing
