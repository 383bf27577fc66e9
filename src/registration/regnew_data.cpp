#include "registration/regnew_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/ui/rights.h"
#include "registration/patient.h"
#include "schema/tables.h"

#include <cmath>
#include <limits>

namespace registration {

namespace {

const int MaxNumber = std::numeric_limits<int32_t>::max();

// A typed patient or mother number: 0 for an empty box or a typed 0 (a new
// patient, no mother), the number when it is a whole patient number;
// anything else is refused.
int typedNumber(const QString& text, const QString& refusal)
{
    if (const std::optional<int> n = patientNumberOrNone(text))
        return *n;
    throw RegistrationRefused(refusal);
}

QDate typedDate(const QString& text, const QString& boxCaption)
{
    const QDate d = rt::parseDate(text);
    if (!d.isValid())
        throw RegistrationRefused(
            QStringLiteral("%1 does not hold a valid date (dd/mm/yyyy). Nothing was saved.").arg(boxCaption));
    return d;
}

// The category with its one trailing blank, as every register row stores
// it; a category of the column's full width has no room for the blank.
QString storedCategory(const QString& category)
{
    const int width = schema::table(QStringLiteral("RegM")).columns[15].width;
    return (category + QLatin1Char(' ')).left(width);
}

// The next patient number: one more than the highest among every row of the
// register, superseded versions and the seed row included, 1 on an empty
// register. A number that only superseded rows hold is still a patient's
// (his visits and stays name it): were it taken again, they would become
// the new patient's, so no mark of a row decides it.
int nextPatientNumber(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select coalesce(max(Icode), 0) from RegM"));
    const double highest = rs.number(0);
    if (highest >= MaxNumber)
        throw RegistrationRefused(QStringLiteral("No new Reg No is left: the highest in use is %1.")
                                      .arg(rt::plainNumber(highest)));
    return int(std::max(0.0, highest)) + 1;
}

// The register row as the form shows it, field by field, in the form's words.
db::Shown registrationShown(const PatientRow& p)
{
    const auto date = [](const QDate& d) { return d.isValid() ? rt::dateText(d) : QString(); };
    return {{QStringLiteral("the name"), p.name},
            {QStringLiteral("the date of birth"), date(p.dob)},
            {QStringLiteral("the time of birth"), p.tob},
            {QStringLiteral("the sex"), p.sex},
            {QStringLiteral("the address"), p.add1},
            {QStringLiteral("the second address line"), p.add2},
            {QStringLiteral("the city"), p.city},
            {QStringLiteral("the pin"), p.pin},
            {QStringLiteral("the phone"), p.phone},
            {QStringLiteral("the religion"), p.religion},
            {QStringLiteral("the nationality"), p.nation},
            {QStringLiteral("the category"), p.company},
            {QStringLiteral("the income"), p.income},
            {QStringLiteral("the occupation"), p.occupation},
            {QStringLiteral("the ailment"), p.ailgment},
            {QStringLiteral("the admission date"), date(p.doa)},
            {QStringLiteral("the admission time"), p.toa},
            {QStringLiteral("the relative's name"), p.kinName},
            {QStringLiteral("the relative's address"), p.kinAdd1},
            {QStringLiteral("the relative's phone"), p.kinAdd2},
            {QStringLiteral("the blood group"), p.bloodGrp},
            {QStringLiteral("the mother's ID"), QString::number(p.motherId)}};
}

// The special-field row as the form shows it: each field's caption and value.
db::Shown specialShown(const std::optional<SpecialFieldsRow>& s)
{
    db::Shown out;
    for (size_t n = 0; n < 4; ++n) {
        const QString field = QStringLiteral("special field %1").arg(n + 1);
        out << db::ShownValue{QStringLiteral("the caption of ") + field, s ? s->captions[n] : QString()}
            << db::ShownValue{QStringLiteral("the ") + field, s ? s->values[n] : QString()};
    }
    return out;
}

}  // namespace

int saveRegistration(db::Connection& c, const RegistrationValues& v)
{
    const int typed = typedNumber(
        v.number, QStringLiteral("Reg No must be a whole number from 1 to 2147483647, or empty for a new patient."));
    const int motherId = typedNumber(
        v.motherId, QStringLiteral("Mother's ID must be a whole number from 1 to 2147483647, or empty."));
    const QDate dob = typedDate(v.dob, QStringLiteral("DOB"));
    const QDate doa = typedDate(v.doa, QStringLiteral("Admission Date"));

    const db::TableDef& regM = schema::table(QStringLiteral("RegM"));
    const db::TableDef& regSpecialD = schema::table(QStringLiteral("RegSpecialD"));
    const QString user = Session::userId();
    const QDate today = Clock::today();
    const QString now = rt::timeText(Clock::time());

    db::OpenScope r(c);
    // A later login may lack the right that opened the form, or the right
    // may have been taken away since.
    if (!ui::hasRight(*r, RegistrationRight))
        throw RegistrationRefused(QStringLiteral("Right Not Assigned: ") + RegistrationRight);
    db::SaveTransaction tx(*r, {QStringLiteral("RegM"), QStringLiteral("RegSpecialD")});

    int number = typed;
    QString status = v.status;
    if (number == 0) {
        number = nextPatientNumber(*r);
        r->noteNumber(QStringLiteral("Reg No"), number);
    } else if (const std::optional<PatientRow> current = currentPatient(*r, number)) {
        // A registered patient is revised only from his own loaded details,
        // and admission and discharge elsewhere keep their status.
        if (v.loadedPatient != number)
            throw RegistrationRefused(
                QStringLiteral("Patient %1 is registered. Press Enter in Reg No to load the patient before saving.")
                    .arg(number));
        // Another workstation's save since the load would be lost under this
        // one. Status is not compared: admission and discharge change it in
        // place, and the save keeps what is stored.
        if (v.loadedRow && v.loadedRow->icode == number) {
            db::Shown shown = registrationShown(*v.loadedRow), now = registrationShown(*current);
            if (v.specialShown) {
                shown += specialShown(v.loadedSpecial);
                now += specialShown(currentSpecialFields(*r, number));
            }
            db::requireAsShown(QStringLiteral("the registration of patient %1").arg(number), shown, now,
                               QStringLiteral("press Enter in Reg No to load the patient again"));
        }
        if (!current->isNull(QStringLiteral("Status")))
            status = current->status;
    }

    db::RowReplacement reg;
    reg.table = &regM;
    reg.variant = db::Replace::MarkPInsertTurnOwnPToF;
    reg.where = QStringLiteral("Icode = ?");
    reg.whereParams = {number};
    reg.rows = {{QStringLiteral("T"), QStringLiteral("REG"), number, v.name, dob, v.tob, v.sex, today, v.add1, v.add2,
                 v.city, v.pin, v.phone, v.religion, v.nation, storedCategory(v.company), QStringLiteral("NA"),
                 v.income, v.occupation, v.ailgment, doa, v.toa, v.kinName, v.kinAdd1, v.kinAdd2, v.bloodGrp,
                 QStringLiteral("T"), status, motherId, user, today, now}};
    db::replaceRows(*r, reg);

    if (v.specialShown) {
        db::RowReplacement special;
        special.table = &regSpecialD;
        special.variant = db::Replace::MarkPInsertTurnOwnPToF;
        special.where = QStringLiteral("Code = 'REG' and RFIcode = ?");
        special.whereParams = {number};
        QVariantList row{QStringLiteral("T"), QStringLiteral("REG"), 1, number};
        for (int n = 1; n <= 4; ++n)
            row << QStringLiteral("REGSPECIAL%1").arg(n);
        for (size_t n = 0; n < 4; ++n)
            row << v.specialCaptions[n] << v.specialValues[n];
        row << user << today << now;
        special.rows = {row};
        db::replaceRows(*r, special);
    }
    tx.commit();
    return number;
}

}  // namespace registration
