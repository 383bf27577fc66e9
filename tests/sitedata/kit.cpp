#include "kit.h"

#include "doctor/docmod_data.h"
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
//   from whole cents (abs(c)/100, '.', the last two digits), counted in a
//   bigint, which holds every amount the program stores;
// - money is counted in whole cents, halves away from zero: an amount the
//   kit works out (days at a daily rate) is rounded once, where it is
//   charged, and every total and balance adds those cents, so that a bill's
//   lines add up to its total to the cent on both engines;
// - dates stand as values of their own (the engine prints them as
//   dd/mm/yyyy) or, inside a text, as pieces of their ISO text;
// - in a union, a column's first row decides its type on SQLite, so a
//   column of amounts never begins with a whole number.
//
// A paper never cuts a name: a column that carries one (up to 40 characters
// in its table) is as wide as the page allows and prints a longer name whole
// (format "wrap"), and a header line holds at most one long name, so that no
// line outgrows the page. A footer statement longer than a statement line
// runs as a block.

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
// A text printed whole: what is longer than the column goes on to further
// lines under it, broken at blanks, hyphens and the text's own line breaks.
Column wrapped(const QString& name, int width, int space = 1) { return {name, width, space, QStringLiteral("wrap")}; }
Column number(const QString& name, int width) { return {name, width, 1, {}}; }
Column date(const QString& name) { return {name, 10, 1, QStringLiteral("dd/mm/yyyy")}; }
Column rate(const QString& name, int width) { return {name, width, 1, QStringLiteral("0.00###")}; }
Column amount(const QString& name, int width) { return {name, width, 1, QStringLiteral("0.00"), true}; }
Column hidden(const QString& name) { return {name, 0, 0, {}}; }
Column groupOf(const QString& name, const QString& kind) { return {name, 10, 1, {}, false, kind}; }

// The width of a column of figures (quantities, rates, amounts): a figure of
// up to 99,999,999.99 prints whole, as stored, with a minus ("-99999999.99")
// or with a third decimal ("99999999.999"), and so does a total of that size
// under it. A column of amounts stands last, so that such a total also ends
// within the page.
constexpr int Figure = 12;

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

// A statement line holds at most 254 characters (ReportD.Detail).
constexpr int StatementLine = 254;

// Whether a line inside a footer block would be read as a command of the
// footer language rather than gathered as it stands.
bool isFooterCommand(const QString& line)
{
    for (const char* word : {"column", "total", "no total", "clear", "end", "begin", "print"})
        if (line.startsWith(QLatin1String(word)))
            return true;
    return line.left(7).toUpper() == QLatin1String("DISPLAY");
}

// A footer statement as the footer language runs it: a line of its own when
// it fits one, otherwise a "begin" .. "end" block that gathers it again, each
// line broken at a single blank outside the statement's quotes (the block
// joins its lines with one blank) and none beginning with a command word.
QStringList footerStatement(const QString& sql)
{
    if (sql.size() <= StatementLine)
        return {sql};
    QStringList lines{QStringLiteral("begin")};
    QString rest = sql;
    while (rest.size() > StatementLine) {
        qsizetype cut = -1;
        bool quoted = false;
        for (qsizetype i = 0; i <= StatementLine && i < rest.size(); ++i) {
            const QChar c = rest.at(i);
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            else if (c == QLatin1Char(' ') && !quoted && i > 0 && rest.at(i - 1) != QLatin1Char(' ')
                     && i + 1 < rest.size() && rest.at(i + 1) != QLatin1Char(' ') && !isFooterCommand(rest.mid(i + 1)))
                cut = i;
        }
        if (cut <= 0)
            qFatal("a footer statement without a place to break it: %s", qPrintable(rest));
        lines << rest.left(cut);
        rest = rest.mid(cut + 1);
    }
    lines << rest << QStringLiteral("end");
    return lines;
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
    for (const QString& line : p.footer)
        d.LMultiLine << footerStatement(line);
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

// The text of a whole number of cents `c` with two decimals, a minus before a
// negative amount and, when `plus`, a plus before a positive one.
QString centsFields(const QString& c, bool plus = false)
{
    return QStringLiteral("case when %1<0 then '-'%2 end,abs(%1)/100,'.',abs(%1)%100/10,abs(%1)%10")
        .arg(c, plus ? QStringLiteral(" when %1>0 then '+'").arg(c) : QString());
}

// The same as one text, to stand inside a sentence.
QString centsText(const QString& c)
{
    return QStringLiteral("case when %1<0 then '-' else '' end||(abs(%1)/100)||'.'||(abs(%1)%100/10)||(abs(%1)%10)").arg(c);
}

// `value` in cents, rounded to a whole number as the program rounds money:
// halves away from zero. Both engines hold the value as the same binary
// number, but PostgreSQL's round() sends an exact half to the even
// neighbour and SQLite's away from zero, and a decimal half such as 33.335
// is held a hair below it: the value is moved a ten-millionth of a
// millionth of itself away from zero first, past any such hair and short of
// the next figure of a value of up to 12 significant digits.
QString roundedCents(const QString& value) { return QStringLiteral("round(%1*100*1.0000000000001)").arg(value); }

// A value in whole cents, as the journal holds it.
QString cents(const QString& value) { return QStringLiteral("cast(%1 as bigint)").arg(roundedCents(value)); }

// An amount the kit works out, rounded to the cent where it is charged.
QString roundedAmount(const QString& value) { return roundedCents(value) + QStringLiteral("/100"); }

// A footer line that prints `label` and then `value` with two decimals,
// standing at column `at` (under the amounts of the data rows).
QString amountLine(const QString& label, int at, const QString& value, const QString& fromWhere)
{
    return QStringLiteral("SELECT '") + label.leftJustified(at) + QStringLiteral("',") + centsFields(QStringLiteral("c"))
        + QStringLiteral(" from (select ") + cents(value) + QStringLiteral(" c ") + fromWhere + QStringLiteral(") t");
}

// How a cashier reads a bill's concession (total less net amount): a
// positive one is a concession taken off the total; a negative one of up to
// 0.50 is the rounding of the total up to a whole amount; a larger negative
// one is an amount added to the total.
QString adjustmentLabel(const QString& concession)
{
    return QStringLiteral("case when %1 > 0 then 'Concession' when %1 >= -0.5 then 'Round off' else 'Added to the total' end")
        .arg(concession);
}

// The line of a bill's concession between its total and its net amount: its
// name and what it adds to the total (so a concession is negative and a
// rounding up positive); no line when there is no concession.
QString adjustmentLine(int at, const QString& concession, const QString& fromWhere)
{
    return QStringLiteral("SELECT substr(l||'") + blanks(at) + QStringLiteral("',1,%1),").arg(at)
        + centsFields(QStringLiteral("c"), true) + QStringLiteral(" from (select ") + adjustmentLabel(concession)
        + QStringLiteral(" l, ") + cents(QStringLiteral("(0 - %1)").arg(concession)) + QStringLiteral(" c ") + fromWhere
        + QStringLiteral(" and %1 <> 0) t").arg(concession);
}

// Who authorised a concession, or the remark written in its place.
QStringList authorisedLines(const QString& row, const QString& concession, const QString& authorised)
{
    return {QStringLiteral("SELECT 'Concession authorised by : ',trim(%1) from ").arg(authorised) + row
                + QStringLiteral(" and %1 > 0 and trim(%2) <> ''").arg(concession, authorised),
            QStringLiteral("SELECT 'Remarks : ',trim(%1) from ").arg(authorised) + row
                + QStringLiteral(" and %1 <= 0 and trim(%2) <> ''").arg(concession, authorised)};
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

// The lines of a bill: item, batch, expiry, quantity, rate and amount. An
// item's name and its batch (40 characters each) are printed whole.
std::vector<Column> itemColumns()
{
    return {wrapped(QStringLiteral("Item"), 15, 2), wrapped(QStringLiteral("Batch"), 10),
            {QStringLiteral("Expiry"), 7, 1, QStringLiteral("mm/yyyy")}, number(QStringLiteral("Qty"), Figure),
            rate(QStringLiteral("Rate"), Figure), amount(QStringLiteral("Amount"), Figure)};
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
    p.columns = {text(QStringLiteral("Particulars"), 58, 2), amount(QStringLiteral("Amount"), Figure)};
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
        select(QStringLiteral("'Sex         : ',trim(Sex),'     Date of Birth : ',DOB,'     Blood Group : ',trim(BloodGrp)"),
               row),
        select(QStringLiteral("'Address     : ',trim(Add1)"), row),
        select(QStringLiteral("'              ',trim(Add2)"), row + QStringLiteral(" and trim(Add2) <> ''")),
        select(QStringLiteral("'              ',trim(city),' - ',trim(pin)"), row),
        select(QStringLiteral("'Phone       : ',trim(phone)"), row),
        select(QStringLiteral("'Category    : ',trim(Company)"), row),
        select(QStringLiteral("'Occupation  : ',trim(Occupation)"), row + QStringLiteral(" and trim(Occupation) <> ''")),
        select(QStringLiteral("'Next of kin : ',trim(KinName)"), row + QStringLiteral(" and trim(KinName) <> ''")),
        select(QStringLiteral("'              ',trim(KinAdd1)"),
               row + QStringLiteral(" and trim(KinName) <> '' and trim(KinAdd1) <> ''")),
        select(QStringLiteral("'              ',trim(KinAdd2)"),
               row + QStringLiteral(" and trim(KinName) <> '' and trim(KinAdd2) <> ''")),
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
                select(QStringLiteral("'Age        : ',age,'          Sex : ',trim(sex),'          ',trim(IPOP)"), row),
                select(QStringLiteral("'Doctor     : ',trim(doctor)"), row),
                select(QStringLiteral("'Category   : ',trim(company)"), row)};
    p.query = ItemLines;
    p.columns = itemColumns();
    const int at = columnStart(p, QStringLiteral("Amount"));
    p.footer = QStringList{adjustmentLine(at, QStringLiteral("concess"), from),
                           amountLine(QStringLiteral("Net Amount"), at, QStringLiteral("netamt"), from)}
        + authorisedLines(row, QStringLiteral("concess"), QStringLiteral("Authorised"))
        + QStringList{paymentLine(p.key), select(QStringLiteral("'Prepared by : ',trim(UserID)"), row)};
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
                select(QStringLiteral("'Age        : ',age,'          Sex : ',trim(sex)"), row),
                select(QStringLiteral("'Doctor     : ',trim(doctor)"), row),
                select(QStringLiteral("'Category   : ',trim(company)"), row),
                select(QStringLiteral("'Ward       : ',trim(ward)"), row)};
    p.query = QStringLiteral(
        "select coalesce(nullif(trim(PrintName), ''), trim(particular)) as \"Particulars\", "
        "case when type = 'LAB' then 'Lab' else 'Service' end as \"Type\", qty as \"Qty\", rate as \"Rate\", "
        "amount as \"Amount\" from LabServD1 where Active = 'T' and Receiptno = [ReceiptNo] order by slno");
    p.columns = {wrapped(QStringLiteral("Particulars"), 27), text(QStringLiteral("Type"), 7),
                 number(QStringLiteral("Qty"), Figure), rate(QStringLiteral("Rate"), Figure),
                 amount(QStringLiteral("Amount"), Figure)};
    const int at = columnStart(p, QStringLiteral("Amount"));
    p.footer = QStringList{amountLine(QStringLiteral("Laboratory"), at, QStringLiteral("flabtotal"), from),
                           amountLine(QStringLiteral("Services"), at, QStringLiteral("fservicetotal"), from),
                           adjustmentLine(at, QStringLiteral("fconcess"), from),
                           amountLine(QStringLiteral("Net Amount"), at, QStringLiteral("fnetamt"), from)}
        + authorisedLines(row, QStringLiteral("fconcess"), QStringLiteral("fauthorised"))
        + QStringList{paymentLine(p.key), select(QStringLiteral("'Prepared by : ',trim(userid)"), row)};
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
                select(QStringLiteral("'IP No      : ',RDICode"), row),
                select(QStringLiteral("'Category   : ',trim(Category)"), row),
                select(QStringLiteral("'Ward       : ',trim(Ward)"), row)};
    p.query = QStringLiteral(
        "select trim(Doctor) as \"Doctor\", trim(VisitType) as \"Visit\", NoVisits as \"Visits\", Rate as \"Rate\", "
        "Amount as \"Amount\" from DoctorVisitD where Active = 'T' and ReceiptNo = [ReceiptNo] order by Slno");
    p.columns = {wrapped(QStringLiteral("Doctor"), 19, 2), wrapped(QStringLiteral("Visit"), 14),
                 number(QStringLiteral("Visits"), Figure), rate(QStringLiteral("Rate"), Figure),
                 amount(QStringLiteral("Amount"), Figure)};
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
        select(QStringLiteral("'Admitted   : ',DOA,' ',trim(TOA)"), row),
        select(QStringLiteral("'Category   : ',trim(Company)"), row),
        select(QStringLiteral("'Bed        : ',trim(Bedno),', ',trim(Ward)"), row),
        select(QStringLiteral("'Doctor     : ',trim(r.Doctor)"), episode),
        select(QStringLiteral("'Department : ',trim(r.Department)"), episode),
        select(QStringLiteral("'Ailment    : ',trim(r.Ailgment),'          Age : ',r.Age"), episode),
        select(QStringLiteral("'Also seen by : ',trim(Doctor)"),
               QStringLiteral("IPSpecialistD where Active = 'T' and icode = [StayNo] order by Doctor"))};
    p.query = QStringLiteral(
        "select 'Bed charge per day' as \"Daily charges\", Charges as \"Rate\", 1 as \"Sort\" from IPPatientD "
        "where Active = 'T' and ICode = [StayNo] "
        "union all select 'Nursing charge per day', NCharges, 2 from IPPatientD where Active = 'T' and ICode = [StayNo] "
        "union all select 'Other charges per day', Others, 3 from IPPatientD where Active = 'T' and ICode = [StayNo] "
        "and Others <> 0 order by 3");
    p.columns = {text(QStringLiteral("Daily charges"), 40, 2), rate(QStringLiteral("Rate"), Figure),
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
                select(QStringLiteral("'Doctor     : ',trim(doctor)"), row),
                select(QStringLiteral("'Category   : ',trim(company)"), row)};
    p.query = ItemLines;
    p.columns = itemColumns();
    p.footer = {paymentLine(p.key), select(QStringLiteral("'Issued by : ',trim(UserID)"), row)};
    return p;
}

// The results of a laboratory report, grouped by the test that was billed.
std::vector<Column> resultColumns(const QString& group)
{
    return {groupOf(group, QStringLiteral("Y")), wrapped(QStringLiteral("Test"), 24, 2),
            wrapped(QStringLiteral("Result"), 14), wrapped(QStringLiteral("Normal value"), 22),
            wrapped(QStringLiteral("Remarks"), 15)};
}

Paper labReport()
{
    Paper p = paper(QStringLiteral("Lab Report"), QStringLiteral("LABORATORY REPORT"), QStringLiteral("ReportNo"));
    const QString row = QStringLiteral("LabReportM where Active = 'T' and ICode = [ReportNo]");
    p.header = {numberLine(QStringLiteral("Report No"), QStringLiteral("ICode"), QStringLiteral("Dateup"),
                           QStringLiteral("TimeUP"), row),
                select(QStringLiteral("'Lab No     : ',trim(LabNo)"), row),
                patientLine(QStringLiteral("FRFICode"), QStringLiteral("Name"), row),
                select(QStringLiteral("'Age        : ',Age,'          Sex : ',trim(Sex),'          Bill No : ',ReceiptNo"), row),
                select(QStringLiteral("'Referred by: ',trim(RefDoctor)"), row)};
    p.query = QStringLiteral(
        "select trim(ChargeName) as \"Investigation :\", trim(TestName) as \"Test\", trim(TestValue) as \"Result\", "
        "trim(NormalValue) as \"Normal value\", trim(Observation) as \"Remarks\" from LabReportD "
        "where Active = 'T' and ICode = [ReportNo] order by Slno");
    p.columns = resultColumns(QStringLiteral("Investigation :"));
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
            select(QStringLiteral("'Sex        : ',trim(Sex),'     Date of Birth : ',DOB,'     Blood Group : ',trim(BloodGrp)"),
                   row),
            select(QStringLiteral("'Category   : ',trim(Company)"), row)};
}

// A prescription is stored in pieces of doctor::ChunkLength characters, the
// last one without its trailing blanks, and a line break is a character like
// any other: a piece may end inside a word or a line. The pieces of each
// prescription of the patient are joined again, every piece but the last
// padded back to its full length (PostgreSQL drops the blanks at the end of
// a char(n) value), so that the report prints the text as it was written.
QString prescriptionTexts()
{
    const int n = doctor::ChunkLength;
    return QStringLiteral(
               "with recursive prescription(icode, slno, dateup, txt) as (select icode, slno, dateup, cast(details as "
               "text) from PrescripM where Active = 'T' and RICode = [PatientNo] and slno = 1 union all select p.icode, "
               "p.slno, p.dateup, cast(substr(x.txt || '%1', 1, x.slno * %2) || p.details as text) from prescription x, "
               "PrescripM p where p.Active = 'T' and p.icode = x.icode and p.slno = x.slno + 1) ")
        .arg(blanks(n))
        .arg(n);
}

// Of the texts above, each prescription's whole text.
const QString WholePrescription = QStringLiteral(
    "from prescription x where not exists (select 1 from PrescripM p where p.Active = 'T' and p.icode = x.icode and "
    "p.slno = x.slno + 1)");

Paper docModule()
{
    Paper p = paper(QStringLiteral("DocModule"), QStringLiteral("DOCTORS SUMMARY"), QStringLiteral("PatientNo"));
    const QString last = QStringLiteral("RegD where Active = 'T' and RFIcode = [PatientNo] order by ICode desc limit 1");
    p.header = patientLines()
        + QStringList{select(QStringLiteral("'Last visit : ',DOA,'  ',trim(Pstatus)"), last),
                      select(QStringLiteral("'Doctor     : ',trim(Doctor)"), last),
                      select(QStringLiteral("'Department : ',trim(Department)"), last),
                      select(QStringLiteral("'Complaint  : ',trim(Ailgment)"), last),
                      select(QStringLiteral("'Prescription No : ',icode,'          Date : ',dateup"),
                             QStringLiteral("PrescripM where Active = 'T' and RICode = [PatientNo] and slno = 1 "
                                            "order by icode desc limit 1")),
                      select(QStringLiteral("'Written by : ',trim(Doctor)"),
                             QStringLiteral("PrescripM where Active = 'T' and RICode = [PatientNo] and slno = 1 "
                                            "order by icode desc limit 1"))};
    p.query = prescriptionTexts() + QStringLiteral("select txt as \"Prescription\" ") + WholePrescription
        + QStringLiteral(" and x.icode = (select max(icode) from PrescripM where Active = 'T' and RICode = [PatientNo])");
    p.columns = {wrapped(QStringLiteral("Prescription"), 76, 2)};
    p.serial = false;
    p.footer = {QStringLiteral("print"), QStringLiteral("Display ") + blanks(56) + QStringLiteral("Doctor")};
    return p;
}

Paper docModuleAll()
{
    Paper p = paper(QStringLiteral("DocModuleAll"), QStringLiteral("PATIENT HISTORY"), QStringLiteral("PatientNo"));
    p.header = patientLines();
    const QString visits = QStringLiteral(" from RegD where Active = 'T' and RFIcode = [PatientNo]");
    p.query = prescriptionTexts()
        + QStringLiteral("select DOA as \"Date\", case when Pstatus = 'OP' then 'OP visit' else 'Admission' end as "
                         "\"Record\", trim(Doctor) || ', ' || trim(Department) as \"Details\", 1 as \"Kind\", ICode as "
                         "\"No\", 0 as \"Part\"")
        + visits
        + QStringLiteral(" union all select DOA, '', 'Complaint: ' || trim(Ailgment), 1, ICode, 1") + visits
        + QStringLiteral(" and trim(Ailgment) <> '' union all select dateup, 'Prescription', txt, 2, icode, 0 ")
        + WholePrescription + QStringLiteral(" order by 1, 4, 5, 6");
    p.columns = {{QStringLiteral("Date"), 10, 0, QStringLiteral("dd/mm/yyyy")}, text(QStringLiteral("Record"), 12),
                 wrapped(QStringLiteral("Details"), 55), hidden(QStringLiteral("Kind")), hidden(QStringLiteral("No")),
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
            select(QStringLiteral("'Category   : ',trim(Company)"), Episode),
            select(QStringLiteral("'Doctor     : ',trim(Doctor)"), Episode),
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

// Every charge of the admission, one row each: its kind, particulars, date,
// days, daily rate, amount and place in the bill. A stay names its bed before
// the ward, so that a long ward's name never hides the bed.
QString admissionCharges()
{
    return QStringLiteral("select 'bed and nursing' as kind, 'Bed ' || trim(Bedno) || ', ' || trim(Ward) as "
                          "particulars, DOA as dt, NoofDays as days, Charges as rate, ")
        + roundedAmount(QStringLiteral("NoofDays * Charges")) + QStringLiteral(" as amount, 100000000 + ICode * 10 + 1 as sort ")
        + Stays
        + QStringLiteral(" and NoofDays > 0 union all select 'bed and nursing', 'Nursing, ' || trim(Ward), DOA, "
                         "NNoofdays, NCharges, ")
        + roundedAmount(QStringLiteral("NNoofdays * NCharges")) + QStringLiteral(", 100000000 + ICode * 10 + 2 ")
        + Stays
        + QStringLiteral(" and NNoofdays > 0 union all select 'bed and nursing', 'Other charges, ' || trim(Ward), DOA, "
                         "NoofDays, Others, ")
        + roundedAmount(QStringLiteral("NoofDays * Others")) + QStringLiteral(", 100000000 + ICode * 10 + 3 ")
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
        + CreditVisits;
}

// The voucher sections of type "In Patient" that in-patient-sections.sql
// seeds: the bills count the lines of the first, cash taken against an
// admission; the second is the other side of such a payment.
const QString CashSection = QStringLiteral("CASH");
const QString SettlementSection = QStringLiteral("IP Bill Settlement");

// What the patient has paid against the admission: the lines of its journal
// vouchers (mode "In Patient", the admission chosen as their reference) that
// take cash in, less those that pay cash back.
const QString CashVouchers =
    QStringLiteral("from PaymentD where Active = 'T' and Type = 'In Patient' and RefNo = [IPNo] and trim(Particulars) = '")
    + CashSection + QLatin1Char('\'');

// The total of the charges above in whole cents: the sum of their lines,
// each as the bills print it.
QString chargesCents()
{
    const auto sumOf = [](const QString& value, const QString& from) {
        return QStringLiteral("(select coalesce(sum(%1), 0) %2)").arg(roundedCents(value), from);
    };
    return QStringLiteral("cast(") + sumOf(QStringLiteral("NoofDays * Charges"), Stays + QStringLiteral(" and NoofDays > 0"))
        + QStringLiteral(" + ") + sumOf(QStringLiteral("NNoofdays * NCharges"), Stays + QStringLiteral(" and NNoofdays > 0"))
        + QStringLiteral(" + ") + sumOf(QStringLiteral("NoofDays * Others"), Stays + QStringLiteral(" and NoofDays > 0"))
        + QStringLiteral(" + ") + sumOf(QStringLiteral("netamt"), CreditPharmacy) + QStringLiteral(" + ")
        + sumOf(QStringLiteral("fnetamt"), CreditServices) + QStringLiteral(" + ")
        + sumOf(QStringLiteral("TotalAmount"), CreditVisits) + QStringLiteral(" as bigint)");
}

QString paymentsTotal()
{
    return QStringLiteral("(select coalesce(sum(DrAmount - CrAmount), 0) ") + CashVouchers + QStringLiteral(")");
}

// Charges less payments, in whole cents, as the column `b` of a one-row table.
QString balanceTable()
{
    return QStringLiteral("(select ") + chargesCents() + QStringLiteral(" - ") + cents(paymentsTotal())
        + QStringLiteral(" b) t");
}

// The payments and the balance under a bill's last total, at column `at`.
QStringList settlementLines(int at)
{
    return {amountLine(QStringLiteral("Paid in cash against the admission"), at, paymentsTotal(), QString()),
            QStringLiteral("SELECT case when b < 0 then '")
                + QStringLiteral("Paid beyond the charges: to refund").leftJustified(at)
                + QStringLiteral("' else '") + QStringLiteral("Balance due").leftJustified(at) + QStringLiteral("' end,")
                + centsFields(QStringLiteral("abs(b)")) + QStringLiteral(" from ") + balanceTable()};
}

const QString NotIncluded = QStringLiteral("Display Bills paid in cash at the counter are not included.");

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
    p.header << (interim ? select(QStringLiteral("'Charges to : ',TOD"), Episode) : dischargedLine()) << daysLine()
             << bedChargesNotSetUpLine();
    p.query = QStringLiteral("select kind as \"Charges for\", particulars as \"Particulars\", dt as \"From\", days as "
                             "\"Days\", rate as \"Rate\", amount as \"Amount\", sort as \"Sort\" from (")
        + admissionCharges() + QStringLiteral(") c order by sort");
    p.columns = {groupOf(QStringLiteral("Charges for"), QStringLiteral("T")), wrapped(QStringLiteral("Particulars"), 31, 2),
                 date(QStringLiteral("From")), number(QStringLiteral("Days"), 4), rate(QStringLiteral("Rate"), Figure),
                 amount(QStringLiteral("Amount"), Figure), hidden(QStringLiteral("Sort"))};
    p.serialByGroup = true;
    p.totalRule = '=';
    p.finalRule = '=';
    p.footer = QStringList{interim ? QStringLiteral("Display The last total is the charges up to the date above, not "
                                                    "the final bill.")
                                   : QStringLiteral("Display The last total is the charges of the admission.")}
        + settlementLines(columnStart(p, QStringLiteral("Amount"))) + QStringList{NotIncluded};
    return p;
}

Paper ipSummaryBill()
{
    Paper p = ipPaper(2, QStringLiteral("IN-PATIENT BILL (SUMMARY)"));
    p.header << dischargedLine() << daysLine() << bedChargesNotSetUpLine();
    // Each stay's charges rounded as the itemised bill prints them, so that
    // the two bills say the same.
    const auto stayCharges = [](const QString& value) {
        return QStringLiteral("coalesce(sum(%1)/100, 0.0)").arg(roundedCents(value));
    };
    p.query = QStringLiteral("select 'Bed charges' as \"Particulars\", ") + stayCharges(QStringLiteral("NoofDays * Charges"))
        + QStringLiteral(" as \"Amount\", 1 as \"Sort\" ") + Stays + QStringLiteral(" and NoofDays > 0")
        + QStringLiteral(" union all select 'Nursing charges', ") + stayCharges(QStringLiteral("NNoofdays * NCharges"))
        + QStringLiteral(", 2 ") + Stays + QStringLiteral(" and NNoofdays > 0")
        + QStringLiteral(" union all select 'Other charges', ") + stayCharges(QStringLiteral("NoofDays * Others"))
        + QStringLiteral(", 3 ") + Stays + QStringLiteral(" and NoofDays > 0")
        + QStringLiteral(" union all select 'Pharmacy and ward medicines', coalesce(sum(netamt), 0.0), 4 ") + CreditPharmacy
        + QStringLiteral(" union all select 'Services and laboratory', coalesce(sum(fnetamt), 0.0), 5 ") + CreditServices
        + QStringLiteral(" union all select 'Doctors visits', coalesce(sum(TotalAmount), 0.0), 6 ") + CreditVisits
        + QStringLiteral(" order by 3");
    p.columns = {text(QStringLiteral("Particulars"), 46, 2), amount(QStringLiteral("Amount"), 14),
                 hidden(QStringLiteral("Sort"))};
    p.totalRule = '=';
    p.finalRule = '=';
    p.footer = QStringList{QStringLiteral("Display The total is the charges of the admission.")}
        + settlementLines(columnStart(p, QStringLiteral("Amount"))) + QStringList{NotIncluded};
    return p;
}

Paper bedStatement()
{
    Paper p = ipPaper(3, QStringLiteral("BED AND NURSING CHARGES"));
    p.header << dischargedLine() << daysLine() << bedChargesNotSetUpLine();
    p.query = QStringLiteral("select 'Bed ' || trim(Bedno) || ', ' || trim(Ward) as \"Particulars\", DOA as \"From\", "
                             "DOD as \"To\", NoofDays as \"Days\", Charges as \"Rate\", ")
        + roundedAmount(QStringLiteral("NoofDays * Charges")) + QStringLiteral(" as \"Amount\", ICode * 10 + 1 as \"Sort\" ")
        + Stays
        + QStringLiteral(" union all select 'Nursing, ' || trim(Ward), DOA, DOD, NNoofdays, NCharges, ")
        + roundedAmount(QStringLiteral("NNoofdays * NCharges")) + QStringLiteral(", ICode * 10 + 2 ") + Stays
        + QStringLiteral(" union all select 'Others, ' || trim(Ward), DOA, DOD, NoofDays, Others, ")
        + roundedAmount(QStringLiteral("NoofDays * Others")) + QStringLiteral(", ICode * 10 + 3 ") + Stays
        + QStringLiteral(" and Others <> 0 order by 7");
    p.columns = {wrapped(QStringLiteral("Particulars"), 20, 2), date(QStringLiteral("From")), date(QStringLiteral("To")),
                 number(QStringLiteral("Days"), 4), rate(QStringLiteral("Rate"), Figure), amount(QStringLiteral("Amount"), Figure),
                 hidden(QStringLiteral("Sort"))};
    p.footer = {QStringLiteral("Display Days are counted by the bed-charge statements (QueryM BED CALCULATE).")};
    return p;
}

// The lines of the bills charged to the admission (`credit`, from a header
// table numbered by `billNumber`), each bill's concession a line of its own,
// named and signed as the bill prints it, so that the total is what the
// in-patient bill charges for them.
Paper creditLines(int n, const QString& title, const QString& heading, const QString& lineText,
                  const QString& linesTable, const QString& billNumber, const QString& concession, const QString& credit)
{
    Paper p = ipPaper(n, title);
    p.query = QStringLiteral("select d.%1 as \"Bill\", d.dateup as \"Date\", %2 as \"%3\", d.qty as \"Qty\", d.rate as "
                             "\"Rate\", d.amount as \"Amount\", d.slno as \"Sort\" from %4 d where d.Active = 'T' and "
                             "d.%1 in (select %1 %5) union all select %1, Dateup, %7, null, null, 0 - %6, "
                             "9999 %5 and %6 <> 0 order by 1, 7")
                  .arg(billNumber, lineText, heading, linesTable, credit, concession, adjustmentLabel(concession));
    p.columns = {number(QStringLiteral("Bill"), 6), date(QStringLiteral("Date")), wrapped(heading, 17),
                 number(QStringLiteral("Qty"), Figure), rate(QStringLiteral("Rate"), Figure),
                 amount(QStringLiteral("Amount"), Figure), hidden(QStringLiteral("Sort"))};
    return p;
}

Paper visitsStatement()
{
    Paper p = ipPaper(6, QStringLiteral("DOCTORS VISITS"));
    // The doctor and the kind of visit share a column, so that the figures
    // have their width.
    p.query = QStringLiteral(
        "select m.ReceiptNo as \"Bill\", m.Dateup as \"Date\", trim(d.Doctor) || ', ' || trim(d.VisitType) as "
        "\"Doctor, visit\", d.NoVisits as \"Visits\", d.Rate as \"Rate\", d.Amount as \"Amount\" from DoctorVisitM m, "
        "DoctorVisitD d where m.Active = 'T' and m.RDICode = [IPNo] and m.Credit = 1 and d.Active = 'T' and "
        "d.ReceiptNo = m.ReceiptNo order by m.ReceiptNo, d.Slno");
    p.columns = {number(QStringLiteral("Bill"), 6), date(QStringLiteral("Date")), wrapped(QStringLiteral("Doctor, visit"), 17),
                 number(QStringLiteral("Visits"), Figure), rate(QStringLiteral("Rate"), Figure),
                 amount(QStringLiteral("Amount"), Figure)};
    return p;
}

Paper dischargeSummary()
{
    Paper p = ipPaper(7, QStringLiteral("DISCHARGE SUMMARY"));
    p.header << dischargedLine() << select(QStringLiteral("'Department : ',trim(Department)"), Episode)
             << select(QStringLiteral("'Complaint  : ',trim(Ailgment)"), Episode);
    p.query = QStringLiteral(
        "select trim(Bedno) as \"Bed\", trim(Ward) as \"Ward\", DOA as \"From\", trim(TOA) as \"Time\", DOD as \"To\", "
        "NoofDays as \"Days\", trim(Status) as \"Status\" from IPPatientD where Active = 'T' and RDICode = [IPNo] "
        "order by ICode");
    p.columns = {text(QStringLiteral("Bed"), 10, 2), wrapped(QStringLiteral("Ward"), 18), date(QStringLiteral("From")),
                 text(QStringLiteral("Time"), 5), date(QStringLiteral("To")), number(QStringLiteral("Days"), 4),
                 text(QStringLiteral("Status"), 9)};
    p.footer = {select(QStringLiteral("'Also seen by : ',trim(Doctor)"),
                       QStringLiteral("IPSpecialistD where Active = 'T' and RDicode = [IPNo] order by Doctor")),
                select(QStringLiteral("'Lab report ',ICode,' of ',Dateup,', lab no ',trim(LabNo)"),
                       QStringLiteral("LabReportM where Active = 'T' and FRDICode = [IPNo] order by ICode")),
                QStringLiteral("print"),
                QStringLiteral("Display Condition at discharge : ") + QString(46, QLatin1Char('_')),
                QStringLiteral("Display Advice on discharge    : ") + QString(46, QLatin1Char('_')),
                QStringLiteral("print"),
                QStringLiteral("Display ") + blanks(56) + QStringLiteral("Doctor")};
    return p;
}

// The certificate says what the accounts show of the charges: paid, partly
// paid or due, with the amounts of the in-patient bill and its payments.
// Each sentence fits the paper with amounts of up to 99,999,999.99; a refund
// takes a second line.
QStringList settlementSentence()
{
    const QString ch = QStringLiteral("ch"), pd = QStringLiteral("pd");
    const QString amounts = QStringLiteral(" from (select %1 ch, %2 pd) t").arg(chargesCents(), cents(paymentsTotal()));
    return {QStringLiteral("SELECT case when ch = 0 and pd = 0 then 'No charges are recorded for the admission.' "
                           "when pd = ch then 'The charges of the admission, ' || %1 || ', are paid.' "
                           "when pd > ch then 'The charges of the admission, ' || %1 || ', are paid;' "
                           "when pd <= 0 then 'No payment is recorded: the charges of ' || %1 || ' are due.' "
                           "else 'Of the charges of ' || %1 || ', ' || %2 || ' are paid and ' || %3 || ' is due.' end")
                    .arg(centsText(ch), centsText(pd), centsText(QStringLiteral("(ch - pd)")))
                + amounts,
            QStringLiteral("SELECT %1 || ' paid beyond them is to be refunded.'").arg(centsText(QStringLiteral("(pd - ch)")))
                + amounts + QStringLiteral(" where pd > ch")};
}

Paper dischargeCertificate()
{
    Paper p = ipPaper(8, QStringLiteral("DISCHARGE CERTIFICATE"));
    p.pageLength = QStringLiteral("36");
    p.header = {select(QStringLiteral("'IP No : ',ICode,'") + blanks(45) + QStringLiteral("Date : ',DOD"), Episode)};
    p.footer = {QStringLiteral("print"),
                select(QStringLiteral("'This is to certify that ',trim(Name),','"), Episode),
                select(QStringLiteral("'Reg No ',RFIcode,', aged ',Age,', was admitted to this hospital on ',DOA"), Episode),
                select(QStringLiteral("'under ',trim(Doctor),','"), Episode),
                select(QStringLiteral("'in ',trim(Department),', and was discharged on ',DOD,'.'"), Episode),
                QStringLiteral("print")};
    p.footer << settlementSentence();
    p.footer << QStringLiteral("print") << QStringLiteral("print")
             << QStringLiteral("Display Accounts") + blanks(44) + QStringLiteral("Ward in-charge");
    return p;
}

// The charges of the admission (those of the in-patient bill) and the cash
// paid against it, in the order of their dates, each total under its column,
// and the balance.
Paper statementOfAccount()
{
    Paper p = ipPaper(10, QStringLiteral("STATEMENT OF ACCOUNT"));
    p.header << dischargedLine() << bedChargesNotSetUpLine();
    p.query = QStringLiteral("select dt as \"Date\", particulars as \"Particulars\", amount as \"Charges\", null as "
                             "\"Payments\", sort as \"Sort\" from (")
        + admissionCharges()
        + QStringLiteral(") c union all select min(dt), case when sum(DrAmount - CrAmount) < 0 then 'Paid back in cash, "
                         "voucher ' else 'Paid in cash, voucher ' end || Receiptno, null, sum(DrAmount - CrAmount), "
                         "500000000 + Receiptno ")
        + CashVouchers + QStringLiteral(" group by Receiptno order by 1, 5");
    p.columns = {date(QStringLiteral("Date")), wrapped(QStringLiteral("Particulars"), 36, 2),
                 amount(QStringLiteral("Charges"), Figure), amount(QStringLiteral("Payments"), Figure),
                 hidden(QStringLiteral("Sort"))};
    const int at = columnStart(p, QStringLiteral("Charges"));
    p.footer = {QStringLiteral("SELECT case when b < 0 then '")
                    + QStringLiteral("Paid beyond the charges: to refund").leftJustified(at) + QStringLiteral("' else '")
                    + QStringLiteral("Balance due").leftJustified(at) + QStringLiteral("' end,")
                    + centsFields(QStringLiteral("abs(b)")) + QStringLiteral(" from ") + balanceTable(),
                QStringLiteral("Display Payments are the cash taken in on journal vouchers of this IP No."),
                NotIncluded};
    return p;
}

Paper investigations()
{
    Paper p = ipPaper(11, QStringLiteral("INVESTIGATIONS DURING THE ADMISSION"));
    p.query = QStringLiteral("select m.ICode || ' of ' || ") + dateText(QStringLiteral("m.Dateup"))
        + QStringLiteral(
              " || ', ' || trim(d.ChargeName) as \"Report\", trim(d.TestName) as \"Test\", trim(d.TestValue) as "
              "\"Result\", trim(d.NormalValue) as \"Normal value\", trim(d.Observation) as \"Remarks\" from LabReportM m, "
              "LabReportD d where m.Active = 'T' and m.FRDICode = [IPNo] and d.Active = 'T' and d.ICode = m.ICode "
              "order by m.ICode, d.Slno");
    p.columns = resultColumns(QStringLiteral("Report"));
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
        QStringLiteral("-- the daily nursing charge, each stay's charge rounded once to the cent (halves away from"),
        QStringLiteral("-- zero); the daily charges keep the decimals typed in the bed master."),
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

// ---- Voucher sections of payments against an admission ---------------------------------------

// A journal voucher in the mode "In Patient" offers only the sections of
// that type, and the setup seeds "CASH" under the type "ALL" alone. These
// two give a payment against an admission its lines: cash taken in (a
// debit; a credit pays it back), which the bills count, and the settlement
// of the admission's account on the other side.
struct VoucherSection {
    QString name;
    QString remarks;
};

std::vector<VoucherSection> inPatientSections()
{
    return {{CashSection, QStringLiteral("Cash taken in against an admission (a credit pays it back)")},
            {SettlementSection, QStringLiteral("The admission's account, the other side of a payment")}};
}

// A section already there under that name and type, in any row state, is
// left as it is, as the section frame leaves it.
QStringList inPatientSectionsScript()
{
    QStringList lines = {
        QStringLiteral("-- The voucher sections of type In Patient that take a payment against an admission."),
        QStringLiteral("-- Load with the report designer: \"Load Report\", then this file. A section already there"),
        QStringLiteral("-- under the same name and type stays as it is, so loading it again adds nothing."),
        QStringLiteral("--"),
        QStringLiteral("-- A payment is a journal voucher (\"Payments and Receipts\") in the mode In Patient, the"),
        QStringLiteral("-- admission chosen as its Ref., that debits %1 and credits %2.").arg(CashSection, SettlementSection),
        QStringLiteral("-- The in-patient bills count what the vouchers of the admission debit to %1, less what").arg(CashSection),
        QStringLiteral("-- they credit to it (money paid back)."),
    };
    for (const VoucherSection& s : inPatientSections())
        lines << QStringLiteral("insert into SectionM (Active, Code, Icode, Name, Type, Remarks, UserID, DateUp, TimeUp) "
                                "select 'T', 'INS', 1, %1, 'In Patient', %2, 'SITE', current_date, '00:00:00' where not "
                                "exists (select 1 from SectionM where trim(Name) = %1 and trim(Type) = 'In Patient')")
                     .arg(quoted(s.name), quoted(s.remarks));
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
    files.push_back({inPatientSectionsFile(), inPatientSectionsScript()});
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

QString inPatientSectionsFile() { return QStringLiteral("in-patient-sections.sql"); }

QString bedCalculateFile(Dialect d)
{
    return d == Dialect::SQLite ? QStringLiteral("bed-calculate-sqlite.sql") : QStringLiteral("bed-calculate-postgresql.sql");
}

}  // namespace sitedata
