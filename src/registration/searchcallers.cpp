#include "registration/searchcallers.h"

#include "common/ui/registry.h"

#include <QComboBox>
#include <QLineEdit>

namespace registration {

namespace {

const SearchCaller Callers[] = {
    {QStringLiteral("RegNew"), QStringLiteral("RegNew"), QStringLiteral("TICode")},
    {QStringLiteral("OPReg"), QStringLiteral("OPReg"), QStringLiteral("FICode")},
    {QStringLiteral("IPReg"), QStringLiteral("IPReg"), QStringLiteral("FRegno")},
    {QStringLiteral("DocMod"), QStringLiteral("DocMod"), QStringLiteral("FRegno")},
    {QStringLiteral("SerNLab"), QStringLiteral("SerNlab"), QStringLiteral("FRFCode")},
    {QStringLiteral("SerBill"), QStringLiteral("SerBill"), QStringLiteral("FRFCode")},
    {QStringLiteral("Payments"), QStringLiteral("Payments"), QStringLiteral("FRegno")},
    {QStringLiteral("LabRep"), QStringLiteral("LabRep"), QStringLiteral("FRFCode")},
    {QStringLiteral("PharmacyBilling"), QStringLiteral("PharmacyBilling"), QStringLiteral("FRFCode")},
};

// The caller's patient-number box, when the caller is open.
QWidget* callerBox(const SearchCaller& caller)
{
    if (caller.key.isEmpty())
        return nullptr;
    ui::Form* f = ui::forms().find(caller.form);
    return f ? f->find<QWidget>(caller.box) : nullptr;
}

}  // namespace

SearchCaller searchCaller(const QString& key)
{
    for (const SearchCaller& c : Callers)
        if (c.key == key)  // exactly: whole text, same letter case
            return c;
    return {};
}

void openPatientSearch(const QString& callingProgram)
{
    // The caller's box takes the focus first, so that Enter there loads the
    // patient once the search has answered.
    if (QWidget* box = callerBox(searchCaller(callingProgram)))
        box->setFocus();
    ui::Form* search = ui::forms().access(QStringLiteral("PSearch"));
    if (!search)
        return;
    // A keyless opener leaves the key of an open search as it is.
    if (!callingProgram.isEmpty()) {
        if (auto* key = search->find<QLineEdit>(QStringLiteral("CallingProgram")))
            key->setText(callingProgram);
        else
            search->setProperty("CallingProgram", callingProgram);  // a search without the key box
    }
    ui::forms().show(QStringLiteral("PSearch"));
}

bool deliverPatientNumber(const QString& key, const QString& number)
{
    QWidget* box = callerBox(searchCaller(key));
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        edit->setText(number);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->isEditable()) {
        combo->setEditText(number);
        return true;
    }
    if (box)
        return box->setProperty("text", number);
    return false;
}

}  // namespace registration
