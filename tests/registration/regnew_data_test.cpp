// The registration save without a window, on both engines.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "guard/storedsql.h"
#include "registration/patient.h"
#include "registration/regnew_data.h"

namespace {

using registration::RegistrationValues;
using tst::rowsOf;

// A complete new registration: the number is left empty, so the save gives out the next one. The
// tests copy it and change or spoil single values. Of the four special fields, the first and the
// third carry a caption and a value.
RegistrationValues asha()
{
    RegistrationValues v;
    v.name = QStringLiteral("Asha Rao");
    v.dob = QStringLiteral("17/05/1990");
    v.tob = QStringLiteral("06:30");
    v.sex = QStringLiteral("F");
    v.city = QStringLiteral("Pune");
    v.company = QStringLiteral("General");
    v.doa = QStringLiteral("14/12/2026");
    v.toa = QStringLiteral("09:15");
    v.bloodGrp = QStringLiteral("O+ve");
    v.status = QStringLiteral("T");
    v.specialShown = true;
    v.specialCaptions = {QStringLiteral("Blood Donor"), QString(), QStringLiteral("Insurer"), QString()};
    v.specialValues = {QStringLiteral("Yes"), QString(), QStringLiteral("O'Neil & Co"), QString()};
    return v;
}

class RegistrationSave : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip raised in the base SetUp ends that function alone, so it is looked for here
        // before anyone is logged in.
        if (IsSkipped())
            return;
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Patient Registration")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
};

TEST_P(RegistrationSave, NewThenRevisedPatient)
{
    EXPECT_EQ(registration::saveRegistration(R(), asha()), 1002);
    // Ward, Alive and MotherID are not set by asha(), yet the row must hold NA, T and 0.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Icode, Name, DOB, TOB, Sex, Dt, city, Company, Ward, DOA, BloodGrp, "
                                    "Alive, Status, MotherID, UserID, Dateup, timeup from RegM where Icode = 1002")),
              QStringList{"T|1002|Asha Rao|17/05/1990|06:30|F|14/12/2026|Pune|General|NA|14/12/2026|O+ve|T|T|0|clerk1|"
                          "14/12/2026|09:15:30"});
    // The row holds the four REGSPECIAL keys first, then caption and value in pairs; the second
    // and fourth pairs stay empty.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from RegSpecialD")),
              QStringList{"T|REG|1|1002|REGSPECIAL1|REGSPECIAL2|REGSPECIAL3|REGSPECIAL4|Blood Donor|Yes|||Insurer|"
                          "O'Neil & Co|||clerk1|14/12/2026|09:15:30"});

    // Revised after a load; admitted meanwhile, so the stored status stays.
    tst::exec(QStringLiteral("update RegM set Status = 'A' where Icode = 1002"));
    // These values still say status T while the stored row now says A, so the row read back tells
    // which of the two the save writes.
    RegistrationValues v = asha();
    v.number = QStringLiteral("1002");
    // Loaded as Enter in Reg No loads him.
    v.loadedPatient = 1002;
    {
        // The braces end this OpenScope before saveRegistration is handed the same R(). Both reads
        // come before the edits, so the loaded copies hold the patient as stored.
        db::OpenScope r(R());
        v.loadedRow = registration::currentPatient(*r, 1002);
        v.loadedSpecial = registration::currentSpecialFields(*r, 1002);
    }
    v.city = QStringLiteral("Mumbai");
    v.specialValues[0] = QStringLiteral("No");
    EXPECT_EQ(registration::saveRegistration(R(), v), 1002);
    // F sorts before T, so the superseded row comes first: it keeps Pune, and the current row has
    // Mumbai. Both say A although the form's values said T.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, city, Status from RegM where Icode = 1002 order by Active")),
              (QStringList{"F|Pune|A", "T|Mumbai|A"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, FSpecial1 from RegSpecialD order by Active")),
              (QStringList{"F|Yes", "T|No"}));

    db::OpenScope r(R());
    // Two rows now carry number 1002; the lookup must return the current one, with Mumbai.
    const auto p = registration::currentPatient(*r, 1002);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->city, QStringLiteral("Mumbai"));
    EXPECT_EQ(p->company, QStringLiteral("General"));
}

TEST_P(RegistrationSave, RefusalsWriteNothing)
{
    RegistrationValues v = asha();
    EXPECT_EQ(registration::saveRegistration(R(), v), 1002);
    // Taken after the one good save and compared after the last refusal, so it covers the four
    // refused saves together.
    const QStringList before = rowsOf(QStringLiteral("select * from RegM order by Icode, Active"));

    v.number = QStringLiteral("1002");  // registered, never loaded
    EXPECT_THROW(registration::saveRegistration(R(), v), registration::RegistrationRefused);
    v.number = QStringLiteral("-3");
    EXPECT_THROW(registration::saveRegistration(R(), v), registration::RegistrationRefused);
    // With the number empty again, the unfilled date mask is the one thing left to refuse.
    v.number.clear();
    v.dob = QStringLiteral("__/__/____");
    EXPECT_THROW(registration::saveRegistration(R(), v), registration::RegistrationRefused);
    // The valid date is restored, so this refusal can come only from clerk2 having no rights.
    v = asha();
    tst::logIn(QStringLiteral("clerk2"), {});
    EXPECT_THROW(registration::saveRegistration(R(), v), registration::RegistrationRefused);
    EXPECT_EQ(rowsOf(QStringLiteral("select * from RegM order by Icode, Active")), before);
    EXPECT_FALSE(R().isOpen());
}

TEST_P(RegistrationSave, NoNumberIsLeftAfterTheLargest)
{
    // 2147483647 is 2^31 - 1, the largest signed 32-bit value; the number after it would not fit.
    RegistrationValues v = asha();
    v.number = QStringLiteral("2147483647");
    EXPECT_EQ(registration::saveRegistration(R(), v), 2147483647);
    v.number.clear();
    // A try block instead of EXPECT_THROW, because the text of the refusal is checked as well.
    try {
        registration::saveRegistration(R(), v);
        ADD_FAILURE() << "a number beyond the 32-bit range was taken";
    } catch (const registration::RegistrationRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No new Reg No is left: the highest in use is 2147483647."));
    }
    // The seed row is marked S and so is not counted; the 1 is the patient saved under the largest
    // number.
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from RegM where Active = 'T'")).toInt(), 1);
}

// A report's statement line may mark rows (the columns of a register row
// other than its number are its to change): a patient whose rows are all
// marked superseded keeps his number, and the next patient takes the one
// after it, so that his visit stays his.
TEST_P(RegistrationSave, AMarkAStoredStatementSetsGivesNoPatientAnotherPatientsNumber)
{
    EXPECT_EQ(registration::saveRegistration(R(), asha()), 1002);
    tst::exec(QStringLiteral("insert into RegD (Active, code, ICode, RFIcode) values ('T', 'REG', 1, 1002)"));
    {
        db::OpenScope r(R());
        // The highest number is 1002, so this marks the patient's single row and leaves him
        // without a current one.
        db::executeStoredChange(*r, QStringLiteral("update RegM set Active = 'F' where Icode = (select max(Icode) from RegM)"));
    }
    RegistrationValues v = asha();
    v.name = QStringLiteral("Bina Iyer");
    // If superseded rows were left out of the search for the highest number, this save would give
    // out 1002 again, and the RegD row above would then point to Bina Iyer.
    EXPECT_EQ(registration::saveRegistration(R(), v), 1003);
    EXPECT_EQ(rowsOf(QStringLiteral("select Icode, Name from RegM where Icode > 1001 order by Icode")),
              (QStringList{"1002|Asha Rao", "1003|Bina Iyer"}));
}

// The TEST_P cases above run only once the suite is instantiated, here once for each engine.
TEST_ON_BOTH_ENGINES(RegistrationSave);

TEST(AgeToDateOfBirth, YearsOf365AndAQuarterDaysRoundedHalfToEven)
{
    // A year counts 365.25 days. Age 2 is 730.5 days and goes to the even 730, 6 is 2191.5 and
    // goes to 2192, 10 is 3652.5 and goes to 3652. Ages 3 (1095.75) and 0.5 (182.625) round
    // plainly to 1096 and 183. Zero, a negative age and 9001 give an invalid date.
    const QDate today(2026, 12, 14);
    const struct {
        double age;
        int daysBack;  // -1: no date
    } cases[] = {{2, 730}, {6, 2192}, {10, 3652}, {3, 1096}, {0.5, 183}, {0, -1}, {-1, -1}, {9001, -1}};
    for (const auto& c : cases) {
        const QDate d = registration::dateOfBirthForAge(c.age, today);
        if (c.daysBack < 0)
            EXPECT_FALSE(d.isValid()) << c.age;
        else
            EXPECT_EQ(d, today.addDays(-c.daysBack)) << c.age;
    }
}

}  // namespace
