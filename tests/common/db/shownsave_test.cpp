// The one merge that every save of a loaded record or list makes: the rows
// as the screen read them, as the user left them and as they are now, told
// apart by what identifies them and never by their place among equal rows.
#include "common/db/shownsave.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// A list in a line: "ECG=150, X-Ray=300"; a row shown without a stored one
// is written "~MRI=0".
struct Rows {
    QList<db::ShownRow> shown;
    QList<db::Row> rows;
};

Rows rowsOf(const char* text)
{
    Rows out;
    const QString line = QString::fromLatin1(text);
    if (line.isEmpty())
        return out;
    for (QString part : line.split(QStringLiteral(", "))) {
        const bool stored = !part.startsWith(QLatin1Char('~'));
        if (!stored)
            part.remove(0, 1);
        const db::Row row{{QStringLiteral("Name"), part.section(QLatin1Char('='), 0, 0)},
                          {QStringLiteral("Value"), part.section(QLatin1Char('='), 1)}};
        out.shown << db::ShownRow{row, stored};
        out.rows << row;
    }
    return out;
}

QString textOf(const QList<db::MergedRow>& merged)
{
    QStringList parts;
    for (const db::MergedRow& m : merged)
        parts << m.row.value(QStringLiteral("Name")).toString() + QLatin1Char('=') +
                     m.row.value(QStringLiteral("Value")).toString();
    return parts.join(QStringLiteral(", "));
}

struct Case {
    const char* name;
    bool uniqueKey;
    const char* shown;
    const char* edited;
    const char* now;
    const char* written;  // null: refused, another workstation changed it
};

TEST(ShownSave, EveryRowIsDecidedByWhatIdentifiesIt)
{
    const Case cases[] = {
        {"nothing changed anywhere", true, "ECG=150, X-Ray=300", "ECG=150, X-Ray=300", "ECG=150, X-Ray=300",
         "ECG=150, X-Ray=300"},
        {"only this desk changed a value", true, "ECG=150, X-Ray=300", "ECG=150, X-Ray=320", "ECG=150, X-Ray=300",
         "ECG=150, X-Ray=320"},
        {"the other desk's change of another row is kept", true, "ECG=150, X-Ray=300", "ECG=150, X-Ray=320",
         "ECG=175, X-Ray=300", "ECG=175, X-Ray=320"},
        {"both desks made the same change", true, "ECG=150", "ECG=175", "ECG=175", "ECG=175"},
        {"both desks changed one value differently", true, "ECG=150", "ECG=160", "ECG=175", nullptr},
        {"removed here, changed there: refused", true, "ECG=150, X-Ray=300", "X-Ray=300", "ECG=175, X-Ray=300",
         nullptr},
        {"changed here, removed there: refused", true, "ECG=150, X-Ray=300", "ECG=160, X-Ray=300", "X-Ray=300",
         nullptr},
        {"removed on both", true, "ECG=150, X-Ray=300", "X-Ray=300", "X-Ray=300", "X-Ray=300"},
        {"a row the other desk added stays", true, "ECG=150", "ECG=160", "ECG=150, MRI=900", "ECG=160, MRI=900"},
        {"a row the other desk removed and this desk left stays removed", true, "ECG=150, X-Ray=300",
         "ECG=150, X-Ray=320", "X-Ray=300", "X-Ray=320"},
        {"both desks added the same row", true, "ECG=150", "ECG=150, MRI=900", "ECG=150, MRI=900",
         "ECG=150, MRI=900"},
        {"a row added here under a key stored meanwhile", true, "ECG=150", "ECG=150, MRI=900", "ECG=150, MRI=950",
         nullptr},
        // Rows of one key, told apart by their values, not by their place.
        {"two bookings of one slot, each desk cancels one", false, "10:00=Ravi, 10:00=Mini", "10:00=Ravi",
         "10:00=Mini", ""},
        {"three lines under one key, each desk deletes one", false, "Fee=A, Fee=B, Fee=C", "Fee=A, Fee=C",
         "Fee=B, Fee=C", "Fee=C"},
        {"two wards of one name, one changed here, the other there", false, "ICU=5, ICU=10", "ICU=6, ICU=10",
         "ICU=5, ICU=12", "ICU=6, ICU=12"},
        {"a second booking of a slot added here, the first cancelled there", false, "10:00=Ravi",
         "10:00=Ravi, 10:00=Mini", "", "10:00=Mini"},
        // A row the screen showed without a stored one (a rate of 0).
        {"a default left alone, priced elsewhere meanwhile", true, "W1=150, ~W3=0", "W1=160, W3=0",
         "W1=150, W3=300", "W1=160, W3=300"},
        {"a default left alone is written", true, "~W3=0", "W3=0", "", "W3=0"},
        {"a default priced here and there alike", true, "~W3=0", "W3=300", "W3=300", "W3=300"},
        {"a default priced here and there differently", true, "~W3=0", "W3=250", "W3=300", nullptr},
        // What a list may hold: a row added on both desks alike is one row,
        // under any key; added otherwise under one key, the second refused.
        {"both desks added the same row under a key that may stand twice", false, "ICU=5", "ICU=5, Mat=6",
         "ICU=5, Mat=6", "ICU=5, Mat=6"},
        {"a row added here and otherwise there under a key that may stand twice", false, "ICU=5", "ICU=5, Mat=6",
         "ICU=5, Mat=5", nullptr},
        {"a twin added here stays a twin", false, "ICU=5", "ICU=5, ICU=5", "ICU=5", "ICU=5, ICU=5"},
        {"a list loaded empty, filled elsewhere since", true, "", "ECG=150", "MRI=900", "ECG=150, MRI=900"},
        {"a list loaded empty, filled elsewhere under the key added here", true, "", "ECG=150", "ECG=175", nullptr},
        {"a list loaded empty, filled alike on both", true, "", "ECG=150", "ECG=150", "ECG=150"},
        // Among rows alike, each desk's change takes a row still as shown.
        {"three bookings alike, each desk changes another", false, "10:00=Mary, 10:00=Mary, 10:00=Mary",
         "10:00=Mary, 10:00=Mini, 10:00=Mary", "10:00=Ravi, 10:00=Mary, 10:00=Mary",
         "10:00=Mary, 10:00=Mini, 10:00=Ravi"},
        {"three bookings alike, one removed here, another changed there", false, "10:00=Mary, 10:00=Mary, 10:00=Mary",
         "10:00=Mary, 10:00=Mary", "10:00=Ravi, 10:00=Mary, 10:00=Mary", "10:00=Mary, 10:00=Ravi"},
    };
    db::ListRules base;
    base.key = {QStringLiteral("Name")};
    base.compared = {QStringLiteral("Value")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::ListRules rules = base;
        rules.uniqueKey = c.uniqueKey;
        const Rows shown = rowsOf(c.shown);
        const QList<db::EditedRow> edited = db::withOrigins(rules, shown.shown, rowsOf(c.edited).rows);
        try {
            const QString written = textOf(db::mergeList(rules, QStringLiteral("the list"), QStringLiteral("load it again"),
                                                         shown.shown, edited, rowsOf(c.now).rows));
            ASSERT_NE(c.written, nullptr) << "written as " << written.toStdString();
            EXPECT_EQ(written.toStdString(), c.written);
        } catch (const db::ChangedElsewhere& e) {
            EXPECT_EQ(c.written, nullptr) << e.what();
        }
    }
}

// A record typed, not loaded, over a stored one: refused in words that say
// how to load it, or, where the screen replaces such a record, written over
// it with the count that others keep kept.
TEST(ShownSave, ARecordTypedOverAStoredOneIsRefusedOrReplacedKeepingWhatTheScreenNeverShowed)
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    rules.compared = {QStringLiteral("Price")};
    rules.counted = {QStringLiteral("Issue")};
    rules.notLoaded = [](const db::Row& r) {
        return QStringLiteral("The item %1 is stored: pick it from the list to load it first. Nothing was saved.")
            .arg(r.value(QStringLiteral("Name")).toString());
    };
    const db::Row stored{{QStringLiteral("Name"), QStringLiteral("Dolo")},
                         {QStringLiteral("Price"), 2.5},
                         {QStringLiteral("Issue"), 5.0},
                         {QStringLiteral("Batch"), QStringLiteral("B7")}};
    const db::Row typed{{QStringLiteral("Name"), QStringLiteral("Dolo")},
                        {QStringLiteral("Price"), 3.0},
                        {QStringLiteral("Issue"), 0.0}};
    const QList<db::EditedRow> edited{{typed, -1}};
    try {
        db::mergeList(rules, QStringLiteral("the item"), QString(), {}, edited, {stored}, {}, false);
        ADD_FAILURE() << "written over unseen";
    } catch (const db::NotLoaded& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("The item Dolo is stored: pick it from the list to load it first. Nothing was saved."));
    }
    rules.unloaded = db::ListRules::Unloaded::Replace;
    const QList<db::MergedRow> merged =
        db::mergeList(rules, QStringLiteral("the item"), QString(), {}, edited, {stored}, {}, false);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].row.value(QStringLiteral("Price")).toDouble(), 3.0);
    EXPECT_EQ(merged[0].row.value(QStringLiteral("Issue")).toDouble(), 5.0);
    EXPECT_EQ(merged[0].row.value(QStringLiteral("Batch")).toString(), QStringLiteral("B7"));
    // A loaded record: the issues billed meanwhile stay counted.
    db::Row shown = stored;
    shown.set(QStringLiteral("Issue"), 3.0);
    db::Row mine = shown;
    mine.set(QStringLiteral("Issue"), 4.0);
    const QList<db::MergedRow> counted =
        db::mergeList(rules, QStringLiteral("the item"), QString(), {{shown, true}}, {{mine, 0}}, {stored});
    ASSERT_EQ(counted.size(), 1);
    EXPECT_EQ(counted[0].row.value(QStringLiteral("Issue")).toDouble(), 6.0);
}

// A row another workstation added that the save retires all the same (a
// rate of a ward the ward master no longer holds), and the words of a
// refusal.
TEST(ShownSave, ARowTheSaveRetiresGoesAndARefusalNamesEachRow)
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    rules.compared = {QStringLiteral("Value")};
    const Rows shown = rowsOf("W1=150");
    const QList<db::MergedRow> merged = db::mergeList(
        rules, QStringLiteral("the rates"), QString(), shown.shown, {{shown.rows[0], 0}}, rowsOf("W1=150, Gone=90, W3=300").rows,
        [](const db::Row& r) { return r.value(QStringLiteral("Name")).toString() == QLatin1String("Gone"); });
    EXPECT_EQ(textOf(merged).toStdString(), "W1=150, W3=300");
    try {
        db::mergeList(rules, QStringLiteral("the rates of ECG"), QStringLiteral("press Enter in the service name to load it again"),
                      shown.shown, {{rowsOf("W1=160").rows[0], 0}}, rowsOf("W1=175").rows);
        ADD_FAILURE() << "merged";
    } catch (const db::ChangedElsewhere& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Another workstation changed the rates of ECG since this screen was loaded "
                                              "(W1: \"150\" on this screen, \"175\" now). Nothing was saved: press Enter "
                                              "in the service name to load it again."));
    }
}

// What a save that writes only what changed writes: the rows the user
// changed or added, and a row shown without a stored one that still has
// none; never a row left as shown, whatever another workstation made of it.
TEST(ShownSave, TheRowsTheUserChangedAreMarked)
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    rules.compared = {QStringLiteral("Value")};
    const Rows shown = rowsOf("A=1, B=2, ~C=0, D=4");
    const Rows edited = rowsOf("A=1, B=5, C=0, D=4, E=7");
    const QList<db::MergedRow> merged = db::mergeList(rules, QStringLiteral("the list"), QString(), shown.shown,
                                                      db::withOrigins(rules, shown.shown, edited.rows),
                                                      rowsOf("A=9, B=2, D=4").rows);
    QStringList changed;
    for (const db::MergedRow& m : merged)
        if (m.changed)
            changed << m.row.value(QStringLiteral("Name")).toString();
    EXPECT_EQ(textOf(merged).toStdString(), "A=9, B=5, C=0, D=4, E=7");
    EXPECT_EQ(changed, (QStringList{"B", "C", "E"}));
}

// Values that belong together move together: a part changed on one desk
// and another part (or the same) on the other is refused, as is a row
// blanked on one desk and changed on the other.
TEST(ShownSave, ValuesThatBelongTogetherAreNeverMergedFromTwoDesks)
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Row")};
    rules.compared = {QStringLiteral("Test"), QStringLiteral("Unit"), QStringLiteral("Note")};
    rules.together = {{QStringLiteral("Test"), QStringLiteral("Unit")}};
    const auto row = [](const char* test, const char* unit, const char* note) {
        return db::Row{{QStringLiteral("Row"), 2},
                       {QStringLiteral("Test"), QString::fromLatin1(test)},
                       {QStringLiteral("Unit"), QString::fromLatin1(unit)},
                       {QStringLiteral("Note"), QString::fromLatin1(note)}};
    };
    const db::Row shown = row("ESR", "mm", "");
    const struct {
        const char* what;
        db::Row mine, now;
        const char* written;  // Test|Unit|Note; null: refused
    } cases[] = {
        {"the unit here, the test there", row("ESR", "mm/hr", ""), row("Platelets", "mm", ""), nullptr},
        {"the test changed alike on both", row("Platelets", "mm", ""), row("Platelets", "mm", ""), "Platelets|mm|"},
        {"the unit here, a value apart there", row("ESR", "mm/hr", ""), row("ESR", "mm", "fasting"), "ESR|mm/hr|fasting"},
        {"blanked here, changed there", row("", "", ""), row("ESR", "mm/hr", ""), nullptr},
        {"only here", row("ESR", "mm/hr", ""), shown, "ESR|mm/hr|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const QList<db::MergedRow> merged =
                db::mergeList(rules, QStringLiteral("the list"), QString(), {{shown, true}}, {{c.mine, 0}}, {c.now});
            ASSERT_NE(c.written, nullptr);
            ASSERT_EQ(merged.size(), 1);
            const db::Row& r = merged[0].row;
            EXPECT_EQ(QStringList({r.value(QStringLiteral("Test")).toString(), r.value(QStringLiteral("Unit")).toString(),
                                   r.value(QStringLiteral("Note")).toString()})
                          .join(QLatin1Char('|'))
                          .toStdString(),
                      c.written);
        } catch (const db::ChangedElsewhere& e) {
            EXPECT_EQ(c.written, nullptr) << e.what();
        }
    }
}

// What belongs together is declared once, with the table: every save of it
// meets the table's groups without saying so, and a refusal names the parts
// the other desk changed.
TEST(ShownSave, TheGroupsATableDeclaresHoldForEverySaveOfIt)
{
    const db::TableDef table{QStringLiteral("People"),
                             {{QStringLiteral("Name"), db::ColumnType::Char, 20},
                              {QStringLiteral("Street"), db::ColumnType::Char, 40},
                              {QStringLiteral("City"), db::ColumnType::Char, 20},
                              {QStringLiteral("Phone"), db::ColumnType::Char, 20}},
                             {{{QStringLiteral("Street"), QStringLiteral("City")}, true, QStringLiteral("one address")},
                              {{QStringLiteral("Phone")}, false, QStringLiteral("reached, not posted")}}};
    db::ListRules rules;
    rules.table = &table;
    rules.key = {QStringLiteral("Name")};
    rules.compared = {QStringLiteral("Street"), QStringLiteral("City"), QStringLiteral("Phone")};
    rules.captions = {{QStringLiteral("street"), QStringLiteral("the street")},
                      {QStringLiteral("city"), QStringLiteral("the city")},
                      {QStringLiteral("phone"), QStringLiteral("the phone")}};
    const auto row = [](const char* street, const char* city, const char* phone) {
        return db::Row{{QStringLiteral("Name"), QStringLiteral("Asha")},
                       {QStringLiteral("Street"), QString::fromLatin1(street)},
                       {QStringLiteral("City"), QString::fromLatin1(city)},
                       {QStringLiteral("Phone"), QString::fromLatin1(phone)}};
    };
    const db::Row shown = row("12 Lake Rd", "Pune", "111");
    const struct {
        const char* what;
        db::Row mine, now;
        const char* written;  // Street|City|Phone
        const char* refused;  // the change named, when refused
    } cases[] = {
        {"the street here, the city there", row("7 Hill Street", "Pune", "111"), row("12 Lake Rd", "Nashik", "111"),
         nullptr, "the city: \"Pune\" on this screen, \"Nashik\" now"},
        // The part both changed differently is named.
        {"the street here, the street and city there", row("7 Hill St.", "Pune", "111"),
         row("7 Hill Street", "Nashik", "111"), nullptr,
         "the street: \"12 Lake Rd\" on this screen, \"7 Hill Street\" now"},
        {"the address alike on both", row("7 Hill Street", "Nashik", "111"), row("7 Hill Street", "Nashik", "111"),
         "7 Hill Street|Nashik|111", nullptr},
        {"the street here, the phone there", row("7 Hill Street", "Pune", "111"), row("12 Lake Rd", "Pune", "222"),
         "7 Hill Street|Pune|222", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const QList<db::MergedRow> merged =
                db::mergeList(rules, QStringLiteral("the patient"), QStringLiteral("load him again"), {{shown, true}},
                              {{c.mine, 0}}, {c.now});
            ASSERT_NE(c.written, nullptr);
            ASSERT_EQ(merged.size(), 1);
            const db::Row& r = merged[0].row;
            EXPECT_EQ(QStringList({r.value(QStringLiteral("Street")).toString(), r.value(QStringLiteral("City")).toString(),
                                   r.value(QStringLiteral("Phone")).toString()})
                          .join(QLatin1Char('|'))
                          .toStdString(),
                      c.written);
        } catch (const db::ChangedElsewhere& e) {
            ASSERT_NE(c.refused, nullptr) << e.what();
            EXPECT_EQ(e.message(), QStringLiteral("Another workstation changed the patient since this screen was loaded "
                                                  "(%1). Nothing was saved: load him again.")
                                       .arg(QString::fromLatin1(c.refused)));
        }
    }
}

// A record typed, not loaded, is written over only where it stood when the
// screen was loaded: one stored since is another desk's, refused in the
// shared words, unless both desks typed it alike (one record).
TEST(ShownSave, ARecordTypedOverOneStoredSinceTheScreenLoadedIsRefused)
{
    db::ListRules rules;
    rules.key = {QStringLiteral("Name")};
    rules.compared = {QStringLiteral("Price")};
    rules.unloaded = db::ListRules::Unloaded::Replace;
    rules.stoodAtLoad = [](const db::Row& r) { return r.value(QStringLiteral("Name")).toString() == QLatin1String("Calpol"); };
    const auto item = [](const char* name, double price) {
        return db::Row{{QStringLiteral("Name"), QString::fromLatin1(name)}, {QStringLiteral("Price"), price}};
    };
    const auto merge = [&](const db::Row& typed, const db::Row& stored) {
        return db::mergeList(rules, QStringLiteral("the item"), QStringLiteral("pick it from the list"), {}, {{typed, -1}},
                             {stored}, {}, false);
    };
    try {
        merge(item("Dolo", 6), item("Dolo", 5));
        ADD_FAILURE() << "written over an item stored since";
    } catch (const db::ChangedElsewhere& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Another workstation changed the item since this screen was loaded (Dolo: "
                                              "none on this screen, \"5\" now). Nothing was saved: pick it from the list."));
    }
    const QList<db::MergedRow> alike = merge(item("Dolo", 5), item("Dolo", 5));
    ASSERT_EQ(alike.size(), 1);
    EXPECT_FALSE(alike[0].mine);
    const QList<db::MergedRow> stood = merge(item("Calpol", 6), item("Calpol", 5));
    ASSERT_EQ(stood.size(), 1);
    EXPECT_EQ(stood[0].row.value(QStringLiteral("Price")).toDouble(), 6.0);
}

// A value is compared as a screen shows it, read from its column: no save
// has to say so, and one desk alone is never refused.
TEST(ShownSave, AValueIsComparedAsItsColumnShowsOnAScreen)
{
    const db::TableDef table{QStringLiteral("T"),
                             {{QStringLiteral("Amount"), db::ColumnType::Float},
                              {QStringLiteral("Name"), db::ColumnType::Char, 10},
                              {QStringLiteral("Born"), db::ColumnType::DateTime}}};
    const db::ValueReading reading(&table, {QStringLiteral("Amount"), QStringLiteral("Name"), QStringLiteral("Born")});
    const struct {
        const char* column;
        QVariant shown, now;
        bool same;
    } cases[] = {
        {"Amount", 0.0, QVariant(), true},
        {"Amount", 1500.0, QStringLiteral("1500.00"), true},
        {"Amount", 150.0, QVariant(), false},
        {"Name", QStringLiteral("Ward A"), QStringLiteral("Ward A    "), true},
        {"Name", QString(), QVariant(), true},
        {"Born", QDate(1980, 5, 1), QStringLiteral("1980-05-01 10:30:00"), true},
        {"Born", QDate(1980, 5, 1), QDateTime(QDate(1980, 5, 1), QTime(10, 30)), true},
        {"Born", QDateTime(QDate(1980, 5, 1), QTime(11, 0)), QStringLiteral("1980-05-01 10:30:00"), false},
        {"Born", QDate(1980, 5, 1), QDate(1980, 5, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.shown.toString().toStdString() + " / " + c.now.toString().toStdString());
        EXPECT_EQ(reading.same(QString::fromLatin1(c.column), c.shown, c.now), c.same);
    }
}

}  // namespace

namespace {

TEST(ShownSave, ADateIsComparedByTheTextQtWritesForIt)
{
    // The text of a date decides whether the screen's value and the stored
    // one are the same: the same text as Qt's ISO text, for every year Qt
    // writes and the ones it does not.
    const QDate dates[] = {QDate(2026, 3, 4), QDate(2026, 12, 31), QDate(1, 1, 1),   QDate(999, 12, 31),
                           QDate(1000, 1, 9), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-5, 6, 7),
                           QDate()};
    for (const QDate& d : dates) {
        SCOPED_TRACE(d.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
        EXPECT_EQ(db::cellText(QVariant(d)), d.toString(Qt::ISODate));
        // A date kept in a date-and-time column reads back at midnight.
        if (d.isValid()) {
            EXPECT_EQ(db::cellText(QVariant(QDateTime(d, QTime(0, 0)))), d.toString(Qt::ISODate));
        }
    }
    EXPECT_EQ(db::cellText(QVariant(QDateTime(QDate(2026, 3, 4), QTime(18, 5, 7)))), QStringLiteral("2026-03-04 18:05:07"));
}

}  // namespace
