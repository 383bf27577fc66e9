// The patient search reaches its rows by the cheapest path for what was
// typed (the number range, the name's trigram index, or the chosen order's
// index walked until the list is full); whatever the path, it lists exactly
// the rows, in exactly the order, of the plain statement that uses no index
// at all. A register of 3,000 patients where one surname in seven is Menon.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/dialect.h"
#include "common/runtime.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "registration/psearch.h"
#include "registration/psearch_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace tst;
using registration::PatientFilter;
using registration::SearchPath;

namespace {

constexpr int Patients = 3000;  // numbers 1001 to 4000

class SearchPaths : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        const bool pg = engine() == Engine::PostgreSQL;
        const QString day = pg ? QStringLiteral("date '1980-01-01' + (x % 40)") : QStringLiteral("date('1980-01-01', '+' || (x % 40) || ' days')");
        const QString admitted = pg ? QStringLiteral("date '2026-01-01' + (x % 3)") : QStringLiteral("date('2026-01-01', '+' || (x % 3) || ' days')");
        // Ties in every order column, some of them null; a few names in
        // lower case, with a wildcard character, or with a letter after the
        // surname; two Zachariahs; every fiftieth patient's earlier version
        // (superseded) still in the table.
        exec(QStringLiteral(
                 "insert into RegM (Active, Code, Icode, Name, DOB, Add1, city, phone, Company, DOA, Status, MotherID) "
                 "with recursive n(x) as (select 1 union all select x + 1 from n where x < %1) "
                 "select 'T', 'REG', 1000 + x, "
                 "case when x = 1234 then 'Joseph Zachariah' when x = 2345 then 'Zachariah Joseph' when x % 97 = 0 then null when x % 50 = 3 then 'Asha menon' "
                 "when x % 50 = 4 then 'Menon_Kutty ' || x when x % 50 = 5 then 'Leela Menonette' "
                 "else 'Patient ' || x || ' ' || (case x % 7 when 0 then 'Rao' when 1 then 'Menon' when 2 then 'Nair' "
                 "when 3 then 'Pillai' when 4 then 'Iyer' when 5 then 'Das' else 'Kurian' end) end, "
                 "case when x % 13 = 0 then null else %2 end, 'House ' || (x % 100), "
                 "case x % 4 when 0 then null when 1 then 'Kochi' when 2 then 'Aluva' else 'Kochi' end, "
                 "case when x % 11 = 0 then null else '0484' || (x % 500) end, "
                 "case x % 2 when 0 then 'General' else 'Staff' end, case when x % 9 = 0 then %3 else null end, "
                 "case x % 10 when 0 then 'A' else 'T' end, 0 from n")
                 .arg(Patients)
                 .arg(day, admitted));
        exec(QStringLiteral("insert into RegM (Active, Code, Icode, Name, Add1, city, phone, Company, Status, MotherID) "
                            "select 'F', 'REG', Icode, 'Old Menon', Add1, city, phone, Company, 'T', 0 from RegM where Icode % 50 = 0"));
        exec(QStringLiteral("analyze"));
    }

    // The patient numbers the search lists, in its order.
    std::pair<QStringList, bool> listed(const PatientFilter& f)
    {
        db::OpenScope r(R());
        const registration::PatientSearchResult res = registration::searchPatients(*r, f, QDate(2026, 12, 14));
        QStringList out;
        for (const auto& p : res.patients)
            out << p.icode;
        return {out, res.cut};
    }

    SearchPath path(const PatientFilter& f) { return plan(f).path; }

    registration::SearchPlan plan(const PatientFilter& f)
    {
        db::OpenScope r(R());
        return registration::planPatientSearch(*r, f);
    }

    // The same search as one plain statement that no index serves, written
    // out here: LIKE on the name without its padding, the order's column
    // (a value not known last) and then the number.
    std::pair<QStringList, bool> plain(const PatientFilter& f)
    {
        static const QStringList columns{"Icode", "Name", "DOB", "Add1", "city", "Company", "DOA", "phone"};
        QString sql = QStringLiteral("select Icode from RegM where Active = 'T'");
        QVariantList params;
        if (f.byRange) {
            sql += QStringLiteral(" and Icode between ? and ?");
            params << rt::val(f.fromText) << rt::val(f.toText);
        }
        const auto like = [&](bool on, const char* column, const QString& text) {
            if (!on)
                return;
            sql += QStringLiteral(" and %1 like ?").arg(QLatin1String(column));
            params << QLatin1Char('%') + text.trimmed() + QLatin1Char('%');
        };
        like(f.byName, engine() == Engine::PostgreSQL ? "Name::text" : "Name", f.name);
        like(f.byPhone, "phone", f.phone);
        like(f.byAddress, "Add1", f.address);
        like(f.byCompany, "Company", f.company);
        sql += QStringLiteral(" order by %1 nulls last, Icode").arg(columns[registration::orderChoices().indexOf(f.orderBy)]);
        db::OpenScope r(R());
        db::Recordset rs = r->execute(sql, params);
        QStringList out;
        for (; !rs.eof() && out.size() < registration::MaxListed; rs.next())
            out << rt::plainNumber(rs.number(0));
        return {out, rs.rowCount() > registration::MaxListed};
    }
};

PatientFilter search(const char* from, const char* to, const char* name = nullptr)
{
    PatientFilter f;
    f.byRange = from != nullptr;
    f.fromText = QString::fromLatin1(from ? from : "");
    f.toText = QString::fromLatin1(to ? to : "");
    f.byName = name != nullptr;
    f.name = QString::fromLatin1(name ? name : "");
    return f;
}

TEST_P(SearchPaths, EveryPathListsThePlainStatementsRowsInItsOrder)
{
    struct Case {
        const char* what;
        PatientFilter filter;
        SearchPath path;  // the path the search takes
        int atLeast;      // rows the plain statement finds, at least
        std::optional<SearchPath> pgPath = std::nullopt;  // where PostgreSQL goes another way
        QString drivenBy = QStringLiteral("Name");         // the column whose index drives a trigram path
    };
    std::vector<Case> cases = {
        {"the default range", search("3800", "4000"), SearchPath::Range, 150},
        {"a range and a common name", search("3800", "4000", "Menon"), SearchPath::Range, 25},
        {"one number", search("2500", "2500"), SearchPath::Range, 1},
        {"a range beyond the register", search("5000", "6000"), SearchPath::Range, 0},
        {"a range wider than the register", search("0", "99999"), SearchPath::Walk, 2900},
        {"a wide range and a common name", search("0", "99999", "Menon"), SearchPath::Walk, 400},
        {"a wide range and a rare name", search("0", "99999", "Zachariah"), SearchPath::Trigram, 1},
        // The index names both Zachariahs (2234 and 3345); the range holds one.
        {"a range and a rare name", search("3000", "4000", "Zachariah"), SearchPath::Trigram, 1},
        {"a rare name", search(nullptr, nullptr, "  Zachariah "), SearchPath::Trigram, 1},
        {"a common name", search(nullptr, nullptr, "Menon"), SearchPath::Walk, 400},
        // PostgreSQL compares letter case: few names hold "menon".
        {"a common name in lower case", search(nullptr, nullptr, "menon"), SearchPath::Walk, 50, SearchPath::Trigram},
        {"a name with a wildcard inside", search(nullptr, nullptr, "Pat%Das"), SearchPath::Walk, 350},
        {"a name ending in a wildcard", search(nullptr, nullptr, "Menon_"), SearchPath::Walk, 100},
        {"a rare name with a wildcard", search(nullptr, nullptr, "Zach_riah"), SearchPath::Trigram, 2},
        // The index names both Zachariah Josephs; only one has them in this order.
        {"two rare names in order", search(nullptr, nullptr, "Joseph%Zachariah"), SearchPath::Trigram, 1},
        {"a name too short for trigrams", search(nullptr, nullptr, "Me"), SearchPath::Walk, 400},
        {"an empty name", search(nullptr, nullptr, ""), SearchPath::Walk, 2900},
        {"no filter", search(nullptr, nullptr), SearchPath::Walk, 2900},
    };
    // A phone or an address typed with a name or alone: the text whose
    // trigram index names the fewest rows drives, the others are tested.
    const auto with = [](PatientFilter f, const char* phone, const char* address) {
        f.byPhone = phone != nullptr;
        f.phone = QString::fromLatin1(phone ? phone : "");
        f.byAddress = address != nullptr;
        f.address = QString::fromLatin1(address ? address : "");
        return f;
    };
    cases.push_back({"a common name and a wide phone", with(search(nullptr, nullptr, "Menon"), "04841", nullptr), SearchPath::Walk, 30});
    cases.push_back({"a common name and a rare phone", with(search(nullptr, nullptr, "Menon"), "0484222", nullptr), SearchPath::Trigram, 1,
                     std::nullopt, "phone"});
    cases.push_back({"a rare phone", with(search(nullptr, nullptr), "0484222", nullptr), SearchPath::Trigram, 5, std::nullopt, "phone"});
    cases.push_back({"a wide phone with a wildcard", with(search(nullptr, nullptr), "04842_2", nullptr), SearchPath::Walk, 50});
    // PostgreSQL tests the phone with its padding blanks, which the "_"
    // takes; its index holds the phone without them.
    cases.push_back({"a rare phone ending in a wildcard", with(search(nullptr, nullptr), "0484222_", nullptr), SearchPath::Trigram, 0,
                     SearchPath::Walk, "phone"});
    cases.push_back({"a phone too short for trigrams", with(search(nullptr, nullptr), "22", nullptr), SearchPath::Walk, 50});
    cases.push_back({"a rare name and a phone", with(search(nullptr, nullptr, "Zachariah"), "0484", nullptr), SearchPath::Trigram, 2});
    // Six phones end in 234: two Zachariahs name fewer rows, 111 names
    // beginning "Patient 17" more.
    cases.push_back({"a rarer name and a rare phone", with(search(nullptr, nullptr, "Zachariah"), "0484234", nullptr), SearchPath::Trigram, 1});
    cases.push_back({"a rare name and a rarer phone", with(search(nullptr, nullptr, "Patient 17"), "0484234", nullptr), SearchPath::Trigram,
                     1, std::nullopt, "phone"});
    cases.push_back({"a rare name and an address", with(search(nullptr, nullptr, "Zachariah"), nullptr, "House 34"), SearchPath::Trigram, 1});
    cases.push_back({"a common name and a rare address", with(search(nullptr, nullptr, "Menon"), nullptr, "House 67"), SearchPath::Trigram, 3,
                     std::nullopt, "Add1"});
    cases.push_back({"a rare address", with(search(nullptr, nullptr), nullptr, "use 67"), SearchPath::Trigram, 25, std::nullopt, "Add1"});
    cases.push_back({"a wide address", with(search(nullptr, nullptr), nullptr, "House"), SearchPath::Walk, 2900});
    cases.push_back({"a name, a phone and an address",
                     with(search(nullptr, nullptr, "Patient"), "0484", "House 67"), SearchPath::Trigram, 25, std::nullopt, "Add1"});
    cases.push_back({"a range, a name and a rare phone", with(search("1001", "2500", "Menon"), "0484222", nullptr), SearchPath::Trigram, 1,
                     std::nullopt, "phone"});
    PatientFilter company = search("1001", "1500", "Das");
    company.byCompany = true;
    company.company = QStringLiteral("Staff");
    cases.push_back({"a range, a name and a category", company, SearchPath::Range, 20});

    for (const Case& c : cases) {
        for (const QString& order : registration::orderChoices()) {
            SCOPED_TRACE(std::string(c.what) + ", by " + order.toStdString());
            PatientFilter f = c.filter;
            f.orderBy = order;
            const registration::SearchPlan p = plan(f);
            EXPECT_EQ(p.path, engine() == Engine::PostgreSQL ? c.pgPath.value_or(c.path) : c.path);
            // The text whose index names the fewest rows drives the trigram path.
            if (p.path == SearchPath::Trigram) {
                EXPECT_EQ(p.lookup.value().column, c.drivenBy);
            }
            const auto [rows, cut] = listed(f);
            const auto [expected, expectedCut] = plain(f);
            EXPECT_GE(expected.size(), c.atLeast);
            EXPECT_EQ(rows, expected);
            EXPECT_FALSE(cut);
            EXPECT_FALSE(expectedCut);
        }
    }
}

// A surname that every patient of a register larger than one list carries,
// searched from the screen in each order: the walk stops with the list full,
// the grid holds the plain statement's first 32,767 rows in its order, and
// the clerk is told that the list was cut.
// A search run again and again is planned for its values each time: the
// server's generic plan for a statement kept prepared, which it turns to
// after a few runs, guesses how many rows a typed name matches.
TEST_P(SearchPaths, RepeatedSearchesArePlannedForTheirValues)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite plans each statement as it is prepared";
    db::D().R().disconnect();
    for (const QString& order : registration::orderChoices()) {
        PatientFilter f = search(nullptr, nullptr, "Menon");
        f.orderBy = order;
        for (int i = 0; i < 10; ++i)
            listed(f);
    }
    db::OpenScope r(R());
    db::Recordset rs = r->execute(QStringLiteral("select count(*), coalesce(sum(custom_plans), 0), coalesce(sum(generic_plans), 0) "
                                                 "from pg_prepared_statements where statement like ?"),
                                  {QStringLiteral("%from RegM where Active%")});
    EXPECT_GE(rs.number(0), 8);       // the eight orders' statements, kept prepared
    EXPECT_GE(rs.number(1), 80);      // each run planned for its values
    EXPECT_EQ(rs.number(2), 0);
}

TEST_P(SearchPaths, ACommonNameIsListedUpToTheCutInThePlainOrder)
{
    exec(QStringLiteral("insert into RegM (Active, Code, Icode, Name, city, MotherID) "
                        "with recursive n(x) as (select 1 union all select x + 1 from n where x < 33000) "
                        "select 'T', 'REG', 10000 + x, 'Menon ' || (x % 1000), case x % 3 when 0 then 'Kochi' else 'Aluva' end, 0 "
                        "from n"));
    exec(QStringLiteral("analyze"));
    ui::forms().add<registration::PSearch>(QStringLiteral("PSearch"));
    auto* s = dynamic_cast<registration::PSearch*>(ui::forms().show(QStringLiteral("PSearch")));
    ASSERT_NE(s, nullptr);
    QTest::mouseClick(s->CVisit, Qt::LeftButton);
    QTest::mouseClick(s->CName, Qt::LeftButton);
    s->FName->setFocus();
    QTest::keyClicks(s->FName, QStringLiteral("Menon"));
    for (const QString& order : registration::orderChoices()) {
        SCOPED_TRACE(order.toStdString());
        s->FOrderBy->setCurrentText(order);
        ui::script::clearShown();
        QTest::mouseClick(s->BSearch, Qt::LeftButton);

        PatientFilter f = search(nullptr, nullptr, "Menon");
        f.orderBy = order;
        EXPECT_EQ(path(f), SearchPath::Walk);
        const auto [expected, expectedCut] = plain(f);
        EXPECT_TRUE(expectedCut);
        ASSERT_EQ(s->LDetails->rows(), registration::MaxListed + 1);
        QStringList rows;
        for (int r = 1; r < s->LDetails->rows(); ++r)
            rows << s->LDetails->textMatrix(r, 1);
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("More than 32767 patients match: only the first 32767 are listed. "
                                                                  "Narrow the search to see the others.")});
    }
}

}  // namespace

TEST_ON_BOTH_ENGINES(SearchPaths);
