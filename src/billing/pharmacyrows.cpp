/*
 * Turns a pharmacy document held in memory into named database rows, one header row from the
 * document and one row per call for a line. Both functions are plain mappings: they read nothing,
 * write nothing and compute no figure, so the caller must have settled the amounts and the receipt
 * number first.
 */
#include "billing/pharmacyrows.h"

#include "common/runtime.h"

namespace billing {

// Total, concession and net are copied as the caller gives them; the net is not worked out here
// from the other two.
db::Row pharmacyHeaderRow(const PharmacyDocument& d)
{
    return {{QStringLiteral("Active"), QStringLiteral("T")},
            {QStringLiteral("Code"), rt::timeText(d.at.time())},
            {QStringLiteral("ICode"), 1},
            {QStringLiteral("FromStore"), d.fromStore},
            {QStringLiteral("ReceiptNo"), d.receiptNo},
            {QStringLiteral("OUT"), d.outside ? 1 : 0},
            {QStringLiteral("IPOP"), d.ipop},
            {QStringLiteral("RFICode"), d.patient},
            {QStringLiteral("RDICode"), d.episode},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("age"), d.age},
            {QStringLiteral("sex"), d.sex},
            {QStringLiteral("doctor"), d.doctor},
            {QStringLiteral("company"), d.company},
            {QStringLiteral("TAmount"), d.total.value()},
            {QStringLiteral("concess"), d.concession.value()},
            {QStringLiteral("Authorised"), d.authorised},
            {QStringLiteral("netamt"), d.net.value()},
            {QStringLiteral("UserID"), d.userId},
            {QStringLiteral("DateUp"), d.at.date()}};
}

// ReceiptNo is what ties a line to its header, so both rows must be built from the same document.
// The amount is the line's own, not qty times rate taken afresh, and a Null expiry passes through
// as Null.
db::Row pharmacyLineRow(const PharmacyDocument& d, const PharmacyDocumentLine& l)
{
    return {{QStringLiteral("Active"), QStringLiteral("T")},
            {QStringLiteral("Code"), rt::timeText(d.at.time())},
            {QStringLiteral("ICode"), 1},
            {QStringLiteral("ReceiptNo"), d.receiptNo},
            {QStringLiteral("RFICode"), d.patient},
            {QStringLiteral("slno"), l.slno},
            {QStringLiteral("itemname"), l.item},
            {QStringLiteral("rate"), l.rate},
            {QStringLiteral("qty"), l.qty},
            {QStringLiteral("amount"), l.amount.value()},
            {QStringLiteral("batch"), l.batch},
            {QStringLiteral("expirydate"), l.expiry},
            {QStringLiteral("UserID"), d.userId},
            {QStringLiteral("DateUp"), d.at.date()}};
}

}  // namespace billing
