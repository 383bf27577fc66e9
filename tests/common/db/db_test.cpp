// The data environment on both engines: the open/execute/close rules, what
// comes back from a select, dates, saves in one transaction, the row
// replacement variants, and numbering from several processes at once.
#include "support/peopletable.h"
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/dialect.h"
#include "common/db/odbcexec.h"
#include "common/db/rows.h"
#include "common/db/sqltext.h"
#include "common/db/transaction.h"
#include "common/pair/servers.h"
#include "common/settings.h"
#include "guard/storedsql.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <ctime>
#include <iterator>

using db::DbError;
using db::OpenScope;
using tst::People;

namespace {

// A fixture with nothing of its own beyond tst::PeopleTest: it gives the suite its name, and
// engine() tells a test which of the two engines it runs on. The tests here call insert() and
// rows() only while R is closed, so a test that holds R open closes it first.
class Database : public tst::PeopleTest {};

TEST_P(Database, OpenAndCloseFollowTheRulesOfTheDataEnvironment)
{
    db::Connection& r = R();
    EXPECT_FALSE(r.isOpen());
    // FAIL() returns from the test, so a call that wrongly succeeds is reported instead of
    // slipping past the catch. The later try blocks work the same way.
    try {
        r.execute(QStringLiteral("select 1"));
        FAIL() << "executed on a closed connection";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), QStringLiteral("3704"));
    }
    // Closing a closed connection is an error and not a no-op, so opens and closes must be paired
    // exactly.
    EXPECT_THROW(r.close(), DbError);
    r.open();
    try {
        // The second open must throw and still leave the connection open, which is checked just
        // after the catch.
        r.open();
        FAIL() << "opened an open connection";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), QStringLiteral("3705"));
        EXPECT_EQ(e.description(), QStringLiteral("Operation is not allowed when the object is open."));
    }
    EXPECT_TRUE(r.isOpen());
    r.close();
    EXPECT_FALSE(r.isOpen());
    // C is a connection of its own on the same data source.
    OpenScope c(db::D().C());
    // R is opened a second time while C is open: a closed connection can be used again, and the
    // two do not exclude each other.
    OpenScope again(r);
    EXPECT_EQ(c->execute(QStringLiteral("select count(*) from People")).number(0), 0);
}

TEST_P(Database, RefusedStatementCarriesTheDatabaseMessage)
{
    OpenScope r(R());
    try {
        r->execute(QStringLiteral("select * from NoSuchTable"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        // The number differs between engines, so it is only required to be there.
        EXPECT_FALSE(e.number().isEmpty());
        // PostgreSQL folds an unquoted name to lower case and SQLite keeps it as written, hence
        // the comparison without regard to case.
        EXPECT_TRUE(e.description().contains(QStringLiteral("nosuchtable"), Qt::CaseInsensitive)) << e.description().toStdString();
    }
    // The connection stays usable after a refused statement.
    EXPECT_EQ(r->execute(QStringLiteral("select count(*) from People")).rowCount(), 1);
}

TEST_P(Database, UnreachableDataSourceIsAnErrorWithItsMessage)
{
    // A separate object is used, so the fixture's own R keeps its data source.
    db::Connection c(QStringLiteral("R"));
    // SQLite creates a missing file but not a missing folder, so the path must lie in a folder
    // that does not exist. For PostgreSQL a server name starting with a slash means a directory of
    // local sockets, so the failure needs no network.
    c.setDataSource(engine() == tst::Engine::SQLite
                        ? QStringLiteral("Driver=SQLite3;Database=/nonexistent-folder/none/x.db;")
                        : QStringLiteral("Driver=PostgreSQL Unicode;Servername=/nonexistent-folder;Port=5432;Database=x;Username=postgres;"));
    try {
        c.open();
        FAIL() << "opened an unreachable data source";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_FALSE(e.number().isEmpty());
    }
    // A failed open must leave the connection closed, or a later open would be refused as a second
    // one.
    EXPECT_FALSE(c.isOpen());
    db::Connection dsn(QStringLiteral("R"));
    // A bare name without any key=value pair is accepted here and refused only when the connection
    // is opened.
    dsn.setDataSource(QStringLiteral("NoSuchDataSourceName"));
    EXPECT_THROW(dsn.open(), DbError);
}

TEST_P(Database, TextWithApostropheRoundTrips)
{
    // The name holds both an apostrophe and double quotes. It is bound for the insert and again in
    // the where clause, so it must survive being stored, compared and read back.
    insert(QStringLiteral("T"), QStringLiteral("X"), 1, QStringLiteral("St. Mary's \"Annexe\""));
    OpenScope r(R());
    db::Recordset rs = r->execute(QStringLiteral("select Name from People where Name = ?"), {QStringLiteral("St. Mary's \"Annexe\"")});
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0), QStringLiteral("St. Mary's \"Annexe\""));
}

// A statement's own text keeps every character on its way to the database,
// as a bound value does: an emoji (two UTF-16 units), a family joined by
// zero-width joiners, a letter of plane 2 and accents, in a literal of a
// statement run at once and of one prepared with a value bound; so do the
// names of a result's columns and the database's words about the text.
TEST_P(Database, EveryCharacterOfAStatementsTextReachesTheDatabase)
{
    const QString texts[] = {QStringLiteral("Asha \U0001F600 José"), QStringLiteral("Care \U0001F468\u200D\U0001F469 desk"),
                             QStringLiteral("\U00020000 ward"), QStringLiteral("é\U0001F600")};
    OpenScope r(R());
    // Each text takes two numbers, one for each insert: 1 and 2 for the first text, 3 and 4 for
    // the second. The select below finds the pair as icode - 1 and icode.
    int icode = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The text is quoted without doubling apostrophes, which works only because none of the
        // texts contains one.
        const QString literal = QLatin1Char('\'') + text + QLatin1Char('\'');
        // arg() fills the lowest-numbered marker first, so the literal goes to %1 and the number
        // to %2 although %2 stands earlier in the statement. A text containing a percent sign and
        // a digit would upset the second arg().
        r->execute(QStringLiteral("insert into People (Active, Code, ICode, Name) values ('T', 'L', %2, %1)")
                       .arg(literal)
                       .arg(++icode));
        // The same literal again, now beside a bound value, so that this statement is prepared
        // rather than run at once.
        r->execute(QStringLiteral("insert into People (Active, Code, ICode, Name) values ('T', ?, %2, %1)").arg(literal).arg(++icode),
                   {QStringLiteral("bound")});
        db::Recordset rs = r->execute(QStringLiteral("select Name from People where ICode in (?, ?) order by ICode"),
                                      {icode - 1, icode});
        ASSERT_EQ(rs.rowCount(), 2);
        EXPECT_EQ(rs.text(0), text);
        rs.next();
        EXPECT_EQ(rs.text(0), text);
        // Compared where the database reads it: the bound value and the literal are one text.
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from People where Name = %1 and Name = ?").arg(literal), {text})
                      .number(0),
                  2.0);
        // As a column's name, and in the database's message.
        rs = r->execute(QStringLiteral("select 1 as \"%1\"").arg(text));
        // The alias is quoted, so both engines must return it unchanged as the column's name.
        EXPECT_EQ(rs.fieldName(0), text);
        try {
            // PostgreSQL cuts names at 63 bytes, and the longest text here takes 21 in UTF-8, so
            // the message can repeat it whole. A much longer text would fail this check on that
            // engine.
            r->execute(QStringLiteral("select * from \"%1\"").arg(text));
            // ADD_FAILURE does not return, so the remaining texts are still tried.
            ADD_FAILURE() << "no table of that name";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.description().contains(text)) << e.description().toStdString();
        }
    }
}

TEST_P(Database, EmptySelectHasRowCountZeroAndNoCurrentRow)
{
    OpenScope r(R());
    // A select that finds nothing still describes its columns: the count and names can be read,
    // while reading a value throws because there is no row to read from.
    db::Recordset rs = r->execute(QStringLiteral("select Name, ICode from People where ICode = ?"), {99});
    EXPECT_EQ(rs.rowCount(), 0);
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.fieldCount(), 2);
    // Lowered before comparing, since only PostgreSQL folds the unquoted name.
    EXPECT_EQ(rs.fieldName(0).toLower(), QStringLiteral("name"));
    EXPECT_THROW(rs.text(0), DbError);
}

TEST_P(Database, NullIsToldApartFromEmptyText)
{
    {
        // The block closes R before it is opened again below; opening it while still open would
        // throw.
        OpenScope r(R());
        // No columns are named, so the values must follow the table's own order: Active, Code,
        // ICode, Name, Amount, DateUp. An empty QVariant is bound as Null.
        r->execute(QStringLiteral("insert into People values (?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("T"), QStringLiteral("N"), 1, QVariant(), QVariant(), QVariant()});
        // QString("") is empty but not null, and it must be stored as empty text. The amount 0.0
        // likewise has to stay a number and not turn into Null.
        r->execute(QStringLiteral("insert into People values (?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("T"), QStringLiteral("E"), 2, QString(""), 0.0, QDate(2026, 1, 2)});
    }
    OpenScope r(R());
    db::Recordset rs = r->execute(QStringLiteral("select Name, Amount, DateUp from People order by ICode"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_TRUE(rs.isNull(0));
    EXPECT_TRUE(rs.isNull(1));
    EXPECT_TRUE(rs.isNull(2));
    try {
        // Reading a Null as text or as a number throws instead of giving an empty value or 0.
        // Callers that accept a Null use isNull() or textOr() with a fallback.
        rs.text(0);
        FAIL() << "a Null read as text";
    } catch (const DbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Invalid use of Null"));
    }
    EXPECT_THROW(rs.number(1), DbError);
    EXPECT_EQ(rs.textOr(0, QStringLiteral("kept")), QStringLiteral("kept"));
    rs.next();
    EXPECT_FALSE(rs.isNull(0));
    // QString() equals any empty string, so this line alone would not tell Null from empty text;
    // the isNull() check before it does.
    EXPECT_EQ(rs.text(0), QString());
    EXPECT_EQ(rs.number(1), 0.0);
}

TEST_P(Database, AStatementRunAgainStoresEachRunsOwnValues)
{
    // One insert run again and again on one connection, as a save runs its
    // statements: each run stores its own values, whatever the run before
    // bound there (a longer text, a Null, a number of another type).
    const db::TableDef notes{QStringLiteral("Notes"),
                             {{QStringLiteral("ICode"), db::ColumnType::Integer},
                              {QStringLiteral("Body"), db::ColumnType::Char, 400},
                              {QStringLiteral("Amount"), db::ColumnType::Float},
                              {QStringLiteral("At"), db::ColumnType::DateTime}}};
    // The value in at may be a QDate, a QDateTime or Null, and its type decides below how the
    // column is read back.
    struct Case {
        const char* what;
        QVariant body;
        QVariant amount;
        QVariant at;
    };
    // Past 254 bytes as UTF-16, where a text is bound as a long one.
    const QString longText = QStringLiteral("Ward round notes. ").repeated(17) + QStringLiteral("Seen.");
    // The order of the cases is the point: each row follows one that bound something different in
    // length, type or nullness. longText has 18 * 17 + 5 = 311 characters, which is 622 bytes as
    // UTF-16, and the later text adds 12 more characters. Both fit the 400 of Body. The last case
    // repeats the first to show that nothing is left over from the runs between.
    const Case cases[] = {
        {"a text", QStringLiteral("Asha Menon"), 1.5, QDate(2026, 1, 2)},
        {"a long text after a short one", longText, 2.25, QDateTime(QDate(2026, 12, 14), QTime(18, 5, 7))},
        {"a short text after a long one", QStringLiteral("Rao"), 0.0, QDate(2026, 2, 28)},
        {"empty text, Null number and date", QStringLiteral(""), QVariant(), QVariant()},
        {"a Null text, a whole number", QVariant(), 7, QDate(2025, 12, 31)},
        {"values again after Nulls", QStringLiteral("St. Mary's"), qlonglong(3), QDateTime(QDate(2027, 1, 2), QTime(9, 0, 1))},
        {"a text longer than any before", longText + QStringLiteral(" Discharged."), -4.75, QDate(2026, 3, 4)},
        {"the first values again", QStringLiteral("Asha Menon"), 1.5, QDate(2026, 1, 2)},
    };
    OpenScope r(R());
    // Notes is made for this test because a Name in People holds at most 40 characters, too few
    // for the long texts.
    r->execute(r->dialect().createTable(notes));
    // The statement's text is the same in each run and only the values change. The index goes into
    // ICode, so ordering by it lets the loop below step through cases and rows together.
    for (int i = 0; i < int(std::size(cases)); ++i)
        r->execute(QStringLiteral("insert into Notes (ICode, Body, Amount, At) values (?, ?, ?, ?)"),
                   {i, cases[i].body, cases[i].amount, cases[i].at});

    db::Recordset rs = r->execute(QStringLiteral("select Body, Amount, At from Notes order by ICode"));
    ASSERT_EQ(rs.rowCount(), int(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rs.isNull(0), c.body.isNull());
        if (!c.body.isNull()) {
            EXPECT_EQ(rs.text(0), c.body.toString());
        }
        EXPECT_EQ(rs.isNull(1), c.amount.isNull());
        if (!c.amount.isNull()) {
            // The amounts 7 and 3 were bound as whole numbers and come back as doubles. All the
            // amounts can be held exactly in binary, so they are compared without a tolerance.
            EXPECT_EQ(rs.number(1), c.amount.toDouble());
        }
        EXPECT_EQ(rs.isNull(2), c.at.isNull());
        // A plain date is read with date() and a date with a time with dateTime(), so the seconds
        // of 18:05:07 are checked too.
        if (c.at.typeId() == QMetaType::QDate) {
            EXPECT_EQ(rs.date(2), c.at.toDate());
        } else if (!c.at.isNull()) {
            EXPECT_EQ(rs.dateTime(2), c.at.toDateTime());
        }
        rs.next();
    }
    // A select run again finds by each run's value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In SQL nothing equals Null, so a select by a Null body would find no row and is left
        // out.
        if (c.body.isNull())
            continue;
        // The expected count is taken from the cases themselves: "Asha Menon" stands in the first
        // and the last, so it must find two rows.
        const int same = int(std::count_if(std::begin(cases), std::end(cases), [&](const Case& o) { return o.body == c.body; }));
        EXPECT_EQ(r->execute(QStringLiteral("select ICode from Notes where Body = ?"), {c.body}).rowCount(), same);
    }
}

TEST_P(Database, RowsAreReadByPositionAndMoved)
{
    for (int i = 1; i <= 5; ++i)
        insert(QStringLiteral("T"), QStringLiteral("C%1").arg(i), i, QStringLiteral("Name %1").arg(i));
    OpenScope r(R());
    db::Recordset rs = r->execute(QStringLiteral("select ICode, Name, Code from People order by ICode"));
    EXPECT_EQ(rs.rowCount(), 5);
    EXPECT_EQ(rs.number(0), 1);
    EXPECT_EQ(rs.text(2), QStringLiteral("C1"));  // char(10) comes back trimmed
    rs.next();
    EXPECT_EQ(rs.text(1), QStringLiteral("Name 2"));
    // Moves count from the current row: from row 2, two forward is row 4, and three back from
    // there is row 1.
    rs.move(2);
    EXPECT_EQ(rs.number(0), 4);
    rs.move(-3);
    EXPECT_EQ(rs.number(0), 1);
    // Five forward from row 1 is one place past the last of five rows. That position is allowed
    // and reads as eof; a further move from it throws.
    rs.move(5);
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.move(1), DbError);
}

TEST_P(Database, BoundDatesReadBackAsTheSameDayAndSortAsDates)
{
    // Given out of order and across two year ends, so that sorting by day or month first would
    // show. The right order is 2025-12-31, 2026-02-28, 2026-12-01, 2026-12-14, 2027-01-02.
    const QList<QDate> dates{QDate(2027, 1, 2), QDate(2026, 12, 14), QDate(2026, 2, 28), QDate(2025, 12, 31),
                             QDate(2026, 12, 1)};
    for (int i = 0; i < dates.size(); ++i)
        insert(QStringLiteral("T"), QStringLiteral("D"), i, QStringLiteral("n%1").arg(i), dates[i]);
    // A row of another code on a day that is also in the list, but with a time. The queries on
    // code D pass it by.
    insert(QStringLiteral("T"), QStringLiteral("DT"), 9, QStringLiteral("stamp"), QDateTime(QDate(2026, 12, 14), QTime(18, 5, 7)));

    OpenScope r(R());
    db::Recordset rs = r->execute(QStringLiteral("select DateUp, ICode from People where Code = ? order by DateUp"),
                                  {QStringLiteral("D")});
    QList<QDate> sorted = dates;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(rs.rowCount(), sorted.size());
    for (const QDate& d : sorted) {
        EXPECT_EQ(rs.date(0), d);
        rs.next();
    }
    // A bound date finds its day; a range takes the days within it.
    EXPECT_EQ(r->execute(QStringLiteral("select ICode from People where DateUp = ?"), {QDate(2026, 12, 14)}).rowCount(), 1);
    // Three of the five dates lie in the range: 28 February, 1 December and 14 December 2026. The
    // last day of 2025 and 2 January 2027 fall outside it.
    EXPECT_EQ(r->execute(QStringLiteral("select ICode from People where Code = 'D' and DateUp between ? and ?"),
                         {QDate(2026, 2, 1), QDate(2026, 12, 31)}).rowCount(), 3);
    db::Recordset stamp = r->execute(QStringLiteral("select DateUp from People where Code = 'DT'"));
    // The time must come back to the second and not be cut to the day.
    EXPECT_EQ(stamp.dateTime(0), QDateTime(QDate(2026, 12, 14), QTime(18, 5, 7)));
}

TEST_P(Database, FailingSaveRollsBackAndLeavesNoRow)
{
    {
        OpenScope r(R());
        try {
            // Declared inside the try block, so that when a statement throws, the transaction is
            // destroyed without a commit before the catch is reached, and that is what rolls it
            // back.
            db::SaveTransaction tx(*r, {QStringLiteral("People")});
            db::insertRow(*r, People, tst::inColumnOrder(People, {QStringLiteral("T"), QStringLiteral("A"), 1, QStringLiteral("first"), 1.0, QDate(2026, 12, 14)}));
            db::insertRow(*r, People, tst::inColumnOrder(People, {QStringLiteral("T"), QStringLiteral("A"), 2, QStringLiteral("second"), 1.0, QDate(2026, 12, 14)}));
            // Fails after two inserts have succeeded, so there is something to undo.
            r->execute(QStringLiteral("insert into NoSuchTable values (1)"));
            tx.commit();
            FAIL() << "the save did not fail";
        } catch (const DbError&) {
        }
        // R is still open here, but the transaction must be over, or the next save could not begin
        // its own.
        EXPECT_FALSE(r->inTransaction());
    }
    // Neither of the two good inserts may remain.
    EXPECT_TRUE(rows().isEmpty());
    // The next save on the same connection works and commits.
    {
        OpenScope r(R());
        // The same steps with a commit show that the failed save left the connection fit for use.
        db::SaveTransaction tx(*r, {QStringLiteral("People")});
        db::insertRow(*r, People, tst::inColumnOrder(People, {QStringLiteral("T"), QStringLiteral("A"), 1, QStringLiteral("kept"), 1.0, QDate(2026, 12, 14)}));
        tx.commit();
    }
    // rows() gives each row as its Active state, a colon and its name.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("T:kept")});
}

TEST_P(Database, TextLongerThanItsColumnIsRefusedBeforeAnyStatement)
{
    insert(QStringLiteral("T"), QStringLiteral("W"), 1, QStringLiteral("old"));
    db::RowReplacement rep;
    // The replacement holds a pointer to the table definition, which must outlive it.
    rep.table = &People;
    // This variant marks the old row P as it begins, so a length check made too late would show as
    // P:old in the table.
    rep.variant = db::Replace::MarkPInsertTurnPToF;
    rep.where = QStringLiteral("Code = ?");
    rep.whereParams = {QStringLiteral("W")};
    // The first row fits and the second is one character too long: all rows have to be checked
    // before the first of them is written.
    rep.rows = {tst::inColumnOrder(People, {QStringLiteral("T"), QStringLiteral("W"), 1, QStringLiteral("fits"), 0.0,
                                            QDate(2026, 12, 14)}),
                tst::inColumnOrder(People, {QStringLiteral("T"), QStringLiteral("W"), 2, QString(41, QLatin1Char('x')),
                                            0.0, QDate(2026, 12, 14)})};
    OpenScope r(R());
    try {
        db::replaceRows(*r, rep);
        FAIL() << "a 41-character name was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Name can hold at most 40 characters (41 given)"));
    }
    // No transaction surrounds replaceRows here, so nothing would undo a statement it had already
    // run. Finding T:old unchanged shows that none was.
    r->close();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("T:old")});
    // Opened again because the scope closes R at its end, and closing a closed connection throws.
    r->open();
}

TEST_P(Database, NextNumberIsOneMoreThanTheLargestInUse)
{
    OpenScope r(R());
    // The largest number of an empty table is Null in SQL; numbering must still begin at 1.
    EXPECT_EQ(db::nextNumber(*r, QStringLiteral("People"), QStringLiteral("ICode")), 1);
    r->close();
    insert(QStringLiteral("S"), QStringLiteral("SETUP"), 1001, QStringLiteral("seed"));
    insert(QStringLiteral("F"), QStringLiteral("X"), 2000, QStringLiteral("superseded"));
    r->open();
    // Without a condition superseded rows count as well, so 2000 gives 2001 and their numbers are
    // not handed out again.
    EXPECT_EQ(db::nextNumber(*r, QStringLiteral("People"), QStringLiteral("ICode")), 2001);
    // With the condition the F row drops out, 1001 is the largest left, and the next number is
    // 1002.
    EXPECT_EQ(db::nextNumber(*r, QStringLiteral("People"), QStringLiteral("ICode"), QStringLiteral("Active <> ?"), {QStringLiteral("F")}), 1002);
}

TEST_P(Database, CreateTableSpellsTheEnginesTypes)
{
    OpenScope r(R());
    // Only the type of the date column is expected to differ between the engines. The order of the
    // columns matters elsewhere too, since inserts that name no columns depend on it.
    const QString sql = r->dialect().createTable(People);
    if (engine() == tst::Engine::PostgreSQL)
        EXPECT_TRUE(sql.endsWith(QStringLiteral("DateUp timestamp)"))) << sql.toStdString();
    else
        EXPECT_TRUE(sql.endsWith(QStringLiteral("DateUp datetime)"))) << sql.toStdString();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("create table People (Active char(1), Code char(10), ICode integer,")));
}

// A LIKE on a fixed-width text selects the rows its value without the
// padding blanks would: PostgreSQL pads char(n), and the dialect compares the
// stored value only where the pattern cannot tell the padding apart.
TEST_P(Database, UnpaddedLikeSelectsTheRowsOfTheValueWithoutItsPadding)
{
    int n = 0;
    // Numbered from 1 in this order: "Menon" is 1, "Menonette" 3, "Menon x" 4 and "n" 8.
    for (const char* name : {"Menon", "Asha Menon", "Menonette", "Menon x", "a_b", "ab", "Nan", "n"})
        insert(QStringLiteral("T"), QStringLiteral("P"), ++n, QString::fromLatin1(name));
    // The numbers of the rows a pattern selects through the dialect, or
    // compared with the value trimmed by the database itself.
    const auto numbers = [&](const QString& pattern, bool throughDialect) {
        // R is opened inside the lambda and closed on return, so the two calls compared in one
        // EXPECT_EQ do not meet an open connection.
        OpenScope r(R());
        // The dialect sees the pattern to choose its condition, but the pattern is still bound as
        // a value, so either condition holds one question mark.
        const QString condition = throughDialect ? r->dialect().unpaddedLike(QStringLiteral("Name"), pattern)
                                  : engine() == tst::Engine::PostgreSQL ? QStringLiteral("rtrim(Name) like ?")
                                                                        : QStringLiteral("Name like ?");
        db::Recordset rs = r->execute(QStringLiteral("select ICode from People where %1 order by ICode").arg(condition), {pattern});
        QStringList out;
        for (; !rs.eof(); rs.next())
            out << rs.text(0);
        return out;
    };
    // "%Menon_%" wants a character after Menon and so selects rows 3 and 4; on a padded value the
    // blanks would let rows 1 and 2 in too. "%n %" selects only "Menon x" for the same reason.
    for (const char* p : {"%Menon%", "%Menon_%", "%Me_on%", "%n %", "%n %%", "%n%%", "%%", "%a\\_b%", "%n%", "%Men%x%"}) {
        SCOPED_TRACE(p);
        // Both sides are asked of the same engine, so differences such as the backslash being an
        // escape by default only on PostgreSQL do not matter.
        EXPECT_EQ(numbers(QString::fromLatin1(p), true), numbers(QString::fromLatin1(p), false));
    }
    // Neutral means that trailing blanks cannot change the answer. In the next two patterns the
    // underscore or the blank after the n could be matched by padding, so the stored value may not
    // be compared as it is.
    EXPECT_TRUE(db::paddingNeutral(QStringLiteral("%Menon%")));
    EXPECT_FALSE(db::paddingNeutral(QStringLiteral("%Menon_%")));
    EXPECT_FALSE(db::paddingNeutral(QStringLiteral("%n %%")));
}

// The replacement variants, each from the same starting rows: record A has
// one current row, record B one current row, and an earlier save of B left
// a row transitional.
struct ReplaceCase {
    const char* name;
    db::Replace variant;
    QStringList expected;  // Active:Name, ordered by name then state
};

// A suite of its own with the same setup, which is why it needs its own line at the end to run on
// the engines.
class Replacing : public Database {};

TEST_P(Replacing, EachVariantLeavesItsRowStates)
{
    // Only the end states are compared. The P row of record B is what separates "every P" from
    // "own P": the first turns it to F, the second leaves it. Turning own P, turning every M and
    // marking F at once therefore end in the same four rows.
    const ReplaceCase cases[] = {
        {"mark P, insert, every P to F", db::Replace::MarkPInsertTurnPToF,
         {"F:a-old", "T:a-new", "T:b-cur", "F:b-left"}},
        {"mark P, insert, own P to F", db::Replace::MarkPInsertTurnOwnPToF,
         {"F:a-old", "T:a-new", "T:b-cur", "P:b-left"}},
        {"mark M, insert, every M to F", db::Replace::MarkMInsertTurnMToF,
         {"F:a-old", "T:a-new", "T:b-cur", "P:b-left"}},
        {"mark P, insert, keep P", db::Replace::MarkPInsertKeepP,
         {"P:a-old", "T:a-new", "T:b-cur", "P:b-left"}},
        {"mark M, insert, keep M", db::Replace::MarkMInsertKeepM,
         {"M:a-old", "T:a-new", "T:b-cur", "P:b-left"}},
        {"mark F, insert", db::Replace::MarkFInsert, {"F:a-old", "T:a-new", "T:b-cur", "P:b-left"}},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each case starts from an empty table, and the block closes R again before the
            // inserts that follow.
            OpenScope r(R());
            r->execute(QStringLiteral("delete from People"));
        }
        insert(QStringLiteral("T"), QStringLiteral("A"), 1, QStringLiteral("a-old"));
        insert(QStringLiteral("T"), QStringLiteral("B"), 1, QStringLiteral("b-cur"));
        insert(QStringLiteral("P"), QStringLiteral("B"), 1, QStringLiteral("b-left"));

        db::RowReplacement rep;
        rep.table = &People;
        rep.variant = c.variant;
        // The condition picks out record A alone, so B changes only where the variant itself
        // reaches past it.
        rep.where = QStringLiteral("Code = ?");
        rep.whereParams = {QStringLiteral("A")};
        // Active is left empty in the new row; replaceRows sets it, and the row comes out as T.
        rep.rows = {tst::inColumnOrder(
            People, {QString(), QStringLiteral("A"), 1, QStringLiteral("a-new"), 2.0, QDate(2026, 12, 14)})};
        {
            OpenScope r(R());
            // Marking, inserting and turning the marks are several steps, so they are committed
            // together.
            db::SaveTransaction tx(*r, {QStringLiteral("People")});
            db::replaceRows(*r, rep);
            tx.commit();
        }
        QStringList expected;
        for (const QString& e : c.expected)
            expected << e;
        // Sorts by the name after the colon and then by the state letter, to match the order of
        // rows(). The first case becomes T:a-new, F:a-old, T:b-cur, F:b-left.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return std::make_pair(a.mid(2), a.left(1)) < std::make_pair(b.mid(2), b.left(1));
        });
        EXPECT_EQ(rows(), expected);
    }
}

TEST_P(Replacing, NewRowsMarkedAfterInsertLeaveTheNewRowsCurrent)
{
    insert(QStringLiteral("T"), QStringLiteral("R1"), 1, QStringLiteral("report-1"));
    db::RowReplacement rep;
    rep.table = &People;
    rep.variant = db::Replace::InsertMarkF;
    // The insert comes before the marking here, so the condition must not fit the new row: it asks
    // for number 1 and the new report has number 2.
    rep.where = QStringLiteral("ICode = ?");
    rep.whereParams = {1};
    rep.rows = {tst::inColumnOrder(
        People, {QString(), QStringLiteral("R2"), 2, QStringLiteral("report-2"), 0.0, QDate(2026, 12, 14)})};
    OpenScope r(R());
    db::replaceRows(*r, rep);
    r->close();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("F:report-1"), QStringLiteral("T:report-2")}));
    r->open();
}

TEST_P(Database, ProcessesTakingNumbersAtOnceGetDistinctNumbers)
{
    {
        OpenScope r(R());
        r->execute(QStringLiteral("create table Numbers (N integer, Taker integer)"));
    }
    // R is already closed at this point, and unlike close(), disconnect() is accepted then.
    db::D().R().disconnect();
    // A QProcess can be neither copied nor moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QProcess>> takers;
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<QProcess>();
        // What a taker writes to its error output appears in the output of the test.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start() does not wait for the process to end, so the eight takers run side by side. Each
        // is passed the connection string and 50, which makes 8 * 50 = 400 numbers in all.
        p->start(QStringLiteral(NUMBER_TAKER), {connectionString(), QStringLiteral("50")});
        takers.push_back(std::move(p));
    }
    for (auto& p : takers) {
        // Waits up to four minutes for each process, so a taker stuck on a lock ends the test
        // instead of hanging it.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    OpenScope r(R());
    // 400 rows with 400 distinct whole numbers between 1 and 400 mean that each number was taken
    // exactly once, with no duplicate and no gap.
    db::Recordset rs = r->execute(QStringLiteral("select count(*), count(distinct N), min(N), max(N) from Numbers"));
    EXPECT_EQ(rs.number(0), 400);
    EXPECT_EQ(rs.number(1), 400);
    EXPECT_EQ(rs.number(2), 1);
    EXPECT_EQ(rs.number(3), 400);
}

// Times that several workstations compare (failed passwords) come from the
// database's clock as UTC text, whatever the time zone of the program or of
// the database session.
TEST_P(Database, TheDatabaseClockIsReadAsUtcWhateverTheTimeZone)
{
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing, so the right state can be restored below.
    const QByteArray zone = qgetenv("TZ");
    // POSIX writes the offset with the opposite sign, so this is fourteen hours ahead of UTC.
    // tzset() makes the C library read the change.
    qputenv("TZ", "<+14>-14");
    tzset();
    QString text;
    {
        OpenScope r(R());
        // Moves the database session to the same offset of fourteen hours, since PostgreSQL keeps
        // a time zone for each session.
        if (engine() == tst::Engine::PostgreSQL)
            r->execute(QStringLiteral("set time zone 'Pacific/Kiritimati'"));
        // clockText() is an expression and not a whole statement, so it needs the select in front.
        text = r->execute(QStringLiteral("select ") + r->dialect().clockText()).textOr(0);
    }
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    // The form is fixed in width, as in 2026-12-14T18:05:07.000Z, so such texts sort in order of
    // time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    EXPECT_EQ(at.timeSpec(), Qt::UTC);
    // A local time wrongly labelled as UTC would be 14 * 3600 = 50400 seconds off, far beyond the
    // minute allowed for delay between the two clocks.
    EXPECT_LT(std::abs(at.secsTo(QDateTime::currentDateTimeUtc())), 60) << text.toStdString();
}

// Two saves that lock the same tables in opposite orders can each wait for the other. One order
// for all callers prevents that, and it needs no database to check.
TEST(LockOrder, SavesLockTablesInOneGlobalOrderWhateverTheCallersOrder)
{
    struct Case {
        QStringList given;
        QStringList locked;
    };
    // The ledger comes first even before ItemsM, so the order is not simply alphabetical. Names
    // are compared without regard to case but keep the caller's spelling, a table named twice is
    // locked once, and an empty list stays empty.
    const Case cases[] = {
        {{"IPPatientD", "LedgerM"}, {"LedgerM", "IPPatientD"}},
        {{"RegM", "RegD", "IPPatientD", "BedM"}, {"BedM", "IPPatientD", "RegD", "RegM"}},
        {{"ItemsM", "LedgerM"}, {"LedgerM", "ItemsM"}},
        {{"ReportD", "ReportM", "LedgerM"}, {"LedgerM", "ReportD", "ReportM"}},
        {{"RegSpecialD", "labm1", "ServiceM", "ledgerm"}, {"ledgerm", "RegSpecialD", "labm1", "ServiceM"}},
        {{"LedgerM", "LedgerM", "ItemsM"}, {"LedgerM", "ItemsM"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::inLockOrder(c.given), c.locked) << c.given.join(QLatin1Char(',')).toStdString();

    // Setting the engine is enough here; no connection is involved.
    db::Dialect pg;
    pg.engine = db::Engine::PostgreSQL;
    // One statement names the tables in lock order, and PostgreSQL locks them one by one as
    // listed. The mode conflicts with itself, so two saves exclude each other while plain selects
    // go on.
    EXPECT_EQ(pg.lockStatements({"IPPatientD", "LedgerM"}),
              (QStringList{"lock table LedgerM, IPPatientD in share row exclusive mode"}));
    db::Dialect lite;
    lite.engine = db::Engine::SQLite;
    // SQLite has no statement that locks a single table, so the list is empty.
    EXPECT_TRUE(lite.lockStatements({"LedgerM"}).isEmpty());
}

// A stored query is one SELECT, or one WITH that leads to a query, past
// blanks and comments; read alike by both engines here (the texts that they
// read apart are below).
TEST(StoredSql, OnlyOneQueryCounts)
{
    // "selected" and "without" show that the keyword must be a whole word. A semicolon inside
    // quotes separates nothing, and one at the end is allowed. The apostrophe in "-- it's" must
    // not open a string that would hide the semicolon after it. A WITH that contains a delete is
    // refused although it ends in a select.
    const struct {
        const char* sql;
        bool single;
    } cases[] = {
        {"select 1", true},
        {"  SELECT RegFee, ConsFee from DoctorTypeM where Name = 'A;B' ;  ", true},
        {"select(1)", true},
        {"with x as (select 1) select * from x", true},
        {"-- the fee\nselect 1", true},
        {"/* by type */ WITH x as (select 1) select * from x;", true},
        {"select 1; delete from RegM", false},
        {"delete from RegM", false},
        {"selected from x", false},
        {"without x", false},
        {"update RegM set Name = 'x'", false},
        {"", false},
        {"-- nothing", false},
        {"'select' from x", false},
        {"select 1 -- it's\n; delete from RegM", false},
        {"with d as (delete from RegM returning *) select * from d", false},
        {"values (1)", false},
    };
    for (const auto& c : cases)
        for (const db::Engine engine : {db::Engine::SQLite, db::Engine::PostgreSQL})
            EXPECT_EQ(db::sql::isSingleQuery(QString::fromUtf8(c.sql), engine), c.single)
                << c.sql << (engine == db::Engine::SQLite ? " on SQLite" : " on PostgreSQL");
}

// The first word of a statement past blanks, comments and opening
// parentheses, as each engine reads comments (sql::kindOf reads its verb
// so), and the session commands that no stored text may run.
TEST(StoredSql, TheFirstWordAndTheCommandsNoStoredTextMayRun)
{
    const struct {
        const char* sql;
        const char* sqlite;
        const char* postgres;
    } words[] = {
        {"select 1", "select", "select"},
        {"  UPDATE RegM set Name = 'x'", "update", "update"},
        {"-- note\n(select 1)", "select", "select"},
        {"/* a */ /* b */ insert into x values (1)", "insert", "insert"},
        {"/* /* */ create */ do $$ begin end $$", "create", "do"},
        {"'select' from x", "", ""},
        {"\"t\".x", "", ""},
        {"", "", ""},
        {"-- only a note", "", ""},
    };
    for (const auto& w : words) {
        EXPECT_EQ(db::sql::firstWord(QString::fromUtf8(w.sql), db::Engine::SQLite).toStdString(), w.sqlite) << w.sql;
        EXPECT_EQ(db::sql::firstWord(QString::fromUtf8(w.sql), db::Engine::PostgreSQL).toStdString(), w.postgres) << w.sql;
    }
    EXPECT_TRUE(db::sql::kindOf(QStringLiteral("/* x */ update RegM set Name = 'x'"), db::Engine::PostgreSQL).writes);
    // The nested comment hides the update on PostgreSQL, so the statement counts as a select.
    EXPECT_FALSE(db::sql::kindOf(QStringLiteral("/* /* */ update */ select 1"), db::Engine::PostgreSQL).writes);
    EXPECT_TRUE(db::odbc::changesSchema(QStringLiteral("-- new\ncreate table x (a integer)"), db::Engine::SQLite));

    // The refusal ends with the refused statement itself, and its opening depends on whether the
    // text was to be a query or a change.
    const QString onlySelect = QStringLiteral("Only a single SELECT statement may be stored and run: ");
    const QString nothingElse = QStringLiteral("A stored statement may read, insert, update and delete rows and make "
                                               "and alter tables, nothing else: ");
    // These act on the session and not only on rows: SET changes how later statements on the
    // connection behave, and EXECUTE runs a text prepared earlier. They are refused on both
    // engines, in either case of letters and behind a comment.
    for (const char* command : {"prepare p as select 1", "EXECUTE p", "deallocate all", "do $$ begin end $$",
                                "set DateStyle = 'SQL'", "reset all", "discard all", "listen x", "unlisten *",
                                "notify x", "copy x to stdout", "call p()", "/* note */ SET search_path = x",
                                "show search_path", "load 'x'", "declare c cursor for select 1", "fetch 1 from c",
                                "move next in c", "close c"}) {
        const QString sql = QString::fromLatin1(command);
        for (const db::Engine engine : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
            EXPECT_EQ(db::storedTextRefusal(sql, engine, db::StoredUse::Query), onlySelect + sql);
            EXPECT_EQ(db::storedTextRefusal(sql, engine, db::StoredUse::Change), nothingElse + sql);
            EXPECT_FALSE(db::sql::isSingleQuery(sql, engine));
        }
    }
    // An empty answer means accepted. "settle" and "executed" only begin like refused commands, so
    // the whole first word must be compared; whether the text is valid SQL is not judged here.
    for (const char* fine : {"select 1", "with x as (select 1) select * from x", "update RegM set Name = 'x'",
                             "create table Work (a integer)", "settle from x", "executed"}) {
        EXPECT_EQ(db::storedTextRefusal(QString::fromLatin1(fine), db::Engine::PostgreSQL, db::StoredUse::Change), QString())
            << fine;
    }
    // A second statement has a refusal of its own, given even though each half is a select.
    EXPECT_EQ(db::storedTextRefusal(QStringLiteral("select 1; select 2"), db::Engine::PostgreSQL, db::StoredUse::Query),
              QStringLiteral("Only one statement may be run here: select 1; select 2"));
}

// Each engine reads quotes and comments its own way: E'...', $tag$...$tag$
// and nested comments only on PostgreSQL, [...] and `...` names only on
// SQLite, and a "--" comment ends at a carriage return only on PostgreSQL.
TEST(StoredSql, OneStatementAsEachEngineReadsIt)
{
    // In E'\'' the backslash escapes the quote only on PostgreSQL, so the string ends there and a
    // delete follows; SQLite reads a doubled quote and stays in the string to the end. In a$$ the
    // dollars belong to the name and in $1 to a parameter, so neither opens a quote. An
    // unterminated comment or string takes in the rest and leaves one statement. One closing
    // semicolon is allowed, but a second or a leading one is not.
    const struct {
        const char* sql;
        bool sqlite;
        bool postgres;
    } cases[] = {
        {"select 1", true, true},
        {"with x as (select 1) select * from x;  ", true, true},
        {"-- the doctors\nselect Name from DoctorM", true, true},
        {"select 'a;b', \"c;d\", 'it''s; here' /* ; */ from x", true, true},
        {"select E'\\';' from x", false, true},
        {"select 1; delete from RegM", false, false},
        {"select 1 -- it's\n; delete from RegM; --'", false, false},
        {"select 1 /* it's */; delete from RegM; /*'*/", false, false},
        {"select E'\\'' ; delete from RegM; select '", true, false},
        {"select 'a\\'; delete from RegM", false, false},
        {"select 1;;", false, false},
        {"; select 1", false, false},
        {"select $$'$$, 2; commit; delete from VisitM; commit; --'", true, false},
        {"select $q$ ; $q$ from x", false, true},
        {"select $1; delete from RegM", false, false},
        {"select a$$; delete from RegM; select $$", false, false},
        {"select 1 /* /* */ ; delete from RegM; /* */ */", false, true},
        {"select [a;b] from x", true, false},
        {"select `a;b` from x", true, false},
        {"select 1 -- note\r; delete from RegM", true, false},
        {"select U&\"a;b\" from x", true, true},
        {"select 1 /* unterminated ; delete from RegM", true, true},
        {"select 'unterminated ; delete from RegM", true, true},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // Each text is read under the rules of both engines, because an answer for one does not
        // hold for the other: "select [a;b] from x" is one statement here and two on PostgreSQL.
        EXPECT_EQ(db::sql::holdsOneStatement(sql, db::Engine::SQLite), c.sqlite) << "SQLite: " << c.sql;
        EXPECT_EQ(db::sql::holdsOneStatement(sql, db::Engine::PostgreSQL), c.postgres) << "PostgreSQL: " << c.sql;
    }
}

// A TEST_P suite runs only once it is given its parameters, and a derived suite does not take them
// over from its base, hence a line for each.
TEST_ON_BOTH_ENGINES(Database);
TEST_ON_BOTH_ENGINES(Replacing);

}  // namespace
