// A credit pharmacy or services bill charges the admission the screen
// loaded, and only while that admission is open: saved through the same
// functions the screens call, on both engines, after another desk has
// discharged the patient, moved him to another bed or admitted him again.
// A bill that names no admission (cash, or an out-patient's credit bill) is
// the patient's own and is saved whatever happened meanwhile.
#include "pharmacybilling_fixture.h"
#include "support/anotherdesk.h"
#include "support/schemadb.h"
#include "support/seeds.h"

#include "billing/pharmacybilling_data.h"
#include "billing/serbill_data.h"
#include "common/db/dataenv.h"
#include "registration/admission.h"

using tst::Meanwhile;
using tst::scalar;

namespace {

enum class Document { Pharmacy, Services };

const char* nameOf(Document d)
{
    return d == Document::Pharmacy ? "pharmacy bill" : "services bill";
}

class CreditBillOfAnAdmission : public phatest::WorkedExampleTest {
protected:
    // Patient `patient` registered and, when `admitted`, lying in stay
    // 300 + n of episode 100 + n (numbers that tell a stay from an episode).
    void registerPatient(int patient, int n, bool admitted)
    {
        phatest::patient(patient, QStringLiteral("P%1").arg(patient), QStringLiteral("General"));
        if (admitted)
            tst::admit({.episode = {.icode = 100 + n,
                                    .patient = patient,
                                    .name = QStringLiteral("P%1").arg(patient),
                                    .company = QStringLiteral("General"),
                                    .ward = QStringLiteral("General Ward")},
                        .stay = {.icode = 300 + n}});
    }

    // The bill as its screen's lookup would fill it now: the patient, his
    // name and, for an in-patient, the open stay and its episode.
    billing::PharmacyBill pharmacyBill(int patient, bool credit)
    {
        billing::PharmacyBill b = phatest::workedBill(credit);
        b.patient = patient;
        b.name = QStringLiteral("P%1").arg(patient);
        db::OpenScope r(R());
        if (const auto a = registration::openAdmission(*r, patient)) {
            b.ipop = QStringLiteral("In Patient");
            b.episode = a->episode;
            b.stay = a->stay;
        }
        return b;
    }
    billing::ServiceBill serviceBill(int patient, bool credit)
    {
        billing::ServiceBill b;
        b.patient = patient;
        b.name = QStringLiteral("P%1").arg(patient);
        b.company = QStringLiteral("General");
        b.ward = QStringLiteral("General Ward");
        b.credit = credit;
        b.userId = QStringLiteral("lab1");
        billing::ServiceLine l;
        l.slno = 1;
        l.particular = l.printName = QStringLiteral("CBC");
        l.qty = 2;
        l.rate = 75.25;
        l.amount = billing::lineAmount(l.qty, l.rate);
        l.type = QStringLiteral("LAB");
        b.lines = {l};
        b.concession = ledger::Cents::of(0.5);
        db::OpenScope r(R());
        if (const auto a = registration::openAdmission(*r, patient)) {
            b.episode = a->episode;
            b.stay = a->stay;
        }
        return b;
    }

    static int rowsOfPatient(int patient)
    {
        return scalar(QStringLiteral("select count(*) from LedgerM where RFCode = ?"), {patient}).toInt() +
               scalar(QStringLiteral("select count(*) from PharmacyM where RFICode = ?"), {patient}).toInt() +
               scalar(QStringLiteral("select count(*) from PharmacyD where RFICode = ?"), {patient}).toInt() +
               scalar(QStringLiteral("select count(*) from LabServiceM where RFCode = ?"), {patient}).toInt();
    }
    static int lastReceipt() { return scalar(QStringLiteral("select max(ReceiptNo) from LedgerM")).toInt(); }
    static double issued() { return scalar(QStringLiteral("select sum(Issue) from ItemsM")).toDouble(); }
};

TEST_P(CreditBillOfAnAdmission, IsSavedOnlyWhileTheStayTheScreenLoadedIsOpen)
{
    struct Case {
        Document document;
        bool admitted;  // when the screen loaded him
        bool credit;
        Meanwhile meanwhile;
        bool refused;
    };
    const Case cases[] = {
        {Document::Pharmacy, true, true, Meanwhile::Nothing, false},
        {Document::Pharmacy, true, true, Meanwhile::Discharged, true},
        {Document::Pharmacy, true, true, Meanwhile::Transferred, true},
        {Document::Pharmacy, true, true, Meanwhile::Readmitted, true},
        {Document::Services, true, true, Meanwhile::Nothing, false},
        {Document::Services, true, true, Meanwhile::Discharged, true},
        {Document::Services, true, true, Meanwhile::Transferred, true},
        {Document::Services, true, true, Meanwhile::Readmitted, true},
        // Paid at the counter: no admission is charged, so nothing to check.
        {Document::Pharmacy, true, false, Meanwhile::Discharged, false},
        {Document::Services, true, false, Meanwhile::Discharged, false},
        // An out-patient's credit bill is owed by him, admitted or not since.
        {Document::Pharmacy, false, true, Meanwhile::Nothing, false},
        {Document::Services, false, true, Meanwhile::Nothing, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        const int patient = 2000 + n;
        registerPatient(patient, n, c.admitted);
        const billing::PharmacyBill pharmacy = pharmacyBill(patient, c.credit);
        const billing::ServiceBill services = serviceBill(patient, c.credit);
        tst::meanwhile(connectionString(), c.meanwhile, patient);
        const std::string what = std::string(nameOf(c.document)) + (c.credit ? " on credit, " : " in cash, ") +
                                 (c.admitted ? "in-patient " : "out-patient ") + tst::nameOf(c.meanwhile);
        const int receiptBefore = lastReceipt();
        const double issuedBefore = issued();
        int receipt = 0;
        try {
            db::OpenScope r(R());
            receipt = c.document == Document::Pharmacy ? billing::savePharmacyBill(*r, pharmacy, phatest::savedAt())
                                                       : billing::saveServiceBill(*r, services, phatest::savedAt());
            EXPECT_FALSE(c.refused) << what;
        } catch (const registration::AdmissionChanged& e) {
            EXPECT_TRUE(c.refused) << what;
            EXPECT_EQ(e.message(), "Patient was discharged or moved since this screen loaded the patient. Nothing was "
                                   "saved: press Enter in the patient number to load the patient again.");
        }
        if (c.refused) {
            // Nothing written and no receipt number taken.
            EXPECT_EQ(rowsOfPatient(patient), 0) << what;
            EXPECT_EQ(lastReceipt(), receiptBefore) << what;
            EXPECT_DOUBLE_EQ(issued(), issuedBefore) << what;
        } else {
            EXPECT_EQ(receipt, receiptBefore + 1) << what;
            EXPECT_GT(rowsOfPatient(patient), 0) << what;
            // Charged to the stay's episode as loaded, or to none.
            const QString header = c.document == Document::Pharmacy
                                       ? QStringLiteral("select RDICode from PharmacyM where ReceiptNo = ?")
                                       : QStringLiteral("select RDICode from LabServiceM where Receiptno = ?");
            EXPECT_EQ(scalar(header, {receipt}).toInt(), c.admitted ? 100 + n : 0) << what;
        }
    }
}

// An "In Patient" bill read from a screen without an open stay (the
// registration says admitted, but no bed stay is open) names an admission
// that cannot be charged on credit.
TEST_P(CreditBillOfAnAdmission, AnInPatientCreditBillWithoutAnOpenStayIsRefused)
{
    registerPatient(2001, 1, false);
    billing::PharmacyBill b = pharmacyBill(2001, true);
    b.ipop = QStringLiteral("In Patient");
    b.episode = 7;
    billing::ServiceBill s = serviceBill(2001, true);
    s.episode = 7;
    db::OpenScope r(R());
    EXPECT_THROW(billing::savePharmacyBill(*r, b, phatest::savedAt()), registration::AdmissionChanged);
    EXPECT_THROW(billing::saveServiceBill(*r, s, phatest::savedAt()), registration::AdmissionChanged);
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LedgerM where RFCode = 2001")).number(0), 0);
}

TEST_ON_BOTH_ENGINES(CreditBillOfAnAdmission);

}  // namespace
