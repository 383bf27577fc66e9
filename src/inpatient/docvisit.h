#pragma once

#include "common/ui/form.h"

class QLineEdit;

namespace inpatient {

// "Doctor Visit": bills doctors' visits to an admitted patient.
class DocVisit : public ui::Form {
    Q_OBJECT
public:
    DocVisit();

    // Opens the screen (loading it if needed) for a patient and runs the
    // patient load, whatever has the focus: the status board's call.
    static DocVisit* openForPatient(int patient);

    QLineEdit* FRFICode;

protected:
    void onLoad() override;
};

}  // namespace inpatient
