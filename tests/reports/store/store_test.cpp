// Saving and loading report definitions on both engines: the rows a save
// writes, the overwrite question, refusals, a failure in mid-save, the
// loader's conversions and its password gate, the section and name lists,
// and failures given back by the store without a box.
#include "store_fixture.h"

#include "common/db/dberror.h"
#include "common/password.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "reports/designer/definitionsaves.h"
#include "reports/store/documents.h"
#include "reports/store/loading.h"
#include "reports/store/saving.h"
#include "reports/store/script.h"
#include "reports/store/storedrows.h"
#include "reports/window/definitionloads.h"

using reports::LoadOutcome;
using reports::ReportDefinition;
using reports::SaveOutcome;
using storetest::insertD;
using storetest::insertM;

namespace {

// Each test starts from the base fixture's empty ReportM, ReportD and SUPwdM tables, with Master9
// as the master password. A typical test builds a definition with named(), saves it or inserts raw
// rows, then checks three things: the rows through count() or tst::rowsOf, the boxes through
// ui::script, and the definition that load() brings back.
class Store : public storetest::StoreTest {
protected:
    // Sets just the section and the name, the two fields a save insists on. The rest keeps its
    // defaults, so such a definition has no queries or list entries and saves as exactly 88
    // ReportD rows, a number several tests count on.
    static ReportDefinition named(const QString& name, const QString& section = QStringLiteral("Accounts"))
    {
        ReportDefinition d;
        d.FSection = section;
        d.FreportName = name;
        return d;
    }
    // Loads with the master password.
    static ReportDefinition load(const QString& name, LoadOutcome expected = LoadOutcome::Loaded)
    {
        ReportDefinition d;
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot stand in a function that returns one. After an unexpected outcome the caller
        // therefore still gets d and goes on with its own checks.
        EXPECT_EQ(reports::LoadDefinition(d, name, QStringLiteral("Master9")), expected);
        return d;
    }
    static int count(const QString& sql, const QVariantList& params = {}) { return tst::scalar(sql, params).toInt(); }
};

// The cut must lose nothing at a seam. With 39 x's and " from T" the first piece ends in the
// blank; were that blank trimmed on the way in or out, the query would come back as "...xfrom T".
// In the y case the seam falls inside a run of four blanks, two on either side.
TEST_P(Store, QueriesAreStoredInPiecesOf40AndComeBackUnchanged)
{
    const struct {
        QString query;
        // The number of ReportD rows expected under the key Q1: the length in characters divided
        // by 40, rounded up, so an empty query has no row. QString counts an emoji as two UTF-16
        // units, which is why 41 emojis are 82 units but 41 characters, hence 2 pieces and not 3.
        int pieces;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("s"), 1},
        {QString(40, QLatin1Char('a')), 1},
        {QString(40, QLatin1Char('a')) + QLatin1Char('b'), 2},
        {QString(80, QLatin1Char('a')) + QLatin1Char('c'), 3},
        {QString(39, QLatin1Char('x')) + QStringLiteral(" from T"), 2},  // 40th character a blank
        {QStringLiteral("select * from T  "), 1},                         // ends in two blanks
        {QString(38, QLatin1Char('y')) + QStringLiteral("  ") + QStringLiteral("  z  "), 2},
        // Forty characters as the engines count them: an emoji is one, and is never cut in halves.
        {QString(39, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral(" from T"), 2},
        {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(41), 2},
        {QString(79, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("yz"), 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("Q%1").arg(++n);
        ReportDefinition d = named(name);
        d.Q1 = c.query;
        // The suffix moves the end of the text, so Q2 is cut differently from Q1: 40 a's fit one
        // piece, while with the five added characters they need two. It also shows that an empty
        // Q1 does not disturb a Q2 that has text.
        d.Q2 = c.query + QStringLiteral(" [Id]");
        ASSERT_EQ(reports::SaveDefinition(d), SaveOutcome::Saved);
        EXPECT_EQ(count(QStringLiteral("select count(*) from ReportD where Name = ? and FldName = 'Q1'"), {name}),
                  c.pieces)
            << c.query.toStdString();
        const ReportDefinition back = load(name);
        EXPECT_EQ(back.Q1, c.query);
        EXPECT_EQ(back.Q2, d.Q2);
        // The copy the definitions' table keeps is the query's beginning, whole.
        const QString kept = tst::scalar(QStringLiteral("select Q1 from ReportM where Name = ?"), {name}).toString();
        // A cut between the two halves of an emoji would leave a lone surrogate at the end of the
        // kept text, and isValidUtf16() is false for that.
        EXPECT_TRUE(kept.isValidUtf16());
        // Compares only as far as the kept text reaches without its outer blanks, so neither the
        // column's shorter width nor blanks at its end matter. It works because none of the sample
        // queries begins with a blank.
        EXPECT_EQ(c.query.left(kept.trimmed().size()), kept.trimmed());
    }
}

TEST_P(Store, NewNameWritesEveryRowCurrentWithTheHighestIcode)
{
    // A superseded row of another report, there for its icode alone. The new report's rows are
    // expected to carry 7 as well: the highest icode is taken over as it is, not raised by one,
    // and rows with Active = 'F' count towards it.
    insertM(QStringLiteral("Older"), QStringLiteral("X"), {}, QStringLiteral("F"), 7);
    ReportDefinition d = named(QStringLiteral("Ledger"));
    d.Q1 = QString(45, QLatin1Char('q'));
    for (int i = 0; i < 12; ++i)
        d.LWidth << QString::number(i + 10);
    d.Pwd = QStringLiteral("Secret1");

    EXPECT_EQ(reports::SaveDefinition(d), SaveOutcome::Saved);
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Report Saved Successfully")});

    const QVariantList name{QStringLiteral("Ledger")};
    // A single value is stored as one row with Sl = 1 and Times = 1. Queries and lists number
    // their rows differently, so Q1 and Lwidth are left out here and checked on their own below.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ReportD where Name = ? and Sl = 1 and Times = 1 "
                                   "and FldName not in ('Q1', 'Lwidth')"),
                    name),
              88);
    // The 88 single values plus Q1 and Lwidth make 90 keys. Queries and lists left empty write no
    // row at all, so a new single-valued field changes this number and the 88s in this and other
    // tests.
    EXPECT_EQ(count(QStringLiteral("select count(distinct FldName) from ReportD where Name = ?"), name), 90);
    // List rows count Sl from 0 and repeat the length of the list in Times: entry 0 of twelve is
    // stored as 0|12|10. The key is spelled Lwidth although the member is LWidth, and the loader
    // matches the stored spelling exactly.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Sl, Times, Detail from ReportD where Name = ? and FldName = 'Lwidth' "
                                         "order by Sl"),
                          name),
              (QStringList{"0|12|10", "1|12|11", "2|12|12", "3|12|13", "4|12|14", "5|12|15", "6|12|16", "7|12|17",
                           "8|12|18", "9|12|19", "10|12|20", "11|12|21"}));
    // Query pieces also start at Sl 0, but their Times repeats the piece's own number instead of a
    // total. The 45 characters become 40 in piece 0 and 5 in piece 1.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Sl, Times, Detail from ReportD where Name = ? and FldName = 'Q1' "
                                         "order by Sl"),
                          name),
              (QStringList{"0|0|" + QString(40, QLatin1Char('q')), "1|1|qqqqq"}));
    // Counts the rows that break the rule, so 0 means that every row of the report, pieces and
    // list entries included, is current and has the same ICode, Code and RFCode.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ReportD where Name = ? and (Active <> 'T' or ICode <> 7 "
                                   "or Code <> 'REC' or RFCode <> 1)"),
                    name),
              0);
    // In ReportM the Code column holds a time of day, unlike the fixed REC in ReportD. Text1 holds
    // "T1" although this definition set no Text1: these columns receive set words, and the real
    // header text is in ReportD under TEXT1.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Active, Code, Icode, Section, DBName, L1, L6, Text1, Text5 "
                                         "from ReportM where Name = ?"),
                          name),
              QStringList{"T|09:15:30|7|Accounts|RW|L1|L6|T1|T5"});
    // The password typed into the definition is stored only as a digest, and the separate SUPwd
    // column stays blank.
    const QString pwd = tst::scalar(QStringLiteral("select pwd from ReportM where Name = ?"), name).toString();
    EXPECT_TRUE(password::isDigest(pwd));
    EXPECT_FALSE(pwd.contains(QStringLiteral("Secret1")));
    EXPECT_TRUE(tst::scalar(QStringLiteral("select SUPwd from ReportM where Name = ?"), name).toString().trimmed().isEmpty());
}

TEST_P(Store, SavingAStoredNameAsksAndCancelChangesNothing)
{
    // The blanks at the end are deliberate: the question must show the name without them, and the
    // report must load again as plain "Ledger".
    ReportDefinition d = named(QStringLiteral("Ledger  "));
    d.Text1 = QStringLiteral("first");
    ASSERT_EQ(reports::SaveDefinition(d), SaveOutcome::Saved);
    const QStringList before = storetest::everyRow();

    // The first save has already put its success box on the list; without this the comparison with
    // the one question would fail.
    ui::script::clearShown();
    // The answer has to be scripted before the save, since the question comes up inside the call.
    ui::script::answer(ui::Answer::Cancel);
    d.Text1 = QStringLiteral("second");
    EXPECT_EQ(reports::SaveDefinition(d), SaveOutcome::Cancelled);
    EXPECT_EQ(ui::script::shown(), QStringList{QStringLiteral("Report [Ledger] Already Exists Overwrite ! ")});
    EXPECT_EQ(storetest::everyRow(), before);

    ui::script::answer(ui::Answer::Ok);
    EXPECT_EQ(reports::SaveDefinition(d), SaveOutcome::Saved);
    // An overwrite deletes nothing. The first save's 88 rows stay with Active = 'F' beside 88 new
    // current ones, and ReportM likewise keeps the old row next to the new.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ReportD where Active = 'F'")), 88);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ReportD where Active = 'T'")), 88);
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Active from ReportM order by Active")), (QStringList{"F", "T"}));
    EXPECT_EQ(load(QStringLiteral("Ledger")).Text1, QStringLiteral("second"));
}

TEST_P(Store, OnlySupersededRowsStillAskAndASaveMovesTheNameToItsSection)
{
    // Three earlier traces of one name: a superseded row in section OLD, a detail row in state S,
    // and a current row in section A. The save goes to section B, so it must find the name
    // whatever the section or state.
    insertM(QStringLiteral("Bill"), QStringLiteral("OLD"), {}, QStringLiteral("F"));
    insertD(QStringLiteral("Bill"), QStringLiteral("TEXT1"), 1, QStringLiteral("gone"), QStringLiteral("S"));
    insertM(QStringLiteral("Bill"), QStringLiteral("A"));
    ui::script::answer(ui::Answer::Ok);
    EXPECT_EQ(reports::SaveDefinition(named(QStringLiteral("Bill"), QStringLiteral("B"))), SaveOutcome::Saved);
    // Only the first box is compared, as the message about the save follows it. value(0) gives an
    // empty string if no box was shown, so the test fails there instead of reading past the end.
    EXPECT_EQ(ui::script::shown().value(0), QStringLiteral("Report [Bill] Already Exists Overwrite ! "));
    // Every earlier row of the name is superseded, whatever its state.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select Active, Section from ReportM order by Active, Section")),
              (QStringList{"F|A", "F|OLD", "T|B"}));
    // The detail row started in state S, so it reaches F only if the save marks all the name's
    // rows and not just those with Active = 'T'.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ReportD where Detail = 'gone' and Active = 'F'")), 1);
}

TEST_P(Store, BlankSectionOrNameIsRefusedButBlanksAreNotEmpty)
{
    // One call lacks the section, the other the name, and both give the same outcome and text. The
    // last call of this test passes three blanks as the section and is saved: the check asks
    // whether the text is empty, without trimming it first.
    EXPECT_EQ(reports::SaveDefinition(named(QStringLiteral("R"), QString())), SaveOutcome::Blank);
    EXPECT_EQ(reports::SaveDefinition(named(QString())), SaveOutcome::Blank);
    EXPECT_EQ(ui::script::shown(), QStringList(2, QStringLiteral("Section or Report Name cannot be blank")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ReportD")), 0);
    EXPECT_EQ(reports::SaveDefinition(named(QStringLiteral("R"), QStringLiteral("   "))), SaveOutcome::Saved);
}

TEST_P(Store, ValueLongerThanItsColumnIsRefusedNamingItBeforeAnyStatement)
{
    // Each row makes one field too long and names it as the message must. List entries are counted
    // from 1 there, so the long string at index 1 is "(entry 2)". The setters are lambdas without
    // captures, which is what lets them convert to plain function pointers.
    const struct {
        const char* field;
        void (*set)(ReportDefinition&);
    } cases[] = {
        {"TEXT1", [](ReportDefinition& d) { d.Text1 = QString(255, QLatin1Char('t')); }},
        {"LMultiLine0 (entry 2)", [](ReportDefinition& d) { d.LMultiLine0 = {"a", QString(300, QLatin1Char('s'))}; }},
        {"TPageLength", [](ReportDefinition& d) { d.TPageLength = QStringLiteral("1234567"); }},
        {"FSection", [](ReportDefinition& d) { d.FSection = QString(41, QLatin1Char('s')); }},
    };
    for (const auto& c : cases) {
        ui::script::clearShown();
        ReportDefinition d = named(QStringLiteral("Wide"));
        c.set(d);
        EXPECT_EQ(reports::SaveDefinition(d), SaveOutcome::Failed) << c.field;
        EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: 524\n") + QLatin1String(c.field) +
                                                  QStringLiteral(" can hold at most")))
            << ui::script::last().toStdString();
        // No row at all, not even of fields that fit, so the lengths are checked before writing
        // starts. It also keeps the name "Wide" free, so the next round meets no overwrite
        // question.
        EXPECT_EQ(count(QStringLiteral("select count(*) from ReportD")), 0);
    }
    // Sample values are cut to the column; ReportM keeps the start of a long query.
    ReportDefinition d = named(QStringLiteral("Wide"));
    d.f1 = {QStringLiteral("Remarks")};
    // Unlike the fields above, an f2 entry that is too long does not stop the save: 300 characters
    // go in and the first 254 are stored.
    d.f2 = {QString(300, QLatin1Char('v'))};
    d.Q1 = QString(100, QLatin1Char('q'));
    EXPECT_EQ(reports::SaveDefinition(d), SaveOutcome::Saved);
    EXPECT_EQ(tst::scalar(QStringLiteral("select Detail from ReportD where FldName = 'f2'")).toString(),
              QString(254, QLatin1Char('v')));
    // ReportM has room for only 80 of the 100 characters, yet the load below returns all 100. The
    // loader takes the query from its ReportD pieces, here 40, 40 and 20, and not from this
    // shortened copy.
    EXPECT_EQ(tst::scalar(QStringLiteral("select Q1 from ReportM")).toString(), QString(80, QLatin1Char('q')));
    EXPECT_EQ(load(QStringLiteral("Wide")).Q1, d.Q1);
}

TEST_P(Store, StatementFailingInMidSaveLeavesThePreviousVersionCurrent)
{
    ReportDefinition d = named(QStringLiteral("Ledger"));
    d.Text1 = QStringLiteral("first");
    ASSERT_EQ(reports::SaveDefinition(d), SaveOutcome::Saved);
    const QStringList before = storetest::everyRow();
    // The trigger rejects one particular key, so the save breaks off partway through its detail
    // rows. SQLite takes the condition and the error in the trigger itself, while PostgreSQL needs
    // a trigger function. SQLite's raise(abort) undoes only the failing statement, so there the
    // unchanged tables depend on the save rolling back its earlier ones.
    if (engine() == tst::Engine::SQLite) {
        tst::exec(QStringLiteral("create trigger refuse before insert on ReportD when new.FldName = 'FItalic5' "
                                 "begin select raise(abort, 'refused by test'); end"));
    } else {
        tst::exec(QStringLiteral("create function refuse() returns trigger as $$ begin "
                                 "if new.FldName = 'FItalic5' then raise exception 'refused by test'; end if; "
                                 "return new; end $$ language plpgsql"));
        tst::exec(QStringLiteral("create trigger refuse before insert on ReportD for each row execute function refuse()"));
    }
    ui::script::clearShown();
    ui::script::answer(ui::Answer::Ok);
    d.Text1 = QStringLiteral("second");
    EXPECT_EQ(reports::SaveDefinition(d), SaveOutcome::Failed);
    // Exactly two boxes, the overwrite question and the error: no success message may follow a
    // failed save. ASSERT stops here if the count is wrong, before last() is examined.
    ASSERT_EQ(ui::script::shown().size(), 2);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("ERROR No.: "))) << ui::script::last().toStdString();
    EXPECT_TRUE(ui::script::last().contains(QStringLiteral("refused by test")));
    // The comparison includes Active, so it covers both halves of the work: no new row is left
    // behind, and the old rows that were to be superseded are current again.
    EXPECT_EQ(storetest::everyRow(), before);
    EXPECT_EQ(load(QStringLiteral("Ledger")).Text1, QStringLiteral("first"));
}

TEST_P(Store, LoaderConvertsKeysAsStoredAndSkipsUnknownOnes)
{
    const QString n = QStringLiteral("Raw");
    insertM(n, QStringLiteral("  Lab  "));
    // Keys are matched by exact case. The stored forms are Lwidth and TEXT1, so this row and the
    // Text1 row are passed over without an error, and the load still succeeds.
    insertD(n, QStringLiteral("LWidth"), 0, QStringLiteral("99"));  // not the stored spelling
    insertD(n, QStringLiteral("Text1"), 1, QStringLiteral("wrong case"));
    // Two rows for one single value, inserted with the higher Sl first. Rows are taken in order of
    // Sl and the last one wins, so "later" is expected; in order of insertion it would be
    // "earlier". Blanks at the end are dropped, those at the front kept.
    insertD(n, QStringLiteral("TEXT7"), 2, QStringLiteral("  later  "));
    insertD(n, QStringLiteral("TEXT7"), 1, QStringLiteral("earlier"));
    insertD(n, QStringLiteral("LeftM"), 1, QString());
    insertD(n, QStringLiteral("FSizeP3"), 1, QStringLiteral("14pt"));
    insertD(n, QStringLiteral("FBold2"), 1, QStringLiteral("1"));
    insertD(n, QStringLiteral("FItalic2"), 1, QVariant());
    for (int i = 0; i < 5; ++i)
        insertD(n, QStringLiteral("f1"), i, QStringLiteral(" Col%1 ").arg(i));
    // Out of order and with a gap at 2. The entries are sorted by Sl and packed together, so Sl 3
    // lands at index 2, and the blanks in front of each are removed.
    for (int sl : {3, 0, 1})
        insertD(n, QStringLiteral("LMultiLine0"), sl, QStringLiteral("  line %1").arg(sl));
    // Twelve entries show that Sl is sorted as a number. Sorted as text the order would be 0, 1,
    // 10, 11, 2 and so on, which would put p7 at index 9 and p9 at index 11.
    for (int sl = 11; sl >= 0; --sl)
        insertD(n, QStringLiteral("Lpara"), sl, QStringLiteral("p%1").arg(sl));
    // A query piece without a value adds nothing. The other piece keeps its two blanks at the end,
    // since blanks there may belong to the middle of a longer query.
    insertD(n, QStringLiteral("Q1"), 1, QVariant());
    insertD(n, QStringLiteral("Q1"), 0, QStringLiteral("select  "));

    ReportDefinition d = load(n);
    EXPECT_TRUE(d.LWidth.isEmpty());
    EXPECT_TRUE(d.Text1.isEmpty());
    EXPECT_EQ(d.Text7, QStringLiteral("  later"));
    // Conversions of odd details: an empty margin becomes "0", "14pt" keeps its leading number 14,
    // and a null flag reads as 0.
    EXPECT_EQ(d.LeftMargin, QStringLiteral("0"));
    EXPECT_EQ(d.FSizeP3, QStringLiteral("14"));
    EXPECT_EQ(d.FBold2, 1);
    EXPECT_EQ(d.FItalic2, 0);
    EXPECT_EQ(d.FSection, QStringLiteral("Lab"));
    EXPECT_EQ(d.TDB, QStringLiteral("DB"));
    EXPECT_EQ(d.f1, (QStringList{"Col0", "Col1", "Col2", "Col3", "Col4"}));
    EXPECT_EQ(d.LMultiLine0, (QStringList{"line 0", "line 1", "line 3"}));
    EXPECT_EQ(d.Lpara.value(9), QStringLiteral("p9"));
    EXPECT_EQ(d.Lpara.value(11), QStringLiteral("p11"));
    EXPECT_EQ(d.Q1, QStringLiteral("select  "));

    // The same name loaded twice in a row leaves the same state.
    ReportDefinition again = d;
    // Loads into a copy that is already filled. If the lists were appended to instead of replaced,
    // f1 would now have ten entries and the comparison would fail.
    EXPECT_EQ(reports::LoadDefinition(again, n, QStringLiteral("Master9")), LoadOutcome::Loaded);
    EXPECT_EQ(again, d);
}

TEST_P(Store, LoadingBAfterAReplacesTheListsAndKeepsValuesBHasNoRowFor)
{
    // A fills both kinds of field, a single value and three lists, while B has just one detail
    // row. Loading B into the same object shows the difference: lists are emptied first, but a
    // single value changes only if B has a row for it. Callers who want nothing left over from A
    // must start with a new ReportDefinition.
    ReportDefinition a = named(QStringLiteral("A"));
    a.Text7 = QStringLiteral("footer of A");
    a.LMultiLine = {QStringLiteral("Total")};
    a.LMFont = {QStringLiteral("Arial")};
    a.LMSize = {QStringLiteral("10")};
    ASSERT_EQ(reports::SaveDefinition(a), SaveOutcome::Saved);
    insertM(QStringLiteral("B"), QStringLiteral("Accounts"));
    insertD(QStringLiteral("B"), QStringLiteral("TEXT1"), 1, QStringLiteral("B's header"));

    ReportDefinition d = load(QStringLiteral("A"));
    EXPECT_EQ(reports::LoadDefinition(d, QStringLiteral("B"), QStringLiteral("Master9")), LoadOutcome::Loaded);
    EXPECT_EQ(d.Text7, QStringLiteral("footer of A"));
    EXPECT_EQ(d.Text1, QStringLiteral("B's header"));
    EXPECT_EQ(d.Check1, 0);  // as stored, not ticked by the load
    EXPECT_TRUE(d.LMultiLine.isEmpty());
    EXPECT_TRUE(d.LMFont.isEmpty());
    EXPECT_TRUE(d.LMSize.isEmpty());
}

TEST_P(Store, PasswordGateIsExactAndARefusedLoadKeepsOnlyWhatStepOneLeaves)
{
    insertM(QStringLiteral("Plain"), QStringLiteral("S"), QStringLiteral(" Secret "));
    insertM(QStringLiteral("Hashed"), QStringLiteral("S"), tst::digestOf(QStringLiteral("pw")));
    insertM(QStringLiteral("Open"), QStringLiteral("S"));
    insertD(QStringLiteral("Open"), QStringLiteral("f1"), 0, QStringLiteral("Id"));
    // A password an older installation stored as typed opens nothing, not
    // even as typed: only the master password opens that definition.
    const QString plain = reports::plainPasswordRefusal();
    const QString wrong = QStringLiteral("Incorrect Password");
    // Every pairing of stored and typed password. The refusal text depends on how the password is
    // stored, not on what was typed, and rows that open do not use it. The member is a reference
    // to plain or wrong, so both must be declared before the table and outlive it.
    const struct {
        const char* name;
        const char* typed;
        bool opens;
        const QString& refusal;
    } cases[] = {
        {"Plain", "Secret", false, plain}, {"Plain", "secret", false, plain}, {"Plain", " Secret ", false, plain},
        {"Plain", "", false, plain},       {"Plain", "Master9", true, plain}, {"Hashed", "pw", true, wrong},
        {"Hashed", "PW", false, wrong},    {"Hashed", "pw ", false, wrong},   {"Hashed", "Master9", true, wrong},
        {"Open", "", true, wrong},         {"Open", "x", false, wrong},       {"Open", "Master9", true, wrong},
        {"Plain", "master9", false, plain},
    };
    for (const auto& c : cases) {
        ui::script::clearShown();
        ReportDefinition d;
        const LoadOutcome got = reports::LoadDefinition(d, QString::fromUtf8(c.name), QString::fromUtf8(c.typed));
        EXPECT_EQ(got, c.opens ? LoadOutcome::Loaded : LoadOutcome::Refused) << c.name << " / " << c.typed;
        EXPECT_EQ(ui::script::shown(), c.opens ? QStringList() : QStringList{c.refusal}) << c.name << " / " << c.typed;
    }

    // A refused load has emptied the queries and the column lists only.
    ReportDefinition d = load(QStringLiteral("Open"));
    d.Q1 = QStringLiteral("select 1");
    d.Text7 = QStringLiteral("kept");
    d.LMultiLine0 = {QStringLiteral("kept too")};
    EXPECT_EQ(reports::LoadDefinition(d, QStringLiteral("Plain"), QStringLiteral("no")), LoadOutcome::Refused);
    EXPECT_TRUE(d.Q1.isEmpty());
    EXPECT_TRUE(d.f1.isEmpty());
    EXPECT_EQ(d.Text7, QStringLiteral("kept"));
    EXPECT_EQ(d.LMultiLine0, QStringList{QStringLiteral("kept too")});
    // The name still belongs to the last definition that loaded, although its queries and column
    // lists are gone: after a refusal the object is neither the old report nor the new one.
    EXPECT_EQ(d.FreportName, QStringLiteral("Open"));

    // Without a master password, nothing passes on its authority.
    tst::setMasterPassword(QString());
    // With no master password set, an empty typed password must not count as equal to it. Open
    // still loads in the next check because the definition itself has no password.
    EXPECT_EQ(reports::LoadDefinition(d, QStringLiteral("Plain"), QString()), LoadOutcome::Refused);
    EXPECT_EQ(reports::LoadDefinition(d, QStringLiteral("Open"), QString()), LoadOutcome::Loaded);
}

TEST_P(Store, APasswordInTheUsersOwnSettingsFileOpensNothing)
{
    insertM(QStringLiteral("Plain"), QStringLiteral("S"), QStringLiteral("Secret"));
    insertM(QStringLiteral("Hashed"), QStringLiteral("S"), tst::digestOf(QStringLiteral("pw")));
    // A clerk writes a master password of his own into his settings file.
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("Mine1"));
    // Tried on both kinds of stored password. The second check shows that the real master password
    // goes on working and is not replaced by the value in the settings file.
    for (const char* name : {"Plain", "Hashed"}) {
        ReportDefinition d;
        EXPECT_EQ(reports::LoadDefinition(d, QString::fromLatin1(name), QStringLiteral("Mine1")), LoadOutcome::Refused) << name;
        EXPECT_EQ(reports::LoadDefinition(d, QString::fromLatin1(name), QStringLiteral("Master9")), LoadOutcome::Loaded) << name;
    }
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QString());
}

TEST_P(Store, MissingNameShowsNothingAndFailuresShowTheirNumbers)
{
    ReportDefinition d;
    d.Q1 = QStringLiteral("select 1");
    EXPECT_EQ(reports::LoadDefinition(d, QStringLiteral("Nobody"), QString()), LoadOutcome::NotFound);
    EXPECT_EQ(reports::LoadDefinition(d, QString(), QString()), LoadOutcome::NotFound);
    EXPECT_TRUE(ui::script::shown().isEmpty());
    // The queries are emptied even when the name is not found, so a caller must not expect its
    // earlier query to survive a failed lookup.
    EXPECT_TRUE(d.Q1.isEmpty());

    insertM(QStringLiteral("R"), QStringLiteral("S"));
    // ReportD is dropped first, on purpose. ReportM can then still be read, which gives
    // DetailsFailed with TDB already filled; with ReportM gone the load ends earlier, as Failed
    // with a different number.
    tst::exec(QStringLiteral("drop table ReportD"));
    EXPECT_EQ(reports::LoadDefinition(d, QStringLiteral("R"), QString()), LoadOutcome::DetailsFailed);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1010: ")));
    EXPECT_EQ(d.TDB, QStringLiteral("DB"));
    tst::exec(QStringLiteral("drop table ReportM"));
    EXPECT_EQ(reports::LoadDefinition(d, QStringLiteral("R"), QString()), LoadOutcome::Failed);
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1008: ")));
    EXPECT_TRUE(reports::FillSections().isEmpty());
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1005: Switching To Manual Control. ")));
    EXPECT_TRUE(reports::ListReportNames(QStringLiteral("S"), d).isEmpty());
    EXPECT_TRUE(ui::script::last().startsWith(QStringLiteral("Detected Error 1006: ")));
    // Checks that some text follows the number, without fixing the wording, which comes from the
    // database engine.
    EXPECT_GT(ui::script::last().size(), QStringLiteral("Detected Error 1006: ").size());
}

// The store tells its callers what went wrong and leaves the telling of the
// user to the designer and the window: no box is shown from below them.
TEST_P(Store, StoreGivesFailuresBackAndShowsNothing)
{
    insertM(QStringLiteral("Plain"), QStringLiteral("S"), tst::digestOf(QStringLiteral("Mine1")));
    ReportDefinition d;
    // These are the functions that report by result, not LoadDefinition and SaveDefinition, which
    // show boxes. A refused read and a blank name come back as outcomes; database errors in the
    // write and list functions are thrown as DbError, while readDefinition returns them as an
    // outcome with a reason.
    EXPECT_EQ(reports::readDefinition(d, QStringLiteral("Plain"), QStringLiteral("no")).outcome, LoadOutcome::Refused);
    EXPECT_EQ(reports::writeDefinition(named(QString())), SaveOutcome::Blank);
    QString buffer = QStringLiteral("kept");
    // A returned value means that the import failed, here because the file does not exist. The
    // buffer must keep its earlier text in that case.
    EXPECT_TRUE(reports::importScript(out_.path() + QStringLiteral("/absent.sql"), buffer).has_value());
    EXPECT_EQ(buffer, QStringLiteral("kept"));

    tst::exec(QStringLiteral("drop table ReportD"));
    // The master password is needed to get past the gate; with a wrong one the read would end as
    // Refused and never reach the missing table.
    const reports::DefinitionRead details = reports::readDefinition(d, QStringLiteral("Plain"), QStringLiteral("Master9"));
    EXPECT_EQ(details.outcome, LoadOutcome::DetailsFailed);
    EXPECT_FALSE(details.reason.isEmpty());
    EXPECT_THROW(reports::writeDefinition(named(QStringLiteral("New"))), db::DbError);

    tst::exec(QStringLiteral("drop table ReportM"));
    const reports::DefinitionRead master = reports::readDefinition(d, QStringLiteral("Plain"), QStringLiteral("Master9"));
    EXPECT_EQ(master.outcome, LoadOutcome::Failed);
    EXPECT_FALSE(master.reason.isEmpty());
    EXPECT_THROW(reports::readSections(), db::DbError);
    EXPECT_THROW(reports::readReportNames(QStringLiteral("S")), db::DbError);
    EXPECT_THROW(reports::definitionNameStored(QStringLiteral("Plain")), db::DbError);
    // Checked once at the end, so it holds for every call above, the failing ones included.
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

TEST_P(Store, SectionAndNameListsShowCurrentDefinitionsOnly)
{
    // Two spellings of one section, with and without blanks at the end, must appear as a single
    // SYSTEM. Archive has only a superseded definition, so it must not appear at all.
    insertM(QStringLiteral("Zeta"), QStringLiteral("SYSTEM"));
    insertM(QStringLiteral("Alpha"), QStringLiteral("SYSTEM  "));
    insertM(QStringLiteral("Old"), QStringLiteral("Archive"), {}, QStringLiteral("F"));
    insertM(QStringLiteral("Beds"), QStringLiteral("  Ward"));
    QStringList sections = reports::FillSections();
    // Sorted here so that the test does not depend on the order in which FillSections returns the
    // sections.
    sections.sort();
    EXPECT_EQ(sections, (QStringList{"SYSTEM", "Ward"}));

    ReportDefinition d;
    d.FreportName = QStringLiteral("Beds");
    d.Text1 = QStringLiteral("kept");
    // The names come back in alphabetical order although Zeta was inserted first, and Alpha is
    // found although its section is stored with blanks. The call also changes d: it sets the
    // section and clears the chosen name, but leaves the other fields alone.
    EXPECT_EQ(reports::ListReportNames(QStringLiteral("SYSTEM"), d), (QStringList{"Alpha", "Zeta"}));
    EXPECT_EQ(d.FSection, QStringLiteral("SYSTEM"));
    EXPECT_TRUE(d.FreportName.isEmpty());
    EXPECT_EQ(d.Text1, QStringLiteral("kept"));
    EXPECT_EQ(reports::ListReportNames(QStringLiteral("Ward"), d), QStringList{QStringLiteral("Beds")});
    EXPECT_TRUE(reports::ListReportNames(QStringLiteral("Archive"), d).isEmpty());
    EXPECT_TRUE(ui::script::shown().isEmpty());
}

// A name stored with blanks around it is the name its list shows: loaded,
// and printed, by it on either engine.
TEST_P(Store, ANameStoredWithBlanksAroundItLoadsByTheNameItsListShows)
{
    insertM(QStringLiteral("  Reg Card "), QStringLiteral("SYSTEM"));
    // The detail row has the same blanks in its name as the ReportM row. The load must therefore
    // match the trimmed name in both tables; finding only the ReportM row would leave Q1 empty.
    insertD(QStringLiteral("  Reg Card "), QStringLiteral("Q1"), 0, QStringLiteral("select 1"));
    ReportDefinition d;
    const QStringList names = reports::ListReportNames(QStringLiteral("SYSTEM"), d);
    ASSERT_EQ(names, QStringList{"Reg Card"});
    EXPECT_EQ(reports::LoadDefinition(d, names.first(), QStringLiteral("Master9")), LoadOutcome::Loaded);
    EXPECT_EQ(d.Q1, QStringLiteral("select 1"));
    db::OpenScope r(db::D().R());
    // The lookup behind undefinedDocuments has to ignore the blanks too, or the report would load
    // by this name and yet be listed as having no definition.
    EXPECT_FALSE(reports::undefinedDocuments(*r).contains(QStringLiteral("Reg Card")));
}

// A TEST_P body runs only once its suite is instantiated with parameters. This line does that for
// Store, supplying the engine that engine() returns, so it must name the same class as the tests
// above.
TEST_ON_BOTH_ENGINES(Store);

}  // namespace
