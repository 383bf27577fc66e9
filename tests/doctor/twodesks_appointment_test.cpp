// Two desks keeping one doctor's appointment book. Desk A is the screen
// under test; desk B is another workstation on a connection of its own,
// saving the list through the same plain function its screen calls, and
// committing before desk A saves. Desk A's save changes only the bookings
// its user changed: another desk's bookings, and its changes to the
// others, are kept; a booking both changed otherwise is refused.
#include "doctor_fixture.h"
#include "support/dropdown.h"
#include "support/seconddesk.h"

#include "common/clock.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "doctor/doctorappointment.h"
#include "doctor/doctorappointment_data.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

using tst::rowsOf;
using namespace doctor;

namespace {

void booking(int slno, int patient, const QString& name, const QString& time, const QString& ailment, const QDate& day)
{
    tst::exec(QStringLiteral("insert into AppointM values ('T', 'INS', 1, 'Dr. Rao', ?, ?, ?, ?, ?, 'OP', ?, 'su', ?, "
                             "'08:00:00')"),
              {slno, patient, name, time, ailment, day, QDate(2026, 12, 1)});
}

// The schedule as another desk's screen holds it: Dr. Rao's list as loaded
// there, changed by `edit`, with the empty row below it that a screen
// saves too.
void otherDeskSaves(db::Connection& c, const std::function<void(QList<QStringList>&)>& edit)
{
    AppointmentSave s;
    s.doctor = QStringLiteral("Dr. Rao");
    s.consultDate = QStringLiteral("14/12/2026");
    s.wasLoaded = true;
    s.loaded = bookedRows(c, s.doctor);
    s.rows = s.loaded;
    edit(s.rows);
    s.rows << QStringList{QString::number(s.rows.size() + 1), {}, {}, {}, {}, {}, {}};
    s.user = QStringLiteral("deskb");
    s.at = Clock::now();
    saveAppointments(c, s);
}

QStringList patientRow(int patient, const QString& name, const QString& time, const QString& day)
{
    return {QString(), QString::number(patient), name, time, QStringLiteral("Fever"), QStringLiteral("OP"), day};
}

class TwoAppointmentDesks : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        ui::forms().add<DoctorAppointment>(QStringLiteral("DoctorAppointment"));
        tst::logIn(QStringLiteral("desk"), {QStringLiteral("Login"), QStringLiteral("New Appointment")});
        tst::exec(QStringLiteral("insert into DoctorM values ('T', 'D', 1, 'Dr. Rao', '', '', '', '', '', '', '', '', '', "
                                 "'', '', 'Consultant', 'Medicine', 'MD', ?)"),
                  {QDate(2026, 1, 1)});
        seed::episode(1, 10003, QStringLiteral("Asha"), QDateTime(QDate(2026, 12, 14), QTime(9, 0)),
                      QStringLiteral("Dr. Rao"), QStringLiteral("OP"), QStringLiteral("T"));
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    // Desk A: the book opened and Dr. Rao chosen from the list.
    DoctorAppointment* openRao()
    {
        auto* f = dynamic_cast<DoctorAppointment*>(ui::forms().show(QStringLiteral("DoctorAppointment")));
        QApplication::setActiveWindow(f);
        f->FDoctor->setFocus();
        tst::keyToEntry(f->FDoctor, QStringLiteral("Dr. Rao"));
        return f;
    }

    // The grid row whose patient is `name`; 0 when none.
    static int rowOf(const DoctorAppointment* f, const QString& name)
    {
        for (int r = 1; r < f->FDocGrid->rows(); ++r)
            if (f->FDocGrid->textMatrix(r, NameCol) == name)
                return r;
        return 0;
    }

    static void typeInto(DoctorAppointment* f, int r, int c, const QString& keys)
    {
        f->FDocGrid->setRow(r);
        f->FDocGrid->setCol(c);
        f->FDocGrid->setFocus();
        QTest::keyClicks(f->FDocGrid, keys);
    }

    static QStringList booked()
    {
        return rowsOf(QStringLiteral("select PName, RFCode, VTime, PAilment, ADate, UserId from AppointM "
                                     "where Active = 'T' and trim(PName) <> '' order by ADate, VTime"));
    }
};

// Desk A puts Asha on today's list (the clock stands at 09:15:30) and,
// where a case says so, types into John's ailment.
TEST_P(TwoAppointmentDesks, ASaveKeepsTheOtherDesksBookingsAndChangesOnlyItsOwn)
{
    const QString today = QStringLiteral("14/12/2026");
    // A booking another desk made or changed keeps that desk's stamp
    // (deskb); this desk's bear its own (desk).
    const QString refusedHead = QStringLiteral("Another workstation changed the appointments of Dr. Rao since this "
                                               "screen was loaded (");
    const QString refusedTail = QStringLiteral("). Nothing was saved: choose the doctor again to load the list.");
    const struct {
        const char* what;
        std::function<void(QList<QStringList>&)> theirs;  // desk B's change; empty: none
        bool mineTouchesJohn;  // desk A also types " review" after John's ailment
        QString shown;         // the change named by the refusal; empty when saved
        QStringList booked;
    } cases[] = {
        {"nothing meanwhile", {}, false, {},
         {"John|10002|09:30:00|Cough|10/12/2026|desk", "Mary|10001|09:00:00|Fever|12/12/2026|desk",
          "Asha|10003|09:15:30|Fever|14/12/2026|desk"}},
        {"a booking made meanwhile on another day",
         [](QList<QStringList>& rows) { rows << patientRow(10004, QStringLiteral("Ravi"), QStringLiteral("11:00:00"),
                                                           QStringLiteral("15/12/2026")); },
         false, {},
         {"John|10002|09:30:00|Cough|10/12/2026|desk", "Mary|10001|09:00:00|Fever|12/12/2026|desk",
          "Asha|10003|09:15:30|Fever|14/12/2026|desk", "Ravi|10004|11:00:00|Fever|15/12/2026|deskb"}},
        {"a booking removed meanwhile",
         [](QList<QStringList>& rows) { rows.removeAt(1); },  // John, the older day, below Mary
         false, {},
         {"Mary|10001|09:00:00|Fever|12/12/2026|desk", "Asha|10003|09:15:30|Fever|14/12/2026|desk"}},
        {"another booking's ailment changed meanwhile",
         [](QList<QStringList>& rows) { rows[0][AilmentCol] = QStringLiteral("Migraine"); },  // Mary
         true, {},
         {"John|10002|09:30:00|Cough review|10/12/2026|desk", "Mary|10001|09:00:00|Migraine|12/12/2026|deskb",
          "Asha|10003|09:15:30|Fever|14/12/2026|desk"}},
        // A slot holds as many bookings as the desks give it: each is its patient's.
        {"the same slot booked for someone else meanwhile: both bookings stand",
         [&](QList<QStringList>& rows) { rows << patientRow(10004, QStringLiteral("Ravi"), QStringLiteral("09:15:30"), today); },
         false, {},
         {"John|10002|09:30:00|Cough|10/12/2026|desk", "Mary|10001|09:00:00|Fever|12/12/2026|desk",
          "Asha|10003|09:15:30|Fever|14/12/2026|desk", "Ravi|10004|09:15:30|Fever|14/12/2026|deskb"}},
        // One booking per patient and slot: the booking another desk made
        // of the same patient in the same slot is this desk's, made once.
        {"the same patient booked in the same slot meanwhile: one booking",
         [&](QList<QStringList>& rows) { rows << patientRow(10003, QStringLiteral("Asha"), QStringLiteral("09:15:30"), today); },
         false, {},
         {"John|10002|09:30:00|Cough|10/12/2026|desk", "Mary|10001|09:00:00|Fever|12/12/2026|desk",
          "Asha|10003|09:15:30|Fever|14/12/2026|deskb"}},
        {"the same booking changed otherwise meanwhile",
         [](QList<QStringList>& rows) { rows[1][AilmentCol] = QStringLiteral("Asthma"); },  // John
         true,
         QStringLiteral("the appointment of 10/12/2026 at 09:30:00: \"John / ID. 10002 / Cough / OP\" on this "
                        "screen, \"John / ID. 10002 / Asthma / OP\" now"),
         {"John|10002|09:30:00|Asthma|10/12/2026|deskb", "Mary|10001|09:00:00|Fever|12/12/2026|deskb"}},
        {"a booking removed meanwhile that this desk changed",
         [](QList<QStringList>& rows) { rows.removeAt(1); },
         true,
         QStringLiteral("the appointment of 10/12/2026 at 09:30:00: \"John / ID. 10002 / Cough / OP\" on this "
                        "screen, none now"),
         {"Mary|10001|09:00:00|Fever|12/12/2026|deskb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tst::exec(QStringLiteral("delete from AppointM"));
        booking(1, 10001, QStringLiteral("Mary"), QStringLiteral("09:00:00"), QStringLiteral("Fever"), QDate(2026, 12, 12));
        booking(1, 10002, QStringLiteral("John"), QStringLiteral("09:30:00"), QStringLiteral("Cough"), QDate(2026, 12, 10));
        booking(2, 0, QString(), QString(), QString(), QDate(2026, 12, 10));  // a placeholder no screen shows
        ui::forms().unloadAll();
        ui::script::clearShown();

        auto* f = openRao();
        ASSERT_EQ(rowOf(f, QStringLiteral("John")), 2);
        f->Fgrid->setRow(1);
        f->Fgrid->setFocus();
        QTest::keyClick(f->Fgrid, Qt::Key_Space);  // Asha put on
        if (c.mineTouchesJohn)
            typeInto(f, rowOf(f, QStringLiteral("John")), AilmentCol, QStringLiteral(" review"));
        if (c.theirs) {
            tst::OpenDesk b(connectionString());
            otherDeskSaves(*b, c.theirs);
        }
        const QStringList before = rowsOf(QStringLiteral("select * from AppointM order by Active, ADate, VTime, slno"));
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(),
                  c.shown.isEmpty() ? QStringList{} : QStringList{refusedHead + c.shown + refusedTail});
        EXPECT_EQ(booked(), c.booked);
        if (c.shown.isEmpty()) {
            // Saved: the book is back at its loaded state.
            EXPECT_EQ(f->FDoctor->currentIndex(), -1);
            continue;
        }
        // Refused: nothing written, and the schedule keeps what was typed.
        EXPECT_EQ(rowsOf(QStringLiteral("select * from AppointM order by Active, ADate, VTime, slno")), before);
        EXPECT_EQ(f->FDoctor->currentText(), QStringLiteral("Dr. Rao"));
        const int asha = rowOf(f, QStringLiteral("Asha"));
        ASSERT_GT(asha, 0);
        EXPECT_EQ(f->FDocGrid->textMatrix(asha, TimeCol), QStringLiteral("09:15:30"));
        EXPECT_EQ(f->FDocGrid->textMatrix(asha, DateCol), today);
        if (c.mineTouchesJohn) {
            EXPECT_EQ(f->FDocGrid->textMatrix(rowOf(f, QStringLiteral("John")), AilmentCol), QStringLiteral("Cough review"));
        }
    }
}

// A saved list keeps its order: the schedule's rows numbered as they
// stand, placeholders included, and the other desk's new bookings after
// them; the placeholders of the list before are retired with it.
TEST_P(TwoAppointmentDesks, TheOtherDesksNewBookingsFollowTheScheduleRows)
{
    booking(1, 10001, QStringLiteral("Mary"), QStringLiteral("09:00:00"), QStringLiteral("Fever"), QDate(2026, 12, 14));
    booking(2, 0, QString(), QString(), QString(), QDate(2026, 12, 14));
    auto* f = openRao();
    f->Badd->click();
    typeInto(f, 3, NameCol, QStringLiteral("Walk in"));
    {
        tst::OpenDesk b(connectionString());
        otherDeskSaves(*b, [](QList<QStringList>& rows) {
            rows << patientRow(10004, QStringLiteral("Ravi"), QStringLiteral("11:00:00"), QStringLiteral("14/12/2026"));
        });
    }
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select slno, PName, VTime from AppointM where Active = 'T' order by slno")),
              (QStringList{"1|Mary|09:00:00", "2||", "3|Walk in|", "4|Ravi|11:00:00"}));
}

// Two bookings of one slot, each desk cancelling another: both stay
// cancelled. (They were told apart by their place among the bookings of the
// slot, so the second became the first once the other desk cancelled the
// first, and this desk's save brought it back.)
TEST_P(TwoAppointmentDesks, TwoBookingsOfOneSlotAreToldApartByTheirPatients)
{
    booking(1, 10001, QStringLiteral("Mary"), QStringLiteral("10:00:00"), QStringLiteral("Fever"), QDate(2026, 12, 14));
    booking(2, 10004, QStringLiteral("Ravi"), QStringLiteral("10:00:00"), QStringLiteral("Cough"), QDate(2026, 12, 14));
    booking(3, 10005, QStringLiteral("Mini"), QStringLiteral("10:00:00"), QStringLiteral("Cold"), QDate(2026, 12, 14));
    auto* f = openRao();
    ASSERT_GT(rowOf(f, QStringLiteral("Ravi")), 0);
    {
        tst::OpenDesk b(connectionString());
        otherDeskSaves(*b, [](QList<QStringList>& rows) {
            rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QStringList& r) { return r[NameCol] == "Mary"; }),
                       rows.end());
        });
    }
    f->FDocGrid->setRow(rowOf(f, QStringLiteral("Ravi")));
    f->BRemove->click();
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select PName from AppointM where Active = 'T' and trim(PName) <> ''")),
              QStringList{"Mini"});
}

// Three bookings alike in everything, each desk changing another: both
// changes stand, since an untouched one stood for each.
TEST_P(TwoAppointmentDesks, OfThreeBookingsAlikeEachDeskChangesItsOwn)
{
    for (int slno = 1; slno <= 3; ++slno)
        booking(slno, 10001, QStringLiteral("Mary"), QStringLiteral("10:00:00"), QStringLiteral("Fever"),
                QDate(2026, 12, 14));
    auto* f = openRao();
    ASSERT_EQ(f->FDocGrid->textMatrix(3, NameCol), QStringLiteral("Mary"));
    {
        tst::OpenDesk b(connectionString());
        otherDeskSaves(*b, [](QList<QStringList>& rows) { rows[0][AilmentCol] = QStringLiteral("Cough"); });
    }
    typeInto(f, 2, AilmentCol, QStringLiteral(" review"));
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select PName, PAilment from AppointM where Active = 'T' and trim(PName) <> '' "
                                    "order by PAilment")),
              (QStringList{"Mary|Cough", "Mary|Fever", "Mary|Fever review"}));
}

// A doctor's book loaded empty keeps the bookings another desk made
// meanwhile: this desk's booking is saved beside them.
TEST_P(TwoAppointmentDesks, ABookLoadedEmptyKeepsTheBookingsMadeElsewhere)
{
    auto* f = openRao();
    ASSERT_EQ(rowOf(f, QStringLiteral("Mary")), 0);
    f->Fgrid->setRow(1);
    f->Fgrid->setFocus();
    QTest::keyClick(f->Fgrid, Qt::Key_Space);  // Asha put on
    {
        tst::OpenDesk b(connectionString());
        otherDeskSaves(*b, [](QList<QStringList>& rows) {
            rows << patientRow(10004, QStringLiteral("Ravi"), QStringLiteral("11:00:00"), QStringLiteral("15/12/2026"));
        });
    }
    ui::script::clearShown();
    f->BSave->click();
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(booked(), (QStringList{"Asha|10003|09:15:30|Fever|14/12/2026|desk",
                                     "Ravi|10004|11:00:00|Fever|15/12/2026|deskb"}));
}

TEST_ON_BOTH_ENGINES(TwoAppointmentDesks);

}  // namespace
