#include "registration/patient.h"

#include "common/runtime.h"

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

QString selectList()
{
    QStringList cols;
    for (const char* c : RegMColumns)
        cols << QString::fromLatin1(c);
    return cols.join(QStringLiteral(", "));
}


}  // namespace

int ageInYears(const QDate& dob, const QDate& today)
{
    if (!dob.isValid() || !today.isValid())
        return 0;
    return int(rt::roundHalfEven(double(dob.daysTo(today)) / 365.0));
}

QDate dateOfBirthForAge(double age, const QDate& today)
{
    if (!(age > 0) || age > 9000)
        return {};
    const QDate d = today.addDays(-qint64(rt::roundHalfEven(age * 365.25)));
    return d.isValid() && d.year() >= 1000 && d.year() <= 9999 ? d : QDate();
}

int PatientRow::ageOn(const QDate& today) const
{
    return ageInYears(dob, today);
}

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
    for (int i = 0; i < rs.fieldCount(); ++i)
        if (rs.isNull(i))
            p.nullColumns.insert(QString::fromLatin1(RegMColumns[i]).toLower());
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
    for (int n = 0; n < 4; ++n) {
        s.captions[size_t(n)] = rs.textOr(2 * n);
        s.values[size_t(n)] = rs.textOr(2 * n + 1);
    }
    return s;
}

}  // namespace registration
