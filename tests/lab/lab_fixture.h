#pragma once

// Rows that the laboratory forms read but other screens write (tariff,
// registration, bills, compositions), seeded directly, and the helpers
// that drive the laboratory forms as a user would.
#include "support/schemadb.h"
#include "support/seeds.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/registry.h"
#include "lab/labgroup.h"
#include "lab/labrep.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace labtest {

inline void labRate(const QString& name, const QString& company = QStringLiteral("GENERAL"),
                    const QString& ward = QStringLiteral("OP"), const char* active = "T")
{
    tst::exec(QStringLiteral("insert into LabM1 values (?, 'L', 1, ?, ?, ?, ?, 100, 'su', ?)"),
              {QString::fromLatin1(active), company, ward, name, name, QDate(2026, 1, 5)});
}

struct Component {
    QString test;
    QString normalValue;
    QString type = QStringLiteral("Test");
    QString labType = QStringLiteral("1.Haematology");
    QString normalResult = QStringLiteral("normal");
};

// A charge's current composition, priorities 1, 2, ...
inline void composition(const QString& charge, const std::vector<Component>& rows, const char* active = "T")
{
    int i = 0;
    for (const Component& c : rows) {
        ++i;
        tst::exec(QStringLiteral("insert into LabGroupM values (?, 'Zem', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'su', ?, '08:00:00')"),
                  {QString::fromLatin1(active), i, c.labType, c.type, charge, c.test, c.test, c.normalValue, c.normalResult, i,
                   QDate(2026, 1, 5)});
    }
}

inline void patient(int icode, const QString& name, const QDate& dob, const QString& sex, const char* active = "T")
{
    tst::patient({.icode = icode,
                  .name = name,
                  .active = QString::fromLatin1(active),
                  .dob = dob.isValid() ? QVariant(dob) : QVariant(),
                  .sex = sex});
}

// A services and laboratory bill: its header and its lines.
inline void bill(int receiptNo, int patientNo, int episode, const QString& name, int age, const QString& sex,
                 const QString& doctor, const std::vector<tst::ServiceBillLine>& lines)
{
    tst::serviceBill({.receiptNo = receiptNo,
                      .patient = patientNo,
                      .episode = episode,
                      .name = name,
                      .age = age,
                      .sex = sex,
                      .doctor = doctor,
                      .lines = lines});
}

inline void enter(QWidget* w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}

inline void type(QLineEdit* box, const QString& text)
{
    box->clear();
    box->setFocus();
    QTest::keyClicks(box, text);
}

// A click on a cell of a grid, as the mouse gives it.
inline void clickCell(ui::FlexGrid* g, int row, int col)
{
    g->scrollTo(g->model()->index(row, col));
    const QRect cell(g->columnViewportPosition(col), g->rowViewportPosition(row), g->columnWidth(col), g->rowHeight(row));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

// The texts of a grid row, cells joined by "|".
inline QString rowText(const ui::FlexGrid* g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->cols(); ++c)
        cells << g->textMatrix(row, c);
    return cells.join(QLatin1Char('|'));
}

// The laboratory forms registered and a lab user logged in, on SQLite
// (tst::SchemaTest) or on both engines (tst::SchemaDbTest).
template <class Base>
class LabFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        ui::forms().add<lab::LabGroup>(QStringLiteral("LabGroup"));
        ui::forms().add<lab::LabRep>(QStringLiteral("LabRep"));
        tst::logIn(QStringLiteral("labuser"), {QStringLiteral("Login"), QStringLiteral("Lab Report")});
    }
    void TearDown() override
    {
        Base::TearDown();
        Session::logout();
    }

    template <class F>
    F* open(const char* name)
    {
        auto* f = dynamic_cast<F*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }
};
using LabTest = LabFixture<tst::SchemaTest>;

}  // namespace labtest
