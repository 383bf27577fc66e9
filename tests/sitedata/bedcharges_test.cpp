// The kit's bed-charge statements: the bed-days and nursing-days they give
// each stay of an admission, and what the in-patient bill then charges.
#include "kit_fixture.h"

#include "common/runtime.h"
#include "reports/window/systemreport.h"

#include <QRegularExpression>

using namespace kittest;

namespace {

struct Move {
    const char* date;
    const char* time;
};

struct Case {
    const char* what;
    Move admitted;
    std::vector<Move> transfers;  // to G2, then to S1, ...
    Move billed;                  // "Process IP Bill"
    std::vector<double> days;     // per stay, in order
};

class KitBedCharges : public KitFixture {
protected:
    // The amount that the summary bill shows on the line of `head`.
    static QString billed(const QString& bill, const QString& head)
    {
        const QRegularExpression line(QStringLiteral("\\d  ") + QRegularExpression::escape(head) + QStringLiteral(" +(\\S+)"));
        const QRegularExpressionMatch m = line.match(bill);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<no line>");
    }
};

TEST_P(KitBedCharges, EachNightOfAStayIsChargedAndAnAdmissionAtLeastOneDay)
{
    const std::vector<Case> cases = {
        {"three days later", {"11/12/2026", "10:30"}, {}, {"14/12/2026", "11:00"}, {3}},
        {"moved on the second day", {"11/12/2026", "10:30"}, {{"12/12/2026", "14:00"}}, {"14/12/2026", "11:00"}, {1, 2}},
        {"in and out on one day", {"14/12/2026", "08:00"}, {}, {"14/12/2026", "18:00"}, {1}},
        {"moved on the day of admission", {"11/12/2026", "10:30"}, {{"11/12/2026", "15:00"}}, {"14/12/2026", "11:00"}, {0, 3}},
        {"moved on the day of discharge", {"11/12/2026", "10:30"}, {{"14/12/2026", "09:00"}}, {"14/12/2026", "11:00"}, {3, 0}},
        {"moved twice", {"10/12/2026", "22:00"}, {{"11/12/2026", "01:00"}, {"13/12/2026", "12:00"}}, {"14/12/2026", "11:00"}, {1, 2, 1}},
    };
    const QStringList beds = {QStringLiteral("G2"), QStringLiteral("S1")};
    const QStringList wards = {QStringLiteral("GENERAL WARD"), QStringLiteral("SPECIAL WARD")};
    const double bedRate[] = {500, 500, 750};
    const double nursingRate[] = {100, 100, 150};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what).toUpper().left(40);
        const int patient = registerPatient(name, QStringLiteral("M"), QStringLiteral("15/08/1968"),
                                            QStringLiteral("22 Temple Street"), QString());
        const Admitted a = admit(patient, name, QString::fromLatin1(c.admitted.date), QString::fromLatin1(c.admitted.time));
        for (size_t i = 0; i < c.transfers.size(); ++i)
            transfer(a, name, wards[int(i)], beds[int(i)], QString::fromLatin1(c.transfers[i].date),
                     QString::fromLatin1(c.transfers[i].time));
        processBill(a, rt::parseDate(QString::fromLatin1(c.billed.date)),
                    QTime::fromString(QString::fromLatin1(c.billed.time), QStringLiteral("HH:mm")));

        QStringList expected;
        double bedCharges = 0, nursingCharges = 0;
        for (size_t i = 0; i < c.days.size(); ++i) {
            expected << QStringLiteral("%1|%1").arg(c.days[i]);
            bedCharges += c.days[i] * bedRate[i];
            nursingCharges += c.days[i] * nursingRate[i];
        }
        EXPECT_EQ(tst::rowsOf(QStringLiteral("select NoofDays, NNoofdays from IPPatientD where RDICode = ? order by ICode"),
                              {a.episode}),
                  expected);

        ui::script::clearShown();
        ASSERT_EQ(reports::SystemReport1(QStringLiteral("IP BILL2"), rt::reportKeyText(a.episode)), QStringLiteral("Complete"));
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('\n')).toStdString();
        const QString bill = windowtest::outputText();
        EXPECT_EQ(billed(bill, QStringLiteral("Bed charges")), rt::formatNumber(bedCharges, QStringLiteral("0.00"))) << bill.toStdString();
        EXPECT_EQ(billed(bill, QStringLiteral("Nursing charges")), rt::formatNumber(nursingCharges, QStringLiteral("0.00")));
        ui::forms().unloadAll();
        QApplication::processEvents();

        // The discharge closes the admission; later runs leave its counts alone.
        // It is saved at the moment it is dated, as the bill was processed.
        {
            db::OpenScope r(db::D().R());
            const QDate day = rt::parseDate(QString::fromLatin1(c.billed.date));
            ASSERT_EQ(inpatient::dischargePatient(*r, a.patient, a.episode, {day, QTime(11, 0)},
                                                  QDateTime(day, QTime(11, 0)))
                          .outcome,
                      inpatient::DischargeOutcome::Done);
        }
        tst::exec(QStringLiteral("update IPPatientD set DOD = ? where RDICode = ?"), {QDate(2027, 1, 31), a.episode});
        {
            db::OpenScope r(db::D().R());
            ASSERT_FALSE(inpatient::RunBedCalculate::run(*r).has_value());
        }
        EXPECT_EQ(tst::rowsOf(QStringLiteral("select NoofDays, NNoofdays from IPPatientD where RDICode = ? order by ICode"),
                              {a.episode}),
                  expected);
        // The next case's patient lies in the same beds over the same days,
        // which a bed refuses while this case's stays stand: they leave the
        // beds' history as superseded rows.
        tst::exec(QStringLiteral("update IPPatientD set Active = 'F' where RDICode = ?"), {a.episode});
    }
}

// Before its bill is processed, a stay written at a transfer ends today;
// the admission then counts the nights up to the transfer.
TEST_P(KitBedCharges, ATransferCountsTheStayItCloses)
{
    const QString name = QStringLiteral("LATHA SWAMY");
    const int patient = registerPatient(name, QStringLiteral("F"), QStringLiteral("01/01/1970"),
                                        QStringLiteral("22 Temple Street"), QString());
    const Admitted a = admit(patient, name, QStringLiteral("09/12/2026"), QStringLiteral("10:00"));
    transfer(a, name, QStringLiteral("SPECIAL WARD"), QStringLiteral("S1"), QStringLiteral("13/12/2026"),
             QStringLiteral("16:00"));
    // Today is the 14th: the new stay has run one night.
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select NoofDays, NNoofdays, Status from IPPatientD where RDICode = ? "
                                         "order by ICode"),
                          {a.episode}),
              (QStringList{"4|4|TRANSFER", "1|1|ADMITTED"}));
}

TEST_ON_BOTH_ENGINES(KitBedCharges);

}  // namespace
