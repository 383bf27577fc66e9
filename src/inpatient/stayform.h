#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "common/ui/registry.h"

#include <QString>

namespace inpatient {

// What the discharge and the transfer screens share: a patient box (FICode)
// where Enter loads the patient's current stay, the date and time of the
// move (FDOD dd/MM/yyyy, FTOD HH:mm), and the patient the last lookup
// loaded, whom a save acts on only while his number is still typed.
class StayForm : public ui::Form {
    Q_OBJECT
public:
    QLineEdit* FICode = nullptr;
    QLineEdit* FDOD = nullptr;
    QLineEdit* FTOD = nullptr;

    virtual void lookup() = 0;  // Enter in FICode
    int loadedPatient() const { return patient_; }

    // The words of a number that is no admitted patient's.
    static QString notFoundText();

protected:
    // Places the caption "Patient ID" and FICode, where both screens have them.
    explicit StayForm(const QString& formName);

    // Opens the screen `formName` (loading it if needed) for a patient and
    // acts as if his number were typed in FICode and Enter pressed,
    // whatever has the focus: the status board's call.
    template <class F>
    static F* openFor(const QString& formName, int patient)
    {
        auto* f = ui::forms().access<F>(formName);
        if (!f)
            return nullptr;
        f->showPatient(patient);
        ui::forms().show(formName);
        f->patientEntered();
        return f;
    }

    // A key pressed in FICode, before Enter is acted on.
    virtual void patientKey() {}

    // FDOD and FTOD, the date at `dateLeft` and the time at `timeLeft`.
    void placeMoment(int dateLeft, int timeLeft, int top);
    // Sets FDOD and FTOD to now.
    void setMomentNow();

    // The number typed in FICode; 0, said as "Invalid Patient ID", when it
    // is none.
    int typedPatient();
    // Whether the patient of the last lookup is still the one typed;
    // otherwise says to press Enter.
    bool loadedStillTyped();

    bool eventFilter(QObject* o, QEvent* e) override;

    int patient_ = 0;  // of the last successful lookup
    int episode_ = 0;

private:
    void showPatient(int patient);
    void patientEntered();
};

}  // namespace inpatient
