/*
 * Looks up patients in the register, converts between ages and birth dates, parses typed patient
 * numbers, and supplies the rules by which a save detects that a register row has changed. A
 * lookup turns a RegM row into a PatientRow; a save later passes that row to
 * requirePatientAsShown, which lays it out by column name and has it compared with the stored one.
 * RegMColumns drives the lookup and RegisterFields the comparison, so a new register column may
 * need a place in both, and in registerValues.
 */
#include "registration/patient.h"

#include "common/db/shownsave.h"
#include "common/runtime.h"
#include "schema/tables.h"

#include <cmath>
#include <limits>

namespace registration {

namespace {

// The RegM columns in table order, as the lookup selects them.
const char* const RegMColumns[] = {
    "Icode",   "Code",     "Name",    "DOB",     "TOB",        "Sex",      "Dt",      "Add1",
    "Add2",    "city",     "pin",     "phone",   "Religion",   "Nation",   "Company", "Ward",
    "Income",  "Occupation", "Ailgment", "DOA",  "TOA",        "KinName",  "KinAdd1", "KinAdd2",
    "BloodGrp", "Alive",   "Status",  "MotherID", "UserID",    "Dateup",   "timeup"};

// Naming the columns fixes their positions in the result, which currentPatient relies on when it
// reads them by index.
QString selectList()
{
    QStringList cols;
    for (const char* c : RegMColumns)
        cols << QString::fromLatin1(c);
    return cols.join(QStringLiteral(", "));
}


// The register's columns the form shows, and the words that name each in
// a refusal.
const std::pair<const char*, const char*> RegisterFields[] = {
    {"Name", "the name"},
    {"DOB", "the date of birth"},
    {"TOB", "the time of birth"},
    {"Sex", "the sex"},
    {"Add1", "the address"},
    {"Add2", "the second address line"},
    {"city", "the city"},
    {"pin", "the pin"},
    {"phone", "the phone"},
    {"Religion", "the religion"},
    {"Nation", "the nationality"},
    {"Company", "the category"},
    {"Income", "the income"},
    {"Occupation", "the occupation"},
    {"Ailgment", "the ailment"},
    {"DOA", "the admission date"},
    {"TOA", "the admission time"},
    {"KinName", "the relative's name"},
    {"KinAdd1", "the relative's address"},
    {"KinAdd2", "the relative's phone"},
    {"BloodGrp", "the blood group"},
    {"MotherID", "the mother's ID"},
};

// An unknown date becomes a null value here, not an invalid QDate wrapped in a variant.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// A value as the form shows it: a date as dd/mm/yyyy.
QString shownText(const QString&, const QVariant& v)
{
    // Dates held as date types are settled here. Dates held as text go through the ISO parse
    // below: "2001-03-04 00:00:00" is cut to "2001-03-04" and shown as 04/03/2001, while text that
    // is no ISO date comes back as it is.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return rt::dateText(v.toDate());
    const QString text = db::cellText(v);
    // A date stored with a time of day shows as its date.
    const QDate iso = QDate::fromString(text.size() > 10 && text[10] == QLatin1Char(' ') ? text.left(10) : text, Qt::ISODate);
    return iso.isValid() ? rt::dateText(iso) : text;
}

}  // namespace

// Rounds to the nearest year instead of counting completed birthdays: 200 days give 0.55 and so 1,
// 180 days give 0.49 and so 0. An unknown date also gives 0, and a birth date in the future can
// give a negative age.
int ageInYears(const QDate& dob, const QDate& today)
{
    if (!dob.isValid() || !today.isValid())
        return 0;
    return int(rt::roundHalfEven(double(dob.daysTo(today)) / 365.0));
}

// Goes back 365.25 days a year, rounding halves to even: age 2 is 730.5 days, taken as 730, which
// ageInYears turns back into 2.
QDate dateOfBirthForAge(double age, const QDate& today)
{
    // Written as a negated test so that NaN is refused along with zero and negative ages. The
    // upper limit keeps the day count small enough for the cast below.
    if (!(age > 0) || age > 9000)
        return {};
    const QDate d = today.addDays(-qint64(rt::roundHalfEven(age * 365.25)));
    return d.isValid() && d.year() >= 1000 && d.year() <= 9999 ? d : QDate();
}

int PatientRow::ageOn(const QDate& today) const
{
    return ageInYears(dob, today);
}

// Accepts plain ASCII digits from 1 to 2147483647, with blanks around them trimmed. "007" gives 7,
// while "+5", "1.0", "0" and "3000000000" give nothing.
std::optional<int> patientNumberOf(const QString& text)
{
    const QString digits = rt::trimBlanks(text);
    if (digits.isEmpty() || digits.size() > 18)  // more digits than any 64-bit number
        return std::nullopt;
    for (const QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    const qlonglong v = digits.toLongLong();
    if (v < 1 || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int(v);
}

// Tells "no patient" from "not a number": empty text or zeros alone ("000") give 0, and anything
// else unusable gives nullopt. Empty text passes the test because its count of zeros and its
// length are both 0.
std::optional<int> patientNumberOrNone(const QString& text)
{
    const QString typed = rt::trimBlanks(text);
    if (typed.count(QLatin1Char('0')) == typed.size())
        return 0;
    return patientNumberOf(typed);
}

std::optional<PatientRow> currentPatient(db::Connection& c, int icode)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select %1 from RegM where Active = 'T' and Icode = ?").arg(selectList()), {icode});
    if (rs.rowCount() == 0)
        return std::nullopt;

    PatientRow p;
    // The readers below turn nulls into default values, so the null columns are noted first, under
    // lower-case names.
    for (int i = 0; i < rs.fieldCount(); ++i)
        if (rs.isNull(i))
            p.nullColumns.insert(QString::fromLatin1(RegMColumns[i]).toLower());
    // The three readers share this index and each call moves it on by one. The assignments below
    // must therefore stay in the order of RegMColumns; a skipped or swapped one would shift or mix
    // up the fields after it.
    int f = 0;
    const auto text = [&] { return rs.textOr(f++); };
    // A stored date that cannot be read as one is shown as unknown, never fails the lookup.
    const auto date = [&] { return rs.dateOr(f++); };
    const auto number = [&] {
        const int i = f++;
        return rs.isNull(i) ? 0 : int(rs.number(i));
    };
    p.icode = number();
    p.code = text();
    p.name = text();
    p.dob = date();
    p.tob = text();
    p.sex = text();
    p.dt = date();
    p.add1 = text();
    p.add2 = text();
    p.city = text();
    p.pin = text();
    p.phone = text();
    p.religion = text();
    p.nation = text();
    p.company = text();
    p.ward = text();
    p.income = text();
    p.occupation = text();
    p.ailgment = text();
    p.doa = date();
    p.toa = text();
    p.kinName = text();
    p.kinAdd1 = text();
    p.kinAdd2 = text();
    p.bloodGrp = text();
    p.alive = text();
    p.status = text();
    p.motherId = number();
    p.userId = text();
    p.dateUp = date();
    p.timeUp = text();
    return p;
}

std::optional<SpecialFieldsRow> currentSpecialFields(db::Connection& c, int icode)
{
    db::Recordset rs = c.execute(QStringLiteral("select LSpecial1, FSpecial1, LSpecial2, FSpecial2, LSpecial3, "
                                                "FSpecial3, LSpecial4, FSpecial4 from RegSpecialD "
                                                "where Code = 'REG' and Active = 'T' and RFIcode = ?"),
                                 {icode});
    if (rs.rowCount() == 0)
        return std::nullopt;
    SpecialFieldsRow s;
    // Caption and value alternate in the select: n = 2 reads columns 4 and 5, LSpecial3 and
    // FSpecial3.
    for (int n = 0; n < 4; ++n) {
        s.captions[size_t(n)] = rs.textOr(2 * n);
        s.values[size_t(n)] = rs.textOr(2 * n + 1);
    }
    return s;
}


QList<std::pair<QString, QString>> registerFields()
{
    QList<std::pair<QString, QString>> out;
    for (const auto& [column, words] : RegisterFields)
        out.append({QLatin1String(column), QLatin1String(words)});
    return out;
}

// The register row as the form shows it (Status aside, which admissions
// and discharges change in place).
db::Row registerValues(const PatientParticulars& p, const QDate& dob, const QDate& doa, int motherId)
{
    return {{QStringLiteral("Name"), p.name},       {QStringLiteral("DOB"), dateOrNull(dob)},
            {QStringLiteral("TOB"), p.tob},         {QStringLiteral("Sex"), p.sex},
            {QStringLiteral("Add1"), p.add1},       {QStringLiteral("Add2"), p.add2},
            {QStringLiteral("city"), p.city},       {QStringLiteral("pin"), p.pin},
            {QStringLiteral("phone"), p.phone},     {QStringLiteral("Religion"), p.religion},
            {QStringLiteral("Nation"), p.nation},   {QStringLiteral("Company"), p.company},
            {QStringLiteral("Income"), p.income},   {QStringLiteral("Occupation"), p.occupation},
            {QStringLiteral("Ailgment"), p.ailgment}, {QStringLiteral("DOA"), dateOrNull(doa)},
            {QStringLiteral("TOA"), p.toa},         {QStringLiteral("KinName"), p.kinName},
            {QStringLiteral("KinAdd1"), p.kinAdd1}, {QStringLiteral("KinAdd2"), p.kinAdd2},
            {QStringLiteral("BloodGrp"), p.bloodGrp}, {QStringLiteral("MotherID"), motherId}};
}

// Combines the shared rules with the two callbacks that are set on each call. The number is
// captured by value, since the callback outlives this call.
db::ListRules registerRules(int number)
{
    // Made once: every save of a visit or an admission asks for them, and
    // a copy shares the lists.
    static const db::ListRules common = [] {
        db::ListRules rules;
        rules.key = {QStringLiteral("Icode")};
        for (const auto& [column, words] : RegisterFields) {
            rules.compared << QLatin1String(column);
            rules.captions.insert(QString::fromLatin1(column).toLower(), QLatin1String(words));
        }
        rules.valueText = shownText;
        return rules;
    }();
    db::ListRules rules = common;
    rules.nameOf = [number](const db::Row&) { return QStringLiteral("the patient %1").arg(number); };
    rules.valueOf = [](const db::Row& r) { return db::cellText(r.value(QStringLiteral("Name"))); };
    return rules;
}



// Call it inside the transaction that holds RegM, as saveOPVisit does; otherwise the row could
// change after it was compared.
void requirePatientAsShown(db::Connection& c, const PatientRow& shown, const QStringList& columns, const QString& reload)
{
    db::NamedRecord r;
    r.table = &schema::table(QStringLiteral("RegM"));
    r.where = QStringLiteral("Icode = ?");
    r.whereParams = {shown.icode};
    r.rules = registerRules(shown.icode);
    // Narrows the comparison from all the register fields to the ones the caller's form showed, so
    // a change to, say, the phone does not refuse a visit that never displayed it.
    r.rules.compared = columns;
    // registerValues leaves out Icode, but the rules name it as the key, so it is added here.
    r.shown = registerValues(shown, shown.dob, shown.doa, shown.motherId).set(QStringLiteral("Icode"), shown.icode);
    r.what = QStringLiteral("the registration of patient %1").arg(shown.icode);
    r.reload = reload;
    db::requireAsShown(c, r);
}

}  // namespace registration
