// The kit's files are the export of its definitions, in the form the
// designer's "Create Report" writes, and they load back into the same
// definitions through the designer's "Load Report" on both engines.
#include "kit.h"

#include "support/schemadb.h"

#include "billing/payments_data.h"
#include "common/db/dataenv.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "inpatient/wardmed_data.h"
#include "reports/designer/definitionsaves.h"
#include "reports/store/script.h"
#include "reports/window/definitionloads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace sitedata;

namespace {

bool updating() { return qEnvironmentVariableIsSet("CORVALENTA_UPDATE_SITE_DATA"); }

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(SiteDataKit, EveryFileIsTheExportOfItsDefinitions)
{
    const QDir folder(kitFolder());
    QStringList expected;
    for (const KitFile& f : kitFiles()) {
        const QString path = folder.filePath(f.path);
        expected << QFileInfo(path).absoluteFilePath();
        if (updating()) {
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
            out.write(scriptBytes(f.lines));
        }
        EXPECT_EQ(readFile(path), scriptBytes(f.lines))
            << f.path.toStdString() << " is not the export of its definition; set CORVALENTA_UPDATE_SITE_DATA=1 to rewrite it";
    }
    // No stray script is left beside them.
    QStringList found;
    for (const QString& sub : {QString(), QStringLiteral("reports")})
        for (const QFileInfo& fi : QDir(folder.filePath(sub)).entryInfoList({QStringLiteral("*.sql")}, QDir::Files))
            found << fi.absoluteFilePath();
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
}

TEST(SiteDataKit, ThereIsADefinitionForEveryDocumentThatPrints)
{
    QStringList names;
    for (const KitReport& r : kitReports()) {
        names << r.def.FreportName;
        EXPECT_EQ(r.def.FSection, QStringLiteral("SYSTEM"));
        // The printing entry puts its key into the first parameter.
        ASSERT_EQ(r.def.Lpara.size(), 1) << r.def.FreportName.toStdString();
        const QString placeholder = QLatin1Char('[') + r.def.Lpara.first() + QLatin1Char(']');
        EXPECT_TRUE(r.def.Q2.contains(placeholder) || r.def.LMultiLine0.join(QString()).contains(placeholder))
            << r.def.FreportName.toStdString();
    }
    QStringList wanted = {QStringLiteral("OP Receipt"),      QStringLiteral("Reg Card"),
                          QStringLiteral("Pharmacy Bill"),   QStringLiteral("OP Lab Service"),
                          QStringLiteral("LabService Bill"), QStringLiteral("Doctor Visit"),
                          QStringLiteral("IP Receipt"),      QStringLiteral("Ward Item Issue"),
                          QStringLiteral("Lab Report"),      QStringLiteral("DocModule"),
                          QStringLiteral("DocModuleAll")};
    for (int n = 1; n <= 11; ++n)
        wanted << QStringLiteral("IP BILL%1").arg(n);
    names.sort();
    wanted.sort();
    EXPECT_EQ(names, wanted);
}

// Statement lines are kept in a column of 254 characters and stored
// bed-charge statements in one of 255.
TEST(SiteDataKit, EveryStatementFitsItsColumn)
{
    for (const KitReport& r : kitReports())
        for (const QStringList* list : {&r.def.LMultiLine0, &r.def.LMultiLine})
            for (const QString& line : *list)
                EXPECT_LE(line.size(), 254) << r.def.FreportName.toStdString() << ": " << line.toStdString();
    for (const Dialect d : {Dialect::SQLite, Dialect::PostgreSQL})
        for (const QString& s : bedCalculateStatements(d))
            EXPECT_LE(s.size(), 255) << s.toStdString();
}

// A row of every table fits the page: the serial column and each plain
// column with its blanks, so that no row is cut into a second line of page
// width (values longer than a column are the columns' own business).
TEST(SiteDataKit, EveryTableFitsThePage)
{
    for (const KitReport& r : kitReports()) {
        int width = r.def.SLNo != 0 ? 5 : 0;
        for (qsizetype j = 0; j < r.def.LWidth.size(); ++j)
            if (r.def.LGroup.value(j) == QLatin1String("N"))
                width += r.def.LSpace.at(j).toInt() + r.def.LWidth.at(j).toInt();
        EXPECT_LE(width, r.def.TPageWidth.toInt()) << r.def.FreportName.toStdString();
    }
}

class SiteDataImport : public tst::SchemaDbTest {};

// What "Load Report" reads from the all-in-one script is what each script
// exports: loading a definition and exporting it again gives its file.
TEST_P(SiteDataImport, TheKitLoadsBackIntoTheSameDefinitions)
{
    QString buffer = QStringLiteral("being edited");
    ASSERT_TRUE(reports::ImportScript(kitFolder(), allReportsFile(), buffer))
        << ui::script::shown().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(ui::script::shown(),
              QStringList{reports::scriptPath(kitFolder(), allReportsFile()) + QStringLiteral(" - Updated Successfully")});
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM where Active = 'T' and Section = 'SYSTEM'")).toInt(),
              int(kitReports().size()));
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportD where Active <> 'T'")).toInt(), 0);

    for (const KitReport& r : kitReports()) {
        reports::ReportDefinition loaded;
        ASSERT_EQ(reports::LoadDefinition(loaded, r.def.FreportName, QString(), true), reports::LoadOutcome::Loaded)
            << r.def.FreportName.toStdString();
        EXPECT_EQ(reports::scriptLines(loaded, 0, QStringLiteral("00:00:00")),
                  reports::scriptLines(r.def, 0, QStringLiteral("00:00:00")))
            << r.def.FreportName.toStdString();
    }

    // Loading the kit again replaces the definitions instead of adding to them.
    ASSERT_TRUE(reports::ImportScript(kitFolder(), allReportsFile(), buffer));
    EXPECT_EQ(tst::scalar(QStringLiteral("select count(*) from ReportM where Active = 'T'")).toInt(),
              int(kitReports().size()));
}

TEST_P(SiteDataImport, TheBedChargeScriptStoresItsStatementsInOrder)
{
    const Dialect d = engine() == tst::Engine::SQLite ? Dialect::SQLite : Dialect::PostgreSQL;
    QString buffer;
    for (int twice = 0; twice < 2; ++twice)
        ASSERT_TRUE(reports::ImportScript(kitFolder(), bedCalculateFile(d), buffer))
            << ui::script::shown().join(QLatin1Char('|')).toStdString();
    QStringList stored;
    for (const QString& row : tst::rowsOf(QStringLiteral(
             "select Qry from QueryM where Active = 'T' and Name = 'BED CALCULATE' order by QryOrder")))
        stored << row.trimmed();
    EXPECT_EQ(stored, bedCalculateStatements(d));
}

// The engines count days differently; the other engine's statements would
// load without complaint and bill every stay wrongly, so its script stops at
// its first statement and changes nothing.
TEST_P(SiteDataImport, TheOtherEnginesBedChargeScriptIsRefused)
{
    const Dialect own = engine() == tst::Engine::SQLite ? Dialect::SQLite : Dialect::PostgreSQL;
    const Dialect other = own == Dialect::SQLite ? Dialect::PostgreSQL : Dialect::SQLite;
    QString buffer;
    ASSERT_TRUE(reports::ImportScript(kitFolder(), bedCalculateFile(own), buffer));
    ui::script::clearShown();

    EXPECT_FALSE(reports::ImportScript(kitFolder(), bedCalculateFile(other), buffer));
    const QString shown = ui::script::last();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Detected Error 1008: line "))) << shown.toStdString();
    const QString forOther = other == Dialect::SQLite ? QStringLiteral("this script is for SQLite")
                                                      : QStringLiteral("this script is for PostgreSQL");
    EXPECT_TRUE(shown.contains(forOther)) << shown.toStdString();
    QStringList stored;
    for (const QString& row : tst::rowsOf(QStringLiteral(
             "select Qry from QueryM where Active = 'T' and Name = 'BED CALCULATE' order by QryOrder")))
        stored << row.trimmed();
    EXPECT_EQ(stored, bedCalculateStatements(own));
}

TEST_P(SiteDataImport, TheWardIssueScriptTurnsItsPrintingOn)
{
    {
        db::OpenScope r(db::D().R());
        ASSERT_EQ(inpatient::wardMedicinePrintSwitch(*r), 0);
    }
    QString buffer;
    ASSERT_TRUE(reports::ImportScript(kitFolder(), wardIssuePrintingFile(), buffer))
        << ui::script::shown().join(QLatin1Char('|')).toStdString();
    db::OpenScope r(db::D().R());
    EXPECT_EQ(inpatient::wardMedicinePrintSwitch(*r), 1);
}

// A voucher in the mode "In Patient" offers only sections of that type, and
// the setup seeds none: the script adds the two that a payment against an
// admission takes, and leaves every section a database already has alone.
TEST_P(SiteDataImport, TheSectionsScriptAddsOnlyTheInPatientSectionsMissing)
{
    const QString sections =
        QStringLiteral("select trim(Name), trim(Type), trim(Remarks) from SectionM where Active = 'T' order by 2, 1");
    const QString cash = QStringLiteral("CASH|In Patient|Cash taken in against an admission (a credit pays it back)");
    const QString settlement =
        QStringLiteral("IP Bill Settlement|In Patient|The admission's account, the other side of a payment");
    const QString seeded = QStringLiteral("CASH|ALL|Updated by System");
    struct Case {
        const char* what;
        QStringList before;  // sections of type "In Patient" the database has: name|remarks
        QStringList after;
    };
    const Case cases[] = {
        {"a new database", {}, {seeded, cash, settlement}},
        {"a hospital's own cash section",
         {QStringLiteral("CASH|Our counter")},
         {seeded, QStringLiteral("CASH|In Patient|Our counter"), settlement}},
        {"other sections of the type",
         {QStringLiteral("Deposit|Advance at admission")},
         {seeded, cash, QStringLiteral("Deposit|In Patient|Advance at admission"), settlement}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tst::exec(QStringLiteral("delete from SectionM where Type <> 'ALL'"));
        for (const QString& s : c.before)
            tst::exec(QStringLiteral("insert into SectionM (Active, Code, Icode, Name, Type, Remarks) values ('T', "
                                     "'INS', 1, ?, 'In Patient', ?)"),
                      {s.section(QLatin1Char('|'), 0, 0), s.section(QLatin1Char('|'), 1)});
        QString buffer;
        for (int twice = 0; twice < 2; ++twice)
            ASSERT_TRUE(reports::ImportScript(kitFolder(), inPatientSectionsFile(), buffer))
                << ui::script::shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(tst::rowsOf(sections), c.after);
    }
    // What the voucher's picker of the mode then offers.
    db::OpenScope r(db::D().R());
    EXPECT_EQ(billing::sectionsOfType(*r, billing::ModeInPatient), (QStringList{"CASH", "Deposit", "IP Bill Settlement"}));
}

TEST_ON_BOTH_ENGINES(SiteDataImport);

}  // namespace
