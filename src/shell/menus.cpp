/*
 * Holds the menu tables as function-local statics, built once on the first call and handed out by
 * const reference, so every caller reads the same arrays. Position carries the meaning: group g
 * fills the slots 10*g to 10*g + 9 and belongs to the top button g + 1, so a new entry takes a
 * free slot of its group and must not shift the others.
 */
#include "shell/menus.h"

namespace menus {

const std::array<TopButton, 12>& topButtons()
{
    // Group 1, with the slots from 10 on, belongs to buttons[2], Registration. Login and the
    // buttons from index 8 on have no group.
    static const std::array<TopButton, 12> buttons{{
        {"MBLogin", "&Login", "Login", "login.jpg"},
        {"MBAppointment", "&Doctor", "Doctor", "Doctor.jpg"},
        {"MBRegistration", "R&egistration", "Registration", "Regn.jpg"},
        {"MBOutPatient", "&OutPatient", "Out Patient", "OutPat.jpg"},
        {"MBInPatient", "&InPatient", "In Patient", "InPat.jpg"},
        {"MBService", "&Service", "Services", "Service.jpg"},
        {"MBMaster", "&Master", "Master", "Master.jpg"},
        {"MBSystemTools", "&Tools", "System Tools", "Tools.jpg"},
        {"MBreporter", "&Reports", "MIS Reports", "Report.jpg"},
        {"MBAdvanced", "&Help", "Help", "Help.jpg"},
        {"MBExit", "E&xit", "Exit", "Exit.jpg"},
        {"MBContact", "&Contact", "", "Contact.jpg"},
    }};
    return buttons;
}

const std::array<SubMenu, 70>& subMenus()
{
    static const std::array<SubMenu, 70> table = [] {
        std::array<SubMenu, 70> t{};
        // A value-initialised slot holds null pointers; empty strings let a reader look at a free
        // slot without a null test.
        for (SubMenu& s : t)
            s = {"", "", ""};
        // Only a null tooltip falls back to the caption: the explicit "" of slot 0 stays empty.
        // The index is not checked; it must lie in 0..69, and a repeated one overwrites the
        // earlier entry.
        const auto set = [&](int i, const char* caption, const char* form, const char* tooltip = nullptr) {
            t[size_t(i)] = {caption, tooltip ? tooltip : caption, form};
        };
        set(0, "New Appointment", "DoctorAppointment", "");
        set(1, "Doctors Module", "DocMod");
        set(10, "Patient Registration", "RegNew");
        set(11, "Patient Search", "PSearch");
        set(12, "OP Registration", "OPReg");
        set(13, "IP Registration", "IPReg");
        set(14, "Service and Lab", "SerNlab");
        set(15, "Payments and Receipts", "Payments");
        set(30, "IP Patient Status", "IPPStat", "Inpatient Status");
        set(31, "IP Transfer", "IPTransfer", "Inpatient Transfer");
        set(32, "IP Discharge", "IPDischarge", "InPatient Discharge");
        set(40, "Pharmacy Billing", "PharmacyBilling");
        set(41, "Service Lab", "SerBill");
        set(42, "IP Doctor Visit", "DocVisit");
        set(43, "Ward Medicine", "WardMed");
        set(44, "Lab Report", "LabRep");
        set(50, "Ward Master", "WardM");
        set(51, "Bed Master", "BedM");
        set(52, "Department Master", "DepartmentM");
        set(53, "Doctor Type Master", "F_DoctorType");
        set(54, "Doctor Master", "Form2_DoctorM");
        set(55, "Lab Master", "LabM1");
        set(56, "Stores Master", "ItemsM");
        set(57, "Services Master", "ServiceM", "Service Master");
        set(60, "Initial Setup", "F_InitialSetup");
        set(61, "User Master", "UserMaster", "User master");
        set(62, "Menu Master", "MenuMaster");
        set(63, "Hospital Details", "HospitalDetails");
        set(64, "Mail Box", "MInbox");
        set(65, "System Settings", "Settings");
        return t;
    }();
    return table;
}

}  // namespace menus
