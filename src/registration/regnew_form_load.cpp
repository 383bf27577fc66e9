/*
 * Fills the registration form from the register, either with a patient's current row or with a
 * mother's row recast for her baby. Both loads read through ui::runOnR and touch the boxes only
 * once the read has succeeded, so a failed read leaves the form as it was. showPatientRow leaves a
 * box alone where the column is Null, so loadPatient empties the form first, while loadMother lets
 * such boxes keep what they hold. loadPatient also keeps the rows it showed, as the state that a
 * later save is compared with.
 */
#include "registration/regnew.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/ui/msgbox.h"
#include "common/ui/steps.h"
#include "registration/patient.h"
#include "schema/tables.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Calling up a registered patient by his number, and a mother's record for her baby.
namespace registration {

namespace {

// Selects the entry equal to the text, letter case counting; no match keeps the selection.
void selectEntry(QComboBox* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == text) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

// A stored time of day as "hh:mm"; free text that is no time is shown as it stands.
QString timeOfDayText(const QString& stored)
{
    // The first format that parses decides: "9:05:00" comes out as "09:05", the seconds dropped.
    for (const char* f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime t = QTime::fromString(stored, QString::fromLatin1(f));
        if (t.isValid())
            return t.toString(QStringLiteral("hh:mm"));
    }
    return stored;
}

}  // namespace

// Puts the boxes back to their state before any patient was shown. TICode is left out, since it
// holds the number whose patient loadPatient is about to show.
void RegNew::emptyPatientFields()
{
    for (QLineEdit* e : {TName, TAge, TDOB, TTOB, Tadd1, Tadd2, TCity, TPin, TPhone, TAilgment, TDOA, TTOA,
                         TMotherID, TReligion, TNation, TIncome, TOccupation, TKinName, TKinAdd1, TkinAdd2})
        e->clear();
    keepAgeANumber();
    // Index -1 selects nothing. selectEntry keeps the selection when it finds no match, so without
    // this the previous patient's entry would pass for this one's.
    for (QComboBox* c : {TSex, TBloodGrp, TCompany})
        c->setCurrentIndex(-1);
    // Stands as the status when the row shown next has a Null Status.
    BAdmitted->setText(QStringLiteral("T"));
    for (int n = 0; n < 4; ++n) {
        // A loaded patient's own captions may have replaced the configured ones, so these are put
        // back. The value below is cleared for hidden fields too.
        if (!LSpecialN[size_t(n)]->isHidden())
            LSpecialN[size_t(n)]->setText(configuredCaptions_[size_t(n)]);
        FSpecial[size_t(n)]->clear();
    }
}

// Copies the row column by column over what the boxes hold; a caller that wants nothing older to
// remain must run emptyPatientFields first.
void RegNew::showPatientRow(const PatientRow& p, bool asMother)
{
    const auto put = [&](const char* column, QLineEdit* box, const QString& value) {
        if (!p.isNull(QString::fromLatin1(column)))
            box->setText(value);
    };
    // A mother's name too long for "B/o. " before it leaves the baby's name
    // cut to the width the register holds.
    put("Name", TName,
        asMother ? schema::cutToColumn(QStringLiteral("B/o. ") + p.name, QStringLiteral("RegM"), QStringLiteral("Name"))
                 : p.name);
    // Dates go by validity instead of the Null mark: one that is not valid leaves its box
    // unchanged.
    if (p.dob.isValid())
        TDOB->setText(rt::dateText(p.dob));
    put("TOB", TTOB, timeOfDayText(p.tob));
    if (!p.isNull(QStringLiteral("Sex")))
        selectEntry(TSex, p.sex);
    put("Add1", Tadd1, p.add1);
    put("Add2", Tadd2, p.add2);
    put("city", TCity, p.city);
    put("pin", TPin, p.pin);
    put("phone", TPhone, p.phone);
    put("Religion", TReligion, p.religion);
    put("Nation", TNation, p.nation);
    if (!p.isNull(QStringLiteral("Company")))
        selectEntry(TCompany, p.company);
    put("Income", TIncome, p.income);
    put("Occupation", TOccupation, p.occupation);
    put("Ailgment", TAilgment, p.ailgment);
    if (p.doa.isValid())
        TDOA->setText(rt::dateText(p.doa));
    put("TOA", TTOA, timeOfDayText(p.toa));
    put("KinName", TKinName, p.kinName);
    put("KinAdd1", TKinAdd1, p.kinAdd1);
    put("KinAdd2", TkinAdd2, p.kinAdd2);
    if (!p.isNull(QStringLiteral("BloodGrp")))
        selectEntry(TBloodGrp, p.bloodGrp);
    // The mother's own MotherID is not copied for a baby, because TMotherID already holds the
    // number by which loadMother found her.
    if (asMother) {
        // A baby is registered as not admitted, whatever the mother's status.
        put("Status", BAdmitted, QStringLiteral("D"));
    } else {
        put("Status", BAdmitted, p.status);
        // A stored 0 appears as "0", which saveRegistration reads as no mother, just like an empty
        // box.
        put("MotherID", TMotherID, QString::number(p.motherId));
    }
}

void RegNew::loadPatient()
{
    const std::optional<int> number = patientNumberOf(TICode->text());
    std::optional<PatientRow> row;
    std::optional<SpecialFieldsRow> special;
    // Text that is no patient number skips the read and is then treated as a patient not found.
    if (number) {
        const bool read = ui::runOnR([&](db::Connection& r) {
            row = currentPatient(r, *number);
            if (row)
                special = currentSpecialFields(r, *number);
        });
        if (!read)
            return;
    }
    // Forgotten before the branches below, so that a path that shows nobody leaves nobody loaded;
    // saveRegistration then refuses to revise a registered number.
    loadedPatient_ = 0;
    loadedRow_.reset();
    loadedSpecial_.reset();
    if (!row) {
        // Yes empties the number, which saveRegistration takes as a request for the next free one;
        // otherwise the typed number stays.
        if (ui::msgBox(QStringLiteral("Patient Not Found, Register New ? "), ui::Buttons::YesNo) == ui::Answer::Yes)
            TICode->clear();
        TName->setFocus();
        return;
    }

    BSave->setEnabled(true);
    bool show = true;
    if (row->admitted()) {
        if (ui::msgBox(QStringLiteral("Patient has been already Admitted Do You Wish to Change Details"),
                       ui::Buttons::OkCancel) == ui::Answer::Ok) {
            BOpReg->setEnabled(false);
            BIpReg->setEnabled(false);
            TICode->setEnabled(false);
        } else {
            TICode->clear();
            show = false;  // nothing of this patient is shown
        }
    }
    if (show) {
        // Only this patient is shown: nothing of the one shown before survives a Null column.
        emptyPatientFields();
        // This must follow emptyPatientFields, which resets captions and values. An empty stored
        // caption leaves the configured one standing.
        if (special) {
            for (size_t n = 0; n < 4; ++n) {
                if (LSpecialN[n]->isHidden())
                    continue;
                if (!special->captions[n].isEmpty())
                    LSpecialN[n]->setText(special->captions[n]);
                FSpecial[n]->setText(special->values[n]);
            }
        }
        showPatientRow(*row, false);
        // Number and rows are set together, from the same read that filled the boxes, because
        // saveRegistration requires both to name the patient being saved.
        loadedPatient_ = *number;
        loadedRow_ = row;
        loadedSpecial_ = special;
    }
    showAgeFromDob();
    TName->setFocus();
}

// The loaded patient's number and rows are not touched here: the mother only supplies values and
// does not become the patient being saved.
void RegNew::loadMother()
{
    const std::optional<int> number = patientNumberOf(TMotherID->text());
    std::optional<PatientRow> mother;
    if (number) {
        const bool read = ui::runOnR([&](db::Connection& r) {
            mother = currentPatient(r, *number);
        });
        if (!read)
            return;
    }
    if (mother) {
        showPatientRow(*mother, true);
        showAgeFromDob();
        // Checked against the box after filling, so the message comes with her details already
        // shown.
        if (TSex->currentText() == QLatin1String("M"))
            ui::msgBox(QStringLiteral("Not Mothers ID. Please Check"));
    } else {
        ui::msgBox(QStringLiteral("Mothers ID not Correct"));
    }
    TName->setFocus();
}

}  // namespace registration
