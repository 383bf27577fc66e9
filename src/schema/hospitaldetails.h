#pragma once

#include "common/ui/controls_fwd.h"
#include "common/ui/form.h"
#include "schema/hospitaldetails_data.h"

#include <optional>

namespace schema {

// "Hospital Details": the hospital's name, address and e-mail (the identity
// row of HospitalM), the schema version stored in the database, and the way
// to the setup screen.
class HospitalDetails : public ui::Form {
    Q_OBJECT
public:
    HospitalDetails();

    QLineEdit* FName;
    QLineEdit* Fadd1;
    QLineEdit* Fadd2;
    QLineEdit* FEmail;
    QLabel* FVer;
    QPushButton* BInitialise;
    QPushButton* BOK;
    QPushButton* BClose;

    bool apply();  // "Apply": true when the row was saved and the form closed

protected:
    void onLoad() override;

private:
    // The identity row as the load read it (nothing when there was none):
    // Apply writes only over what this screen showed.
    std::optional<HospitalIdentity> shown_;
};

}  // namespace schema
