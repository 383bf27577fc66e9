#include "schema/tables.h"

#include "common/characters.h"
#include "common/db/dberror.h"

namespace schema {

namespace {

using db::ColumnDef;
using db::ColumnType;
using db::TableDef;

// char(n), integer, float and datetime columns.
ColumnDef C(const char* name, int width)
{
    return {QString::fromLatin1(name), ColumnType::Char, width};
}
// char(n) whose trailing blanks are kept (varchar where the engine pads char).
ColumnDef V(const char* name, int width)
{
    return {QString::fromLatin1(name), ColumnType::Char, width, true};
}
ColumnDef I(const char* name) { return {QString::fromLatin1(name), ColumnType::Integer}; }
ColumnDef F(const char* name) { return {QString::fromLatin1(name), ColumnType::Float}; }
ColumnDef D(const char* name) { return {QString::fromLatin1(name), ColumnType::DateTime}; }

// What a save that merges two desks' changes of one row may take from
// each: columns that are one value to the user, and columns merged one by
// one, each said with why (db::ValueMeaning).
db::ValueMeaning Together(QStringList columns, const char* why)
{
    return {std::move(columns), true, QString::fromLatin1(why)};
}
db::ValueMeaning Apart(QStringList columns, const char* why)
{
    return {std::move(columns), false, QString::fromLatin1(why)};
}

TableDef T(const char* name, std::vector<ColumnDef> columns, std::vector<db::ValueMeaning> meanings = {})
{
    return {QString::fromLatin1(name), std::move(columns), std::move(meanings)};
}

// The tables in the order of their CREATE statements; the number before each
// is that statement's position in the statement list. Names and letter case
// are those the stored databases already have, and the column order is the
// one that inserts without a column list rely on, so neither may change.
std::vector<TableDef> build()
{
    return {
        // 1: Beds of each patient category and ward, with their daily charges and occupancy.
        T("BedM", {C("Active", 1), C("Code", 10), I("ICode"), C("bedNo", 10), C("Company", 40),
                   C("Ward", 40), C("RoomNo", 10), C("Ailgnment", 40), C("Dept", 40),
                   C("Occupied", 1), F("Advance"), F("Charges"), F("NCharges"), F("Others"),
                   C("UserID", 20), D("DateUp")},
          {Apart({"Charges", "NCharges"},
                 "a bed's daily charge and its nursing charge are each set on their own (the master fills "
                 "each column apart)")}),

        // 2: Beds with room, ward and occupancy, without category or charges (not used).
        T("BedMaster", {C("Active", 1), C("Code", 10), I("Icode"), C("BedNo", 10), C("RoomNo", 10),
                        C("Ward", 40), C("Ailgnment", 40), C("Dept", 40), C("Occupied", 1),
                        C("FileName", 40), C("UserID", 20), D("DateUp")}),

        // 3: Bed-rate categories: bed, nursing and other charges per category and ward (not used).
        T("BedRateM", {C("Active", 1), C("Code", 10), I("ICode"), C("BedRateCat", 40),
                       C("Company", 40), C("Ward", 40), F("Charges"), F("NCharges"),
                       F("OtherCharges"), C("UserID", 20), D("DateUp")}),

        // 4: Item categories of the pharmacy and stores.
        T("CategoryM", {C("Active", 1), C("Code", 10), I("Icode"), C("Name", 20)}),

        // 5: Department types (not used).
        T("DepartmentC", {C("Active", 1), C("Code", 10), I("Icode"), C("Name", 20), C("type", 10),
                          C("Remarks", 40)}),

        // 6: Departments, their heads, advances and kinds.
        T("DepartmentM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40),
                          C("Location", 40), C("HOD", 40), F("Advance"), F("RegFee"), C("Type", 20),
                          D("dateUP")},
                         {Apart({"Code", "HOD", "Advance", "Type"},
                                "each is a fact of its own about the department")}),

        // 7: A doctor's fees per category, ward, service and visit (not used).
        T("DoctorD", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40), C("Applicable", 10),
                      C("Company", 40), C("Ward", 40), C("Service", 40), C("Visit", 10),
                      F("HAmount"), F("DAmount"), D("dateUP"), C("UserId", 20)}),

        // 8: Doctors with their addresses, type, department and qualification.
        T("DoctorM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40), C("Add1", 40),
                      C("Add2", 40), C("City", 15), C("Pin", 10), C("Phone", 40), C("email", 40),
                      C("AltAdd1", 40), C("AltAdd2", 40), C("AltCity", 15), C("AltPin", 10),
                      C("AltPhone", 40), C("DoctorType", 40), C("Specialist", 40), C("Qual", 40),
                      D("DateUp")},
                     {Together({"Add1", "Add2", "City", "Pin"},
                               "one postal address: one desk's street with the other's city is a place nobody "
                               "wrote"),
                      Together({"AltAdd1", "AltAdd2", "AltCity", "AltPin"}, "the alternate address, as one place"),
                      Apart({"Code", "Phone", "email", "AltPhone", "DoctorType", "Specialist", "Qual"},
                            "each is a fact of its own about the doctor; a phone or an e-mail is reached, not "
                            "posted, and changes with the address or without it")}),

        // 9: Fee matrix: fees and share per doctor type, category, ward and visit type.
        T("DoctorTypeM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40),
                          C("Company", 40), C("ward", 40), C("visittype", 40), F("RegAmt"),
                          F("Amount"), F("share"), C("Userid", 20), D("DateUp")},
                         {Together({"Amount", "share"},
                                   "a visit's fee and the doctor's share of it: one desk's fee with the other's "
                                   "share could pay the doctor more than the fee"),
                          Apart({"RegAmt"}, "the registration fee is charged on its own, whatever the visit's fee")}),

        // 10: Schema-version row, print switches and the hospital identity.
        T("HospitalM", {C("Active", 1), C("Name", 40), C("Add1", 40), C("Add2", 40), C("Phone", 40),
                        C("Email", 40), C("ReportName", 40), C("ReportAdd1", 40),
                        C("ReportAdd2", 40), C("ReportPhone", 40), D("dt"), C("Security", 40),
                        I("CRC")},
                       {Together({"Add1", "Add2"}, "the hospital's address, printed as one"),
                        Apart({"Name", "Email"}, "the name and the e-mail address each stand on their own")}),

        // 11: Bed stays of admitted patients, one per admission or transfer.
        T("IPPatientD", {C("Active", 1), C("Code", 10), I("ICode"), I("RFIcode"), I("RDICode"),
                         C("Name", 40), C("Company", 40), C("Ward", 40), C("Bedno", 10), D("DOA"),
                         C("TOA", 15), D("DOD"), C("TOD", 15), F("NoofDays"), C("Status", 10),
                         F("Charges"), F("NCharges"), F("Others"), F("NNoofdays"),
                         I("MotherICode")}),

        // 12: Pharmacy and stores items with prices, stock purchased and issued.
        T("ItemsM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40), C("BatchNo", 40),
                     F("SPrice"), F("PPrice"), F("Stock"), F("Issue"), D("Expiry"), C("Units", 10),
                     C("Category", 10), C("UserId", 20), D("Dateup")},
                    {Together({"BatchNo", "Expiry", "SPrice", "PPrice", "Stock"},
                              "one batch: its number, expiry, prices and the quantity purchased come with one "
                              "delivery, and the bills print them together"),
                     Apart({"Units", "Category"}, "how the item is counted and shelved, whatever its batch"),
                     Apart({"Issue"}, "the bills' running count: never compared, each save adds what it issued")}),

        // 13: Laboratory rates per category and ward, without a printed name (not used).
        T("LabM", {C("Active", 1), C("Code", 10), I("ICode"), C("Company", 40), C("Ward", 40),
                   C("Name", 40), F("Rate"), C("UserId", 20), D("DateUp")}),

        // 14: Journal of every money document, one row per posting line.
        T("LedgerM", {C("Active", 1), C("Code", 10), I("Icode"), I("RFCode"), C("DrCr", 2),
                      C("Name", 40), C("GLedger", 40), C("Particulars", 40), C("Narration", 80),
                      F("DrAmount"), F("CrAmount"), I("ReceiptNo"), C("Company", 40), C("Type", 1),
                      C("UserID", 20), D("Dateup"), C("TimeUp", 10)}),

        // 15: A single receipt number (not used).
        T("MasterC", {C("Active", 1), C("Code", 10), I("ICode"), I("ReceiptNo")}),

        // 16: Catalogue of right names.
        T("MenuM", {C("Active", 1), C("Code", 10), I("Icode"), C("Name", 40), C("BVisible", 1),
                    C("BEnable", 1), C("Remarks", 40), D("Dateup")},
                   {Apart({"Remarks"}, "a listing's remark, told apart with its name")}),

        // 17: One-line quick messages between users.
        T("MessageM", {C("Active", 1), C("Code", 10), I("ICode"), C("Message", 80), C("ToUser", 10),
                       C("AllUser", 1), C("Priority", 1), C("UserID", 20), D("DateUp")}),

        // 18: Mails between users.
        T("MessageD", {C("Active", 1), C("Code", 10), I("ICode"), C("MSubject", 40),
                       C("Message", 255), C("ToUser", 10), C("AllUser", 1), C("Priority", 1),
                       C("UserID", 20), D("DateUp"), C("TimeUP", 15)}),

        // 19: Stored SQL statements, grouped by name and run in order.
        T("QueryM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40), C("Qry", 255),
                     C("Remark", 40), I("QryOrder")}),

        // 20: Episodes: out-patient visits and admissions.
        T("RegD", {C("Active", 1), C("code", 10), I("ICode"), I("RFIcode"), C("Name", 40), D("DOA"),
                   D("TOA"), D("DOD"), D("TOD"), F("Amount"), F("AmountRecvd"), C("Company", 40),
                   C("Ward", 40), C("Bed", 10), C("Status", 1), C("Ailgment", 40), C("Pstatus", 40),
                   C("MotherCal", 1), I("MotherICode"), I("Age"), C("Doctor", 40),
                   C("Department", 40)}),

        // 21: Patient register, one row per patient.
        T("RegM", {C("Active", 1), C("Code", 10), I("Icode"), C("Name", 40), D("DOB"), C("TOB", 15),
                   C("Sex", 1), D("Dt"), C("Add1", 40), C("Add2", 40), C("city", 20), C("pin", 10),
                   C("phone", 40), C("Religion", 10), C("Nation", 10), C("Company", 40),
                   C("Ward", 40), C("Income", 10), C("Occupation", 40), C("Ailgment", 40), D("DOA"),
                   C("TOA", 15), C("KinName", 40), C("KinAdd1", 40), C("KinAdd2", 40),
                   C("BloodGrp", 10), C("Alive", 1), C("Status", 1), I("MotherID"), C("UserID", 20),
                   D("Dateup"), C("timeup", 10)},
                  {Together({"Add1", "Add2", "city", "pin"},
                            "one postal address: the lines of two desks would make a place nobody wrote"),
                   Together({"DOB", "TOB"}, "the moment of birth"),
                   Together({"DOA", "TOA"}, "the moment of arrival"),
                   Together({"KinName", "KinAdd1", "KinAdd2"},
                            "the relative or attender: one person's name, address and phone"),
                   Apart({"Name", "Sex", "phone", "Religion", "Nation", "Company", "Income", "Occupation",
                          "Ailgment", "BloodGrp", "MotherID"},
                         "each is a fact of its own about the patient; the phone is reached, not posted")}),

        // 22: Key and value rows of report definitions.
        T("ReportD", {C("Active", 1), C("Code", 10), I("ICode"), I("RFCode"), C("Name", 40),
                      I("Sl"), I("Times"), C("FldName", 40), V("Detail", 254)}),

        // 23: Report definitions: queries, page format and print switches.
        T("ReportM", {C("Active", 1), C("Code", 10), I("Icode"), C("Section", 40), C("Name", 40),
                      C("DBName", 40), C("pwd", 40), C("Q1", 80), C("SLNo", 1), C("Q2", 80),
                      C("TLineSpacing", 3), C("TPageLength", 6), C("TPageWidth", 4),
                      C("TopMargin", 3), C("BottomMargin", 3), C("SUPwd", 40),
                      C("DispReportName", 1), C("DispPageDate", 1), C("CGroupDisplay", 1),
                      C("SLGrp", 1), C("CPageHeader", 1), C("CGrpHEader", 1), C("CAllData", 1),
                      C("CEndofPage", 1), C("CFinalLine", 1), C("L1", 5), C("L2", 5), C("L3", 5),
                      C("L4", 5), C("L5", 5), C("L6", 5), C("CDataRow", 1), C("Check1", 1),
                      C("Check2", 1), C("Check3", 1), C("Text1", 130), C("Text2", 130),
                      C("Text3", 132), C("Check4", 1), C("Check5", 1), C("Text4", 132),
                      C("Text5", 132)}),

        // 24: Billing switches per category and ward (not used).
        T("ServiceC", {C("Active", 1), C("Code", 10), I("ICode"), C("Company", 40), C("Ward", 40),
                       C("Doctor", 1), C("RefDoctor", 1), C("Batch", 1), C("Expiry", 1),
                       C("Pharmacy", 1), C("Service", 1), C("Lab", 1), C("PharmacyN", 40),
                       C("LabN", 40), C("ServiceN", 40), C("Login", 40)}),

        // 25: Service tariff: printed name and rate per category and ward.
        T("ServiceM", {C("Active", 1), C("Code", 10), I("ICode"), C("Company", 40), C("Ward", 40),
                       C("Name", 40), C("PrintName", 40), F("Rate"), C("UserID", 20), D("DateUp")},
                      {Apart({"PrintName", "Rate"},
                             "the printed name and the rate of a pair are each set on their own (a review "
                             "changes rates only)")}),

        // 26: Specialist names (not used).
        T("SpecialistM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 30)}),

        // 27: A date, a user and a counter (not used).
        T("SystemM", {C("Active", 1), C("Code", 10), I("Icode"), D("dt"), C("Userid", 20),
                      I("Count1")}),

        // 28: Ward types with fees and charges (not used).
        T("TypeM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 20), C("FeeCalc", 1),
                    F("RegFee"), D("DateUp"), C("WardCode", 5), C("WardName", 40), I("NoofBeds"),
                    F("WardCharges"), F("NursingCharges"), F("Advance")}),

        // 29: Units of items.
        T("UnitsM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 10)}),

        // 30: Users with their passwords, department and login stamps.
        T("UserMaster", {C("Active", 1), C("Code", 10), I("Icode"), C("Name", 20),
                         C("Password", 20), C("PPassword", 20), C("Department", 40), D("DateLogin"),
                         D("Datelogout"), D("Dateup")},
                        {Apart({"Department", "Password"}, "a user's department and password are set each on their own")}),

        // 31: Menu names per user (not used).
        T("UserMasterD", {C("Active", 1), C("Code", 10), I("Icode"), C("Name", 20), C("Menu", 40)}),

        // 32: Rights granted to users.
        T("UserMenuM", {C("Active", 1), C("Code", 10), I("ICode"), C("UserName", 20), C("Name", 40),
                        C("Button", 40), C("BVisible", 1), C("BEnable", 1), D("Dateup")}),

        // 33: Visit types.
        T("VisitM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40)}),

        // 34: Patient categories and their wards, with the number of beds.
        T("WardM", {C("Active", 1), C("Code", 10), I("ICode"), C("Company", 40), C("DeptWard", 1),
                    C("Name", 40), I("NoofBeds"), F("WardCharges"), F("NursingCharges"),
                    F("WardAdvance"), F("RegFee"), F("RegFee2"), F("RegFee3"), D("DateUP"),
                    C("UserID", 20)},
                   {Apart({"NoofBeds", "WardAdvance"},
                          "a ward's number of beds and the advance it asks are set each on their own; its "
                          "number of beds is never below the beds the bed master stores for it")}),

        // 35: Headers of pharmacy bills and ward-medicine issues.
        T("PharmacyM", {C("Active", 1), C("Code", 10), I("ICode"), C("FromStore", 40),
                        I("ReceiptNo"), I("OUT"), C("IPOP", 20), I("RFICode"), I("RDICode"),
                        C("name", 40), F("age"), C("sex", 1), C("doctor", 40), C("company", 40),
                        F("TAmount"), F("concess"), C("Authorised", 40), F("netamt"),
                        C("UserID", 20), D("DateUp")}),

        // 36: Lines of pharmacy bills and ward-medicine issues.
        T("PharmacyD", {C("Active", 1), C("Code", 10), I("ICode"), I("ReceiptNo"), I("RFICode"),
                        I("slno"), C("itemname", 40), F("rate"), F("qty"), F("amount"),
                        C("batch", 40), D("expirydate"), C("UserID", 20), D("DateUp")}),

        // 37: Headers of services and laboratory bills.
        T("LabServiceM", {C("Active", 1), C("Code", 10), I("ICode"), I("Receiptno"), I("Fout"),
                          I("RFCode"), I("RDICode"), C("name", 40), I("age"), C("sex", 10),
                          C("doctor", 40), C("company", 40), C("ward", 40), F("ftotal"),
                          F("fconcess"), C("fauthorised", 40), F("fnetamt"), F("flabtotal"),
                          F("fservicetotal"), I("fcredit"), C("userid", 20), D("Dateup"),
                          C("Timeup", 10)}),

        // 38: Lines of services and laboratory bills without a printed name (not used).
        T("LabServiceD", {C("Active", 1), C("Code", 10), I("ICode"), I("Receiptno"), I("slno"),
                          C("particular", 40), C("Doctor", 40), F("qty"), F("rate"), F("amount"),
                          C("type", 10), C("userid", 20), D("dateup"), C("timeup", 10)}),

        // 39: Doctors' appointment lists.
        T("AppointM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40), I("slno"),
                       I("RFCode"), C("PName", 40), C("VTime", 15), C("PAilment", 80),
                       C("PType", 10), D("ADate"), C("UserId", 20), D("DateUp"), C("TimeUp", 15)},
                      {Together({"PAilment", "PType"},
                                "the ailment and the kind of the one episode the booking was taken from")}),

        // 40: Stock of items per ward (not used).
        T("WardItemsM", {C("Active", 1), C("Code", 10), I("ICode"), C("Ward", 40), C("Name", 40),
                         C("BatchNo", 40), F("SPrice"), F("PPrice"), F("Stock"), F("MinStock"),
                         F("MaxStock"), F("Purchase"), F("Issue"), D("Expiry"), C("Units", 10),
                         C("Category", 10), C("UserId", 20), D("Dateup")}),

        // 41: Master report password row (seeded only).
        T("SUPwdM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 20), C("pwd", 20),
                     C("UserId", 20), D("Dateup")}),

        // 42: Headers of laboratory reports.
        T("LabReportM", {C("Active", 1), C("Code", 10), I("ICode"), I("ReceiptNo"), I("FRFICode"),
                         I("FRDICode"), C("Name", 40), I("Age"), C("Sex", 1), C("RefDoctor", 40),
                         C("ToDoctor", 40), C("LabNo", 40), C("UserId", 20), D("Dateup"),
                         C("TimeUP", 10)}),

        // 43: Result rows of laboratory reports.
        T("LabReportD", {C("Active", 1), C("Code", 10), I("ICode"), I("Refnum"), I("ReceiptNo"),
                         I("FRFICode"), C("name", 40), I("age"), C("sex", 1), I("Slno"),
                         C("ChargeName", 40), C("TestName", 40), C("TestValue", 40),
                         C("Observation", 40), C("LabType", 40), C("Type", 40), C("Test", 40),
                         C("NormalValue", 40), C("NormalResult", 40), I("priority"),
                         C("UserId", 20), D("Dateup"), C("TimeUP", 10)}),

        // 44: Component tests of each billable laboratory test.
        T("LabGroupM", {C("Active", 1), C("Code", 10), I("ICode"), C("LabType", 40), C("Type", 10),
                        C("Charge", 40), C("Test", 40), C("Name", 40), C("NormalValue", 40),
                        C("NormalResult", 80), I("priority"), C("UserId", 20), D("Dateup"),
                        C("TimeUP", 10)},
                       {Together({"Type", "Name", "LabType", "NormalValue", "NormalResult"},
                                 "one test: its name with its unit, normal value and result; one desk's test "
                                 "under the other's unit would be a row nobody wrote")}),

        // 45: Laboratory departments.
        T("LabsTypeM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40), I("Priority"),
                        C("UserId", 20), D("Dateup"), C("TimeUP", 10)}),

        // 46: Named setup commands (not used).
        T("SetupM", {C("Active", 1), C("Code", 10), I("ICode"), C("Name", 40), C("CommandC", 40),
                     I("CommandN"), C("UserId", 20), D("Dateup"), C("TimeUP", 10)}),

        // 47: Headers of doctors'-visit bills of admitted patients.
        T("DoctorVisitM", {C("Active", 1), C("Code", 10), I("ICode"), I("ReceiptNo"), I("RFICode"),
                           I("RDICode"), C("Name", 40), C("Category", 40), C("Ward", 40),
                           F("TotalAmount"), I("Credit"), C("userid", 20), D("Dateup"),
                           C("TimeUp", 10)}),

        // 48: Lines of doctors'-visit bills.
        T("DoctorVisitD", {C("Active", 1), C("Code", 10), I("ICode"), I("ReceiptNo"), I("RFICode"),
                           I("Slno"), C("Doctor", 40), F("NoVisits"), C("VisitType", 40), F("Rate"),
                           F("Amount"), C("DoctorType", 40), F("DocShare"), F("DocAmount"),
                           C("userid", 20), D("Dateup"), C("TimeUp", 10)}),

        // 49: Items of in-patient bills per episode (not used).
        T("IPBillingM", {C("Active", 1), C("Code", 10), I("ICode"), I("RDICode"),
                         C("ItemCategory", 10), C("Item", 40), C("ItemSub", 40),
                         C("ItemSubSub", 40), F("Rate"), F("qty"), F("Amount")}),

        // 95: Laboratory tariff: printed name and rate per category and ward.
        T("LabM1", {C("Active", 1), C("Code", 10), I("ICode"), C("Company", 40), C("Ward", 40),
                    C("Name", 40), C("PrintName", 40), F("Rate"), C("UserID", 20), D("DateUp")},
                   {Apart({"PrintName", "Rate"},
                          "the printed name and the rate of a pair are each set on their own (a review changes "
                          "rates only)")}),

        // 96: Lines of services and laboratory bills.
        T("LabServD1", {C("Active", 1), C("Code", 10), I("ICode"), I("Receiptno"), I("slno"),
                        C("particular", 40), C("PrintName", 40), C("Doctor", 40), F("qty"),
                        F("rate"), F("amount"), C("type", 10), C("userid", 20), D("dateup"),
                        C("timeup", 10)}),

        // 99: Prescriptions, as numbered pieces of text.
        T("PrescripM", {C("Active", 1), C("code", 10), I("icode"), I("RICode"), C("Doctor", 40),
                        C("Name", 40), I("slno"), C("details", 150), C("DocFile", 40),
                        C("Part", 40), C("userid", 20), D("dateup"), C("timeup", 10)}),

        // 100: Screen parameters (not used).
        T("MasterM", {C("Active", 1), C("code", 10), I("icode"), I("ctr"), C("ScreenName", 40),
                      C("ScreenPwd", 20), C("Name", 40), C("indx", 40), C("Item", 40),
                      C("Param1", 200), C("param2", 40), C("slno", 40), D("dateup"),
                      C("timeup", 10)}),

        // 101: Items of in-patient bills (not used); its column Group is a reserved word of SQL.
        T("IPBill", {C("Active", 1), C("code", 10), I("Icode"), I("OPCode"), I("IPCode"), D("dt"),
                     C("Company", 40), C("Name", 40), C("Group", 40), C("SubGroup", 40),
                     C("Item", 40), F("qty"), F("Rate"), F("Other"), F("Concess"), F("Amount"),
                     C("Print", 1), C("userd", 10), D("dateupdated"), C("timeup", 10)}),

        // 102: Additional doctors of an admission.
        T("IPSpecialistD", {C("Active", 1), C("code", 10), I("icode"), I("RFicode"), I("RDicode"),
                            C("Doctor", 40), D("dateup"), C("timeup", 10)}),

        // 103: A query under a module name (seeded only).
        T("ReportQryM", {C("Active", 1), C("code", 10), I("icode"), C("ModuleName", 40),
                         C("reportqry", 255), D("dateup"), C("timeup", 10)}),

        // 107: Configuration values, found by key.
        T("SystemC", {C("Active", 1), C("Code", 10), I("Icode"), C("SCKey", 40), C("SCType", 1),
                      F("SCNumeric"), C("SCString", 40), C("SCQuery", 255), C("UserID", 20),
                      D("DateUp"), C("TimeUp", 10)},
                     {Together({"SCType", "SCNumeric", "SCString", "SCQuery"},
                               "one configuration value: its type says which of the number, the text and the "
                               "query holds it")}),

        // 108: Values of the site-defined registration fields of a patient.
        T("RegSpecialD", {C("Active", 1), C("Code", 10), I("Icode"), I("RFIcode"), C("SCKey1", 40),
                          C("SCKey2", 40), C("SCKey3", 40), C("SCKey4", 40), C("LSpecial1", 40),
                          C("FSpecial1", 255), C("LSpecial2", 40), C("FSpecial2", 255),
                          C("LSpecial3", 40), C("FSpecial3", 255), C("LSpecial4", 40),
                          C("FSpecial4", 255), C("UserID", 20), D("DateUp"), C("TimeUp", 10)},
                         {Together({"LSpecial1", "FSpecial1"}, "a special field's value answers its caption"),
                          Together({"LSpecial2", "FSpecial2"}, "a special field's value answers its caption"),
                          Together({"LSpecial3", "FSpecial3"}, "a special field's value answers its caption"),
                          Together({"LSpecial4", "FSpecial4"}, "a special field's value answers its caption")}),

        // 110: Accounts that journal vouchers post to.
        T("SectionM", {C("Active", 1), C("Code", 10), I("Icode"), C("Name", 40), C("Type", 20),
                       C("Remarks", 255), C("UserID", 20), D("DateUp"), C("TimeUp", 10)}),

        // 111: Lines of journal vouchers (payments and receipts).
        T("PaymentD", {C("Active", 1), C("Code", 10), I("Icode"), D("dt"), C("tm", 10),
                       C("Type", 20), I("Receiptno"), I("Regno"), I("RefNo"), C("InvoiceNo", 20),
                       C("Name", 40), C("Add1", 40), C("Add2", 40), C("city", 40), C("Pin", 20),
                       C("Particulars", 40), F("DrAmount"), F("CrAmount"), C("Naration", 255),
                       C("UserID", 20), D("DateUp"), C("TimeUp", 10)}),
    };
}

}  // namespace

const std::vector<db::TableDef>& tables()
{
    static const std::vector<db::TableDef> all = build();
    return all;
}

const db::TableDef& table(const QString& name)
{
    for (const db::TableDef& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw db::DbError(db::errors::BadArgument, QStringLiteral("No table named %1").arg(name));
}

QString cutToColumn(const QString& text, const QString& tableName, const QString& column)
{
    return rt::cutToWidth(text, table(tableName).column(column).width);
}

const QStringList& lockOrder()
{
    static const QStringList first = {QStringLiteral("LedgerM"), QStringLiteral("ItemsM"), QStringLiteral("BedM"),
                                      QStringLiteral("IPPatientD"), QStringLiteral("RegD"), QStringLiteral("RegM"),
                                      QStringLiteral("RegSpecialD")};
    return first;
}

}  // namespace schema
