/*
 * Reads report definitions from the database: the sections, the names within a section, and one
 * whole definition. A definition is read in two steps, first its ReportM row, which also decides
 * whether the typed password opens it, then its ReportD rows, which applyStoredRow adds to the
 * same object. The two list readers let a DbError pass to the caller, while readDefinition turns
 * it into an outcome with a message.
 */
#include "reports/store/loading.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/password.h"
#include "common/runtime.h"
#include "reports/store/storedrows.h"
#include "schema/masterpassword.h"

namespace reports {

namespace {

// Run before anything is looked up, so these lists are empty even when the report is not found or
// is refused.
void clearColumnsAndParameters(ReportDefinition& d)
{
    for (QStringList* l : {&d.f1, &d.f2, &d.LWidth, &d.LSpace, &d.LGroup, &d.LTotal, &d.Lpara, &d.LparaFmt,
                           &d.LparaState, &d.LparaDisp, &d.LFormat})
        l->clear();
}

// Run only once the password check has passed; a refused or missing report leaves the previous
// statement lines in the object.
void clearStatements(ReportDefinition& d)
{
    for (QStringList* l : {&d.LMultiLine0, &d.LMFont0, &d.LMSize0, &d.LMultiLine, &d.LMFont, &d.LMSize})
        l->clear();
}

const QString PlainPasswordRefusal = QStringLiteral(
    "This report's password is stored as typed, as an older installation stored it, and opens nothing. Open the "
    "report with the master password and save it again in the designer: its password is then stored as a digest.");

}  // namespace

QString plainPasswordRefusal() { return PlainPasswordRefusal; }

QStringList readSections()
{
    QStringList sections;
    db::OpenScope c(db::D().C());
    db::Recordset rs = c->execute(QStringLiteral("select distinct Section from ReportM where Active = 'T'"));
    for (; !rs.eof(); rs.next()) {
        const QString s = rt::trimBlanks(rs.textOr(0));
        // The query's "distinct" compares untrimmed values, so "Ward" and "Ward " come as two
        // rows; after trimming they are one section.
        if (!sections.contains(s))
            sections << s;
    }
    return sections;
}

QStringList readReportNames(const QString& section)
{
    QStringList names;
    db::OpenScope c(db::D().C());
    db::Recordset rs = c->execute(
        // The section list shows sections trimmed, so they are compared trimmed.
        QStringLiteral("select Name from ReportM where Active = 'T' and trim(Section) = trim(?) order by Name"),
        {section});
    for (; !rs.eof(); rs.next())
        names << rt::trimBlanks(rs.textOr(0));
    return names;
}

// Fills `def` in place, and how far it gets depends on the outcome. NotFound and Refused leave Q1,
// Q2 and the column and parameter lists empty but the other fields as they were. DetailsFailed
// keeps the ReportM values and whatever detail rows were applied before the error.
DefinitionRead readDefinition(ReportDefinition& def, const QString& name, const QString& typedPassword, bool forSystem)
{
    def.Q1.clear();
    def.Q2.clear();
    clearColumnsAndParameters(def);
    if (name.isEmpty())
        return {LoadOutcome::NotFound, {}};

    // Declared outside the try block because the recordset it is read from ends with that block,
    // while TDB is set only at the very end.
    QString dbName;
    try {
        db::OpenScope c(db::D().C());
        db::Recordset rs = c->execute(
            QStringLiteral("select Section, Name, pwd, SLNo, TLineSpacing, TPageLength, TPageWidth, TopMargin, "
                           "BottomMargin, SUPwd, DispReportName, DispPageDate, CGroupDisplay, SLGrp, CPageHeader, "
                           "CGrpHEader, CAllData, CEndofPage, CFinalLine, CDataRow, Check1, Check2, Check3, "
                           "Check4, Check5, DBName from ReportM where Active = 'T' and ") + SameName,
            {name});
        if (rs.eof())
            return {LoadOutcome::NotFound, {}};
        const QString storedPwd = rs.textOr(2);
        // The tests run from left to right: a system load skips both password checks, and the
        // master password is tried only when the report's own does not match. The stored password
        // is compared untrimmed here, though def.Pwd receives it trimmed.
        if (!forSystem && !password::matchesStoredForm(storedPwd, typedPassword) && !schema::isMasterPassword(*c, typedPassword)) {
            const QString wait = schema::masterPasswordWait(*c);
            // A password kept as typed by an older installation opens
            // nothing: it could be read back, or written there, by whoever
            // reaches the table.
            if (wait.isEmpty() && password::isPlain(storedPwd))
                return {LoadOutcome::Refused, PlainPasswordRefusal};
            // The text may be empty: an ordinary wrong password with no wait in force is refused
            // without a message.
            return {LoadOutcome::Refused, wait};
        }
        clearStatements(def);
        // Both readers take column positions of the select list above, so a column added or moved
        // there shifts the numbers used below.
        const auto text = [&](int i) { return rt::trimBlanks(rs.textOr(i)); };
        const auto sw = [&](int i) { return switchValue(rs.textOr(i)); };
        def.FSection = text(0);
        def.FreportName = text(1);
        def.Pwd = text(2);
        def.SLNo = sw(3);
        def.TLineSpacing = text(4);
        def.TPageLength = text(5);
        def.TPageWidth = text(6);
        def.TopMargin = text(7);
        def.BottomMargin = text(8);
        def.SuPwd = text(9);
        // In the order of the select list from column 10 on; entry i takes column 10 + i, so
        // CFinalLine, entry 8, reads column 18.
        int ReportDefinition::*switches[] = {
            &ReportDefinition::DispReportName, &ReportDefinition::DispPageDate, &ReportDefinition::CGroupDisplay,
            &ReportDefinition::SLGrp,          &ReportDefinition::CPageHeader,  &ReportDefinition::CGrpHeader,
            &ReportDefinition::CAllData,       &ReportDefinition::CEndofPage,   &ReportDefinition::CFinalLine,
            &ReportDefinition::CDataRow,       &ReportDefinition::Check1,       &ReportDefinition::Check2,
            &ReportDefinition::Check3,         &ReportDefinition::Check4,       &ReportDefinition::Check5};
        for (int i = 0; i < 15; ++i)
            def.*switches[i] = sw(10 + i);
        dbName = rs.textOr(25);
    } catch (const db::DbError& e) {
        return {LoadOutcome::Failed, e.description()};
    }

    DefinitionRead read{LoadOutcome::Loaded, {}};
    try {
        db::OpenScope c(db::D().C());
        // Ordering by Sl within a field matters because a field's rows are applied one after
        // another as they arrive.
        db::Recordset rs = c->execute(QStringLiteral("select FldName, Detail from ReportD where Active = 'T' and ") +
                                          SameName + QStringLiteral(" order by FldName, Sl"),
                                      {name});
        // A missing value reads as empty text (a missing piece adds nothing).
        // Values are taken as stored, blanks included.
        for (; !rs.eof(); rs.next())
            applyStoredRow(def, rt::trimBlanks(rs.textOr(0)), rs.isNull(1) ? QString() : rs.value(1).toString());
    } catch (const db::DbError& e) {
        // The outcome differs from Failed because the main row is already in `def`; TDB is still
        // set below.
        read = {LoadOutcome::DetailsFailed, e.description()};
    }
    def.TDB = rt::trimBlanks(dbName);
    return read;
}

}  // namespace reports
