/*
 * Builds the ordered list of statements that create the program's tables and put in their first
 * rows. currentSeeds collects the values that vary by installation from the clock, the session and
 * the install settings; statementList combines them with a dialect through ListBuilder, in an
 * order where each table is created before a row goes into it. Each seed row carries a `present`
 * query that tells whether the row is there already, so the list can be applied to a database that
 * holds part of it. Statement::display writes a statement out with its values for reading.
 */
#include "schema/statements.h"

#include "common/clock.h"
#include "common/db/connection.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/settings.h"
#include "schema/masterpassword.h"
#include "schema/tables.h"
#include "common/password.h"

#include <cmath>
#include <stdexcept>

namespace schema {

namespace {

// Writes one value as SQL text for display only; the `present` queries bind their parameters
// instead. An invalid variant becomes NULL, a quote inside text is doubled (it's becomes 'it''s'),
// and whole numbers pass through a double, which is exact up to 2^53.
QString literal(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return rt::plainNumber(v.toDouble());
    case QMetaType::QDate:
        return QLatin1Char('\'') + rt::dateText(v.toDate()) + QLatin1Char('\'');
    default: {
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

// Appends statements in the order of the calls, which is the order of the finished list. It keeps
// only a reference to the dialect, so the dialect must outlive the builder.
class ListBuilder {
public:
    explicit ListBuilder(const db::Dialect& d) : dialect_(d) {}

    void create(const QString& table)
    {
        const db::TableDef& t = schema::table(table);
        // A table's statement carries the table's name and no `present` query; a seed has it the
        // other way round.
        list.push_back({dialect_.createTable(t), {}, t.name, {}});
    }

    // A seed row: a value for every column, in the table's order. The row
    // is there already when a row holds its values in the columns `key`
    // (none: when the table holds any row).
    void seed(const QString& table, const QVariantList& values, const QStringList& key)
    {
        const db::TableDef& t = schema::table(table);
        // The names are gathered only for presentWhen, which finds a key's value by position:
        // values[i] belongs to columns[i]. The insert itself names no columns, so a column added
        // to the table needs a value in each of its seeds.
        QStringList columns;
        for (const db::ColumnDef& c : t.columns)
            columns << c.name;
        QString marks;
        for (int i = 0; i < values.size(); ++i)
            marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
        list.push_back({QStringLiteral("insert into %1 values (%2)").arg(t.name, marks), values, {}, {}});
        // Must follow the push_back, because presentWhen attaches its query to the last statement
        // in the list.
        presentWhen(t, columns, values, key);
    }

    // A seed that fills only the named columns.
    void seedColumns(const QString& table, const QStringList& columns, const QVariantList& values, const QStringList& key)
    {
        // Columns not named here are left to the database, which gives them their default or null.
        const db::TableDef& t = schema::table(table);
        QString marks;
        for (int i = 0; i < values.size(); ++i)
            marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
        list.push_back({QStringLiteral("insert into %1 (%2) values (%3)").arg(t.name, columns.join(QStringLiteral(", ")), marks),
                        values, {}, {}});
        presentWhen(t, columns, values, key);
    }

    // Open to statementList, which replaces the `present` of one seed after adding it.
    std::vector<Statement> list;

private:
    // Builds the query that finds a seed's row by its key values. For the third visit it is
    // "select count(*) from VisitM where ICode = ?" with the parameter 3; an empty key leaves out
    // the where, so one row of whatever content counts as present.
    void presentWhen(const db::TableDef& t, const QStringList& columns, const QVariantList& values,
                     const QStringList& key)
    {
        QStringList conditions;
        QVariantList params;
        for (const QString& k : key) {
            // The search is case-sensitive, so a key must be spelled exactly as the column is. A
            // mismatch throws while the list is being built, before a statement of it can run.
            const qsizetype i = columns.indexOf(k);
            if (i < 0)
                throw std::logic_error("a seed's key names a column it does not fill");
            conditions << k + QStringLiteral(" = ?");
            params << values.value(i);
        }
        const QString sql = QStringLiteral("select count(*) from ") + t.name +
                            (conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")));
        // Text and parameters are captured by value because the query runs later, when these
        // locals and the builder are gone.
        list.back().present = [sql, params](db::Connection& c) { return c.execute(sql, params).number(0) > 0; };
    }

    const db::Dialect& dialect_;
};

}  // namespace

// Returns an empty string for a number that can be used, otherwise the message to show. 0 is
// accepted and makes 1 the first number given; 12.5 and -1 are refused.
QString startingNumberRefusal(const QString& caption, double value)
{
    // NaN fails the comparisons and infinity exceeds the upper bound, so both fall through to the
    // refusal.
    if (value >= 0 && value <= double(HighestStartingNumber) && value == std::floor(value))
        return {};
    // NaN and infinity can get here, and only finite values are handed to rt::plainNumber.
    const QString typed = std::isfinite(value) ? rt::plainNumber(value) : QString::number(value);
    return QStringLiteral("The %1 must be a whole number from 0 to %2: the database keeps it in a column of whole "
                          "numbers, and the first number it gives is the one after it. %3 is not one. Nothing was "
                          "changed.")
        .arg(caption.trimmed())
        .arg(HighestStartingNumber)
        .arg(typed);
}

// Empty when the configured password has an acceptable length; otherwise it names the settings
// file and adds the reason. currentSeeds relies on this to decide whether the setting is used at
// all.
QString suSettingRefusal()
{
    const QString refused = password::loginLengthRefusal(InstallSettings::value(QStringLiteral("SuPassword")).toString());
    if (refused.isEmpty())
        return {};
    // su could never log in with it: the database's creator chooses another.
    return QStringLiteral("The setting SuPassword of %1 is not used. ").arg(InstallSettings::filePath()) + refused;
}

SeedValues currentSeeds()
{
    return currentSeeds(password::hash);
}

// Does the work for both overloads, with the hashing left to the caller's function. receiptStart
// and patientStart are not filled here; they keep SeedValues' own initial values until a caller
// sets them.
SeedValues currentSeeds(const std::function<QString(const QString&)>& digest)
{
    SeedValues s;
    s.today = Clock::today();
    s.now = Clock::time();
    s.currentUser = Session::userId();
    s.masterPasswordHash = digest(InstallSettings::value(QStringLiteral("MasterReportPassword")).toString());
    s.suSettingRefusal = suSettingRefusal();
    // A refused password is treated as if none were set, so it is never hashed into the seed; the
    // reason travels along in suSettingRefusal.
    const QString su =
        s.suSettingRefusal.isEmpty() ? InstallSettings::value(QStringLiteral("SuPassword")).toString() : QString();
    s.suPasswordHash = digest(su);
    // Tells the caller whether the setting supplied a usable password, since suPasswordHash is
    // filled in either case.
    s.suPasswordChosen = !su.isEmpty();
    return s;
}

// Replaces each question mark with the next parameter, so the first visit's row reads "insert into
// VisitM values ('T', 'RR1', 1, 'First Visit')". Marks beyond the last parameter stay as they are,
// and a question mark inside a value is not replaced again, as only the original text is scanned.
QString Statement::display() const
{
    QString out;
    int p = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && p < params.size())
            out += literal(params[p++]);
        else
            out += c;
    }
    return out;
}

// Returns the complete list, 112 statements, with their positions noted at the ends of the lines.
// A statement put in between shifts all later positions, and a seed must stay after the creation
// of its table.
std::vector<Statement> statementList(const db::Dialect& dialect, const SeedValues& s)
{
    ListBuilder b(dialect);
    const QVariant today = s.today;
    const QString now = rt::timeText(s.now);

    for (const char* t : {"BedM",        "BedMaster",   "BedRateM",   "CategoryM",  "DepartmentC", "DepartmentM",
                          "DoctorD",     "DoctorM",     "DoctorTypeM", "HospitalM", "IPPatientD",  "ItemsM",
                          "LabM",        "LedgerM",     "MasterC",    "MenuM",      "MessageM",    "MessageD",
                          "QueryM",      "RegD",        "RegM",       "ReportD",    "ReportM",     "ServiceC",
                          "ServiceM",    "SpecialistM", "SystemM",    "TypeM",      "UnitsM",      "UserMaster",
                          "UserMasterD", "UserMenuM",   "VisitM",     "WardM",      "PharmacyM",   "PharmacyD",
                          "LabServiceM", "LabServiceD", "AppointM",   "WardItemsM", "SUPwdM",      "LabReportM",
                          "LabReportD",  "LabGroupM",   "LabsTypeM",  "SetupM",     "DoctorVisitM", "DoctorVisitD",
                          "IPBillingM"})
        b.create(QString::fromLatin1(t));  // positions 1-49

    // The empty key would make whatever row the table holds count as present. The assignment right
    // after replaces that test, and has to stay directly below because it acts on the last
    // statement added.
    b.seed(QStringLiteral("SUPwdM"), {QStringLiteral("T"), QStringLiteral("RR1"), 1, QStringLiteral("SYSTEM"),
                                      s.masterPasswordHash, s.masterPasswordHash, today},
           {});  // 50
    // Whoever runs Update adds no master password beside one that is there
    // (nor beside an older installation's plain one, which only
    // --master-password replaces); a row that holds none takes it.
    b.list.back().present = [](db::Connection& c) {
        return hasMasterPassword(c) || holdsPlainMasterPassword(c);
    };
    // Numbers the visits from 1 (First Visit) to 5 (OT Visit). The number is the key, so a visit
    // that was renamed still counts as present and is not added a second time.
    int visit = 0;
    for (const char* v : {"First Visit", "Second Visit", "Emergency Visit", "Night Visit", "OT Visit"})  // 51-55
        b.seed(QStringLiteral("VisitM"), {QStringLiteral("T"), QStringLiteral("RR1"), ++visit, QString::fromLatin1(v)},
               {QStringLiteral("ICode")});
    // This row and the next are the starting points of the receipt and patient numbers: a
    // receiptStart of 500 makes 501 the first receipt. The start is not part of the key, so a
    // later run with another start finds the existing row and adds none.
    b.seedColumns(QStringLiteral("LedgerM"), {QStringLiteral("Active"), QStringLiteral("Code"), QStringLiteral("Icode"), QStringLiteral("ReceiptNo")},
                  {QStringLiteral("S"), QStringLiteral("SETUP"), 0, s.receiptStart},
                  {QStringLiteral("Active"), QStringLiteral("Code")});  // 56
    b.seedColumns(QStringLiteral("RegM"), {QStringLiteral("Active"), QStringLiteral("Code"), QStringLiteral("Icode")},
                  {QStringLiteral("S"), QStringLiteral("SETUP"), s.patientStart},
                  {QStringLiteral("Active"), QStringLiteral("Code")});  // 57

    // Adds one right to MenuM. Every right gets the same 1 as its third value, so only the name
    // can tell the rows apart and serves as the key.
    const auto right = [&](const char* name) {
        b.seed(QStringLiteral("MenuM"), {QStringLiteral("T"), QStringLiteral("INS"), 1, QString::fromLatin1(name),
                                         QStringLiteral("T"), QStringLiteral("T"), QString(""), today},
               {QStringLiteral("Name")});
    };
    for (const char* r : {"Patient Search", "Pharmacy Billing", "IP Transfer", "IP Discharge", "Doctor Master",
                          "Ward Master", "Bed Master", "Stores Master", "Services Master", "Department Master",
                          "Doctor Type Master", "Initial Setup", "User Master", "Menu Master", "IP Patient Status",
                          "Lab Master", "Patient Registration", "New Appointment", "Hospital Details", "Mail Box",
                          "Service Lab", "IP Doctor Visit", "Ward Medicine", "Patient Registration A", "Lab Report",
                          "Doctor List"})
        right(r);  // 58-83

    // The key leaves out Active and the password, so a su row that exists is found whatever its
    // state, and the seed does not bring a second one with the configured password.
    b.seed(QStringLiteral("UserMaster"), {QStringLiteral("T"), QStringLiteral("UPD"), 0, QStringLiteral("su"),
                                          s.suPasswordHash, QString(""), QString(""), today, today, today},
           {QStringLiteral("Name")});  // 84: su, current or retired
    // Gives su three of the rights listed above. The key needs the user as well as the right; by
    // name alone, another user's "User Master" would pass for su's.
    for (const char* r : {"Hospital Details", "Initial Setup", "User Master"})  // 85-87
        b.seed(QStringLiteral("UserMenuM"), {QStringLiteral("T"), QStringLiteral("SU"), 1, QStringLiteral("su"),
                                             QString::fromLatin1(r), QString(""), QStringLiteral("T"), QStringLiteral("T"), today},
               {QStringLiteral("UserName"), QStringLiteral("Name")});
    int lab = 0;
    for (const char* l : {"1.Haematology", "2.BioChemistry", "3.Clinical BioChemistry"}) {  // 88-90
        ++lab;
        // The running number fills two columns, and through ICode it is also what identifies the
        // row.
        b.seed(QStringLiteral("LabsTypeM"), {QStringLiteral("T"), QStringLiteral("ZEM"), lab, QString::fromLatin1(l), lab,
                                             QStringLiteral("ZEM"), today, now},
               {QStringLiteral("ICode")});
    }
    const QString contact = QStringLiteral("");  // nothing reads it
    b.seed(QStringLiteral("HospitalM"), {QStringLiteral("1"), QStringLiteral("Zem Security Setup"), QStringLiteral("Auto Update Developed"),
                                         QStringLiteral("by Zem for Security Resons"), QStringLiteral("20041228"), contact,
                                         QStringLiteral("R1"), QStringLiteral("R1"), QStringLiteral("R3"), QStringLiteral("R4"),
                                         today, QStringLiteral("0"), 11},
           {QStringLiteral("Name")});  // 91
    for (const char* r : {"OP Registration", "IP Registration", "Doctors Module"})  // 92-94
        right(r);
    b.create(QStringLiteral("LabM1"));      // 95
    b.create(QStringLiteral("LabServD1"));  // 96
    // Here Active belongs to the key as well, so a hospital row of the same name with another
    // Active value does not hide a missing one of these.
    for (const char* sw : {"Registration", "Ward Medicine"})  // 97-98
        b.seed(QStringLiteral("HospitalM"), {QStringLiteral("5"), QString::fromLatin1(sw), QStringLiteral("Change CRC [1 - True or 0 - False]"),
                                             QStringLiteral("Print Out"), QStringLiteral("20050217"), contact, QStringLiteral("R1"),
                                             QStringLiteral("R1"), QStringLiteral("R3"), QStringLiteral("R4"), today, QStringLiteral("0"), 0},
               {QStringLiteral("Active"), QStringLiteral("Name")});
    b.create(QStringLiteral("PrescripM"));      // 99
    b.create(QStringLiteral("MasterM"));        // 100
    b.create(QStringLiteral("IPBill"));         // 101
    b.create(QStringLiteral("IPSpecialistD"));  // 102
    b.create(QStringLiteral("ReportQryM"));     // 103
    // Found by its module name only, so an OPREG query that has since been edited is left alone.
    b.seed(QStringLiteral("ReportQryM"), {QStringLiteral("T"), QStringLiteral("INS"), 1, QStringLiteral("OPREG"),
                                          QStringLiteral("select 'OP Cash Receipt' "), today, now},
           {QStringLiteral("ModuleName")});  // 104
    right("Service and Lab");         // 105
    right("System Settings");         // 106
    b.create(QStringLiteral("SystemC"));      // 107
    b.create(QStringLiteral("RegSpecialD"));  // 108
    right("Payments and Receipts");   // 109
    b.create(QStringLiteral("SectionM"));  // 110
    b.create(QStringLiteral("PaymentD"));  // 111
    // Both columns must match: a CASH section of another type does not keep this one from being
    // added. The row is stamped with the user whose session was current when the seeds were
    // collected.
    b.seed(QStringLiteral("SectionM"), {QStringLiteral("T"), QStringLiteral("INS"), 1, QStringLiteral("CASH"), QStringLiteral("ALL"),
                                        QStringLiteral("Updated by System"), s.currentUser, today, now},
           {QStringLiteral("Name"), QStringLiteral("Type")});  // 112
    // The caller gets its own list; each `present` holds its query and values itself, so nothing
    // in it depends on the builder.
    return b.list;
}

}  // namespace schema
