/*
 * Takes a window test from a report definition in memory to the finished report. A test builds a
 * definition with definition(), stores it with save() and runs it, then reads the result through
 * outputText() or window(). WindowFixture points the process-wide output folder and settings at
 * the test's own in SetUp and clears them in TearDown, so the helpers belong between the two.
 */
#pragma once

// A fresh database with the program's tables, report definitions saved as
// the designer saves them, an output folder of the test's own and the
// installation's master password.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "reports/engine/reportwriter.h"
#include "reports/store/outputfile.h"
#include "reports/store/reportdefinition.h"
#include "reports/store/saving.h"

#include <QFile>
#include <QGroupBox>
#include <QScrollBar>
#include <QTemporaryDir>

namespace windowtest {

// Only the name is required, so a plain text parameter is written {{"No"}}. The others default to
// format String, no lookup and display N.
struct Param {
    Param(QString n, QString f = QStringLiteral("String"), QString l = {}, QString d = QStringLiteral("N"))
        : name(std::move(n)), format(std::move(f)), lookup(std::move(l)), display(std::move(d))
    {
    }
    QString name, format, lookup, display;
};

// A definition whose main query lists the columns it names, each 12 wide.
inline reports::ReportDefinition definition(const QString& section, const QString& name, const QString& query,
                                            const QStringList& columns, const std::vector<Param>& params = {})
{
    reports::ReportDefinition d;
    d.FSection = section;
    d.FreportName = name;
    d.Q1 = query;
    d.Q2 = query;
    for (const QString& c : columns) {
        // These lists run in parallel: entry i of each describes column i. A new per-column list
        // needs its entry here too, or its indexes no longer match.
        d.f1 << c;
        d.f2 << c;
        d.LWidth << QStringLiteral("12");
        d.LSpace << QStringLiteral("1");
        d.LTotal << QStringLiteral("N");
        d.LGroup << QStringLiteral("N");
        d.LFormat << QString();
    }
    for (const Param& p : params) {
        d.Lpara << p.name;
        d.LparaFmt << p.format;
        d.LparaState << p.lookup;
        d.LparaDisp << p.display;
    }
    d.resetDerived();
    return d;
}

inline void save(const reports::ReportDefinition& d)
{
    // A failed ASSERT returns from save() only. The calling test is marked as failed but
    // continues.
    ASSERT_EQ(reports::SaveDefinition(d), reports::SaveOutcome::Saved);
    // Drops what saving has shown, so that a later check of shown() sees only the messages of the
    // run or the click.
    ui::script::clearShown();
}

inline QString outputText()
{
    QFile f(reports::outputFilePath());
    // A file that cannot be opened gives a visible text, which a failed comparison then prints,
    // instead of an empty string that looks like an empty report.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    return QString::fromLatin1(f.readAll());
}

template <class Base>
class WindowFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A skip in Base::SetUp returns from that function only. Without this check the tables
        // would be created although the base has given up on the test.
        if (this->IsSkipped())
            return;
        reports::setOutputFolder(out_.path());
        InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("Master9"));
        // The registry outlasts a single test, so the window class is added only the first time.
        if (!ui::forms().has(QStringLiteral("ReportWriter")))
            ui::forms().add<reports::ReportWriter>(QStringLiteral("ReportWriter"));
        tst::exec(QStringLiteral("create table Receipts (No integer, Name char(40), Amount integer)"));
        tst::exec(QStringLiteral("insert into Receipts values (10001, 'Asha', 250)"));
        tst::exec(QStringLiteral("insert into Receipts values (10002, 'Ravi', 300)"));
    }
    void TearDown() override
    {
        // Windows go first, while the output folder and the database they were opened on are still
        // there.
        ui::forms().unloadAll();
        reports::setOutputFolder({});
        InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QString());
        Base::TearDown();
    }

    reports::ReportWriter* window()
    {
        return ui::forms().access<reports::ReportWriter>(QStringLiteral("ReportWriter"));
    }

    // A new folder for each test, deleted with its contents when the fixture object is destroyed,
    // which is after TearDown.
    QTemporaryDir out_;
};

}  // namespace windowtest
