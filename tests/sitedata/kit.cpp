#include "kit.h"

#include "reports/store/script.h"

namespace sitedata {

namespace {

// Every paper is plain text, 80 characters wide, laid out by the engine.
constexpr int PageWidth = 80;

// The SQL of the kit runs on SQLite and on PostgreSQL alike, so it keeps to
// what both accept:
// - every text column is trimmed, since PostgreSQL pads char(n) values;
// - headings come from quoted aliases, since PostgreSQL folds plain ones to
//   lower case;
// - a number that must show two decimals outside a formatted column is built
//   from whole cents (abs(c)/100, '.', the last two digits);
// - dates stand as values of their own (the engine prints them as
//   dd/mm/yyyy) or, inside a text, as pieces of their ISO text;
// - in a union, a column's first row decides its type on SQLite, so a
//   column of amounts never begins with a whole number.

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
QString rule(char c) { return QString(PageWidth, QLatin1Char(c)); }

QString centred(const QString& text) { return blanks((PageWidth - int(text.size())) / 2) + text; }

// A header line that prints an expression over the hospital's row, centred.
QString hospitalLine(const QString& expr, const QString& also = {})
{
    return QStringLiteral("SELECT substr('") + blanks(PageWidth / 2) + QStringLiteral("',1,(%1-length(").arg(PageWidth) + expr
        + QStringLiteral("))/2)||") + expr + QStringLiteral(" from HospitalM where Active = 'T'") + also;
}

QStringList hospitalHeader(const QString& title)
{
    return {hospitalLine(QStringLiteral("trim(Name)")),
            hospitalLine(QStringLiteral("trim(Add1)"), QStringLiteral(" and trim(Add1) <> ''")),
            hospitalLine(QStringLiteral("trim(Add2)"), QStringLiteral(" and trim(Add2) <> ''")),
            hospitalLine(QStringLiteral("'Email : '||trim(Email)"), QStringLiteral(" and trim(Email) <> ''")),
            QStringLiteral("Display ") + rule('='),
            QStringLiteral("Display ") + centred(title),
            QStringLiteral("Display ") + rule('=')};
}

// ISO text of a date column ("yyyy-mm-dd" on both engines) turned into dd/mm/yyyy.
QString dateText(const QString& column)
{
    const QString iso = QStringLiteral("cast(%1 as varchar(10))").arg(column);
    return QStringLiteral("substr(%1,9,2)||'/'||substr(%1,6,2)||'/'||substr(%1,1,4)").arg(iso);
}

struct Column {
    QString name;
    int width = 10;
    int space = 1;
    QString format;
    bool total = false;
    QString group = QStringLiteral("N");
};

Column text(const QString& name, int width, int space = 1) { return {name, width, space, {}}; }
Column number(const QString& name, int width) { return {name, width, 1, {}}; }
Column date(const QString& name) { return {name, 10, 1, QStringLiteral("dd/mm/yyyy")}; }
Column rate(const QString& name, int width) { return {name, width, 1, QStringLiteral("0.00###")}; }
Column amount(const QString& name, int width) { return {name, width, 1, QStringLiteral("0.00"), true}; }
Column hidden(const QString& name) { return {name, 0, 0, {}}; }
Column groupOf(const QString& name, const QString& kind) { return {name, 10, 1, {}, false, kind}; }

struct Paper {
    QString file, name, title, key;
    QStringList header;  // after the hospital's lines and the title
    QString query;
    std::vector<Column> columns;
    QStringList footer;
    QString pageLength = QStringLiteral("72");
    bool serial = true;
    bool serialByGroup = false;
    char finalRule = '-';
    char totalRule = '-';
};

// Where a plain column begins on a data row.
int columnStart(const Paper& p, const QString& name)
{
    int at = p.serial ? 5 : 0;
    for (const Column& c : p.columns) {
        if (c.group != QLatin1String("N"))
            continue;
        if (c.name == name)
            return at + c.space;
        at += c.space + c.width;
    }
    return at;
}

// A paper of the report `name`, its script named after it ("OP Receipt":
// reports/op-receipt.sql), printed with `key` as its first parameter.
Paper paper(const QString& name, const QString& title, const QString& key)
{
    Paper p;
    p.file = QStringLiteral("reports/") + name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))
        + QStringLiteral(".sql");
    p.name = name;
    p.title = title;
    p.key = key;
    return p;
}

reports::ReportDefinition definitionOf(const Paper& p)
{
    reports::ReportDefinition d;
    d.FSection = QStringLiteral("SYSTEM");
    d.FreportName = p.name;
    d.Q1 = p.query;
    d.Q2 = p.query;
    for (const Column& c : p.columns) {
        d.f1 << c.name;
        d.f2 << QString();
        d.LWidth << QString::number(c.width);
        d.LSpace << QString::number(c.space);
        d.LTotal << (c.total ? QStringLiteral("Y") : QStringLiteral("N"));
        d.LGroup << c.group;
        d.LFormat << c.format;
    }
    d.Lpara = {p.key};
    d.LparaFmt = {QStringLiteral("String")};
    d.LparaState = {QString()};
    d.LparaDisp = {QStringLiteral("N")};
    d.LMultiLine0 = hospitalHeader(p.title) + p.header;
    d.LMFont0 = QStringList(d.LMultiLine0.size(), QString());
    d.LMSize0 = d.LMFont0;
    d.LMultiLine = p.footer;
    d.LMFont = QStringList(d.LMultiLine.size(), QString());
    d.LMSize = d.LMFont;
    d.TPageLength = p.pageLength;
    d.TPageWidth = QString::number(PageWidth);
    d.TopMargin = QStringLiteral("1");
    d.BottomMargin = QStringLiteral("3");
    d.SLNo = p.serial ? 1 : 0;
    d.SLGrp = p.serialByGroup ? 1 : 0;
    d.CGroupDisplay = 0;
    d.CEndofPage = 0;
    d.L1 = d.L2 = d.L3 = d.L4 = rule('-');
    d.L5 = rule(p.totalRule);
    d.L6 = rule(p.finalRule);
    return d;
}

// A footer line that prints `label` and then `value` with two decimals,
// standing at column `at` (under the amounts of the data rows).
QString amountLine(const QString& label, int at, const QString& value, const QString& fromWhere)
{
    return QStringLiteral("SELECT '") + label.leftJustified(at)
        + QStringLiteral("',case when c<0 then '-' end,abs(c)/100,'.',abs(c)%100/10,abs(c)%10 from (select cast(round(")
        + value + QStringLiteral("*100) as int) c ") + fromWhere + QStringLiteral(") t");
}

// Whether a money document was paid at once or charged to the patient's account.
QString paymentLine(const QString& key)
{
    return QStringLiteral("SELECT case when GLedger = 'CASH' then 'Paid in cash' else 'On credit: charged to the "
                          "patient account' end from LedgerM where Active = 'T' and ReceiptNo = [%1] and DrCr = 'Dr' "
                          "and GLedger in ('CASH', 'Sundary Debtors') order by Icode limit 1")
        .arg(key);
}

QString select(const QString& fields, const QString& from) { return QStringLiteral("SELECT ") + fields + QStringLiteral(" from ") + from; }

// The first lines of a document: its number and when it was made, then its patient.
QString numberLine(const QString& label, const QString& number, const QString& date, const QString& time,
                   const QString& row)
{
    return select(QStringLiteral("'%1 : ',%2,'").arg(label.leftJustified(10), number) + blanks(30)
                      + QStringLiteral("Date : ',%1,' ',trim(%2)").arg(date, time),
                  row);
}

QString patientLine(const QString& number, const QString& name, const QString& row)
{
    return select(QStringLiteral("'Patient No : ',%1,'          Name : ',trim(%2)").arg(number, name), row);
}

// The lines of a bill: item, batch, expiry, quantity, rate and amount.
std::vector<Column> itemColumns()
{
    return {text(QStringLiteral("Item"), 24, 2), text(QStringLiteral("Batch"), 8),
            {QStringLiteral("Expiry"), 7, 1, QStringLiteral("mm/yyyy")}, number(QStringLiteral("Qty"), 6),
            rate(QStringLiteral("Rate"), 9), amount(QStringLiteral("Amount"), 11)};
}

const QString ItemLines = QStringLiteral(
    "select trim(itemname) as \"Item\", trim(batch) as \"Batch\", expirydate as \"Expiry\", qty as \"Qty\", "
    "rate as \"Rate\", amount as \"Amount\" from PharmacyD where Active = 'T' and ReceiptNo = [ReceiptNo] "
    "order by slno");

// ---- Out-patient and counter documents -------------------------------------------------------

Paper opReceipt()
{
    Paper p = paper(QStringLiteral("OP Receipt"), QStringLiteral("OUT-PATIENT RECEIPT"), QStringLiteral("ReceiptNo"));
    p.pageLength = QStringLiteral("36");
    const QString row = QStringLiteral("LedgerM where Active = 'T' and ReceiptNo = [ReceiptNo] order by Icode limit 1");
    p.header = {numberLine(QStringLiteral("Receipt No"), QStringLiteral("ReceiptNo"), QStringLiteral("Dateup"),
                           QStringLiteral("TimeUp"), row),
                patientLine(QStringLiteral("RFCode"), QStringLiteral("Name"), row),
                select(QStringLiteral("'Category   : ',trim(Company)"), row)};
    p.query = QStringLiteral(
        "select case when Particulars = 'Consultation' then 'Consultation : ' || trim(GLedger) "
        "else trim(Particulars) end as \"Particulars\", CrAmount as \"Amount\" from LedgerM "
        "where Active = 'T' and ReceiptNo = [ReceiptNo] and DrCr = 'Cr' and CrAmount <> 0 order by Icode");
    p.columns = {text(QStringLiteral("Particulars"), 58, 2), amount(QStringLiteral("Amount"), 12)};
    p.footer = {paymentLine(p.key), select(QStringLiteral("'Prepared by : ',trim(UserID)"), row)};
    return p;
}

Paper regCard()
{
    Paper p = paper(QStringLiteral("Reg Card"), QStringLiteral("PATIENT REGISTRATION CARD"), QStringLiteral("PatientNo"));
    p.pageLength = QStringLiteral("36");
    const QString row = QStringLiteral("RegM where Active = 'T' and Icode = [PatientNo]");
    p.header = {
        select(QStringLiteral("'Reg No      : ',Icode,'") + blanks(29) + QStringLiteral("Date : ',Dt,' ',trim(timeup)"), row),
        select(QStringLiteral("'Name        : ',trim(Name)"), row),
        select(QStringLiteral("'Sex         : ',trim(Sex),'          Date of Birth : ',DOB,'     Blood Group : ',"
                              "trim(BloodGrp)"),
               row),
        select(QStringLiteral("'Address     : ',trim(Add1)"), row),
        select(QStringLiteral("'              ',trim(Add2)"), row + QStringLiteral(" and trim(Add2) <> ''")),
        select(QStringLiteral("'              ',trim(city),' - ',trim(pin)"), row),
        select(QStringLiteral("'Phone       : ',trim(phone)"), row),
        select(QStringLiteral("'Category    : ',trim(Company),'          Occupation : ',trim(Occupation)"), row),
        select(QStringLiteral("'Next of kin : ',trim(KinName)"), row + QStringLiteral(" and trim(KinName) <> ''")),
        select(QStringLiteral("'              ',trim(KinAdd1),' ',trim(KinAdd2)"),
               row + QStringLiteral(" and trim(KinName) <> ''")),
        QStringLiteral("Display ") + rule('-'),
        select(QStringLiteral("'Registered by : ',trim(UserID)"), row)};
    return p;
}

Paper pharmacyBill()
{
    Paper p = paper(QStringLiteral("Pharmacy Bill"), QStringLiteral("PHARMACY BILL"), QStringLiteral("ReceiptNo"));
    const QString row = QStringLiteral("PharmacyM where Active = 'T' and ReceiptNo = [ReceiptNo]");
    const QString from = QStringLiteral("from ") + row;
    p.header = {numberLine(QStringLiteral("Bill No"), QStringLiteral("ReceiptNo"), QStringLiteral("DateUp"),
                           QStringLiteral("Code"), row),
                patientLine(QStringLiteral("RFICode"), QStringLiteral("name"), row),
                select(QStringLiteral("'Age        : ',age,'          Sex : ',trim(sex),'          Doctor : ',trim(doctor)"),
                       row),
                select(QStringLiteral("'Category   : ',trim(company),'          ',trim(IPOP)"), row)};
    p.query = ItemLines;
    p.columns = itemColumns();
    const int at = columnStart(p, QStringLiteral("Amount"));
    p.footer = {amountLine(QStringLiteral("Concession"), at, QStringLiteral("concess"), from),
                amountLine(QStringLiteral("Net Amount"), at, QStringLiteral("netamt"), from),
                select(QStringLiteral("'Concession authorised by : ',trim(Authorised)"),
                       row + QStringLiteral(" and concess <> 0 and trim(Authorised) <> ''")),
                paymentLine(p.key),
                select(QStringLiteral("'Prepared by : ',trim(UserID)"), row)};
    return p;
}

Paper serviceBill(const QString& name, const QString& title)
{
    Paper p = paper(name, title, QStringLiteral("ReceiptNo"));
    const QString row = QStringLiteral("LabServiceM where Active = 'T' and Receiptno = [ReceiptNo]");
    const QString from = QStringLiteral("from ") + row;
    p.header = {numberLine(QStringLiteral("Bill No"), QStringLiteral("Receiptno"), QStringLiteral("Dateup"),
                           QStringLiteral("Timeup"), row),
                patientLine(QStringLiteral("RFCode"), QStringLiteral("name"), row),
                select(QStringLiteral("'Age        : ',age,'          Sex : ',trim(sex),'          Doctor : ',trim(doctor)"),
                       row),
                select(QStringLiteral("'Category   : ',trim(company),'          Ward : ',trim(ward)"), row)};
    p.query = QStringLiteral(
        "select coalesce(nullif(trim(PrintName), ''), trim(particular)) as \"Particulars\", "
        "case when type = 'LAB' then 'Lab' else 'Service' end as \"Type\", qty as \"Qty\", rate as \"Rate\", "
        "amount as \"Amount\" from LabServD1 where Active = 'T' and Receiptno = [ReceiptNo] order by slno");
    p.columns = {text(QStringLiteral("Particulars"), 26, 2), text(QStringLiteral("Type"), 7),
                 number(QStringLiteral("Qty"), 6), rate(QStringLiteral("Rate"), 9), amount(QStringLiteral("Amount"), 11)};
    const int at = columnStart(p, QStringLiteral("Amount"));
    p.footer = {amountLine(QStringLiteral("Laboratory"), at, QStringLiteral("flabtotal"), from),
                amountLine(QStringLiteral("Services"), at, QStringLiteral("fservicetotal"), from),
                amountLine(QStringLiteral("Concession"), at, QStringLiteral("fconcess"), from),
                amountLine(QStringLiteral("Net Amount"), at, QStringLiteral("fnetamt"), from),
                select(QStringLiteral("'Concession authorised by : ',trim(fauthorised)"),
                       row + QStringLiteral(" and fconcess <> 0 and trim(fauthorised) <> ''")),
                paymentLine(p.key),
                select(QStringLiteral("'Prepared by : ',trim(userid)"), row)};
    return p;
}

// ---- In-patient documents --------------------------------------------------------------------

Paper doctorVisit()
{
    Paper p = paper(QStringLiteral("Doctor Visit"), QStringLiteral("DOCTORS VISITS BILL"), QStringLiteral("ReceiptNo"));
    const QString row = QStringLiteral("DoctorVisitM where Active = 'T' and ReceiptNo = [ReceiptNo]");
    p.header = {numberLine(QStringLiteral("Bill No"), QStringLiteral("ReceiptNo"), QStringLiteral("Dateup"),
                           QStringLiteral("TimeUp"), row),
                patientLine(QStringLiteral("RFICode"), QStringLiteral("Name"), row),
                select(QStringLiteral("'IP No      : ',RDICode,'          Category : ',trim(Category),'          Ward : ',"
                                      "trim(Ward)"),
                       row)};
    p.query = QStringLiteral(
        "select trim(Doctor) as \"Doctor\", trim(VisitType) as \"Visit\", NoVisits as \"Visits\", Rate as \"Rate\", "
        "Amount as \"Amount\" from DoctorVisitD where Active = 'T' and ReceiptNo = [ReceiptNo] order by Slno");
    p.columns = {text(QStringLiteral("Doctor"), 26, 2), text(QStringLiteral("Visit"), 14),
                 number(QStringLiteral("Visits"), 6), rate(QStringLiteral("Rate"), 9), amount(QStringLiteral("Amount"), 11)};
    p.footer = {paymentLine(p.key), select(QStringLiteral("'Prepared by : ',trim(userid)"), row)};
    return p;
}

Paper ipReceipt()
{
    Paper p = paper(QStringLiteral("IP Receipt"), QStringLiteral("ADMISSION SLIP"), QStringLiteral("StayNo"));
    p.pageLength = QStringLiteral("36");
    const QString row = QStringLiteral("IPPatientD where Active = 'T' and ICode = [StayNo]");
    const QString episode =
        QStringLiteral("IPPatientD s, RegD r where s.Active = 'T' and s.ICode = [StayNo] and r.Active = 'T' and "
                       "r.ICode = s.RDICode");
    p.header = {
        select(QStringLiteral("'IP No      : ',RDICode,'          Stay No : ',ICode"), row),
        patientLine(QStringLiteral("RFIcode"), QStringLiteral("Name"), row),
        select(QStringLiteral("'Admitted   : ',DOA,' ',trim(TOA),'          Category : ',trim(Company)"), row),
        select(QStringLiteral("'Ward       : ',trim(Ward),'          Bed : ',trim(Bedno)"), row),
        select(QStringLiteral("'Doctor     : ',trim(r.Doctor),'          Department : ',trim(r.Department)"), episode),
        select(QStringLiteral("'Ailment    : ',trim(r.Ailgment),'          Age : ',r.Age"), episode),
        select(QStringLiteral("'Also seen by : ',trim(Doctor)"),
               QStringLiteral("IPSpecialistD where Active = 'T' and icode = [StayNo] order by Doctor"))};
    p.query = QStringLiteral(
        "select 'Bed charge per day' as \"Daily charges\", Charges as \"Rate\", 1 as \"Sort\" from IPPatientD "
        "where Active = 'T' and ICode = [StayNo] "
        "union all select 'Nursing charge per day', NCharges, 2 from IPPatientD where Active = 'T' and ICode = [StayNo] "
        "union all select 'Other charges per day', Others, 3 from IPPatientD where Active = 'T' and ICode = [StayNo] "
        "and Others <> 0 order by 3");
    p.columns = {text(QStringLiteral("Daily charges"), 40, 2), rate(QStringLiteral("Rate"), 12),
                 hidden(QStringLiteral("Sort"))};
    p.serial = false;
    p.footer = {QStringLiteral("print"),
                QStringLiteral("Display Bed, nursing and other charges are billed for each day of the stay.")};
    return p;
}

Paper wardItemIssue()
{
    Paper p = paper(QStringLiteral("Ward Item Issue"), QStringLiteral("WARD MEDICINE ISSUE"), QStringLiteral("ReceiptNo"));
    const QString row = QStringLiteral("PharmacyM where Active = 'T' and ReceiptNo = [ReceiptNo]");
    p.header = {numberLine(QStringLiteral("Issue No"), QStringLiteral("ReceiptNo"), QStringLiteral("DateUp"),
                           QStringLiteral("Code"), row),
                patientLine(QStringLiteral("RFICode"), QStringLiteral("name"), row),
                select(QStringLiteral("'IP No      : ',RDICode,'          Ward : ',trim(FromStore)"), row),
                select(QStringLiteral("'Doctor     : ',trim(doctor),'          Category : ',trim(company)"), row)};
    p.query = ItemLines;
    p.columns = itemColumns();
    p.footer = {paymentLine(p.key), select(QStringLiteral("'Issued by : ',trim(UserID)"), row)};
    return p;
}

// The results of a laboratory report, grouped by the test that was billed.
std::vector<Column> resultColumns()
{
    return {groupOf(QStringLiteral("Investigation :"), QStringLiteral("Y")), text(QStringLiteral("Test"), 26, 2),
            text(QStringLiteral("Result"), 12), text(QStringLiteral("Normal value"), 22), text(QStringLiteral("Remarks"), 14)};
}

Paper labReport()
{
    Paper p = paper(QStringLiteral("Lab Report"), QStringLiteral("LABORATORY REPORT"), QStringLiteral("ReportNo"));
    const QString row = QStringLiteral("LabReportM where Active = 'T' and ICode = [ReportNo]");
    p.header = {select(QStringLiteral("'Report No  : ',ICode,'          Lab No : ',trim(LabNo),'") + blanks(10)
                           + QStringLiteral("Date : ',Dateup,' ',trim(TimeUP)"),
                       row),
                patientLine(QStringLiteral("FRFICode"), QStringLiteral("Name"), row),
                select(QStringLiteral("'Age        : ',Age,'          Sex : ',trim(Sex),'          Bill No : ',ReceiptNo"), row),
                select(QStringLiteral("'Referred by: ',trim(RefDoctor)"), row)};
    p.query = QStringLiteral(
        "select trim(ChargeName) as \"Investigation :\", trim(TestName) as \"Test\", trim(TestValue) as \"Result\", "
        "trim(NormalValue) as \"Normal value\", trim(Observation) as \"Remarks\" from LabReportD "
        "where Active = 'T' and ICode = [ReportNo] order by Slno");
    p.columns = resultColumns();
    p.serial = false;
    p.footer = {select(QStringLiteral("'Reported by : ',trim(UserId)"), row), QStringLiteral("print"),
                QStringLiteral("Display ") + blanks(50) + QStringLiteral("Laboratory in-charge")};
    return p;
}

// ---- The doctor's desk -----------------------------------------------------------------------

QStringList patientLines()
{
    const QString row = QStringLiteral("RegM where Active = 'T' and Icode = [PatientNo]");
    return {select(QStringLiteral("'Reg No     : ',Icode,'          Name : ',trim(Name)"), row),
            select(QStringLiteral("'Sex        : ',trim(Sex),'          Date of Birth : ',DOB,'          Blood Group : ',"
                                  "trim(BloodGrp)"),
                   row),
            select(QStringLiteral("'Category   : ',trim(Company)"), row)};
}

// A prescription is stored in pieces of 100 characters; each prints as two
// lines of 50, its line breaks as blanks.
QString prescriptionHalf(int half) { return QStringLiteral("replace(substr(details,%1,50),'\n',' ')").arg(half == 0 ? 1 : 51); }

Paper docModule()
{
    Paper p = paper(QStringLiteral("DocModule"), QStringLiteral("DOCTORS SUMMARY"), QStringLiteral("PatientNo"));
    const QString last = QStringLiteral("RegD where Active = 'T' and RFIcode = [PatientNo] order by ICode desc limit 1");
    p.header = patientLines()
        + QStringList{select(QStringLiteral("'Last visit : ',DOA,'  ',trim(Pstatus),'  ',trim(Doctor),'  ',trim(Department)"),
                             last),
                      select(QStringLiteral("'Complaint  : ',trim(Ailgment)"), last),
                      select(QStringLiteral("'Prescription No : ',icode,'          Date : ',dateup,'          By : ',trim(Doctor)"),
                             QStringLiteral("PrescripM where Active = 'T' and RICode = [PatientNo] and slno = 1 "
                                            "order by icode desc limit 1"))};
    const QString latest = QStringLiteral(
        " from PrescripM where Active = 'T' and RICode = [PatientNo] and icode = (select max(icode) from PrescripM "
        "where Active = 'T' and RICode = [PatientNo])");
    p.query = QStringLiteral("select ") + prescriptionHalf(0) + QStringLiteral(" as \"Prescription\", slno*2 as \"Sort\"")
        + latest + QStringLiteral(" and length(substr(details,1,50)) > 0 union all select ") + prescriptionHalf(1)
        + QStringLiteral(", slno*2+1") + latest + QStringLiteral(" and length(substr(details,51,50)) > 0 order by 2");
    p.columns = {text(QStringLiteral("Prescription"), 50, 2), hidden(QStringLiteral("Sort"))};
    p.serial = false;
    p.footer = {QStringLiteral("print"), QStringLiteral("Display ") + blanks(56) + QStringLiteral("Doctor")};
    return p;
}

Paper docModuleAll()
{
    Paper p = paper(QStringLiteral("DocModuleAll"), QStringLiteral("PATIENT HISTORY"), QStringLiteral("PatientNo"));
    p.header = patientLines();
    const QString visits = QStringLiteral(" from RegD where Active = 'T' and RFIcode = [PatientNo]");
    const QString prescriptions = QStringLiteral(" from PrescripM where Active = 'T' and RICode = [PatientNo]");
    p.query = QStringLiteral(
                  "select DOA as \"Date\", case when Pstatus = 'OP' then 'OP visit' else 'Admission' end as \"Record\", "
                  "trim(Doctor) || ', ' || trim(Department) as \"Details\", 1 as \"Kind\", ICode as \"No\", "
                  "0 as \"Part\"")
        + visits
        + QStringLiteral(" union all select DOA, '', 'Complaint: ' || trim(Ailgment), 1, ICode, 1") + visits
        + QStringLiteral(" and trim(Ailgment) <> '' union all select dateup, case when slno = 1 then 'Prescription' "
                         "else '' end, ")
        + prescriptionHalf(0) + QStringLiteral(", 2, icode, slno*2") + prescriptions
        + QStringLiteral(" and length(substr(details,1,50)) > 0 union all select dateup, '', ") + prescriptionHalf(1)
        + QStringLiteral(", 2, icode, slno*2+1") + prescriptions
        + QStringLiteral(" and length(substr(details,51,50)) > 0 order by 1, 4, 5, 6");
    p.columns = {{QStringLiteral("Date"), 10, 0, QStringLiteral("dd/mm/yyyy")}, text(QStringLiteral("Record"), 12),
                 text(QStringLiteral("Details"), 55), hidden(QStringLiteral("Kind")), hidden(QStringLiteral("No")),
                 hidden(QStringLiteral("Part"))};
    p.serial = false;
    return p;
}

// ---- The in-patient bill and the discharge papers (the "Bill Type" list) ---------------------

const QString Episode = QStringLiteral("RegD where Active = 'T' and ICode = [IPNo]");

QStringList admissionLines()
{
    return {select(QStringLiteral("'IP No      : ',ICode,'          Reg No : ',RFIcode"), Episode),
            select(QStringLiteral("'Name       : ',trim(Name),'          Age : ',Age"), Episode),
            select(QStringLiteral("'Address    : ',trim(m.Add1),' ',trim(m.city)"),
                   QStringLiteral("RegD d, RegM m where d.Active = 'T' and d.ICode = [IPNo] and m.Active = 'T' and "
                                  "m.Icode = d.RFIcode")),
            select(QStringLiteral("'Category   : ',trim(Company),'          Doctor : ',trim(Doctor)"), Episode),
            select(QStringLiteral("'Admitted   : ',TOA"), Episode)};
}

// The end of the admission as "Process IP Bill" stamped it.
QString dischargedLine() { return select(QStringLiteral("'Discharged : ',TOD"), Episode); }

QString daysLine()
{
    return select(QStringLiteral("'Bed-days   : ',sum(NoofDays),'          Nursing days : ',sum(NNoofdays)"),
                  QStringLiteral("IPPatientD where Active = 'T' and RDICode = [IPNo]"));
}

// Without bed-charge statements nothing counts the days: the bill says so
// instead of leaving the charges out in silence.
QString bedChargesNotSetUpLine()
{
    return QStringLiteral("SELECT '*** Bed charges are not set up: no BED CALCULATE statement is stored ***' where "
                          "not exists (select 1 from QueryM where Active = 'T' and Name = 'BED CALCULATE')");
}

// The documents charged to the admission: credit bills of its episode (a
// ward issue is always on credit).
const QString CreditPharmacy = QStringLiteral(
    "from PharmacyM p where Active = 'T' and RDICode = [IPNo] and exists (select 1 from LedgerM l where l.Active = 'T' "
    "and l.ReceiptNo = p.ReceiptNo and l.DrCr = 'Dr' and l.GLedger = 'Sundary Debtors')");
const QString CreditServices = QStringLiteral("from LabServiceM where Active = 'T' and RDICode = [IPNo] and fcredit = 1");
const QString CreditVisits = QStringLiteral("from DoctorVisitM where Active = 'T' and RDICode = [IPNo] and Credit = 1");
const QString Stays = QStringLiteral("from IPPatientD where Active = 'T' and RDICode = [IPNo]");

// A paper of the "Bill Type" list, printed with the admission's episode number.
Paper ipPaper(int n, const QString& title)
{
    Paper p = paper(QStringLiteral("IP BILL%1").arg(n), title, QStringLiteral("IPNo"));
    p.header = admissionLines();
    return p;
}

Paper ipBill(int n, const QString& title, bool interim)
{
    Paper p = ipPaper(n, title);
    p.header << (interim ? select(QStringLiteral("'Charges to : ',TOD"), Episode) : dischargedLine()) << daysLine() << bedChargesNotSetUpLine();
    p.query = QStringLiteral(
                  "select 'bed and nursing' as \"Charges for\", 'Bed ' || trim(Ward) || ' / ' || trim(Bedno) as "
                  "\"Particulars\", DOA as \"From\", NoofDays as \"Days\", Charges as \"Rate\", NoofDays * Charges as "
                  "\"Amount\", 100000000 + ICode * 10 + 1 as \"Sort\" ")
        + Stays
        + QStringLiteral(" and NoofDays > 0 union all select 'bed and nursing', 'Nursing ' || trim(Ward), DOA, "
                         "NNoofdays, NCharges, NNoofdays * NCharges, 100000000 + ICode * 10 + 2 ")
        + Stays
        + QStringLiteral(" and NNoofdays > 0 union all select 'bed and nursing', 'Other charges ' || trim(Ward), DOA, "
                         "NoofDays, Others, NoofDays * Others, 100000000 + ICode * 10 + 3 ")
        + Stays
        + QStringLiteral(" and NoofDays > 0 and Others <> 0 union all select 'pharmacy and ward medicines', "
                         "case when IPOP = 'OT Med' then 'Ward issue ' else 'Pharmacy bill ' end || ReceiptNo, DateUp, "
                         "null, null, netamt, 200000000 + ReceiptNo ")
        + CreditPharmacy
        + QStringLiteral(" union all select 'services and laboratory', 'Services bill ' || Receiptno, Dateup, null, "
                         "null, fnetamt, 300000000 + Receiptno ")
        + CreditServices
        + QStringLiteral(" union all select 'doctors visits', 'Visits bill ' || ReceiptNo, Dateup, null, null, "
                         "TotalAmount, 400000000 + ReceiptNo ")
        + CreditVisits + QStringLiteral(" order by 7");
    p.columns = {groupOf(QStringLiteral("Charges for"), QStringLiteral("T")), text(QStringLiteral("Particulars"), 28, 2),
                 date(QStringLiteral("From")), number(QStringLiteral("Days"), 5), rate(QStringLiteral("Rate"), 9),
                 amount(QStringLiteral("Amount"), 11), hidden(QStringLiteral("Sort"))};
    p.serialByGroup = true;
    p.totalRule = '=';
    p.finalRule = '=';
    p.footer = {QStringLiteral("Display The last total is the amount payable for the admission."),
                QStringLiteral("Display Bills paid in cash at the counter are not included.")};
    return p;
}

Paper ipSummaryBill()
{
    Paper p = ipPaper(2, QStringLiteral("IN-PATIENT BILL (SUMMARY)"));
    p.header << dischargedLine() << daysLine() << bedChargesNotSetUpLine();
    p.query = QStringLiteral("select 'Bed charges' as \"Particulars\", coalesce(sum(NoofDays * Charges), 0.0) as \"Amount\", "
                             "1 as \"Sort\" ")
        + Stays + QStringLiteral(" union all select 'Nursing charges', coalesce(sum(NNoofdays * NCharges), 0.0), 2 ") + Stays
        + QStringLiteral(" union all select 'Other charges', coalesce(sum(NoofDays * Others), 0.0), 3 ") + Stays
        + QStringLiteral(" union all select 'Pharmacy and ward medicines', coalesce(sum(netamt), 0.0), 4 ") + CreditPharmacy
        + QStringLiteral(" union all select 'Services and laboratory', coalesce(sum(fnetamt), 0.0), 5 ") + CreditServices
        + QStringLiteral(" union all select 'Doctors visits', coalesce(sum(TotalAmount), 0.0), 6 ") + CreditVisits
        + QStringLiteral(" order by 3");
    p.columns = {text(QStringLiteral("Particulars"), 46, 2), amount(QStringLiteral("Amount"), 14),
                 hidden(QStringLiteral("Sort"))};
    p.totalRule = '=';
    p.finalRule = '=';
    p.footer = {QStringLiteral("Display The total is the amount payable for the admission."),
                QStringLiteral("Display Bills paid in cash at the counter are not included.")};
    return p;
}

Paper bedStatement()
{
    Paper p = ipPaper(3, QStringLiteral("BED AND NURSING CHARGES"));
    p.header << dischargedLine() << daysLine() << bedChargesNotSetUpLine();
    p.query = QStringLiteral("select 'Bed ' || trim(Ward) || ' / ' || trim(Bedno) as \"Particulars\", DOA as \"From\", "
                             "DOD as \"To\", NoofDays as \"Days\", Charges as \"Rate\", NoofDays * Charges as \"Amount\", "
                             "ICode * 10 + 1 as \"Sort\" ")
        + Stays
        + QStringLiteral(" union all select 'Nursing ' || trim(Ward), DOA, DOD, NNoofdays, NCharges, NNoofdays * NCharges, "
                         "ICode * 10 + 2 ")
        + Stays
        + QStringLiteral(" union all select 'Others ' || trim(Ward), DOA, DOD, NoofDays, Others, "
                         "NoofDays * Others, ICode * 10 + 3 ")
        + Stays + QStringLiteral(" and Others <> 0 order by 7");
    p.columns = {text(QStringLiteral("Particulars"), 22, 2), date(QStringLiteral("From")), date(QStringLiteral("To")),
                 number(QStringLiteral("Days"), 4), rate(QStringLiteral("Rate"), 9), amount(QStringLiteral("Amount"), 11),
                 hidden(QStringLiteral("Sort"))};
    p.footer = {QStringLiteral("Display Days are counted by the bed-charge statements (QueryM BED CALCULATE).")};
    return p;
}

// The lines of the bills charged to the admission (`credit`, from a header
// table numbered by `billNumber`), each bill's concession a line of its own so
// that the total is what the in-patient bill charges for them.
Paper creditLines(int n, const QString& title, const QString& heading, const QString& lineText,
                  const QString& linesTable, const QString& billNumber, const QString& concession, const QString& credit)
{
    Paper p = ipPaper(n, title);
    p.query = QStringLiteral("select d.%1 as \"Bill\", d.dateup as \"Date\", %2 as \"%3\", d.qty as \"Qty\", d.rate as "
                             "\"Rate\", d.amount as \"Amount\", d.slno as \"Sort\" from %4 d where d.Active = 'T' and "
                             "d.%1 in (select %1 %5) union all select %1, Dateup, 'Concession', null, null, 0 - %6, "
                             "9999 %5 and %6 <> 0 order by 1, 7")
                  .arg(billNumber, lineText, heading, linesTable, credit, concession);
    p.columns = {number(QStringLiteral("Bill"), 6), date(QStringLiteral("Date")), text(heading, 24),
                 number(QStringLiteral("Qty"), 6), rate(QStringLiteral("Rate"), 9), amount(QStringLiteral("Amount"), 11),
                 hidden(QStringLiteral("Sort"))};
    return p;
}

Paper visitsStatement()
{
    Paper p = ipPaper(6, QStringLiteral("DOCTORS VISITS"));
    p.query = QStringLiteral(
        "select m.ReceiptNo as \"Bill\", m.Dateup as \"Date\", trim(d.Doctor) as \"Doctor\", trim(d.VisitType) as "
        "\"Visit\", d.NoVisits as \"No\", d.Rate as \"Rate\", d.Amount as \"Amount\" from DoctorVisitM m, DoctorVisitD d "
        "where m.Active = 'T' and m.RDICode = [IPNo] and m.Credit = 1 and d.Active = 'T' and d.ReceiptNo = m.ReceiptNo "
        "order by m.ReceiptNo, d.Slno");
    p.columns = {number(QStringLiteral("Bill"), 6), date(QStringLiteral("Date")), text(QStringLiteral("Doctor"), 16),
                 text(QStringLiteral("Visit"), 13), number(QStringLiteral("No"), 3), rate(QStringLiteral("Rate"), 8),
                 amount(QStringLiteral("Amount"), 10)};
    return p;
}

Paper dischargeSummary()
{
    Paper p = ipPaper(7, QStringLiteral("DISCHARGE SUMMARY"));
    p.header << dischargedLine() << select(QStringLiteral("'Department : ',trim(Department)"), Episode)
             << select(QStringLiteral("'Complaint  : ',trim(Ailgment)"), Episode);
    p.query = QStringLiteral(
        "select trim(Ward) as \"Ward\", trim(Bedno) as \"Bed\", DOA as \"From\", trim(TOA) as \"Time\", DOD as \"To\", "
        "NoofDays as \"Days\", trim(Status) as \"Status\" from IPPatientD where Active = 'T' and RDICode = [IPNo] "
        "order by ICode");
    p.columns = {text(QStringLiteral("Ward"), 20, 2), text(QStringLiteral("Bed"), 6), date(QStringLiteral("From")),
                 text(QStringLiteral("Time"), 6), date(QStringLiteral("To")), number(QStringLiteral("Days"), 4),
                 text(QStringLiteral("Status"), 10)};
    p.footer = {select(QStringLiteral("'Also seen by : ',trim(Doctor)"),
                       QStringLiteral("IPSpecialistD where Active = 'T' and RDicode = [IPNo] order by Doctor")),
                select(QStringLiteral("'Investigation : report ',ICode,' of ',Dateup,', lab no ',trim(LabNo)"),
                       QStringLiteral("LabReportM where Active = 'T' and FRDICode = [IPNo] order by ICode")),
                QStringLiteral("print"),
                QStringLiteral("Display Condition at discharge : ") + QString(46, QLatin1Char('_')),
                QStringLiteral("Display Advice on discharge    : ") + QString(46, QLatin1Char('_')),
                QStringLiteral("print"),
                QStringLiteral("Display ") + blanks(56) + QStringLiteral("Doctor")};
    return p;
}

Paper dischargeCertificate()
{
    Paper p = ipPaper(8, QStringLiteral("DISCHARGE CERTIFICATE"));
    p.pageLength = QStringLiteral("36");
    p.header = {select(QStringLiteral("'IP No : ',ICode,'") + blanks(45) + QStringLiteral("Date : ',DOD"), Episode)};
    p.footer = {QStringLiteral("print"),
                select(QStringLiteral("'This is to certify that ',trim(Name),', Reg No ',RFIcode,', aged ',Age,','"), Episode),
                select(QStringLiteral("'was admitted to this hospital on ',DOA,' under ',trim(Doctor),','"), Episode),
                select(QStringLiteral("'in ',trim(Department),', and was discharged on ',DOD,'.'"), Episode),
                QStringLiteral("print"),
                QStringLiteral("Display The charges of the admission have been settled and the patient may leave."),
                QStringLiteral("print"),
                QStringLiteral("print"),
                QStringLiteral("Display Accounts") + blanks(44) + QStringLiteral("Ward in-charge")};
    return p;
}

Paper statementOfAccount()
{
    Paper p = ipPaper(10, QStringLiteral("STATEMENT OF ACCOUNT"));
    p.query = QStringLiteral(
        "select case when l.GLedger = 'CASH' then 'paid in cash' else 'charged to the admission' end as \"Documents\", "
        "x.Doc as \"Document\", x.DocNo as \"No\", x.Dt as \"Date\", x.Amt as \"Amount\" from (select case when IPOP = "
        "'OT Med' then 'Ward issue' else 'Pharmacy bill' end as Doc, ReceiptNo as DocNo, DateUp as Dt, netamt as Amt "
        "from PharmacyM where Active = 'T' and RDICode = [IPNo] union all select 'Services bill', Receiptno, Dateup, "
        "fnetamt from LabServiceM where Active = 'T' and RDICode = [IPNo] union all select 'Visits bill', ReceiptNo, "
        "Dateup, TotalAmount from DoctorVisitM where Active = 'T' and RDICode = [IPNo]) x, LedgerM l "
        "where l.Active = 'T' and l.ReceiptNo = x.DocNo and l.DrCr = 'Dr' and l.GLedger in ('CASH', 'Sundary Debtors') "
        "order by 1, 3");
    p.columns = {groupOf(QStringLiteral("Documents"), QStringLiteral("T")), text(QStringLiteral("Document"), 24, 2),
                 number(QStringLiteral("No"), 8), date(QStringLiteral("Date")), amount(QStringLiteral("Amount"), 12)};
    p.serialByGroup = true;
    p.totalRule = '=';
    p.finalRule = '=';
    return p;
}

Paper investigations()
{
    Paper p = ipPaper(11, QStringLiteral("INVESTIGATIONS DURING THE ADMISSION"));
    p.query = QStringLiteral("select 'report ' || m.ICode || ' of ' || ") + dateText(QStringLiteral("m.Dateup"))
        + QStringLiteral(
              " || ', ' || trim(d.ChargeName) as \"Investigation :\", trim(d.TestName) as \"Test\", trim(d.TestValue) as "
              "\"Result\", trim(d.NormalValue) as \"Normal value\", trim(d.Observation) as \"Remarks\" from LabReportM m, "
              "LabReportD d where m.Active = 'T' and m.FRDICode = [IPNo] and d.Active = 'T' and d.ICode = m.ICode "
              "order by m.ICode, d.Slno");
    p.columns = resultColumns();
    p.serial = false;
    return p;
}

std::vector<Paper> papers()
{
    return {opReceipt(),
            regCard(),
            pharmacyBill(),
            serviceBill(QStringLiteral("OP Lab Service"), QStringLiteral("SERVICES AND LABORATORY BILL")),
            serviceBill(QStringLiteral("LabService Bill"), QStringLiteral("SERVICE BILL")),
            doctorVisit(),
            ipReceipt(),
            wardItemIssue(),
            labReport(),
            docModule(),
            docModuleAll(),
            ipBill(1, QStringLiteral("IN-PATIENT BILL"), false),
            ipSummaryBill(),
            bedStatement(),
            creditLines(4, QStringLiteral("PHARMACY AND WARD MEDICINES"), QStringLiteral("Item"),
                        QStringLiteral("trim(d.itemname)"), QStringLiteral("PharmacyD"), QStringLiteral("ReceiptNo"),
                        QStringLiteral("concess"), CreditPharmacy),
            creditLines(5, QStringLiteral("SERVICES AND LABORATORY"), QStringLiteral("Particulars"),
                        QStringLiteral("coalesce(nullif(trim(d.PrintName), ''), trim(d.particular))"),
                        QStringLiteral("LabServD1"), QStringLiteral("Receiptno"), QStringLiteral("fconcess"),
                        CreditServices),
            visitsStatement(),
            dischargeSummary(),
            dischargeCertificate(),
            ipBill(9, QStringLiteral("INTERIM BILL"), true),
            statementOfAccount(),
            investigations()};
}

// ---- Bed-charge statements -------------------------------------------------------------------

QString quoted(const QString& text)
{
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

const QString CurrentStays = QStringLiteral("where Active = 'T' and Code = 'IP'");

struct BedStatement {
    QString sql;
    QString remark;
};

std::vector<BedStatement> bedStatements(Dialect d)
{
    const QString days = d == Dialect::SQLite
        ? QStringLiteral("cast(julianday(date(DOD)) - julianday(date(DOA)) as integer)")
        : QStringLiteral("cast(DOD as date) - cast(DOA as date)");
    return {
        {QStringLiteral("update IPPatientD set NoofDays = ") + days + QLatin1Char(' ') + CurrentStays,
         QStringLiteral("Nights from the start to the end")},
        {QStringLiteral("update IPPatientD set NoofDays = 0 ") + CurrentStays + QStringLiteral(" and NoofDays < 0"),
         QStringLiteral("No negative count")},
        {QStringLiteral("update IPPatientD set NoofDays = 1 ") + CurrentStays
             + QStringLiteral(" and Status = 'ADMITTED' and NoofDays = 0 and not exists (select 1 from IPPatientD s "
                              "where s.Active = 'T' and s.RDICode = IPPatientD.RDICode and s.NoofDays > 0)"),
         QStringLiteral("An admission counts at least one day")},
        {QStringLiteral("update IPPatientD set NNoofdays = NoofDays ") + CurrentStays,
         QStringLiteral("Nursing days as bed-days")},
    };
}

// A comment line of a script holds no quote and no semicolon: the import
// reads a quote as the start of a text and the SQLite driver refuses a
// semicolon as a second statement.
QStringList bedCalculateScript(Dialect d)
{
    const QString engine = d == Dialect::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
    QStringList lines = {
        QStringLiteral("-- Bed-charge statements (QueryM \"BED CALCULATE\") for a database on %1.").arg(engine),
        QStringLiteral("-- Load with the report designer: \"Load Report\", then this file. Loading it again replaces"),
        QStringLiteral("-- the statements loaded before."),
        QStringLiteral("--"),
        QStringLiteral("-- The statements run after every transfer and each time an in-patient bill is processed."),
        QStringLiteral("-- They set the bed-days (NoofDays) and nursing-days (NNoofdays) of every stay of the"),
        QStringLiteral("-- patients still in hospital (IPPatientD rows with Code IP). The in-patient bills charge"),
        QStringLiteral("-- bed-days times the daily bed charge (and the other daily charge) and nursing-days times"),
        QStringLiteral("-- the daily nursing charge."),
        QStringLiteral("--"),
        QStringLiteral("-- Counting rule: a stay counts the nights from the day it begins (DOA, the admission or"),
        QStringLiteral("-- transfer date) to the day it ends (DOD): the transfer date for a stay closed by a"),
        QStringLiteral("-- transfer, and for the current stay the discharge date that Process IP Bill stamps just"),
        QStringLiteral("-- before these statements run (before that, the day its row was written: today at a"),
        QStringLiteral("-- transfer). The day of a transfer is charged in the new bed only, the day of discharge"),
        QStringLiteral("-- is not charged, and an admission counts at least one day: a current stay that would"),
        QStringLiteral("-- count none counts one when no stay of its admission counts any. The times of day do"),
        QStringLiteral("-- not change the count. Nursing-days are counted as bed-days."),
        QStringLiteral("--"),
        QStringLiteral("-- The first statement runs only on %1, so that the script stops, changing nothing,").arg(engine),
        QStringLiteral("-- when it is loaded into a database on another engine."),
        d == Dialect::SQLite
            ? QStringLiteral("select sqlite_version() -- this script is for SQLite: on PostgreSQL load "
                             "bed-calculate-postgresql.sql")
            : QStringLiteral("select pg_backend_pid() -- this script is for PostgreSQL: on SQLite load "
                             "bed-calculate-sqlite.sql"),
        QStringLiteral("update QueryM set Active = 'F' where Name = 'BED CALCULATE'"),
    };
    int order = 0;
    for (const BedStatement& s : bedStatements(d)) {
        order += 10;
        lines << QStringLiteral("insert into QueryM values ('T', 'SITE', %1, 'BED CALCULATE', %2, %3, %4)")
                     .arg(order / 10)
                     .arg(quoted(s.sql), quoted(s.remark))
                     .arg(order);
    }
    return lines;
}

// The ward medicine screen prints its issue only while this switch is on,
// and no screen of the program changes it.
QStringList wardIssuePrintingScript()
{
    return {QStringLiteral("-- Turns on the printing of each ward medicine issue (report \"Ward Item Issue\") when the"),
            QStringLiteral("-- Ward Medicine screen saves it. Load with the report designer: \"Load Report\", then this file."),
            QStringLiteral("update HospitalM set CRC = 1 where Name = 'Ward Medicine'")};
}

QString reportsFolder() { return QStringLiteral(SITE_DATA_DIR); }

}  // namespace

const std::vector<KitReport>& kitReports()
{
    static const std::vector<KitReport> all = [] {
        std::vector<KitReport> out;
        for (const Paper& p : papers())
            out.push_back({p.file, definitionOf(p)});
        return out;
    }();
    return all;
}

QStringList bedCalculateStatements(Dialect d)
{
    QStringList out;
    for (const BedStatement& s : bedStatements(d))
        out << s.sql;
    return out;
}

std::vector<KitFile> kitFiles()
{
    std::vector<KitFile> files;
    QStringList all;
    for (const KitReport& r : kitReports()) {
        const QStringList lines = reports::scriptLines(r.def, 0, QStringLiteral("00:00:00"));
        files.push_back({r.file, lines});
        all << lines;
    }
    files.push_back({QStringLiteral("all-reports.sql"), all});
    files.push_back({QStringLiteral("bed-calculate-sqlite.sql"), bedCalculateScript(Dialect::SQLite)});
    files.push_back({QStringLiteral("bed-calculate-postgresql.sql"), bedCalculateScript(Dialect::PostgreSQL)});
    files.push_back({wardIssuePrintingFile(), wardIssuePrintingScript()});
    return files;
}

QByteArray scriptBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

QString kitFolder() { return reportsFolder(); }

QString allReportsFile() { return QStringLiteral("all-reports.sql"); }

QString wardIssuePrintingFile() { return QStringLiteral("ward-issue-printing.sql"); }

QString bedCalculateFile(Dialect d)
{
    return d == Dialect::SQLite ? QStringLiteral("bed-calculate-sqlite.sql") : QStringLiteral("bed-calculate-postgresql.sql");
}

}  // namespace sitedata
