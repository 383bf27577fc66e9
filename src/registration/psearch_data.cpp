#include "registration/psearch_data.h"

#include "common/runtime.h"
#include "registration/patient.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace registration {

const QStringList& orderChoices()
{
    static const QStringList choices{QStringLiteral("ICode"), QStringLiteral("name"), QStringLiteral("DOB"),
                                     QStringLiteral("add1"),  QStringLiteral("City"), QStringLiteral("Company"),
                                     QStringLiteral("DoA"),   QStringLiteral("Phone")};
    return choices;
}

namespace {

// The column each order choice names; the statement's order never comes
// from anything else.
QString orderColumn(const QString& choice)
{
    static const QStringList columns{QStringLiteral("Icode"), QStringLiteral("Name"), QStringLiteral("DOB"),
                                     QStringLiteral("Add1"),  QStringLiteral("city"), QStringLiteral("Company"),
                                     QStringLiteral("DOA"),   QStringLiteral("phone")};
    const qsizetype i = orderChoices().indexOf(choice);
    return columns[i < 0 ? 0 : i];
}

// A text typed into a filter, with the column it is looked for in.
struct TypedText {
    bool on;
    QString column;
    QString text;
};

std::array<TypedText, 4> typedTexts(const PatientFilter& f)
{
    return {{{f.byName, QStringLiteral("Name"), f.name},
             {f.byPhone, QStringLiteral("phone"), f.phone},
             {f.byAddress, QStringLiteral("Add1"), f.address},
             {f.byCompany, QStringLiteral("Company"), f.company}}};
}

QString containsPattern(const QString& text)
{
    return QLatin1Char('%') + text.trimmed() + QLatin1Char('%');
}

// What reaching one row costs on a path, in rows walked in order (each
// walked row is read and tested). Measured on the register of 1,000,000
// patients that bench/opvisit_bench fills: a row named by the trigram index,
// fetched and sorted, costs about ten walked rows on SQLite and thirty on
// PostgreSQL; a row of the number range, read in number order and sorted,
// about one.
struct RowCosts {
    double trigram;
    double range;
};

RowCosts rowCosts(db::Engine engine)
{
    return engine == db::Engine::PostgreSQL ? RowCosts{30, 1} : RowCosts{10, 1};
}

// The rows a typed text's index is counted up to at first.
constexpr qint64 FirstCount = 1024;

// Rows walked to fill the list when `matching` of the register's `size`
// rows pass: all of them when fewer pass than the list holds.
double walkedRows(double size, double matching)
{
    constexpr double listed = MaxListed + 1;
    return matching <= listed ? size : listed * size / matching;
}

// The number of rows at which reaching them at `cost` each costs as much as
// walking for them: beyond it the walk is cheaper.
double breakEven(double size, double cost)
{
    constexpr double listed = MaxListed + 1;
    return size / cost <= listed ? size / cost : std::sqrt(listed * size / cost);
}

}  // namespace

SearchPlan planPatientSearch(db::Connection& c, const PatientFilter& f)
{
    SearchPlan plan;
    // Numbers are handed out one after another: their span is the
    // register's size, and a range's rows are the numbers it spans.
    db::Recordset span = c.execute(QStringLiteral("select (select min(Icode) from RegM), (select max(Icode) from RegM)"));
    if (span.isNull(0) || span.isNull(1))
        return plan;  // an empty register
    const double low = span.number(0), high = span.number(1);
    const double size = std::max(1.0, high - low + 1);
    const RowCosts cost = rowCosts(c.dialect().engine);

    std::optional<double> rangeRows;
    if (f.byRange) {
        const double from = std::max(std::ceil(rt::val(f.fromText)), low);
        const double to = std::min(std::floor(rt::val(f.toText)), high);
        rangeRows = std::max(0.0, to - from + 1);
    }
    // Each typed text that a trigram index serves is counted only as far as
    // it matters: beyond the break-even the walk is cheaper, beyond the cost
    // of the range its path is, and beyond the rows of a text counted before
    // that one's index is the better way in.
    qint64 cap = qint64(std::ceil(breakEven(size, cost.trigram)));
    if (rangeRows)
        cap = std::min(cap, qint64(std::ceil(*rangeRows * cost.range / cost.trigram)));
    // Counting a common text up to the cap costs more than the search it
    // saves, so every text is first counted only up to a few rows: a rare
    // one found so bounds the counts of the others.
    for (const qint64 limit : {std::min(cap, FirstCount), cap}) {
        for (const TypedText& typed : typedTexts(f)) {
            const qint64 upTo = std::min(limit, cap);
            if (!typed.on || upTo <= 0 || !schema::trigramColumns().contains(typed.column))
                continue;
            std::optional<schema::TextLookup> found = schema::lookUpText(c, typed.column, typed.text.trimmed(), upTo);
            if (found && found->matches < upTo) {
                cap = found->matches;
                plan.lookup = std::move(found);
            }
        }
        if (plan.lookup || limit == cap)
            break;
    }
    const std::optional<double> textRows = plan.lookup ? std::optional<double>(double(plan.lookup->matches)) : std::nullopt;

    // The walk stops once the list is full: the fewer rows the filters let
    // pass, the further it reads. The narrowest filter bounds what passes.
    double best = walkedRows(size, std::min(rangeRows.value_or(size), textRows.value_or(size)));
    if (rangeRows && *rangeRows * cost.range < best) {
        best = *rangeRows * cost.range;
        plan.path = SearchPath::Range;
    }
    if (textRows && *textRows * cost.trigram < best)
        plan.path = SearchPath::Trigram;
    if (plan.path != SearchPath::Trigram)
        plan.lookup.reset();
    return plan;
}

BoundQuery patientSearchQuery(const PatientFilter& f, const db::Dialect& dialect, const SearchPlan& plan)
{
    const QString order = orderColumn(f.orderBy);
    const bool byNumber = order == QLatin1String("Icode");
    const schema::TextLookup* lookup = plan.path == SearchPath::Trigram && plan.lookup ? &*plan.lookup : nullptr;
    const SearchPath path = lookup || plan.path != SearchPath::Trigram ? plan.path : SearchPath::Walk;

    BoundQuery q;
    q.sql = QStringLiteral("select Icode, Name, DOB, Add1, city, Company, DOA, Status, phone from RegM where Active = 'T'");
    if (lookup) {
        q.sql += QStringLiteral(" and ") + lookup->condition;
        q.params << lookup->value;
    }
    if (f.byRange) {
        // The range path reads the range through its index, and so does a
        // walk in number order (from the lower bound); the other paths test
        // the range on each row they reach.
        const bool seek = path == SearchPath::Range || (path == SearchPath::Walk && byNumber);
        q.sql += QStringLiteral(" and %1 between ? and ?").arg(seek ? QStringLiteral("Icode") : dialect.unindexed(QStringLiteral("Icode")));
        q.params << rt::val(f.fromText) << rt::val(f.toText);
    }
    // Every typed text is tested on each row reached, but the one whose
    // trigram index named the rows exactly. The name is compared without
    // its padding blanks, the other columns as they are stored.
    const auto tested = [&](const TypedText& typed) {
        return typed.on && !(lookup && lookup->exact && lookup->column == typed.column);
    };
    for (const TypedText& typed : typedTexts(f)) {
        if (!tested(typed))
            continue;
        const QString pattern = containsPattern(typed.text);
        q.sql += QStringLiteral(" and ") + (typed.column == QLatin1String("Name") ? dialect.unpaddedLike(typed.column, pattern)
                                                                                 : typed.column + QStringLiteral(" like ?"));
        q.params << pattern;
    }
    // Ties in the chosen column go by number, so that every path lists the
    // same rows in the same order. Only the walk reads the order's index;
    // the range path in number order has it from the range's index.
    // A patient whose value is not known (no date of birth, no phone) comes
    // after those whose value is, on either engine: PostgreSQL's own order,
    // which SQLite's walk of the index keeps too, reading the unknown after
    // the known.
    const bool indexedOrder = path == SearchPath::Walk || (path == SearchPath::Range && byNumber);
    q.sql += QStringLiteral(" order by ") + (indexedOrder ? order : dialect.unindexed(order));
    if (!byNumber)
        q.sql += QStringLiteral(" nulls last, Icode");
    // One row more than is listed, to tell that the list was cut.
    q.sql += QStringLiteral(" limit %1").arg(MaxListed + 1);
    return q;
}

QString ageText(const QDate& dob, const QDate& today)
{
    if (!dob.isValid())
        return {};
    return QString::number(ageInYears(dob, today));
}

PatientSearchResult searchPatients(db::Connection& c, const PatientFilter& f, const QDate& today)
{
    const BoundQuery q = patientSearchQuery(f, c.dialect(), planPatientSearch(c, f));
    return listedPatients(c.execute(q.sql, q.params), today);
}

PatientSearchResult listedPatients(db::Recordset rs, const QDate& today)
{
    PatientSearchResult out;
    const int rows = rs.rowCount();
    out.cut = rows > MaxListed;
    out.patients = PatientList(std::move(rs), std::min(rows, MaxListed), today);
    return out;
}

PatientList::PatientList(db::Recordset rows, int count, const QDate& today)
    : rows_(std::move(rows)), count_(std::clamp(count, 0, rows_.rowCount())), today_(today)
{
}

void PatientList::at(int i) const
{
    rows_.moveFirst();
    rows_.move(i);
}

QString PatientList::text(int i, PatientText t) const
{
    at(i);
    switch (t) {
    case PatientText::ICode:
        return rows_.isNull(0) ? QString() : rt::plainNumber(rows_.number(0));
    case PatientText::Name:
        return rows_.textOr(1);
    case PatientText::Age:
        // A date of birth that is empty or cannot be read leaves the age empty.
        return ageText(rows_.dateOr(2), today_);
    case PatientText::Address:
        return rows_.textOr(3);
    case PatientText::City:
        return rows_.textOr(4);
    case PatientText::Company:
        return rows_.textOr(5);
    case PatientText::Admission: {
        const QDate doa = rows_.dateOr(6);
        return doa.isValid() ? rt::dateText(doa) : QString();
    }
    case PatientText::Phone:
        return rows_.textOr(8);
    }
    return {};
}

bool PatientList::admitted(int i) const
{
    at(i);
    return rows_.textOr(7) == QLatin1String("A");
}

FoundPatient PatientList::operator[](int i) const
{
    return {text(i, PatientText::ICode),   text(i, PatientText::Name),    text(i, PatientText::Age),
            text(i, PatientText::Address), text(i, PatientText::City),    text(i, PatientText::Company),
            text(i, PatientText::Admission), text(i, PatientText::Phone), admitted(i)};
}

QString highestPatientNumber(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select max(Icode) from RegM where Active = 'T'"));
    return rs.isNull(0) ? QString() : rt::plainNumber(rs.number(0));
}

}  // namespace registration
