// The one-row lookups of registration data that every patient-facing form uses.
#include "regnew_fixture.h"
#include "support/schemadb.h"
#include "support/seeds.h"

#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "registration/patient.h"
#include "schema/tables.h"

#include <iterator>

namespace {

using registration::PatientRow;

// A register row of the form, as patient lookups see it.
void addRow(const char* active, int icode, const QString& name, const QVariant& sex, const QVariant& status,
            const QVariant& dob = QDate(1990, 5, 17))
{
    // Starts from the fixture's complete row and overwrites only these four columns. Values
    // checked later but not set here, such as the birth time 06:30 and the city Pune, come from
    // the shared helpers, so a change there shows up in these tests.
    tst::Patient p = regtest::registered(icode, name, sex, status, dob);
    p.active = QString::fromLatin1(active);
    p.kinAdd1 = QStringLiteral("12 Lake Rd");
    p.userId = QStringLiteral("clerk1");
    tst::patient(p);
}

// Parameterised by database engine: each TEST_P below runs once per engine through the
// instantiation after the last of them.
class PatientLookup : public tst::SchemaDbTest {};

TEST_P(PatientLookup, ReadsOnlyTheCurrentRowOfThatNumber)
{
    // Both rows carry number 1002 and differ in name and status as well as in the flag. The "F"
    // row goes in first, so a lookup that ignored Active and took the first row could answer "Old
    // Name".
    addRow("F", 1002, QStringLiteral("Old Name"), QStringLiteral("F"), QStringLiteral("T"));
    addRow("T", 1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("A"));
    addRow("T", 1003, QStringLiteral("Other"), QStringLiteral("M"), QStringLiteral("T"));

    db::OpenScope r(db::D().R());
    const std::optional<PatientRow> p = registration::currentPatient(*r, 1002);
    // ASSERT rather than EXPECT, because the lines below dereference the optional and must not run
    // on an empty one.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->icode, 1002);
    EXPECT_EQ(p->name, QStringLiteral("Asha Rao"));
    EXPECT_EQ(p->dob, QDate(1990, 5, 17));
    EXPECT_EQ(p->tob, QStringLiteral("06:30"));
    EXPECT_EQ(p->sex, QStringLiteral("F"));
    EXPECT_EQ(p->company, QStringLiteral("General"));  // stored with its trailing blank
    EXPECT_EQ(p->city, QStringLiteral("Pune"));
    EXPECT_EQ(p->kinAdd2, QStringLiteral("98221"));
    EXPECT_EQ(p->status, QStringLiteral("A"));
    EXPECT_TRUE(p->admitted());
    EXPECT_EQ(p->motherId, 0);
    EXPECT_EQ(p->doa, QDate(2026, 12, 1));
    EXPECT_TRUE(p->nullColumns.isEmpty());

    EXPECT_FALSE(registration::currentPatient(*r, 1001));  // the seed row is no patient
    EXPECT_FALSE(registration::currentPatient(*r, 1004));
}

TEST_P(PatientLookup, NullColumnsAreEmptyAndKnownAsNull)
{
    // The last argument has to be passed explicitly: left out, it would default to 17 May 1990
    // instead of null.
    addRow("T", 1002, QStringLiteral("Asha Rao"), QVariant(), QVariant(), QVariant());
    db::OpenScope r(db::D().R());
    const std::optional<PatientRow> p = registration::currentPatient(*r, 1002);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->sex.isEmpty());
    EXPECT_FALSE(p->dob.isValid());
    // The empty text above looks the same for a null and a blank column; only isNull tells them
    // apart. It is asked by column name, "DOB", not by the member's name.
    EXPECT_TRUE(p->isNull(QStringLiteral("Sex")));
    EXPECT_TRUE(p->isNull(QStringLiteral("Status")));
    EXPECT_TRUE(p->isNull(QStringLiteral("DOB")));
    EXPECT_FALSE(p->isNull(QStringLiteral("Name")));
    // An unknown date of birth also gives age 0, the same as a newborn's, so a caller that cares
    // must ask isNull first.
    EXPECT_EQ(p->ageOn(QDate(2026, 12, 14)), 0);
}

TEST_P(PatientLookup, SpecialFieldsOfTheCurrentRow)
{
    {
        db::OpenScope r(db::D().R());
        const db::TableDef& t = schema::table(QStringLiteral("RegSpecialD"));
        // The values are positional. After the four REGSPECIAL texts come four caption and value
        // pairs, of which the second and fourth are empty.
        const auto row = [](const char* active, const char* value) {
            return QVariantList{QString::fromLatin1(active), QStringLiteral("REG"), 1, 1002,
                                QStringLiteral("REGSPECIAL1"), QStringLiteral("REGSPECIAL2"), QStringLiteral("REGSPECIAL3"),
                                QStringLiteral("REGSPECIAL4"), QStringLiteral("Blood Donor"), QString::fromLatin1(value),
                                QString(""), QString(""), QStringLiteral("Insurer"), QStringLiteral("Acme"), QString(""),
                                QString(""), QStringLiteral("clerk1"), QDate(2026, 12, 1), QStringLiteral("10:00:00")};
        };
        db::insertRow(*r, t, tst::inColumnOrder(t, row("F", "No")));
        db::insertRow(*r, t, tst::inColumnOrder(t, row("T", "Yes")));
    }
    db::OpenScope r(db::D().R());
    const auto s = registration::currentSpecialFields(*r, 1002);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->captions[0], QStringLiteral("Blood Donor"));
    EXPECT_EQ(s->values[0], QStringLiteral("Yes"));
    // An empty pair keeps its slot, so "Insurer" stays at index 2 instead of moving up.
    EXPECT_EQ(s->captions[1], QString());
    EXPECT_EQ(s->captions[2], QStringLiteral("Insurer"));
    EXPECT_EQ(s->values[2], QStringLiteral("Acme"));
    EXPECT_FALSE(registration::currentSpecialFields(*r, 1003));
}

TEST_P(PatientLookup, DoesNotExist)
{
    db::OpenScope r(db::D().R());
    EXPECT_FALSE(registration::currentPatient(*r, 1002));
    EXPECT_FALSE(registration::currentSpecialFields(*r, 1002));
}

TEST_ON_BOTH_ENGINES(PatientLookup);

TEST(PatientNumber, TypedTextsAndTheNumbersTheyStandFor)
{
    // Blanks around the number and leading zeros are accepted, but one stray character refuses the
    // whole text: "1002abc" gives nothing, not 1002. 2147483647 is the largest 32-bit int, and one
    // more is refused rather than wrapped.
    const struct {
        const char* text;
        int number;  // 0: no patient number
    } cases[] = {
        {"1002", 1002},       {" 1002 ", 1002},      {"01002", 1002},  {"2147483647", 2147483647},
        {"", 0},              {"  ", 0},             {"0", 0},         {"abc", 0},
        {"-5", 0},            {"+5", 0},             {"10.5", 0},      {"1002.0", 0},
        {"2147483648", 0},    {"99999999999999999999", 0},             {"1e3", 0},
        {"&H10", 0},          {"1002abc", 0},        {"10 02", 0},     {"1002' or '1'='1", 0},
    };
    for (const auto& c : cases) {
        const std::optional<int> n = registration::patientNumberOf(QString::fromLatin1(c.text));
        EXPECT_EQ(n.value_or(0), c.number) << c.text;
    }
}

TEST(PatientAge, DaysOver365RoundedHalfToEven)
{
    // A fixed day keeps the expected ages independent of the clock.
    const QDate today(2026, 12, 14);
    const struct {
        int daysBack;
        int age;
    } cases[] = {{0, 0}, {182, 0}, {183, 1}, {912, 2}, {913, 3}, {40 * 365, 40}, {-400, -1}};
    // 182/365 is 0.499 and gives 0, while 183/365 is 0.501 and gives 1; 912 and 913 days straddle
    // 2.5 likewise. As 365 is odd, no whole number of days lands exactly on a half. The -400 case
    // is a birth date in the future: -1.096 rounds to -1.
    for (const auto& c : cases)
        EXPECT_EQ(registration::ageInYears(today.addDays(-c.daysBack), today), c.age) << c.daysBack;
    EXPECT_EQ(registration::ageInYears(QDate(), today), 0);
}

}  // namespace
