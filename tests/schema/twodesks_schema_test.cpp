// Two workstations on "System Settings" and "Hospital Details": desk A is
// the screen under test, desk B another workstation that saves through the
// same plain saves while A still shows what it loaded. The settings are a
// list by key: A's save keeps what B changed and A did not, and refuses a
// line both changed. The hospital's details are one record: A's Apply
// refuses when B stored other details since.
#include "support/schemadb.h"
#include "support/seconddesk.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "schema/hospitaldetails.h"
#include "schema/hospitaldetails_data.h"
#include "schema/settingsform.h"
#include "schema/settingsform_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using tst::exec;
using tst::rowsOf;

namespace {

const QDate Earlier(2026, 12, 1);

QString changed(const QString& what, const QString& changes, const QString& reload)
{
    return QStringLiteral("Another workstation changed %1 since this screen was loaded (%2). Nothing was saved: %3.")
        .arg(what, changes, reload);
}

using Lines = std::vector<schema::SettingLine>;

// The grid of a System Settings screen as its load fills it: the stored
// lines numbered from 1, and a blank one below them.
Lines gridOf(const std::vector<std::array<QString, 5>>& stored)
{
    Lines lines;
    for (const auto& l : stored)
        lines.push_back({QString::number(lines.size() + 1), l[0], l[1], l[2], l[3], l[4]});
    lines.push_back({QString::number(lines.size() + 1), {}, {}, {}, {}, {}});
    return lines;
}

// What desk B's System Settings does: loads, lets `edit` change its grid, saves.
std::function<void(db::Connection&)> settingsSavedOnB(const std::function<void(Lines&)>& edit)
{
    return [edit](db::Connection& c) {
        const auto shown = schema::settingLines(c);
        Lines lines = gridOf(shown);
        edit(lines);
        ASSERT_EQ(schema::saveSettingLines(c, shown, lines), QString());
    };
}

// The current configuration, line by line: number, key, type, number, text.
QStringList storedSettings()
{
    return rowsOf(QStringLiteral("select Icode, SCKey, SCType, SCNumeric, SCString from SystemC where Active = 'T' "
                                 "order by Icode"));
}

class TwoDesksSchema : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        if (!ui::forms().has(QStringLiteral("Settings")))
            ui::forms().add<schema::Settings>(QStringLiteral("Settings"));
        if (!ui::forms().has(QStringLiteral("HospitalDetails")))
            ui::forms().add<schema::HospitalDetails>(QStringLiteral("HospitalDetails"));
        tst::logIn(QStringLiteral("su"), {QStringLiteral("Login"), QStringLiteral("System Settings"),
                                          QStringLiteral("Hospital Details")});
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    template <class T>
    static T* open(const char* name)
    {
        auto* f = dynamic_cast<T*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }
    static void unload()
    {
        ui::forms().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A cell emptied with Escape and typed again, as the administrator does.
    static void retype(ui::FlexGrid* g, int row, int col, const QString& text)
    {
        g->setRow(row);
        g->setCol(col);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Escape);
        QTest::keyClicks(g, text);
    }
};

TEST_P(TwoDesksSchema, SettingsKeepWhatAnotherWorkstationChangedAndThisScreenDidNot)
{
    const auto text = [](int line, const char* value) {
        return [line, value](Lines& l) { l[std::size_t(line)].text = QString::fromLatin1(value); };
    };
    struct Case {
        const char* what;
        std::function<void(db::Connection&)> meanwhile;  // nothing: one workstation
        std::function<void(ui::FlexGrid*)> edit;         // A's own change
        QStringList stored;                              // the lines after A's save
        QString told;
        const char* before = nullptr;                    // a statement run before A's load
    };
    const auto daysToNine = [](ui::FlexGrid* g) { retype(g, 2, 3, QStringLiteral("9")); };
    const Case cases[] = {
        {"one workstation", nullptr, daysToNine, {"1|REGPRN|S|0|Reg Card", "2|DAYS|N|9|", "3|||0|"}, {}},
        {"a line changed elsewhere keeps that change", settingsSavedOnB(text(0, "Visit Card")), daysToNine,
         {"1|REGPRN|S|0|Visit Card", "2|DAYS|N|9|", "3|||0|"}, {}},
        {"a line added elsewhere is kept after this screen's lines",
         settingsSavedOnB([](Lines& l) {
             l[2].key = QStringLiteral("REGSPECIAL1");
             l[2].type = QStringLiteral("S");
             l[2].text = QStringLiteral("Blood Group");
         }),
         daysToNine, {"1|REGPRN|S|0|Reg Card", "2|DAYS|N|9|", "3|||0|", "4|REGSPECIAL1|S|0|Blood Group"}, {}},
        {"a line both changed refuses the save", settingsSavedOnB(text(0, "Visit Card")),
         [](ui::FlexGrid* g) { retype(g, 1, 4, QStringLiteral("Bill Card")); },
         {"1|REGPRN|S|0|Visit Card", "2|DAYS|N|7|", "3|||0|"},
         changed(QStringLiteral("the system settings"),
                 QStringLiteral("the key REGPRN: \"S | 0 | Reg Card\" on this screen, \"S | 0 | Visit Card\" now"),
                 QStringLiteral("close System Settings and open it again"))},
        // A number stored without a value shows empty (saved as 0): one
        // workstation alone changes it.
        {"a number stored empty changed on one workstation", nullptr, daysToNine,
         {"1|REGPRN|S|0|Reg Card", "2|DAYS|N|9|", "3|||0|"}, {},
         "update SystemC set SCNumeric = null where SCKey = 'DAYS'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from SystemC"));
        exec(QStringLiteral("insert into SystemC values ('T', 'INS', 1, 'REGPRN', 'S', 0, 'Reg Card', '', 'old', ?, '10:00:00')"),
             {Earlier});
        exec(QStringLiteral("insert into SystemC values ('T', 'INS', 2, 'DAYS', 'N', 7, '', '', 'old', ?, '10:00:00')"),
             {Earlier});
        if (c.before)
            exec(QString::fromLatin1(c.before));
        auto* f = open<schema::Settings>("Settings");
        ASSERT_EQ(f->Fgrid->rows(), 4);
        if (c.meanwhile)
            tst::SecondDesk(connectionString()).run(c.meanwhile);
        c.edit(f->Fgrid);
        ui::script::clearShown();
        QTest::mouseClick(f->BSExit, Qt::LeftButton);
        EXPECT_EQ(storedSettings(), c.stored);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(ui::forms().find(QStringLiteral("Settings")), nullptr);  // saved and closed
        } else {
            EXPECT_EQ(ui::script::shown(), QStringList{c.told});
            // The screen stays open with what the administrator typed.
            const bool open = ui::forms().find(QStringLiteral("Settings")) == f;
            EXPECT_TRUE(open);
            if (open) {
                EXPECT_EQ(f->Fgrid->textMatrix(1, 4), QStringLiteral("Bill Card"));
                EXPECT_EQ(f->Fgrid->textMatrix(2, 3), QStringLiteral("7"));
            }
        }
        unload();
    }
}

// Three lines under one key, each desk taking out another: both stay out.
// (They were told apart by their place among the lines of that key, so the
// second became the first once the other desk took out the first, and this
// desk's save brought it back.)
TEST_P(TwoDesksSchema, LinesOfOneKeyAreToldApartByTheirValues)
{
    exec(QStringLiteral("delete from SystemC"));
    for (const auto& [n, query] : {std::pair{1, "select 1"}, std::pair{2, "select 2"}, std::pair{3, "select 3"}})
        exec(QStringLiteral("insert into SystemC values ('T', 'INS', ?, 'OPREG', 'Q', 0, '', ?, 'old', ?, '10:00:00')"),
             {n, QString::fromLatin1(query), Earlier});
    std::vector<std::array<QString, 5>> shown;
    {
        db::OpenScope r(db::D().R());
        shown = schema::settingLines(*r);
    }
    tst::SecondDesk(connectionString()).run(settingsSavedOnB([](Lines& l) { l.erase(l.begin()); }));
    Lines lines = gridOf(shown);
    lines.erase(lines.begin() + 1);
    {
        db::OpenScope r(db::D().R());
        EXPECT_EQ(schema::saveSettingLines(*r, shown, lines), QString());
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select SCKey, SCQuery from SystemC where Active = 'T' and SCKey <> '' order by Icode")),
              QStringList{"OPREG|select 3"});
}

TEST_P(TwoDesksSchema, HospitalDetailsApplyOnlyOverTheDetailsShown)
{
    using schema::HospitalIdentity;
    const HospitalIdentity first{QStringLiteral("St. Mary's"), QStringLiteral("12 Hill Road"), QStringLiteral("Kottayam"),
                                 QStringLiteral("desk@stmarys.example")};
    const auto appliedOnB = [](const QString& name) {
        return [name](db::Connection& c) {
            const std::optional<HospitalIdentity> shown = schema::hospitalIdentity(c);
            HospitalIdentity h = shown.value_or(HospitalIdentity{});
            h.name = name;
            schema::saveHospitalIdentity(c, h, shown);
        };
    };
    const auto hospitalChanged = [](const QString& changes) {
        return changed(QStringLiteral("the hospital's details"), changes,
                       QStringLiteral("close Hospital Details and open it again"));
    };
    struct Case {
        const char* what;
        bool seeded;  // an identity row there when A opens the screen
        std::function<void(db::Connection&)> meanwhile;
        QStringList stored;  // the current identity afterwards: name and e-mail
        QString told;
    };
    const Case cases[] = {
        {"one workstation", true, nullptr, {"St. Mary's|office@stmarys.example"}, {}},
        // The name changed elsewhere, the e-mail here: each stays.
        {"the details changed elsewhere", true, appliedOnB(QStringLiteral("St. Mary's Hospital")),
         {"St. Mary's Hospital|office@stmarys.example"}, {}},
        {"the first details stored elsewhere", false, appliedOnB(QStringLiteral("St. Mary's Hospital")),
         {"St. Mary's Hospital|"},
         hospitalChanged(QStringLiteral("the name: none on this screen, \"St. Mary's Hospital\" now"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from HospitalM where Active in ('T', 'P')"));
        if (c.seeded)
            tst::SecondDesk(connectionString()).run([&](db::Connection& b) { schema::saveHospitalIdentity(b, first); });
        auto* f = open<schema::HospitalDetails>("HospitalDetails");
        ASSERT_EQ(f->FName->text(), c.seeded ? first.name : QString());
        if (c.meanwhile)
            tst::SecondDesk(connectionString()).run(c.meanwhile);
        if (!c.seeded)
            QTest::keyClicks(f->FName, first.name);
        f->FEmail->selectAll();
        QTest::keyClicks(f->FEmail, QStringLiteral("office@stmarys.example"));
        ui::script::clearShown();
        ui::script::answer(ui::Answer::Ok);
        QTest::mouseClick(f->BOK, Qt::LeftButton);
        EXPECT_EQ(rowsOf(QStringLiteral("select Name, Email from HospitalM where Active = 'T'")), c.stored);
        const QString ask = QStringLiteral("Should Apply only if Database has been Connected and Initialised");
        if (c.told.isEmpty()) {
            EXPECT_EQ(ui::script::shown(), QStringList{ask});
            EXPECT_EQ(ui::forms().find(QStringLiteral("HospitalDetails")), nullptr);
        } else {
            EXPECT_EQ(ui::script::shown(), (QStringList{ask, c.told}));
            const bool open = ui::forms().find(QStringLiteral("HospitalDetails")) == f;
            EXPECT_TRUE(open);
            if (open) {
                EXPECT_EQ(f->FName->text(), first.name);
                EXPECT_EQ(f->FEmail->text(), QStringLiteral("office@stmarys.example"));
            }
        }
        unload();
    }
}

// The hospital's address is printed as one: its first line changed
// elsewhere refuses its second line changed here; the e-mail address,
// apart from it, is merged.
TEST_P(TwoDesksSchema, TheHospitalsAddressIsAppliedAsOneDeskTypedIt)
{
    using schema::HospitalIdentity;
    const HospitalIdentity first{QStringLiteral("St. Mary's"), QStringLiteral("12 Hill Road"), QStringLiteral("Kottayam"),
                                 QStringLiteral("desk@stmarys.example")};
    const struct {
        const char* what;
        QLineEdit* schema::HospitalDetails::*box;
        const char* typed;
        QStringList stored;  // the current identity afterwards: address lines and e-mail
        QString told;
    } cases[] = {
        {"the second line here", &schema::HospitalDetails::Fadd2, "Kottayam 686001",
         {"3 Church Lane|Kottayam|desk@stmarys.example"},
         changed(QStringLiteral("the hospital's details"),
                 QStringLiteral("the first address line: \"12 Hill Road\" on this screen, \"3 Church Lane\" now"),
                 QStringLiteral("close Hospital Details and open it again"))},
        {"the e-mail here", &schema::HospitalDetails::FEmail, "office@stmarys.example",
         {"3 Church Lane|Kottayam|office@stmarys.example"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from HospitalM where Active in ('T', 'P')"));
        tst::SecondDesk(connectionString()).run([&](db::Connection& b) { schema::saveHospitalIdentity(b, first); });
        auto* f = open<schema::HospitalDetails>("HospitalDetails");
        ASSERT_EQ(f->Fadd1->text(), first.add1);
        tst::SecondDesk(connectionString()).run([](db::Connection& b) {
            const std::optional<HospitalIdentity> shown = schema::hospitalIdentity(b);
            HospitalIdentity h = *shown;
            h.add1 = QStringLiteral("3 Church Lane");
            schema::saveHospitalIdentity(b, h, shown);
        });
        QLineEdit* box = f->*c.box;
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        ui::script::clearShown();
        ui::script::answer(ui::Answer::Ok);
        QTest::mouseClick(f->BOK, Qt::LeftButton);
        EXPECT_EQ(rowsOf(QStringLiteral("select Add1, Add2, Email from HospitalM where Active = 'T'")), c.stored);
        const QString ask = QStringLiteral("Should Apply only if Database has been Connected and Initialised");
        EXPECT_EQ(ui::script::shown(), c.told.isEmpty() ? QStringList{ask} : (QStringList{ask, c.told}));
        unload();
    }
}

// Opened again after a refusal, each screen shows what is stored now and saves over it.
TEST_P(TwoDesksSchema, OpenedAgainAfterARefusalTheScreensSave)
{
    exec(QStringLiteral("delete from SystemC"));
    exec(QStringLiteral("insert into SystemC values ('T', 'INS', 1, 'REGPRN', 'S', 0, 'Reg Card', '', 'old', ?, '10:00:00')"),
         {Earlier});
    auto* f = open<schema::Settings>("Settings");
    tst::SecondDesk(connectionString()).run(settingsSavedOnB([](Lines& l) { l[0].text = QStringLiteral("Visit Card"); }));
    retype(f->Fgrid, 1, 4, QStringLiteral("Bill Card"));
    QTest::mouseClick(f->BSExit, Qt::LeftButton);
    ASSERT_EQ(ui::forms().find(QStringLiteral("Settings")), f);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    f = open<schema::Settings>("Settings");
    EXPECT_EQ(f->Fgrid->textMatrix(1, 4), QStringLiteral("Visit Card"));
    retype(f->Fgrid, 1, 4, QStringLiteral("Bill Card"));
    ui::script::clearShown();
    QTest::mouseClick(f->BSExit, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedSettings().first(), QStringLiteral("1|REGPRN|S|0|Bill Card"));
}

// Each save compares under the lock of its table, so that two saves cannot
// both compare before either writes: on PostgreSQL every row written finds
// the table locked by the save's own transaction. (SQLite locks the whole
// database as the save begins.)
TEST_P(TwoDesksSchema, BothSavesLockTheirTableBeforeTheyCompare)
{
    if (engine() == tst::Engine::SQLite)
        GTEST_SKIP() << "SQLite locks the whole database as a save begins";
    exec(QStringLiteral("create table LockSeen (Tbl varchar(40), Held integer)"));
    exec(QStringLiteral(
        "create function lock_seen() returns trigger language plpgsql as $$ begin insert into LockSeen values "
        "(TG_TABLE_NAME, (select count(*) from pg_locks where locktype = 'relation' and relation = TG_RELID and "
        "mode = 'ShareRowExclusiveLock' and granted and pid = pg_backend_pid())); return new; end $$"));
    for (const char* table : {"SystemC", "HospitalM"})
        exec(QStringLiteral("create trigger lock_seen before insert on %1 for each row execute function lock_seen()")
                 .arg(QLatin1String(table)));

    auto* settings = open<schema::Settings>("Settings");
    retype(settings->Fgrid, 1, 1, QStringLiteral("REGPRN"));
    QTest::mouseClick(settings->BSExit, Qt::LeftButton);
    auto* hospital = open<schema::HospitalDetails>("HospitalDetails");
    QTest::keyClicks(hospital->FName, QStringLiteral("St. Mary's"));
    ui::script::answer(ui::Answer::Ok);
    QTest::mouseClick(hospital->BOK, Qt::LeftButton);
    EXPECT_EQ(rowsOf(QStringLiteral("select distinct lower(Tbl), Held from LockSeen order by 1")),
              (QStringList{"hospitalm|1", "systemc|1"}));
}

TEST_ON_BOTH_ENGINES(TwoDesksSchema);

}  // namespace
