/*
 * Gives stay screens a patient box and optional date and time boxes. Each key press in the patient
 * box runs patientKey, and Enter then runs lookup; patientEntered runs the same pair without a key
 * press. The loaded number in patient_ is later compared with the box by loadedStillTyped.
 */
#include "inpatient/stayform.h"

#include "common/clock.h"
#include "common/runtime.h"
#include "common/ui/msgbox.h"
#include "registration/patient.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace inpatient {

QString StayForm::notFoundText()
{
    return QStringLiteral("Patient is not an IP Patient or patient Not Found ");
}

StayForm::StayForm(const QString& formName) : ui::Form(formName)
{
    label(QStringLiteral("Label1"), QStringLiteral("Patient ID"), 240, 300, 1200);
    FICode = placed<QLineEdit>(1560, 240, 1500, 315, QStringLiteral("FICode"));
    FICode->installEventFilter(this);
}

// Call before setMomentNow, which writes into the two boxes created here.
void StayForm::placeMoment(int dateLeft, int timeLeft, int top)
{
    FDOD = placed<QLineEdit>(dateLeft, top, 1300, 315, QStringLiteral("FDOD"));
    FDOD->setInputMask(QStringLiteral("99/99/9999;_"));
    FTOD = placed<QLineEdit>(timeLeft, top, 800, 315, QStringLiteral("FTOD"));
    FTOD->setInputMask(QStringLiteral("99:99;_"));
}

void StayForm::setMomentNow()
{
    FDOD->setText(rt::dateText(Clock::today()));
    FTOD->setText(Clock::time().toString(QStringLiteral("HH:mm")));
}

int StayForm::typedPatient()
{
    // Text that gives no number becomes 0, so it is refused like a typed 0.
    const int patient = registration::patientNumberOf(FICode->text()).value_or(0);
    if (patient > 0)
        return patient;
    ui::msgBox(QStringLiteral("Invalid Patient ID"));
    return 0;
}

bool StayForm::loadedStillTyped()
{
    // Testing patient_ first keeps an unreadable box, read as 0, from matching when nothing is
    // loaded.
    if (patient_ && registration::patientNumberOf(FICode->text()).value_or(0) == patient_)
        return true;
    ui::msgBox(QStringLiteral("Press Enter in the patient number to load the patient"));
    return false;
}

bool StayForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == FICode && e->type() == QEvent::KeyPress) {
        // The filter runs before the box handles the key, so FICode still holds its old text here.
        patientKey();
        const auto* k = static_cast<const QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            lookup();
            // Enter stops here and never reaches the box.
            return true;
        }
    }
    return ui::Form::eventFilter(o, e);
}

void StayForm::showPatient(int patient)
{
    FICode->setText(QString::number(patient));
}

void StayForm::patientEntered()
{
    patientKey();
    lookup();
}

}  // namespace inpatient
