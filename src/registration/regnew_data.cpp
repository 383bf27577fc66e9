#include "registration/regnew_data.h"

#include "common/characters.h"
#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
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
    return schema::cutToColumn(category + QLatin1Char(' '), QStringLiteral("RegM"), QStringLiteral("Company"));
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

// The special-field row as the form shows it: each field's caption and value.
db::Row specialRow(const std::array<QString, 4>& captions, const std::array<QString, 4>& values)
{
    db::Row r;
    for (size_t n = 0; n < 4; ++n)
        r.set(QStringLiteral("LSpecial%1").arg(n + 1), captions[n]).set(QStringLiteral("FSpecial%1").arg(n + 1), values[n]);
    return r;
}

db::ListRules specialRules()
{
    db::ListRules rules;
    rules.key = {QStringLiteral("RFIcode")};
    for (size_t n = 1; n <= 4; ++n) {
        const QString field = QStringLiteral("special field %1").arg(n);
        rules.compared << QStringLiteral("LSpecial%1").arg(n) << QStringLiteral("FSpecial%1").arg(n);
        rules.captions.insert(QStringLiteral("lspecial%1").arg(n), QStringLiteral("the caption of ") + field);
        rules.captions.insert(QStringLiteral("fspecial%1").arg(n), QStringLiteral("the ") + field);
    }
    return rules;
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
    bool registered = false;
    if (number == 0) {
        number = nextPatientNumber(*r);
        r->noteNumber(QStringLiteral("Reg No"), number);
    } else if (currentPatient(*r, number)) {
        // A registered patient is revised only from his own loaded details.
        if (v.loadedPatient != number || !v.loadedRow || v.loadedRow->icode != number)
            throw RegistrationRefused(
                QStringLiteral("Patient %1 is registered. Press Enter in Reg No to load the patient before saving.")
                    .arg(number));
        registered = true;
    }
    const QString what = QStringLiteral("the registration of patient %1").arg(number);
    const QString reload = QStringLiteral("press Enter in Reg No to load the patient again");

    // The register row: another workstation's save since the load stays
    // where this one left a value as shown. Status is not compared and is
    // kept as stored: admission and discharge change it in place.
    db::ShownSave reg;
    reg.table = &regM;
    reg.variant = db::Replace::MarkPInsertTurnOwnPToF;
    reg.where = QStringLiteral("Icode = ?");
    reg.whereParams = {number};
    reg.rules = registerRules(number);
    reg.what = what;
    reg.reload = reload;
    db::Row mine = registerValues(v, dob, doa, motherId);
    mine.set(QStringLiteral("Icode"), number).set(QStringLiteral("Company"), storedCategory(v.company));
    if (registered)
        reg.shown << db::ShownRow{registerValues(*v.loadedRow, v.loadedRow->dob, v.loadedRow->doa, v.loadedRow->motherId)
                                      .set(QStringLiteral("Icode"), number)};
    reg.edited = {db::EditedRow{mine, registered ? 0 : -1}};
    // The row another desk saved, where this desk changed nothing, stays as
    // that desk wrote it.
    reg.complete = [&](db::Row& row, const db::MergedRow& m, int) {
        if (!m.mine)
            return;
        const QVariant stored = row.value(QStringLiteral("Status"));
        row.set(QStringLiteral("Active"), QStringLiteral("T"))
            .set(QStringLiteral("Code"), QStringLiteral("REG"))
            .set(QStringLiteral("Dt"), today)
            .set(QStringLiteral("Ward"), QStringLiteral("NA"))
            .set(QStringLiteral("Alive"), QStringLiteral("T"))
            .set(QStringLiteral("Status"), stored.isNull() || !stored.isValid() ? QVariant(v.status) : stored)
            .set(QStringLiteral("UserID"), user)
            .set(QStringLiteral("Dateup"), today)
            .set(QStringLiteral("timeup"), now);
    };
    db::writeAsShown(*r, reg);

    if (v.specialShown) {
        db::ShownSave special;
        special.table = &regSpecialD;
        special.variant = db::Replace::MarkPInsertTurnOwnPToF;
        special.where = QStringLiteral("Code = 'REG' and RFIcode = ?");
        special.whereParams = {number};
        special.rules = specialRules();
        special.what = what;
        special.reload = reload;
        if (registered && v.loadedSpecial)
            special.shown << db::ShownRow{specialRow(v.loadedSpecial->captions, v.loadedSpecial->values)
                                              .set(QStringLiteral("RFIcode"), number)};
        special.edited = {db::EditedRow{specialRow(v.specialCaptions, v.specialValues).set(QStringLiteral("RFIcode"), number),
                                        special.shown.isEmpty() ? -1 : 0}};
        special.complete = [&](db::Row& row, const db::MergedRow& m, int) {
            if (!m.mine)
                return;
            row.set(QStringLiteral("Active"), QStringLiteral("T"))
                .set(QStringLiteral("Code"), QStringLiteral("REG"))
                .set(QStringLiteral("Icode"), 1);
            for (int n = 1; n <= 4; ++n)
                row.set(QStringLiteral("SCKey%1").arg(n), QStringLiteral("REGSPECIAL%1").arg(n));
            row.set(QStringLiteral("UserID"), user).set(QStringLiteral("DateUp"), today).set(QStringLiteral("TimeUp"), now);
        };
        db::writeAsShown(*r, special);
    }
    tx.commit();
    return number;
}

}  // namespace registration
