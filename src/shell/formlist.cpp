#include "shell/formlist.h"

#include "common/ui/registry.h"
#include "schema/hospitaldetails.h"
#include "schema/initialsetup.h"
#include "schema/settingsform.h"
#include "shell/form1.h"

void registerForms()
{
    ui::FormRegistry& r = ui::forms();
    r.add<shell::Form1>(QStringLiteral("Form1"));
    r.add<schema::F_InitialSetup>(QStringLiteral("F_InitialSetup"));
    r.add<schema::Settings>(QStringLiteral("Settings"));
    r.add<schema::HospitalDetails>(QStringLiteral("HospitalDetails"));
}
