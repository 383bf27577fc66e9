// The master lists and the masters' loads and saves without a window, on
// both engines: what each list offers, what a save writes, and the
// refusals that write nothing.
#include "beds_fixture.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "masters/bedm_data.h"
#include "masters/departmentm_data.h"
#include "masters/doctorm_data.h"
#include "masters/doctortype_data.h"
#include "masters/itemsm_data.h"
#include "masters/lookups.h"
#include "masters/stockitems.h"
#include "masters/wardm_data.h"

#include <functional>

using masterstest::addBed;
using masterstest::addWard;
using tst::exec;
using tst::rowsOf;

namespace {

// Fills the columns the round-trip test reads back; name and code are the parameters because that
// test saves two doctors under one code. Fields not set here keep the defaults of the record.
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
        // The base set-up comes first because it makes the database ready. The login follows with
        // an empty list of rights, so the saves in this suite succeed for a user without a single
        // right; its name, clerk, is what the bed save is later found to have written in UserID.
        tst::SchemaDbTest::SetUp();
        tst::logIn(QStringLiteral("clerk"), {});
    }
    void TearDown() override
    {
        // The session is static state that outlives the fixture object, so the user is logged out
        // here or the next test would start with this one still logged in.
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }
};

// Each master list as a screen shows it: in the order the database returns
// the rows of its statement, or sorted as a sorted list box keeps them.
TEST_P(MastersData, ListsInTheDatabasesOrderOrSortedAsAListBox)
{
    // The names are chosen so that case matters: a byte-wise order gives Bob, Yan, Zed, adam,
    // while one that ignores case puts adam first. A list that sorted when it should not, or the
    // reverse, therefore shows up.
    tst::mastersNamedApart();
    using Read = std::function<QStringList(db::Connection&, db::Listed)>;
    // Held in a variable of the test because one reader below captures it by reference and runs
    // later, inside the loop.
    const QString bob = QStringLiteral("Bob");
    // Pairs each reader with a statement that must return the same rows in the same order. The two
    // lists of one category take that category as a further argument, so lambdas bind it and give
    // them the signature of the others.
    const struct {
        const char* list;
        Read read;
        const char* statement;
    } cases[] = {
        {"categories", masters::categories, "select distinct Company from WardM where Active = 'T' order by Company"},
        {"out-patient wards",
         [](db::Connection& c, db::Listed how) { return masters::outpatientWards(c, QStringLiteral("adam"), how); },
         "select Name from WardM where Active = 'T' and Company = 'adam' and NoofBeds = 0 order by Name"},
        {"in-patient wards", [&](db::Connection& c, db::Listed how) { return masters::inpatientWards(c, bob, how); },
         "select Name from WardM where Active = 'T' and Company = 'Bob' and NoofBeds > 0 order by Name"},
        {"ward names", masters::wardNames, "select distinct Name from WardM where Active = 'T' order by Name"},
        {"in-patient ward names", masters::inpatientWardNames,
         "select distinct name from wardm where active = 'T' and noofbeds > 0 order by name"},
        {"doctors", masters::doctorNames, "select name from DoctorM where active = 'T' order by name"},
        {"departments", masters::departmentNames, "select Name from DepartmentM where Active = 'T' order by Name"},
        {"departments of doctors", masters::doctorDepartmentNames,
         "select Name from DepartmentM where Active = 'T' and Type = 'Doctor' order by Name"},
        {"doctor types", masters::doctorTypeNames, "select distinct name from doctortypeM where active = 'T' order by name"},
        {"visit types", masters::visitTypeNames, "select name from visitm where active = 'T' order by name"},
        {"stock items", masters::items::itemNames, "select Name from ItemsM where Active = 'T' order by Name"},
    };
    // The data tells the two orders apart.
    ASSERT_NE(rowsOf(QStringLiteral("select name from DoctorM where active = 'T' order by name")), tst::NamesApartSorted);
    for (const auto& c : cases) {
        // The expected order is read from the engine under test rather than written out, since two
        // engines may collate upper and lower case differently.
        const QStringList returned = rowsOf(QString::fromLatin1(c.statement));
        // The connection is opened anew in each round and given back at its end, after both
        // readings of the list.
        db::OpenScope r(db::D().R());
        EXPECT_EQ(c.read(*r, db::Listed::AsReturned), returned) << c.list;
        // One constant serves for all the cases, so the prepared data must give the same set of
        // names to each list, whatever table or condition it comes from.
        EXPECT_EQ(c.read(*r, db::Listed::Sorted), tst::NamesApartSorted) << c.list;
    }
    db::OpenScope r(db::D().R());
    // The visit form offers the visit types by their codes.
    EXPECT_EQ(masters::visitTypes(*r), (QStringList{"Zed", "adam", "Yan", "Bob"}));
    // The doctor looked up is adam; the variable is named after the specialist and type stored
    // with him, both Bob. Those differ from the doctor's own name, so a lookup returning the wrong
    // column fails here.
    const auto bobs = masters::doctorByName(*r, QStringLiteral("adam"));
    ASSERT_TRUE(bobs);
    EXPECT_EQ(bobs->specialist, QStringLiteral("Bob"));
    EXPECT_EQ(bobs->doctorType, QStringLiteral("Bob"));
    EXPECT_FALSE(masters::doctorByName(*r, QStringLiteral("Dr Gone")));
}

// A ward with beds is one with more than 0; a name stored twice is listed
// twice unless the list reads distinct names; a Null name is no entry.
TEST_P(MastersData, ListsSkipNullNamesAndWardsWithoutBeds)
{
    // Two rows with the same category and name, both with beds, make the repeat that the plain
    // list keeps and the distinct lists fold into one. The counts -1 and 0 below stand on either
    // side of the limit between the two kinds of ward.
    addWard(QStringLiteral("General"), QStringLiteral("Ward A"), 2, 1);
    addWard(QStringLiteral("General"), QStringLiteral("Ward A"), 2, 2);
    addWard(QStringLiteral("General"), QStringLiteral("Minus"), -1, 3);
    addWard(QStringLiteral("General"), QStringLiteral("Casualty"), 0, 4);
    // This row is active, in General and has 2 beds, so its Null name is the one thing that can
    // keep it out of the in-patient list.
    exec(QStringLiteral("insert into WardM values ('T', 'Zem', 5, 'General', 'W', null, 2, 0, 0, 0, 0, 0, 0, ?, 'old')"),
         {QDate(2026, 1, 5)});
    // The reverse case: a good name and 2 beds but a Null category. Ward B must appear among the
    // ward names, while the categories gain no blank entry from it.
    exec(QStringLiteral("insert into WardM values ('T', 'Zem', 6, null, 'W', 'Ward B', 2, 0, 0, 0, 0, 0, 0, ?, 'old')"),
         {QDate(2026, 1, 5)});
    // An inactive ward in a category of its own; if either list forgot the Active condition, Old
    // or Gone would appear.
    exec(QStringLiteral("insert into WardM values ('F', 'Zem', 7, 'Old', 'W', 'Gone', 1, 0, 0, 0, 0, 0, 0, ?, 'old')"),
         {QDate(2026, 1, 5)});
    // The same name goes in twice on purpose, because the doctor list does not read distinct
    // names.
    for (const char* name : {"Dr Rao", "Dr Rao"})
        exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name) values ('T', 'D', 1, ?)"),
             {QString::fromLatin1(name)});
    exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name) values ('T', 'D', 2, null)"));
    // The only department has a Null name, so the list must come back empty and not with one blank
    // entry.
    exec(QStringLiteral("insert into DepartmentM (Active, Code, ICode, Name, Type) values ('T', 'D', 1, null, 'Doctor')"));

    db::OpenScope r(db::D().R());
    const db::Listed sorted = db::Listed::Sorted;
    EXPECT_EQ(masters::categories(*r, sorted), QStringList{"General"});
    EXPECT_EQ(masters::inpatientWards(*r, QStringLiteral("General"), sorted), (QStringList{"Ward A", "Ward A"}));
    // Casualty, with 0 beds, is the only out-patient ward. Minus, with -1, is neither equal to 0
    // nor above it, so it is missing from this list and the in-patient one and turns up among the
    // plain ward names alone.
    EXPECT_EQ(masters::outpatientWards(*r, QStringLiteral("General"), sorted), QStringList{"Casualty"});
    EXPECT_EQ(masters::inpatientWardNames(*r, sorted), (QStringList{"Ward A", "Ward B"}));
    EXPECT_EQ(masters::wardNames(*r, sorted), (QStringList{"Casualty", "Minus", "Ward A", "Ward B"}));
    EXPECT_EQ(masters::doctorNames(*r, sorted), (QStringList{"Dr Rao", "Dr Rao"}));
    EXPECT_EQ(masters::departmentNames(*r, sorted), QStringList{});
}

TEST_P(MastersData, BedsOfAPairAreLoadedPaddedOrOfferedTheWardsNumbers)
{
    // General exists in two categories with different counts, 3 and 2, and only the Staff one has
    // beds. That makes it visible whether a result belongs to the pair or was borrowed from the
    // ward's other category.
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 3, 1);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 2, 2);
    addBed({1, QStringLiteral("Staff"), QStringLiteral("General"), QStringLiteral("G1"), 100, 10});
    addBed({2, QStringLiteral("Staff"), QStringLiteral("General"), QStringLiteral("G2"), 100, 10});

    db::OpenScope r(db::D().R());
    EXPECT_EQ(masters::bedMasterWards(*r, QStringLiteral("Routine")), QStringList{"General"});
    // The count comes back as text. A pair that does not exist gives "0" and not an empty text, so
    // loadedPair can turn the result into a number without a check of its own.
    EXPECT_EQ(masters::wardBedCount(*r, QStringLiteral("Routine"), QStringLiteral("General")), QStringLiteral("3"));
    EXPECT_EQ(masters::wardBedCount(*r, QStringLiteral("Routine"), QStringLiteral("None")), QStringLiteral("0"));
    // Puts the stored flag in front of the rows, so that one comparison covers both where the beds
    // came from and what they hold. A padded row without a number reads "|0|0".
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
    // The ward has two beds, but the count asked for is 1, so G2 is left out of the rows returned.
    EXPECT_EQ(texts(masters::pairBeds(*r, QStringLiteral("Staff"), QStringLiteral("General"), 1)), (QStringList{"stored", "G1|100|10"}));
}

// A pair's beds as the bed master loads them when its ward is picked.
masters::ShownPair loadedPair(db::Connection& c, const QString& category, const QString& ward)
{
    // The count has to be read before the beds, because it decides how many rows pairBeds pads or
    // cuts to.
    const QString count = masters::wardBedCount(c, category, ward);
    // Takes storedRows and not the padded or cut rows, so the picture handed to a save is the
    // stored state of the pair.
    return {count, masters::pairBeds(c, category, ward, count.toInt()).storedRows};
}

TEST_P(MastersData, BedSaveKeepsOccupantsAndRefusesToDropAnOccupiedBed)
{
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 2, 1);
    addWard(QStringLiteral("Staff"), QStringLiteral("General"), 2, 2);
    // Two beds are occupied: G1 in Routine / General with Fever, and G3 below in Staff / General
    // with Cough. The wards share a name but not a category, which the last save of this test
    // depends on.
    addBed({1, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G1"), 100, 10, QStringLiteral("T"), QStringLiteral("T"),
            QStringLiteral("Fever")});
    addBed({2, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G2"), 100, 10});
    addBed({3, QStringLiteral("Staff"), QStringLiteral("General"), QStringLiteral("G3"), 100, 10, QStringLiteral("T"), QStringLiteral("T"),
            QStringLiteral("Cough")});
    const QString routine = QStringLiteral("Routine"), general = QStringLiteral("General");
    // Loads the pair again before each save, so the state passed as shown matches the table and a
    // refusal can only come from the beds in the list.
    const auto save = [&](const std::vector<masters::BedEntry>& beds) {
        db::OpenScope r(db::D().R());
        const masters::ShownPair shown = loadedPair(*r, routine, general);
        return masters::saveBeds(*r, routine, general, beds, &shown);
    };
    // Reads inactive rows too, so a bed retired, added or renumbered by a refused save would
    // change the result.
    const QString before = QStringLiteral("select ICode, bedNo, Occupied, Active from BedM order by ICode");
    const QStringList stored = rowsOf(before);

    // The list leaves out G1, which is occupied, so the whole save is refused, including the new
    // charge for G2.
    EXPECT_EQ(save({{QStringLiteral("G2"), QStringLiteral("5"), QStringLiteral("1")}}),
              QStringLiteral("Bed G1 of ward General is occupied and cannot be removed. Nothing was saved."));
    // G1 is in the list this time, so the occupied bed is no obstacle and the 15 characters of the
    // second number are what is refused. Only the first 7 characters are compared, the part that
    // names the row.
    EXPECT_EQ(save({{QStringLiteral("G1"), QStringLiteral("5"), QStringLiteral("1")},
                    {QStringLiteral("NUMBER-TOO-LONG"), QStringLiteral("5"), QStringLiteral("1")}})
                  .left(7),
              QStringLiteral("Row 2: "));
    EXPECT_EQ(rowsOf(before), stored);  // neither refusal wrote anything

    // Three rules in one save: blanks around G1 are cut, so it still matches its occupied bed; G2
    // may be dropped because it is free; and the empty nursing charge of G3 is stored as 0.
    EXPECT_EQ(save({{QStringLiteral(" G1 "), QStringLiteral("250"), QStringLiteral("25")},
                    {QStringLiteral("G3"), QStringLiteral("300"), QString()}}),
              QString());
    // The new rows are numbered 4 and 5, after the highest number in the whole table, 3. G1 keeps
    // Fever, and G3, new to Routine, takes over the occupant and Cough of the bed with that number
    // in Staff / General.
    EXPECT_EQ(rowsOf(QStringLiteral("select ICode, bedNo, Occupied, trim(Ailgnment), Charges, NCharges, UserID from BedM "
                                    "where Active = 'T' and Company = 'Routine' order by ICode")),
              (QStringList{"4|G1|T|Fever|250|25|clerk", "5|G3|T|Cough|300|0|clerk"}));
}

// Beds retired with a ward given fewer beds are those of that ward only:
// where a site's older rows number a bed of another ward alike, that bed
// stays.
TEST_P(MastersData, BedsRetiredWithAWardAreThatWardsOnlyWhateverTheirNumbers)
{
    const QString routine = QStringLiteral("Routine"), general = QStringLiteral("General");
    addWard(routine, general, 2, 1);
    addWard(routine, QStringLiteral("ICU"), 1, 2);
    // Bed G2 of General and bed I1 of ICU both carry the number 2. Retiring by that number alone
    // would take I1 along with G2.
    addBed({1, routine, general, QStringLiteral("G1"), 100, 10});
    addBed({2, routine, general, QStringLiteral("G2"), 100, 10});
    addBed({2, routine, QStringLiteral("ICU"), QStringLiteral("I1"), 500, 50});
    {
        db::OpenScope r(db::D().R());
        const std::vector<masters::WardEntry> shown = masters::categoryWards(*r, routine);
        // General goes from 2 beds to 1 and ICU stays at 1, so exactly one ward has beds beyond
        // its new number.
        const std::vector<masters::WardEntry> wards{{general, QStringLiteral("1"), QStringLiteral("0")},
                                                    {QStringLiteral("ICU"), QStringLiteral("1"), QStringLiteral("0")}};
        // The save needs both results: the wards as they were loaded, and the beds bedsBeyond
        // found, which stand for what the user agreed to retire. Both are read before anything is
        // written.
        const std::vector<masters::BedsBeyond> agreed = masters::bedsBeyond(*r, routine, wards, &shown);
        ASSERT_EQ(agreed.size(), 1u);
        // An empty text is the sign of success throughout these saves; otherwise the text is the
        // refusal to show.
        EXPECT_EQ(masters::saveWards(*r, routine, wards, &shown, agreed), QString());
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Ward), trim(bedNo) from BedM where Active = 'T' order by 1, 2")),
              (QStringList{"General|G1", "ICU|I1"}));
}

// The ward master asks about the beds beyond a ward's number only where
// the save lowers it, as its check decides: a ward raised short of the
// beds the bed master holds back for it is saved without a question that
// would say beds are retired when none is.
TEST_P(MastersData, AWardRaisedShortOfItsStoredBedsIsNotAskedAbout)
{
    const QString routine = QStringLiteral("Routine"), general = QStringLiteral("General");
    // The ward counts 1 bed while three are stored for it, so the count and the stored beds
    // disagree from the start.
    addWard(routine, general, 1, 1);
    for (int i = 1; i <= 3; ++i)
        addBed({i, routine, general, QStringLiteral("G%1").arg(i), 100, 10});
    db::OpenScope r(db::D().R());
    const std::vector<masters::WardEntry> shown = masters::categoryWards(*r, routine);
    // From 1 to 2 is a rise, so no question is due although 3 stored beds exceed 2. From 1 to 0 is
    // a cut, and the ward then appears once, however many of its beds are affected.
    EXPECT_TRUE(masters::bedsBeyond(*r, routine, {{general, QStringLiteral("2"), QStringLiteral("0")}}, &shown).empty());
    EXPECT_EQ(masters::bedsBeyond(*r, routine, {{general, QStringLiteral("0"), QStringLiteral("0")}}, &shown).size(), 1u);
}

// A charge, fee or price a master stores is the number typed (an empty box
// is 0): a separator, a letter or a currency sign is refused with the box's
// caption and nothing is written, never stored as the number the text
// begins with ("1,500" as 1, "Rs200" as 0, "2OO" as 2). Below 0 is refused
// where it can only be a fault (a bed charge, a price); a department's -1
// means "no advance", and the fee and advance boxes take a minus too.
TEST_P(MastersData, AmountsAreStoredAsTypedOrRefusedNamingTheirBox)
{
    const QString routine = QStringLiteral("Routine"), general = QStringLiteral("General");
    addWard(routine, general, 2, 1);
    addBed({1, routine, general, QStringLiteral("G1"), 100, 10});
    addBed({2, routine, general, QStringLiteral("G2"), 200, 20});
    // Everything except the two prices is fixed and acceptable, so a refused item save can only be
    // due to the price under test.
    const auto item = [](const QString& selling, const QString& purchase) {
        masters::items::ItemEntry e;
        e.name = QStringLiteral("paracetamol");
        e.batchNo = QStringLiteral("B-17");
        e.sellingPrice = selling;
        e.purchasePrice = purchase;
        e.purchase = QStringLiteral("100");
        e.issue = QStringLiteral("0");
        e.expiry = QStringLiteral("30/06/2027");
        return e;
    };
    using Save = std::function<QString(db::Connection&, const QString&)>;
    const masters::WardPair pair{routine, general};
    // Describes each box by what its refusal must say, whether it may go below 0, a save that puts
    // the typed text in that box alone, and a query for the value stored. A new amount box is
    // covered by adding a row here.
    const struct {
        const char* box;
        const char* prefix;  // the refusal's row, where the screen has rows
        const char* caption;
        bool atLeastZero;
        Save save;
        const char* stored;  // the value saved last
    } boxes[] = {
        {"bed charge", "Row 2: ", "Bed Charges", true,
         [&](db::Connection& c, const QString& t) {
             // Each accepted save changes the stored beds, so the shown state is loaded again for
             // every call; one loaded before the loop would soon be out of date.
             const masters::ShownPair shown = loadedPair(c, routine, general);
             return masters::saveBeds(c, routine, general, {{QStringLiteral("G1"), QStringLiteral("100"), QStringLiteral("10")},
                                                            {QStringLiteral("G2"), t, QStringLiteral("20")}},
                                      &shown);
         },
         "select Charges from BedM where Active = 'T' and bedNo = 'G2'"},
        {"nursing charge", "Row 2: ", "Nursing Charge", true,
         [&](db::Connection& c, const QString& t) {
             const masters::ShownPair shown = loadedPair(c, routine, general);
             return masters::saveBeds(c, routine, general, {{QStringLiteral("G1"), QStringLiteral("100"), QStringLiteral("10")},
                                                            {QStringLiteral("G2"), QStringLiteral("200"), t}},
                                      &shown);
         },
         "select NCharges from BedM where Active = 'T' and bedNo = 'G2'"},
        {"selling price", "", "Selling Rate", true,
         [&](db::Connection& c, const QString& t) {
             // Time, user and date are passed in, so the stored row does not depend on the clock.
             return masters::items::saveItem(c, item(t, QStringLiteral("12.5")), std::nullopt, QStringLiteral("09:15:30"),
                                             QStringLiteral("clerk"), QDate(2026, 12, 14));
         },
         "select SPrice from ItemsM where Active = 'T'"},
        {"purchase price", "", "Pur. Rate", true,
         [&](db::Connection& c, const QString& t) {
             return masters::items::saveItem(c, item(QStringLiteral("42.75"), t), std::nullopt, QStringLiteral("09:15:30"),
                                             QStringLiteral("clerk"), QDate(2026, 12, 14));
         },
         "select PPrice from ItemsM where Active = 'T'"},
        {"ward advance", "Row 1: ", "Ward Advance", false,
         [&](db::Connection& c, const QString& t) {
             const std::vector<masters::WardEntry> shown = masters::categoryWards(c, routine);
             return masters::saveWards(c, routine, {{general, QStringLiteral("2"), t}}, &shown);
         },
         "select WardAdvance from WardM where Active = 'T'"},
        {"department advance", "", "Ward Advance to be collected", false,
         [&](db::Connection& c, const QString& t) {
             // On the first save no such department exists and the lookup finds none; later calls
             // pass the one stored before. Building it inside the save covers both the new and the
             // changed department.
             const masters::ShownDepartment shown{QStringLiteral("Cardiology"),
                                                  masters::departmentByName(c, QStringLiteral("Cardiology"))};
             return masters::saveDepartment(c, {QStringLiteral("Cardiology"), QStringLiteral("C1"), QString(), t,
                                                QStringLiteral("Doctor")},
                                            &shown);
         },
         "select Advance from DepartmentM where Active = 'T'"},
        {"doctor-type fee", "Row 1: ", "Amount", false,
         [&](db::Connection& c, const QString& t) {
             const QString type = QStringLiteral("Consultant"), visit = QStringLiteral("First Visit");
             masters::LoadedFees loaded{type, visit, {}};
             // The loaded fees are keyed by category and ward, and must hold the pair being saved
             // as it stands in the table now.
             loaded.pairs.insert({pair.category, pair.ward}, masters::doctorTypeFees(c, type, pair.category, pair.ward, visit));
             return masters::saveDoctorTypeFees(c, type, visit, {{pair, QStringLiteral("50"), t, QStringLiteral("200")}},
                                                loaded);
         },
         "select Amount from DoctorTypeM where Active = 'T'"},
    };
    // Takes a picture of all five tables, since a refused save must leave the neighbouring ones
    // alone too. The rows are sorted here because a select without an order may return them in any
    // order.
    const auto everything = [] {
        QStringList all;
        for (const char* table : {"BedM", "ItemsM", "WardM", "DepartmentM", "DoctorTypeM"}) {
            QStringList rows = rowsOf(QStringLiteral("select * from %1").arg(QString::fromLatin1(table)));
            rows.sort();
            all << rows;
        }
        return all;
    };
    // The currency sign is written as UTF-8 bytes in a literal of its own: joined to the digits,
    // the hex escape would read on into "50". For the same reason the texts are converted with
    // fromUtf8 below.
    const char* const refused[] = {"1,500", "Rs200", "l500", "2OO", "\xe2\x82\xb9" "50", "1 500", "12abc", "1.2.3", "-"};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        const auto save = [&](const QString& typed) {
            db::OpenScope r(db::D().R());
            return b.save(*r, typed);
        };
        // Taken as typed: the last one stays stored for the refusals below.
        for (const auto& [typed, stored] : {std::pair{"", "0"}, {"0.125", "0.125"}, {" 1500.50 ", "1500.5"}}) {
            // An empty box gives 0, 0.125 keeps all its decimals, and " 1500.50 " loses its blanks
            // and its last zero to read back as 1500.5.
            EXPECT_EQ(save(QString::fromLatin1(typed)), QString()) << typed;
            EXPECT_EQ(rowsOf(QString::fromLatin1(b.stored)), QStringList{QString::fromLatin1(stored)}) << typed;
        }
        // Taken after the accepted saves, so there is a stored value, 1500.5, that a wrongly
        // accepted text such as "1,500" would replace.
        const QStringList before = everything();
        for (const char* typed : refused) {
            const QString text = QString::fromUtf8(typed);
            EXPECT_EQ(save(text), QString::fromLatin1(b.prefix) + QString::fromLatin1(b.caption) +
                                            QStringLiteral(" must be a number as typed: \"") + text +
                                            QStringLiteral("\". Nothing was saved."));
            EXPECT_EQ(everything(), before) << typed;
        }
        // The same -1 goes to every box. Where the box has a lower limit of 0 the tables must stay
        // as they were; elsewhere it must really be stored as -1 and not quietly raised to 0.
        const QString negative = save(QStringLiteral("-1"));
        if (b.atLeastZero) {
            EXPECT_EQ(negative, QString::fromLatin1(b.prefix) + QString::fromLatin1(b.caption) +
                                    QStringLiteral(" cannot be negative: \"-1\". Nothing was saved."));
            EXPECT_EQ(everything(), before);
        } else {
            EXPECT_EQ(negative, QString());
            EXPECT_EQ(rowsOf(QString::fromLatin1(b.stored)), QStringList{"-1"});
        }
    }
}

TEST_P(MastersData, WardsOfACategoryAreSavedAndRefusedOutOfRange)
{
    addWard(QStringLiteral("Staff"), QStringLiteral("ICU"), 7, 1);
    {
        db::OpenScope r(db::D().R());
        // The number of beds is read differently from an amount: "12abc" is accepted and stored as
        // 12, as the listing below shows, where a charge would be refused.
        EXPECT_EQ(masters::saveWards(*r, QStringLiteral("Routine"),
                                     {{QStringLiteral("General"), QStringLiteral("12abc"), QStringLiteral("500")},
                                      {QStringLiteral("OPD"), QStringLiteral("0"), QStringLiteral("0")}}),
                  QString());
        // 99999999999 does not fit a 32-bit integer, whose largest value is 2147483647. The
        // refusal leaves General at the 12 beds of the save before.
        EXPECT_EQ(masters::saveWards(*r, QStringLiteral("Routine"),
                                     {{QStringLiteral("General"), QStringLiteral("99999999999"), QStringLiteral("0")}}),
                  QStringLiteral("Row 1: the number of beds is out of range. Nothing was saved."));
    }
    db::OpenScope r(db::D().R());
    QStringList listed;
    // The category is asked for with a blank at its end and must still find the wards saved under
    // Routine.
    for (const masters::WardEntry& w : masters::categoryWards(*r, QStringLiteral("Routine ")))
        listed << w.name + QLatin1Char('|') + w.beds + QLatin1Char('|') + w.advance;
    EXPECT_EQ(listed, (QStringList{"General|12|500", "OPD|0|0"}));
    // The count is text, and a ward name that is in no category gives no value at all, which is
    // different from a ward with "0" beds.
    EXPECT_EQ(masters::largestBedCount(*r, QStringLiteral("ICU")).value_or(QString()), QStringLiteral("7"));
    EXPECT_FALSE(masters::largestBedCount(*r, QStringLiteral("Nowhere")));
}

TEST_P(MastersData, DepartmentsDoctorsAndFeesRoundTrip)
{
    // The Staff ward is added first although the pairs are expected to begin with Routine, so the
    // check on pairs[0] further down cannot pass by order of insertion alone.
    addWard(QStringLiteral("Staff"), QStringLiteral("ICU"), 2, 1);
    addWard(QStringLiteral("Routine"), QStringLiteral("General"), 2, 2);
    db::OpenScope r(db::D().R());
    EXPECT_EQ(masters::saveDepartment(*r, {QStringLiteral("Cardiology"), QStringLiteral("C1"), QStringLiteral("Dr Rao"),
                                           QStringLiteral("250"), QStringLiteral("Doctor")}),
              QString());
    // Stores has no type, so it belongs in the list of all departments but not in that of doctors'
    // departments.
    EXPECT_EQ(masters::saveDepartment(*r, {QStringLiteral("Stores"), QStringLiteral("S1"), QString(), QStringLiteral("0"),
                                           QString()}),
              QString());
    // Only the end of the message is compared. That nothing was written is seen from the count of
    // 2 departments that follows.
    EXPECT_TRUE(masters::saveDepartment(*r, {QStringLiteral("Stores"), QStringLiteral("CODE-FAR-TOO-LONG"), QString(),
                                              QStringLiteral("0"), QString()})
                    .endsWith(QStringLiteral(". Nothing was saved.")));
    EXPECT_EQ(masters::storedDepartmentNames(*r).size(), 2);
    EXPECT_EQ(masters::departmentNames(*r, db::Listed::Sorted), (QStringList{"Cardiology", "Stores"}));
    EXPECT_EQ(masters::doctorDepartmentNames(*r, db::Listed::Sorted), QStringList{"Cardiology"});
    const auto cardio = masters::departmentByName(*r, QStringLiteral("Cardiology"));
    ASSERT_TRUE(cardio);
    EXPECT_EQ(cardio->code, QStringLiteral("C1"));
    // A missing advance would read as -1 here and so fail against 250. The fee checks below use
    // the same device.
    EXPECT_EQ(cardio->advance.value_or(-1), 250);
    // Asks who else holds the code. Cardiology is named when Stores asks, but nobody when
    // Cardiology itself asks, so a department can be saved again under its own code.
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
    // The second pair has an empty amount and a share with decimals, and both must be accepted in
    // the same save as the first.
    EXPECT_EQ(masters::saveDoctorTypeFees(*r, QStringLiteral("Consultant"), QStringLiteral("First Visit"),
                                          {{pairs[0], QStringLiteral("50"), QStringLiteral("300"), QStringLiteral("200")},
                                           {pairs[1], QStringLiteral("0"), QString(), QStringLiteral("1.5")}}),
              QString());
    const masters::DoctorTypeFees fees =
        masters::doctorTypeFees(*r, QStringLiteral("Consultant"), pairs[0].category, pairs[0].ward, QStringLiteral("First Visit"));
    EXPECT_TRUE(fees.found);
    EXPECT_EQ(fees.regAmt.value_or(-1), 50);
    EXPECT_EQ(fees.amount.value_or(-1), 300);
    EXPECT_EQ(fees.share.value_or(-1), 200);
    // Fees belong to one visit type: those saved for First Visit must not be found under another.
    EXPECT_FALSE(
        masters::doctorTypeFees(*r, QStringLiteral("Consultant"), pairs[0].category, pairs[0].ward, QStringLiteral("Night Visit"))
            .found);
    // The save covered two pairs under one type, and the list still names that type once.
    EXPECT_EQ(masters::doctorTypeNames(*r, db::Listed::Sorted), QStringList{"Consultant"});
}

// Creates the runs of the suite on the two engines; without it GoogleTest has no parameter to run
// these tests with.
TEST_ON_BOTH_ENGINES(MastersData);

}  // namespace
