#pragma once

// The report window on a fresh database with the program's tables: an
// output folder of the test's own, the installation's master password in
// the database, report definitions saved as the designer saves them.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "reports/designer/definitionsaves.h"
#include "reports/store/outputfile.h"
#include "reports/store/reportdefinition.h"
#include "reports/window/reportwriter.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace windowtest {

inline const QString Master = QStringLiteral("Master9");

// Clicks a row of a list.
inline void clickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    ASSERT_TRUE(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Double-clicks a row of a list as a user does.
inline void doubleClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    ASSERT_TRUE(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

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
    return d;
}

inline void save(const reports::ReportDefinition& d)
{
    ASSERT_EQ(reports::SaveDefinition(d), reports::SaveOutcome::Saved);
    ui::script::clearShown();
}

inline QString outputText()
{
    QFile f(reports::outputFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    return QString::fromLatin1(f.readAll());
}

// The report window registered, the output folder and the master password
// in place; what every test of the window needs before its own rows.
template <class Base>
class ReportWindowFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        reports::setOutputFolder(out_.path());
        tst::setMasterPassword(Master);
        if (!ui::forms().has(QStringLiteral("ReportWriter")))
            ui::forms().add<reports::ReportWriter>(QStringLiteral("ReportWriter"));
    }
    void TearDown() override
    {
        if (!this->IsSkipped()) {
            ui::forms().unloadAll();
            reports::setOutputFolder({});
        }
        Base::TearDown();
    }

    reports::ReportWriter* window()
    {
        return ui::forms().access<reports::ReportWriter>(QStringLiteral("ReportWriter"));
    }

    // The window shown and active with the designer frame put on directly,
    // without going through the password.
    reports::ReportWriter* openFrame()
    {
        reports::ReportWriter* w = window();
        w->show();
        w->Frame1->show();
        // As "Edit Report" opens it: the window takes the desktop.
        w->fullScreen();
        QApplication::setActiveWindow(w);
        return w;
    }

    QTemporaryDir out_;
};

// The window with a small Receipts table to report on.
template <class Base>
class WindowFixture : public ReportWindowFixture<Base> {
protected:
    void SetUp() override
    {
        ReportWindowFixture<Base>::SetUp();
        if (this->IsSkipped())
            return;
        tst::exec(QStringLiteral("create table Receipts (No integer, Name char(40), Amount integer)"));
        tst::exec(QStringLiteral("insert into Receipts values (10001, 'Asha', 250)"));
        tst::exec(QStringLiteral("insert into Receipts values (10002, 'Ravi', 300)"));
    }
};

}  // namespace windowtest
