#pragma once

// Another workstation's registration desk: it loads a patient on a
// connection of its own, changes what it shows and saves through the same
// plain save the registration form calls, committed before the screen under
// test saves.
#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "registration/patient.h"
#include "registration/regnew_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tst {

// One change a desk makes to the registration it loaded.
using RegistrationChange = std::function<void(registration::RegistrationValues&)>;

// The registration form's values as it shows a loaded patient, the way
// another desk's form would hand them to the save.
inline registration::RegistrationValues shownOn(const registration::PatientRow& p,
                                                const std::optional<registration::SpecialFieldsRow>& s)
{
    const auto date = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    registration::RegistrationValues v;
    v.number = QString::number(p.icode);
    v.loadedPatient = p.icode;
    v.name = p.name;
    v.dob = date(p.dob);
    v.tob = p.tob;
    v.sex = p.sex;
    v.add1 = p.add1;
    v.add2 = p.add2;
    v.city = p.city;
    v.pin = p.pin;
    v.phone = p.phone;
    v.religion = p.religion;
    v.nation = p.nation;
    v.company = p.company;
    v.income = p.income;
    v.occupation = p.occupation;
    v.ailgment = p.ailgment;
    v.doa = date(p.doa.isValid() ? p.doa : QDate(2026, 12, 1));
    v.toa = p.toa;
    v.kinName = p.kinName;
    v.kinAdd1 = p.kinAdd1;
    v.kinAdd2 = p.kinAdd2;
    v.bloodGrp = p.bloodGrp;
    v.status = p.status;
    v.motherId = QString::number(p.motherId);
    v.loadedRow = p;
    v.loadedSpecial = s;
    if (s) {
        v.specialShown = true;
        v.specialCaptions = s->captions;
        v.specialValues = s->values;
    }
    return v;
}

// Another registration desk loads the patient on its own connection, makes
// its change and saves it, committed before this desk's save.
inline void anotherDeskSaves(const QString& connectionString, int patient, const RegistrationChange& change)
{
    db::Connection other(QStringLiteral("AnotherDesk"));
    other.setDataSource(connectionString);
    std::optional<registration::PatientRow> row;
    std::optional<registration::SpecialFieldsRow> special;
    {
        db::OpenScope r(other);
        row = registration::currentPatient(*r, patient);
        special = registration::currentSpecialFields(*r, patient);
    }
    ASSERT_TRUE(row);
    registration::RegistrationValues v = shownOn(*row, special);
    change(v);
    registration::saveRegistration(other, v);
}

}  // namespace tst
