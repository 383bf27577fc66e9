/*
 * Writes test rows straight into the tables. Most seeds build their insert through one template,
 * which joins the fixed columns with those optional ones the test has set. A seed with a
 * connection parameter writes on the caller's connection, and its short overload runs the same
 * code on R. admit builds on episode and stay and also updates the patient's and the bed's rows,
 * so these have to be seeded before it. The statements of mastersNamedApart name no columns and
 * therefore depend on the column order of the tables.
 */
#include "support/seeds.h"

#include "common/db/dataenv.h"

#include <QDate>

#include <QStringList>

#include <span>
#include <utility>

namespace tst {

namespace {

// The optional columns of a seed: each column's name and its member.
template <class Seed>
using Optional = std::pair<const char*, std::optional<QVariant> Seed::*>;

// Inserts one row: the columns always written (named in one text, each
// after ", ") with their values, then each optional column the seed sets.
template <class Seed>
void insert(db::Connection& c, const char* table, const char* always, QVariantList values, const Seed& seed,
            std::span<const Optional<Seed>> optional)
{
    // Names and values are paired by position alone, so `values` must come in with one value for
    // each name in `always`, in the same order. The loop below then extends both lists together.
    QStringList columns = QString::fromLatin1(always).split(QStringLiteral(", "));
    for (const auto& [column, member] : optional) {
        // Asks whether the member is set, not whether its value is null: QVariant() still adds the
        // column and binds a null.
        if (const std::optional<QVariant>& value = seed.*member) {
            columns << QString::fromLatin1(column);
            values << *value;
        }
    }
    // Made after the loop, so that optional columns get their mark too. A patient with only sex
    // set has the columns Active, Code, Icode, Name and Sex, hence five marks.
    const QStringList marks(columns.size(), QStringLiteral("?"));
    const QString list = QStringLiteral(", ");
    c.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(QLatin1String(table), columns.join(list), marks.join(list)),
              values);
}

// Runs a seed on R, opened for it alone.
template <class Seed>
void onR(void (*seed)(db::Connection&, const Seed&), const Seed& s)
{
    db::OpenScope r(db::D().R());
    seed(*r, s);
}

}  // namespace

void patient(const Patient& p)
{
    // A new optional member of Patient needs its pair here. Without one the code still compiles,
    // but a value set by a test never reaches the row.
    static const Optional<Patient> optional[] = {
        {"DOB", &Patient::dob},         {"TOB", &Patient::tob},          {"Sex", &Patient::sex},
        {"Add1", &Patient::add1},       {"Add2", &Patient::add2},        {"city", &Patient::city},
        {"pin", &Patient::pin},         {"phone", &Patient::phone},      {"Company", &Patient::company},
        {"Ward", &Patient::ward},       {"Ailgment", &Patient::ailment}, {"Status", &Patient::status},
        {"MotherID", &Patient::mother}, {"Dt", &Patient::dt},            {"Religion", &Patient::religion},
        {"Nation", &Patient::nation},   {"Income", &Patient::income},    {"Occupation", &Patient::occupation},
        {"DOA", &Patient::doa},         {"TOA", &Patient::toa},          {"KinName", &Patient::kinName},
        {"KinAdd1", &Patient::kinAdd1}, {"KinAdd2", &Patient::kinAdd2},  {"BloodGrp", &Patient::bloodGroup},
        {"Alive", &Patient::alive},     {"UserID", &Patient::userId},    {"Dateup", &Patient::dateUp},
        {"timeup", &Patient::timeUp},
    };
    db::OpenScope r(db::D().R());
    insert<Patient>(*r, "RegM", "Active, Code, Icode, Name", {p.active, p.code, p.icode, p.name}, p, optional);
}

void episode(db::Connection& c, const Episode& e)
{
    static const Optional<Episode> optional[] = {
        {"Name", &Episode::name},           {"DOA", &Episode::doa},
        {"TOA", &Episode::toa},             {"DOD", &Episode::dod},
        {"TOD", &Episode::tod},             {"Amount", &Episode::amount},
        {"AmountRecvd", &Episode::paid},    {"Company", &Episode::company},
        {"Ward", &Episode::ward},           {"Bed", &Episode::bed},
        {"Status", &Episode::status},       {"Ailgment", &Episode::ailment},
        {"Pstatus", &Episode::pstatus},     {"MotherCal", &Episode::motherCal},
        {"MotherICode", &Episode::mother},  {"Age", &Episode::age},
        {"Doctor", &Episode::doctor},       {"Department", &Episode::department},
    };
    // RFIcode takes the patient's number, the same one by which admit finds the RegM row.
    insert<Episode>(c, "RegD", "Active, code, ICode, RFIcode", {e.active, e.code, e.icode, e.patient}, e, optional);
}

// The parameter type of onR picks the overload that takes a connection, so this does not call
// itself.
void episode(const Episode& e) { onR<Episode>(episode, e); }

void stay(db::Connection& c, const Stay& s)
{
    static const Optional<Stay> optional[] = {
        {"Name", &Stay::name},         {"Company", &Stay::company},   {"Ward", &Stay::ward},
        {"Bedno", &Stay::bed},         {"DOA", &Stay::doa},           {"TOA", &Stay::toa},
        {"DOD", &Stay::dod},           {"TOD", &Stay::tod},           {"NoofDays", &Stay::days},
        {"Status", &Stay::status},     {"Charges", &Stay::charges},   {"NCharges", &Stay::nCharges},
        {"Others", &Stay::others},     {"NNoofdays", &Stay::nDays},   {"MotherICode", &Stay::mother},
    };
    insert<Stay>(c, "IPPatientD", "Active, Code, ICode, RFIcode, RDICode",
                 {s.active, s.code, s.icode, s.patient, s.episode}, s, optional);
}

void stay(const Stay& s) { onR<Stay>(stay, s); }

// Writes the episode, marks the patient and the bed, then writes the stay, all on the caller's
// connection. The two updates insert nothing: without an active RegM or BedM row that matches,
// they change no row.
void admit(db::Connection& c, const Admission& a)
{
    // Works on a copy, since the defaults filled in here must also be seen by the steps below
    // while the caller's admission stays as it was. A status set to an explicit null counts as set
    // and is kept.
    Episode e = a.episode;
    e.status = e.status.value_or(QStringLiteral("A"));
    e.pstatus = e.pstatus.value_or(QStringLiteral("IP"));
    episode(c, e);
    c.execute(QStringLiteral("update RegM set Status = 'A' where Active = 'T' and Icode = ?"), {e.patient});
    if (e.bed) {
        // The set clause grows only by what the episode names, so a bed keeps its old ailment or
        // department otherwise. Each value is added along with its mark, and ward and bed number
        // come last, as in the where clause.
        QString set = QStringLiteral("Occupied = 'T'");
        QVariantList values;
        if (e.ailment) {
            set += QStringLiteral(", Ailgnment = ?");
            values << *e.ailment;
        }
        if (e.department) {
            set += QStringLiteral(", Dept = ?");
            values << *e.department;
        }
        // An episode with a bed but no ward binds a null here. In SQL a comparison with null is
        // never true, so no bed is marked then.
        c.execute(QStringLiteral("update BedM set %1 where Active = 'T' and Ward = ? and bedNo = ?").arg(set),
                  values << e.ward.value_or(QVariant()) << *e.bed);
    }

    // Pairs each stay member with the episode member it falls back on. Admission time is not among
    // them: a test that wants TOA in the stay sets it there.
    static const std::pair<std::optional<QVariant> Stay::*, std::optional<QVariant> Episode::*> repeated[] = {
        {&Stay::name, &Episode::name}, {&Stay::company, &Episode::company}, {&Stay::ward, &Episode::ward},
        {&Stay::bed, &Episode::bed},   {&Stay::doa, &Episode::doa},         {&Stay::mother, &Episode::mother},
    };
    Stay s = a.stay;
    // These two links are overwritten whatever the test put in the stay, so the stay cannot point
    // at another episode.
    s.patient = e.patient;
    s.episode = e.icode;
    for (const auto& [own, from] : repeated) {
        // The stay's own value wins. With ward "A" in the episode and "B" in the stay, the stay
        // row gets "B"; if neither is set, the column is left out.
        if (!(s.*own))
            s.*own = e.*from;
    }
    s.status = s.status.value_or(QStringLiteral("ADMITTED"));
    stay(c, s);
}

void admit(const Admission& a) { onR<Admission>(admit, a); }

void bed(const Bed& b)
{
    static const Optional<Bed> optional[] = {
        {"RoomNo", &Bed::roomNo}, {"Advance", &Bed::advance}, {"UserID", &Bed::userId}, {"DateUp", &Bed::dateUp}};
    db::OpenScope r(db::D().R());
    // Ailment and department are written even when the test names none, unlike the optional
    // columns, and admit may replace them later.
    insert<Bed>(*r, "BedM",
                "Active, Code, ICode, bedNo, Company, Ward, Ailgnment, Dept, Occupied, Charges, NCharges, Others",
                {b.active, b.code, b.icode, b.bedNo, b.company, b.ward, b.ailment, b.dept, b.occupied, b.charges,
                 b.nCharges, b.others},
                b, optional);
}

void serviceBill(const ServiceBill& b)
{
    db::OpenScope r(db::D().R());
    // The receipt number serves as ICode too, in the header and in its lines. The empty list at
    // the end says that a header has no optional columns.
    insert<ServiceBill>(*r, "LabServiceM",
                        "Active, Code, ICode, Receiptno, Fout, RFCode, RDICode, name, age, sex, doctor",
                        {QStringLiteral("T"), b.code, b.receiptNo, b.receiptNo, 0, b.patient, b.episode, b.name, b.age,
                         b.sex, b.doctor},
                        b, {});
    static const Optional<ServiceBillLine> optional[] = {{"dateup", &ServiceBillLine::dateUp}};
    // Lines are numbered from 1 in the order the test gives them.
    int slno = 0;
    for (const ServiceBillLine& l : b.lines) {
        // The quantity is fixed at 1, so the rate is also the amount: a line at rate 50 is written
        // with amount 50.
        insert<ServiceBillLine>(*r, "LabServD1",
                                "Active, Code, ICode, Receiptno, slno, particular, PrintName, Doctor, qty, rate, "
                                "amount, type",
                                {QStringLiteral("T"), b.code, b.receiptNo, b.receiptNo, ++slno, l.particular,
                                 l.printName.isEmpty() ? l.particular : l.printName,
                                 l.doctor.isEmpty() ? b.doctor : l.doctor, 1, l.rate, l.rate, l.type},
                                l, optional);
    }
}

// The order of writing matches neither of the two orders to be told apart, so a list that merely
// shows rows as they were inserted differs from both.
const QStringList NamesApart = {QStringLiteral("Zed"), QStringLiteral("adam"), QStringLiteral(" Yan"),
                                 QStringLiteral("Bob")};
// Has to hold the same names as NamesApart; change both together.
const QStringList NamesApartSorted = {QStringLiteral("adam"), QStringLiteral("Bob"), QStringLiteral("Yan"),
                                       QStringLiteral("Zed")};

void mastersNamedApart()
{
    db::OpenScope r(db::D().R());
    const QDate day(2026, 1, 5);
    const QString bob = QStringLiteral("Bob");
    // Must run before the loop, which adds the new visit types as active rows; afterwards it would
    // retire those as well.
    r->execute(QStringLiteral("update VisitM set Active = 'F'"));
    int i = 0;
    for (const QString& name : NamesApart) {
        ++i;
        // Starts again for each ward name, so the number follows the category: ward "Zed" gets 0
        // in category "Zed", 1 in "adam", 2 in " Yan" and 3 in "Bob". The two loops write 16 rows.
        int ward = 0;
        for (const QString& category : NamesApart)
            r->execute(QStringLiteral("insert into WardM values ('T', 'Zem', ?, ?, 'W', ?, ?, 0, 0, 0, 0, 0, 0, ?, 'old')"),
                       {ward++, category, name, category == QLatin1String("adam") ? 0 : 2, day});
        // Only the name changes the sort order here; type and department are "Bob" in all four
        // rows, so a choice of "Bob" finds every doctor.
        r->execute(QStringLiteral("insert into DoctorM values ('T', 'D', ?, ?, '', '', '', '', '', '', '', '', '', '', "
                                  "'', ?, ?, '', ?)"),
                   {i, name, bob, bob, day});
        r->execute(QStringLiteral("insert into DepartmentM values ('T', 'D', ?, ?, '', '', 0, 0, 'Doctor', ?)"),
                   {i, name, day});
        r->execute(QStringLiteral("insert into DoctorTypeM values ('T', 'INS', ?, ?, ?, ?, ?, 0, 100, 50, 'old', ?)"),
                   {i, name, bob, bob, name, day});
        r->execute(QStringLiteral("insert into VisitM values ('T', 'V', ?, ?)"), {i, name});
        r->execute(QStringLiteral("insert into ItemsM values ('T', 'I', 1, ?, 'B1', 5, 4, 100, 0, ?, 'Nos', 'Tab', 'old', ?)"),
                   {name, QDate(2027, 6, 30), day});
        // Both tables take the same row layout. The table name is put into the text because a
        // parameter can stand only for a value.
        for (const char* tariff : {"ServiceM", "LabM1"})
            r->execute(QStringLiteral("insert into %1 values ('T', 'INS', 1, ?, ?, ?, ?, 10, 'old', ?)")
                           .arg(QLatin1String(tariff)),
                       {bob, bob, name, name, day});
    }
}

}  // namespace tst
