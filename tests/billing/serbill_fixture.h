/*
 * Seeds the master rows a services bill needs with direct inserts, and plays the clerk on the form
 * through focus changes and key presses, so that the form's own key handling does the work. The
 * rows have to be in place before the form reads them; after that a test looks up a patient,
 * chooses a ward and adds lines. The driving helpers keep no state besides the form passed to
 * them.
 */
#pragma once

// The rows the services and laboratory bill reads (wards, doctors, tariffs,
// patients), seeded directly, and the helpers that drive the
// bill as a clerk would.
#include "support/schemadb.h"
#include "support/seeds.h"

#include "billing/serbill.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/registry.h"
#include "shell/formlist.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace sbtest {

// The insert names no columns, so its values must follow the table's column order and count; the
// same holds for the other inserts here.
inline void ward(const QString& company, const QString& name, int beds)
{
    tst::exec(QStringLiteral("insert into WardM values ('T', 'W', 1, ?, 'W', ?, ?, 0, 0, 0, 0, 0, 0, ?, 'su')"),
              {company, name, beds, QDate(2026, 11, 2)});
}

inline void doctor(const QString& name)
{
    tst::exec(QStringLiteral("insert into DoctorM values ('T', 'D1', 1, ?, '', '', '', '', '', '', '', '', '', '', '', "
                             "'Consultant', 'General', 'MD', ?)"),
              {name, QDate(2026, 11, 2)});
}

// A table name cannot be a bound parameter, so it is put into the text. The tables passed need one
// column layout, as LabM1 and ServiceM share.
inline void tariff(const char* table, const QString& name, const QString& print, double rate,
                   const QString& company = QStringLiteral("General"),
                   const QString& ward = QStringLiteral("General Ward"))
{
    tst::exec(QStringLiteral("insert into %1 values ('T', 'INS', 1, ?, ?, ?, ?, ?, 'su', ?)").arg(QLatin1String(table)),
              {company, ward, name, print, rate, QDate(2026, 11, 2)});
}

inline void patient(int icode, const QString& name, const QString& company, const QString& status = "T",
                    const QDate& dob = QDate(1990, 6, 15), const QString& sex = "F")
{
    tst::patient({.icode = icode,
                  .name = name,
                  .dob = dob,
                  .sex = sex,
                  .company = company,
                  .ward = QStringLiteral(""),
                  .status = status,
                  .mother = 0});
}

// The worked example: ward "General Ward" of "General", CBC at 150,
// Dressing at 17.5, X-Ray at 0, patient 1002 "Anita Rao" not admitted.
inline void workedExample()
{
    ward(QStringLiteral("General"), QStringLiteral("General Ward"), 10);
    doctor(QStringLiteral("Dr. Rao"));
    tariff("LabM1", QStringLiteral("CBC"), QStringLiteral("Complete Blood Count"), 150);
    tariff("ServiceM", QStringLiteral("Dressing"), QStringLiteral("Wound Dressing"), 17.5);
    tariff("ServiceM", QStringLiteral("X-Ray"), QStringLiteral("X-Ray"), 0);
    patient(1002, QStringLiteral("Anita Rao"), QStringLiteral("General"));
}

inline void enter(QWidget* w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}

inline void lookup(billing::SerNlab* f, const QString& number)
{
    f->FRFCode->setFocus();
    // Typed keys are added to the text already in the field, so an earlier number has to go first.
    f->FRFCode->clear();
    QTest::keyClicks(f->FRFCode, number);
    QTest::keyClick(f->FRFCode, Qt::Key_Return);
}

inline void chooseWard(billing::SerNlab* f, const QString& ward)
{
    f->FWard->setFocus();
    // findText gives -1 for a ward not in the list, which leaves the box without a choice.
    f->FWard->setCurrentIndex(f->FWard->findText(ward));
    QTest::keyClick(f->FWard, Qt::Key_Return);
}

// Picks a list item and adds it with Enter, then types the quantity.
inline void addLine(billing::SerNlab* f, QListWidget* list, const QString& item, const QString& qty)
{
    list->setFocus();
    const auto found = list->findItems(item, Qt::MatchExactly);
    // ASSERT leaves only this helper, not the calling test: without exactly one match nothing is
    // added and the caller goes on.
    ASSERT_EQ(found.size(), 1) << item.toStdString();
    list->setCurrentItem(found.first());
    QTest::keyClick(list, Qt::Key_Return);
    // Relies on Enter having made the new line's quantity the place where the grid takes typing.
    QTest::keyClicks(f->Fgrid, qty);
}

inline QStringList gridRow(const billing::SerNlab* f, int row)
{
    QStringList out;
    for (int c = 0; c < 8; ++c)
        out << f->Fgrid->textMatrix(row, c);
    return out;
}

}  // namespace sbtest
