// The master lists and the masters' loads and saves without a window, on
// both engines: what each list offers, what a save writes, and the
// refusals that write nothing.
#include "bedsupport.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "masters/bedm_data.h"
#include "masters/departmentm_data.h"
#include "masters/doctorm_data.h"
#include "masters/doctortype_data.h"
#include "masters/lookups.h"
#include "masters/wardm_data.h"

using masterstest::addBed;
using masterstest::addWard;
using tst::exec;
using tst::rowsOf;

namespace {

masters::DoctorRecord doctor(const QString& name, const QString& code)
{
    masters::DoctorRecord d;
    d.name = name;
    d.code = code;
    d.city = QStringLiteral("Pune");
    d.doctorType = QStringLiteral("Consultant");
    d.specialist = QStringLiteral("Cardiology");
    return d;
}

class MastersData : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        tst::logIn(QStringLiteral("clerk"), {});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
};

TEST_P(MastersData, ListsAreTrimmedSortedIgnoringCaseAndHoldEachNameOnce)
{
    addWard(QStringLiteral("staff"), QStringLiteral("OPD"), 0, 1);
    addWard(QStringLiteral("General"), QStringLiteral("Ward B"), 4, 2);
    addWard(QStringLiteral("General"), QStringLiteral("Ward A"), 2, 3);
    addWard(QStringLiteral("staff "), QStringLiteral("Night OPD"), 0, 7);  // one category once trimmed
    addWard(QStringLiteral("General"), QStringLiteral("Casualty"), 0, 4);
    addWard(QStringLiteral("CASH"), QStringLiteral("Ward A"), 6, 5);
    exec(QStringLiteral("insert into WardM values ('F', 'Zem', 6, 'Old', 'W', 'Gone', 1, 0, 0, 0, 0, 0, 0, ?, 'old')"),
         {QDate(2026, 1, 5)});
    ASSERT_TRUE(masters::saveDoctor(*db::OpenScope(db::D().R()), doctor(QStringLiteral("dr Iyer"), QStringLiteral("D2"))));
    ASSERT_TRUE(masters::saveDoctor(*db::OpenScope(db::D().R()), doctor(QStringLiteral("Dr Rao"), QStringLiteral("D1"))));

    db::OpenScope r(db::D().R());
    EXPECT_EQ(masters::categories(*r), (QStringList{"CASH", "General", "staff"}));
    EXPECT_EQ(masters::inpatientWards(*r, QStringLiteral("General")), (QStringList{"Ward A", "Ward B"}));
    EXPECT_EQ(masters::outpatientWards(*r, QStringLiteral("General")), QStringList{"Casualty"});
    EXPECT_EQ(masters::wardNames(*r), (QStringList{"Casualty", "Night OPD", "OPD", "Ward A", "Ward B"}));
    EXPECT_EQ(masters::inpatientWardNames(*r), (QStringList{"Ward A", "Ward B"}));
    EXPECT_EQ(masters::doctorNames(*r), (QStringList{"dr Iyer", "Dr Rao"}));
    const auto rao = masters::doctorByName(*r, QStringLiteral("Dr Rao"));
    ASSERT_TRUE(rao);
    EXPECT_EQ(rao->specialist, QStringLiteral("Cardiology"));
    EXPECT_EQ(rao->doctorType, QStringLiteral("Consultant"));
    EXPECT_FALSE(masters::doctorByName(*r, QStringLiteral("Dr Gone")));
}

TEST_P(MastersData, BedsOfAPairAreLoadedPaddedOrOfferedTheWardsNumbers)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 3, 1);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 2, 2);
    addBed({1, QStringLiteral("Staff"), QStringLiteral("General"), QStringLiteral("G1"), 100, 10});
    addBed({2, QStringLiteral("Staff"), QStringLiteral("General"), QStringLiteral("G2"), 100, 10});

    db::OpenScope r(db::D().R());
    EXPECT_EQ(masters::bedMasterWards(*r, QStringLiteral("Routine")), QStringList{"General"});
    EXPECT_EQ(masters::wardBedCount(*r, QStringLiteral("Routine"), QStringLiteral("General")), QStringLiteral("3"));
    EXPECT_EQ(masters::wardBedCount(*r, QStringLiteral("Routine"), QStringLiteral("None")), QStringLiteral("0"));
    auto texts = [](const masters::PairBeds& beds) {
        QStringList out{beds.stored ? QStringLiteral("stored") : QStringLiteral("offered")};
        for (const masters::BedEntry& b : beds.rows)
            out << b.bedNo + QLatin1Char('|') + b.charges + QLatin1Char('|') + b.nursing;
        return out;
    };
    // A pair without beds is offered the numbers of the ward's other category.
    EXPECT_EQ(texts(masters::pairBeds(*r, QStringLiteral("Routine"), QStringLiteral("General"), 3)),
              (QStringList{"offered", "G1|0|0", "G2|0|0", "|0|0"}));
    // Stored beds: padded to the count, or cut to it.
    EXPECT_EQ(texts(masters::pairBeds(*r, QStringLiteral("Staff"), QStringLiteral("General"), 3)),
              (QStringList{"stored", "G1|100|10", "G2|100|10", "|0|0"}));
    EXPECT_EQ(texts(masters::pairBeds(*r, QStringLiteral("Staff"), QStringLiteral("General"), 1)), (QStringList{"stored", "G1|100|10"}));
}

TEST_P(MastersData, BedSaveKeepsOccupantsAndRefusesToDropAnOccupiedBed)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 2, 1);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 2, 2);
    addBed({1, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G1"), 100, 10, QStringLiteral("T"), QStringLiteral("T"),
            QStringLiteral("Fever")});
    addBed({2, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G2"), 100, 10});
    addBed({3, QStringLiteral("Staff"), QStringLiteral("General"), QStringLiteral("G3"), 100, 10, QStringLiteral("T"), QStringLiteral("T"),
            QStringLiteral("Cough")});
    const QString routine = QStringLiteral("Routine"), general = QStringLiteral("General");
    const auto save = [&](const std::vector<masters::BedEntry>& beds) {
        db::OpenScope r(db::D().R());
        return masters::saveBeds(*r, routine, general, beds);
    };
    const QString before = QStringLiteral("select ICode, bedNo, Occupied, Active from BedM order by ICode");
    const QStringList stored = rowsOf(before);

    EXPECT_EQ(save({{QStringLiteral("G2"), QStringLiteral("5"), QStringLiteral("1")}}),
              QStringLiteral("Bed G1 of ward General is occupied and cannot be removed. Nothing was saved."));
    EXPECT_EQ(save({{QStringLiteral("G1"), QStringLiteral("5"), QStringLiteral("1")},
                    {QStringLiteral("NUMBER-TOO-LONG"), QStringLiteral("5"), QStringLiteral("1")}})
                  .left(7),
              QStringLiteral("Row 2: "));
    EXPECT_EQ(rowsOf(before), stored);  // neither refusal wrote anything

    EXPECT_EQ(save({{QStringLiteral(" G1 "), QStringLiteral("250abc"), QStringLiteral("25")},
                    {QStringLiteral("G3"), QStringLiteral("300"), QStringLiteral("x")}}),
              QString());
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, bedNo, Occupied, trim(Ailgnment), Charges, NCharges, UserID from BedM "
                                    "where Active = 'T' and Company = 'Routine' order by ICode")),
              (QStringList{"4|G1|T|Fever|250|25|clerk", "5|G3|T|Cough|300|0|clerk"}));
}

TEST_P(MastersData, WardsOfACategoryAreSavedAndRefusedOutOfRange)
{
    addWard(QStringLiteral("Staff"), QStringLiteral("ICU"), 7, 1);
    {
        db::OpenScope r(db::D().R());
        EXPECT_EQ(masters::saveWards(*r, QStringLiteral("Routine"),
                                     {{QStringLiteral("General"), QStringLiteral("12abc"), QStringLiteral("500")},
                                      {QStringLiteral("OPD"), QStringLiteral("0"), QStringLiteral("0")}}),
                  QString());
        EXPECT_EQ(masters::saveWards(*r, QStringLiteral("Routine"),
                                     {{QStringLiteral("General"), QStringLiteral("99999999999"), QStringLiteral("0")}}),
                  QStringLiteral("Row 1: the number of beds is out of range. Nothing was saved."));
    }
    db::OpenScope r(db::D().R());
    QStringList listed;
    for (const masters::WardEntry& w : masters::categoryWards(*r, QStringLiteral("Routine ")))
        listed << w.name + QLatin1Char('|') + w.beds + QLatin1Char('|') + w.advance;
    EXPECT_EQ(listed, (QStringList{"General|12|500", "OPD|0|0"}));
    EXPECT_EQ(masters::largestBedCount(*r, QStringLiteral("ICU")).value_or(QString()), QStringLiteral("7"));
    EXPECT_FALSE(masters::largestBedCount(*r, QStringLiteral("Nowhere")));
}

TEST_P(MastersData, DepartmentsDoctorsAndFeesRoundTrip)
{
    addWard(QStringLiteral("Staff"), QStringLiteral("ICU"), 2, 1);
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 2, 2);
    db::OpenScope r(db::D().R());
    EXPECT_EQ(masters::saveDepartment(*r, {QStringLiteral("Cardiology"), QStringLiteral("C1"), QStringLiteral("Dr Rao"), 250,
                                           QStringLiteral("Doctor")}),
              QString());
    EXPECT_EQ(masters::saveDepartment(*r, {QStringLiteral("Stores"), QStringLiteral("S1"), QString(), 0, QString()}),
              QString());
    EXPECT_TRUE(masters::saveDepartment(*r, {QStringLiteral("Stores"), QStringLiteral("CODE-FAR-TOO-LONG"), QString(), 0,
                                              QString()})
                    .endsWith(QStringLiteral(". Nothing was saved.")));
    EXPECT_EQ(masters::storedDepartmentNames(*r).size(), 2);
    EXPECT_EQ(masters::departmentNames(*r), (QStringList{"Cardiology", "Stores"}));
    EXPECT_EQ(masters::doctorDepartmentNames(*r), QStringList{"Cardiology"});
    const auto cardio = masters::departmentByName(*r, QStringLiteral("Cardiology"));
    ASSERT_TRUE(cardio);
    EXPECT_EQ(cardio->code, QStringLiteral("C1"));
    EXPECT_EQ(cardio->advance.value_or(-1), 250);
    EXPECT_EQ(masters::departmentCodeUsedBy(*r, QStringLiteral("C1"), QStringLiteral("Stores")).value_or(QString()),
              QStringLiteral("Cardiology"));
    EXPECT_FALSE(masters::departmentCodeUsedBy(*r, QStringLiteral("C1"), QStringLiteral("Cardiology")));

    EXPECT_TRUE(masters::saveDoctor(*r, doctor(QStringLiteral("Dr Rao"), QStringLiteral("D1"))));
    EXPECT_FALSE(masters::saveDoctor(*r, doctor(QStringLiteral("Dr Iyer"), QStringLiteral("D1"))));  // the code is taken
    const auto rao = masters::doctorRecord(*r, QStringLiteral("Dr Rao"));
    ASSERT_TRUE(rao);
    EXPECT_EQ(rao->code, QStringLiteral("D1"));
    EXPECT_EQ(rao->city, QStringLiteral("Pune"));
    EXPECT_EQ(rao->specialist, QStringLiteral("Cardiology"));
    EXPECT_FALSE(masters::doctorRecord(*r, QStringLiteral("Dr Iyer")));
    const std::vector<masters::WardPair> pairs = masters::wardPairs(*r);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].category, QStringLiteral("Routine"));
    EXPECT_EQ(masters::saveDoctorTypeFees(*r, QStringLiteral("Consultant"), QStringLiteral("First Visit"),
                                          {{pairs[0], QStringLiteral("50"), QStringLiteral("300"), QStringLiteral("200")},
                                           {pairs[1], QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("1.5")}}),
              QString());
    const masters::DoctorTypeFees fees =
        masters::doctorTypeFees(*r, QStringLiteral("Consultant"), pairs[0].category, pairs[0].ward, QStringLiteral("First Visit"));
    EXPECT_TRUE(fees.found);
    EXPECT_EQ(fees.regAmt.value_or(-1), 50);
    EXPECT_EQ(fees.amount.value_or(-1), 300);
    EXPECT_EQ(fees.share.value_or(-1), 200);
    EXPECT_FALSE(
        masters::doctorTypeFees(*r, QStringLiteral("Consultant"), pairs[0].category, pairs[0].ward, QStringLiteral("Night Visit"))
            .found);
    EXPECT_EQ(masters::doctorTypeNames(*r), QStringList{"Consultant"});
}

TEST_ON_BOTH_ENGINES(MastersData);

}  // namespace
