/*
 * Shows the PSearch form and, if one is returned, sets the caller's key on it.
 */
#include "registration/patientsearch.h"

#include "common/ui/registry.h"

namespace registration {

void openPatientSearch(const QString& callingProgram)
{
    ui::Form* f = ui::forms().show(QStringLiteral("PSearch"));
    if (f)
        f->setProperty("CallingProgram", callingProgram);
}

}  // namespace registration
