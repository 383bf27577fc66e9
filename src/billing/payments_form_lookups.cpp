// The journal voucher's patient and admission lookups and its section frame.
#include "billing/payments.h"

#include "billing/payments_data.h"
#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/rights.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"
#include "registration/patient.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace billing {

// Both reads run on one connection while DbBusy is set; a call arriving meanwhile returns without
// reading. Admissions fill FRef and the register row fills name and address, independently of each
// other.
void Payments::lookupPatient()
{
    const std::optional<int> patient = registration::patientNumberOf(FRegno->text());
    if (!patient) {
        ui::msgBox(QStringLiteral("Invalid Patient ID"));
        return;
    }
    if (DbBusy)
        return;
    bool admitted = false;
    const bool ran = ui::runOnR([&](db::Connection& r) {
        // Restores DbBusy when the lambda ends, also by an exception, so a failed read does not
        // block later lookups.
        QScopedValueRollback busy(DbBusy, true);
        const QStringList admissions = admissionNumbers(r, *patient);
        if (!admissions.isEmpty()) {
            FRef->clear();
            FRef->addItems(admissions);
            FRef->setCurrentIndex(0);
            admitted = true;
        }
        if (const std::optional<registration::PatientRow> p = registration::currentPatient(r, *patient)) {
            FName->setText(p->name);
            Fadd1->setText(p->add1);
            Fadd2->setText(p->add2);
            FCity->setText(p->city);
            FPin->setText(p->pin);
        }
    });
    if (!ran)
        return;
    // Name and address may already be on the form by now; what a patient without admissions skips
    // is the status lookup and the move to the grid.
    if (!admitted) {
        ui::msgBox(QStringLiteral("Patient was never Admitted as InPatient"));
        return;
    }
    // Passing through the admission list shows the newest admission's status.
    if (!FRef->isHidden())
        lookupStatus();
    Fgrid->setFocus();
}

void Payments::lookupStatus()
{
    // Without a chosen admission there is nothing to look up.
    if (DbBusy || FRef->currentIndex() < 0)
        return;
    ui::runOnR([&](db::Connection& r) {
        QScopedValueRollback busy(DbBusy, true);
        if (const std::optional<QString> status =
                admissionStatus(r, registration::patientNumberOf(FRegno->text()).value_or(0),
                                rt::toInt32(rt::val(FRef->currentText()))))
            FStatus->setText(*status);
    });
}

void Payments::addSection()
{
    // The frame proposes the voucher's mode as the new section's type.
    FsType->setCurrentIndex(FsType->findText(mode_));
    ui::setTwipsGeometry(FSection, 1000, 1800, 6000, 2400);
    FSection->show();
    // Puts the frame above its sibling controls, which it overlaps while open.
    FSection->raise();
    FsName->setFocus();
}

// Whichever branch runs, sectionCancel at the end hides the frame and empties name and remarks, so
// after a refusal the user opens it again and retypes them.
void Payments::sectionSave()
{
    const QString name = FsName->text();
    // An index of -1, which addSection leaves when the mode is not in the list, reads as a blank
    // type and is refused below.
    const QString type = FsType->currentIndex() >= 0 ? FsType->currentText() : QString();
    if (!ui::rightAssigned(QStringLiteral("Payments and Receipts"))) {
        // refused and said so; the frame closes below
    } else if (name.trimmed().isEmpty() || type.isEmpty()) {
        ui::msgBox(QStringLiteral("Section Name or Type Cannot be Blank"));
    } else if (!DbBusy) {
        // The starting value is not a result: added is read only where ran is true, after the
        // lambda has assigned it.
        SectionAdded added = SectionAdded::Exists;
        const bool ran = ui::runOnR([&](db::Connection& r) {
            QScopedValueRollback busy(DbBusy, true);
            // The qualified name picks the free function; unqualified, the member addSection would
            // hide it.
            added = billing::addSection(r, name, type, FsRemarks->text(), Session::userId(), Clock::now());
        });
        if (ran && added == SectionAdded::Exists)
            ui::msgBox(QStringLiteral("Section Already Exists Cannot add"));
        // A section of the mode shown can be picked at once.
        if (ran && added == SectionAdded::Added && type == mode_)
            addToPicker(name.trimmed());
    }
    sectionCancel();
}

void Payments::sectionCancel()
{
    FsName->clear();
    FsRemarks->clear();
    FSection->hide();
}

}  // namespace billing
