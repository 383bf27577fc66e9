/*
 * Fills the form registry, which ties a text name to the way its screen is created. Menu code such
 * as Form1::pressSubMenu knows a screen just by that name and asks the registry to show it, so it
 * needs no header of the screen's class. The names have to be registered before the first such
 * request.
 */
#include "shell/formlist.h"

#include "billing/collect.h"
#include "billing/payments.h"
#include "billing/pharmacybilling.h"
#include "billing/serbill.h"
#include "common/ui/registry.h"
#include "inpatient/docvisit.h"
#include "inpatient/ipreg.h"
#include "inpatient/wardmed.h"
#include "inpatient/ipdischarge.h"
#include "inpatient/ippstat.h"
#include "inpatient/iptransfer.h"
#include "lab/labgroup.h"
#include "lab/labrep.h"
#include "doctor/docmod.h"
#include "doctor/doctorappointment.h"
#include "masters/bedm.h"
#include "masters/departmentm.h"
#include "masters/doctorm.h"
#include "masters/doctortype.h"
#include "masters/itemsm.h"
#include "masters/ratemaster.h"
#include "masters/wardm.h"
#include "messaging/mailboxlist.h"
#include "messaging/mcomp.h"
#include "messaging/minbox.h"
#include "messaging/mread.h"
#include "registration/regnew.h"
#include "registration/opreg.h"
#include "registration/psearch.h"
#include "reports/window/reportwriter.h"
#include "schema/hospitaldetails.h"
#include "schema/initialsetup.h"
#include "schema/settingsform.h"
#include "shell/form1.h"
#include "shell/menumaster.h"
#include "shell/usermaster.h"

// A new screen needs its header above and one entry here. The names are plain strings that the
// compiler cannot compare with those in the menu table, so a renamed entry must be changed in both
// places. Each name stands here once.
void registerForms()
{
    // Held by reference, so the entries land in the shared registry that the menus ask, not in a
    // copy.
    ui::FormRegistry& r = ui::forms();
    r.add<shell::Form1>(QStringLiteral("Form1"));
    r.add<schema::F_InitialSetup>(QStringLiteral("F_InitialSetup"));
    r.add<schema::Settings>(QStringLiteral("Settings"));
    // This name has no blank, while the right and button caption that Form1 looks for is "Hospital
    // Details". They are separate strings, and changing one does not change the other.
    r.add<schema::HospitalDetails>(QStringLiteral("HospitalDetails"));
    r.add<shell::UserMaster>(QStringLiteral("UserMaster"));
    r.add<shell::MenuMaster>(QStringLiteral("MenuMaster"));
    r.add<masters::WardM>(QStringLiteral("WardM"));
    r.add<masters::BedM>(QStringLiteral("BedM"));
    r.add<masters::DepartmentM>(QStringLiteral("DepartmentM"));
    r.add<masters::F_DoctorType>(QStringLiteral("F_DoctorType"));
    r.add<masters::Form2_DoctorM>(QStringLiteral("Form2_DoctorM"));
    r.add<doctor::DocMod>(QStringLiteral("DocMod"));
    r.add<doctor::DoctorAppointment>(QStringLiteral("DoctorAppointment"));
    r.add<messaging::MInbox>(QStringLiteral("MInbox"));
    r.add<messaging::MComp>(QStringLiteral("MComp"));
    // One class serves both mailboxes. Its constructor is given the mailbox, so these entries pass
    // a function that creates the form instead of naming just the type.
    r.add(QStringLiteral("MTrash"), [] { return new messaging::MailBoxList(messaging::MailBox::Trash); });
    r.add(QStringLiteral("MSent"), [] { return new messaging::MailBoxList(messaging::MailBox::Sent); });
    r.add<messaging::MRead>(QStringLiteral("MRead"));
    r.add<registration::RegNew>(QStringLiteral("RegNew"));
    r.add<masters::ServiceM>(QStringLiteral("ServiceM"));
    r.add<masters::LabM1>(QStringLiteral("LabM1"));
    r.add<masters::ItemsM>(QStringLiteral("ItemsM"));
    r.add<lab::LabGroup>(QStringLiteral("LabGroup"));
    r.add<lab::LabRep>(QStringLiteral("LabRep"));
    r.add<registration::PSearch>(QStringLiteral("PSearch"));
    r.add<registration::OPReg>(QStringLiteral("OPReg"));
    r.add<billing::Payments>(QStringLiteral("Payments"));
    r.add<billing::Collect>(QStringLiteral("Collect"));
    r.add<inpatient::IPReg>(QStringLiteral("IPReg"));
    r.add<inpatient::WardMed>(QStringLiteral("WardMed"));
    r.add<billing::PharmacyBilling>(QStringLiteral("PharmacyBilling"));
    // Again two names for one class: asking for "SerBill" creates a SerNlab in its Reduced
    // variant, "SerNlab" the Full one. A change to that class therefore affects both screens.
    r.add(QStringLiteral("SerNlab"), [] { return new billing::SerNlab(billing::SerNlab::Variant::Full); });
    r.add(QStringLiteral("SerBill"), [] { return new billing::SerNlab(billing::SerNlab::Variant::Reduced); });
    r.add<inpatient::IPTransfer>(QStringLiteral("IPTransfer"));
    r.add<inpatient::IPDischarge>(QStringLiteral("IPDischarge"));
    r.add<inpatient::DocVisit>(QStringLiteral("DocVisit"));
    r.add<inpatient::IPPStat>(QStringLiteral("IPPStat"));
    r.add<reports::ReportWriter>(QStringLiteral("ReportWriter"));
}
