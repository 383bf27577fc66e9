// A ward's medicine issue and a doctors' visits bill charge the stay the
// screen loaded, and only while it is open: saved through the functions the
// screens call, on both engines, after another desk has discharged the
// patient, moved him to another bed or admitted him again.
#include "docvisit_fixture.h"
#include "support/anotherdesk.h"

#include "common/db/dataenv.h"
#include "inpatient/docvisit_data.h"
#include "inpatient/wardmed_data.h"
#include "registration/admission.h"

using tst::Meanwhile;
using tst::scalar;

namespace {

// Builds a medicine issue and a visits bill from the stay registration::openAdmission gives, lets
// tst::meanwhile act on the patient's admission, then saves one of the two. The patient's rows,
// the highest receipt number and the item's Issue are read just before the save, and a refusal
// must leave them as they were. The cases run in order on one database, so each begins with what
// the earlier ones left.
class ChargeToAStay : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to ask before
        // it writes its rows.
        if (IsSkipped())
            return;
        docvisittest::site();
        iptest::item(QStringLiteral("Paracetamol"), 2.5, QStringLiteral("B1"), QDate(2027, 3, 31));
    }

    // The ward issue and the bill as their screens' lookups fill them now.
    static registration::OpenAdmission loaded(int patient)
    {
        db::OpenScope r(db::D().R());
        return registration::openAdmission(*r, patient).value_or(registration::OpenAdmission{});
    }
    static inpatient::WardIssue issue(int patient)
    {
        const registration::OpenAdmission a = loaded(patient);
        inpatient::WardIssue w;
        w.patient = patient;
        // A transfer keeps the episode and begins a new stay, so the episode alone could not show
        // that the patient was moved.
        w.stay = a.stay;
        w.episode = a.episode;
        w.name = a.name;
        w.company = a.company;
        w.ward = QStringLiteral("Ward A");
        w.userId = QStringLiteral("nurse1");
        w.lines = {{1, QStringLiteral("Paracetamol"), 2.5, 4, QStringLiteral("B1"), QString()}};
        return w;
    }
    static inpatient::DoctorVisitBill visits(int patient)
    {
        const registration::OpenAdmission a = loaded(patient);
        inpatient::DoctorVisitBill b = docvisittest::bill(patient, a.episode, true, {docvisittest::raoFirstVisits(2)});
        // The helper is given the patient and the episode; the stay is added here, or the bill
        // would not name the one loaded.
        b.stay = a.stay;
        return b;
    }

    static int rowsOfPatient(int patient)
    {
        return scalar(QStringLiteral("select count(*) from LedgerM where RFCode = ?"), {patient}).toInt() +
               scalar(QStringLiteral("select count(*) from PharmacyM where RFICode = ?"), {patient}).toInt() +
               scalar(QStringLiteral("select count(*) from DoctorVisitM where RFICode = ?"), {patient}).toInt();
    }
    // On an empty LedgerM the max is null and reads as 0, so the first receipt saved is then
    // expected to be 1.
    static int lastReceipt() { return scalar(QStringLiteral("select max(ReceiptNo) from LedgerM")).toInt(); }
};

TEST_P(ChargeToAStay, IsSavedOnlyWhileTheStayTheScreenLoadedIsOpen)
{
    enum class Document { WardIssue, DoctorVisits };
    struct Case {
        Document document;
        int patient;
        Meanwhile meanwhile;
        bool refused;
    };
    // Each case loads the patient's stay afresh, as Enter in the patient box does.
    const Case cases[] = {
        {Document::WardIssue, 1002, Meanwhile::Nothing, false},
        {Document::DoctorVisits, 1005, Meanwhile::Nothing, false},
        {Document::WardIssue, 1002, Meanwhile::Transferred, true},
        {Document::DoctorVisits, 1005, Meanwhile::Transferred, true},
        {Document::WardIssue, 1002, Meanwhile::Discharged, true},
        {Document::DoctorVisits, 1005, Meanwhile::Readmitted, true},
    };
    // One text covers both documents and all three changes: a transfer, a discharge and a new
    // admission all mean that the loaded stay is no longer the open one.
    const QString moved = QStringLiteral("Patient was discharged or moved since this screen loaded the patient. "
                                         "Nothing was saved: press Enter in the patient number to load the patient "
                                         "again.");
    for (const Case& c : cases) {
        const bool ward = c.document == Document::WardIssue;
        const std::string what = std::string(ward ? "ward issue, " : "doctors' visits, ") + tst::nameOf(c.meanwhile);
        const inpatient::WardIssue w = issue(c.patient);
        const inpatient::DoctorVisitBill b = visits(c.patient);
        // Runs after both documents are filled, so they hold the old stay, and before the counts,
        // so rows the other desk writes are not taken for this save's.
        tst::meanwhile(connectionString(), c.meanwhile, c.patient);
        const int rowsBefore = rowsOfPatient(c.patient);
        const int receiptBefore = lastReceipt();
        // No item is named, so the check relies on ItemsM giving the same row here and after the
        // save.
        const double issuedBefore = scalar(QStringLiteral("select Issue from ItemsM")).toDouble();
        std::optional<QString> refusal;
        {
            db::OpenScope r(R());
            try {
                if (ward)
                    inpatient::saveWardIssue(*r, w, tst::fixedNow());
                else
                    inpatient::saveDoctorVisit(*r, b, tst::fixedNow());
            } catch (const inpatient::WardIssueRefused& e) {
                refusal = e.message();
            } catch (const inpatient::DoctorVisitRefused& e) {
                refusal = e.message();
            }
        }
        if (c.refused) {
            // A save that went through leaves refusal empty, and "saved" then stands in the
            // failure text instead of a blank.
            EXPECT_EQ(refusal.value_or(QStringLiteral("saved")), moved) << what;
            EXPECT_EQ(rowsOfPatient(c.patient), rowsBefore) << what;
            EXPECT_EQ(lastReceipt(), receiptBefore) << what;  // no receipt number taken
            EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select Issue from ItemsM")).toDouble(), issuedBefore) << what;
        } else {
            EXPECT_FALSE(refusal) << what << ": " << refusal.value_or(QString()).toStdString();
            // A document takes exactly one number: with 7 as the highest before, 8 is expected
            // now.
            EXPECT_EQ(lastReceipt(), receiptBefore + 1) << what;
        }
    }
}

TEST_ON_BOTH_ENGINES(ChargeToAStay);

}  // namespace
