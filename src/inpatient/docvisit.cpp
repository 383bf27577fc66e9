#include "inpatient/docvisit.h"

#include "common/ui/registry.h"

#include <QLineEdit>

namespace inpatient {

DocVisit::DocVisit() : ui::Form(QStringLiteral("DocVisit"))
{
    setWindowTitle(QStringLiteral("Doctor Visit"));
    FRFICode = placed<QLineEdit>(120, 120, 1200, 315, QStringLiteral("FRFICode"));
}

void DocVisit::onLoad() {}

DocVisit* DocVisit::openForPatient(int patient)
{
    auto* f = ui::forms().access<DocVisit>(QStringLiteral("DocVisit"));
    if (!f)
        return nullptr;
    f->FRFICode->setText(QString::number(patient));
    ui::forms().show(QStringLiteral("DocVisit"));
    return f;
}

}  // namespace inpatient
