// The table definitions: the set of tables and its order, the columns every
// table shares, lookup by name, and the full layout of a few tables whose
// column names, letter case and order stored databases depend on.
#include "schema/tables.h"

#include "common/db/dberror.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Strings are compared as std::string so that a failure prints readable text.
std::string str(const QString& s) { return s.toStdString(); }

std::string typeText(const db::ColumnDef& c)
{
    switch (c.type) {
    case db::ColumnType::Char: return "char(" + std::to_string(c.width) + ")";
    case db::ColumnType::Integer: return "integer";
    case db::ColumnType::Float: return "float";
    case db::ColumnType::DateTime: return "datetime";
    }
    return "?";
}

// "Name type, Name type, ..." in stored order, for readable comparisons.
std::string layout(const db::TableDef& t)
{
    QStringList parts;
    for (const db::ColumnDef& c : t.columns)
        parts << c.name + QLatin1Char(' ') + QString::fromStdString(typeText(c));
    return str(parts.join(QStringLiteral(", ")));
}

}  // namespace

TEST(SchemaTables, AreTheSixtyTablesInStatementOrder)
{
    // Positions 1 to 49, then the tables created later at 95, 96, 99, 100,
    // 101, 102, 103, 107, 108, 110 and 111.
    const QString expected = QStringLiteral(
        "BedM BedMaster BedRateM CategoryM DepartmentC DepartmentM DoctorD DoctorM DoctorTypeM "
        "HospitalM IPPatientD ItemsM LabM LedgerM MasterC MenuM MessageM MessageD QueryM RegD "
        "RegM ReportD ReportM ServiceC ServiceM SpecialistM SystemM TypeM UnitsM UserMaster "
        "UserMasterD UserMenuM VisitM WardM PharmacyM PharmacyD LabServiceM LabServiceD AppointM "
        "WardItemsM SUPwdM LabReportM LabReportD LabGroupM LabsTypeM SetupM DoctorVisitM "
        "DoctorVisitD IPBillingM LabM1 LabServD1 PrescripM MasterM IPBill IPSpecialistD "
        "ReportQryM SystemC RegSpecialD SectionM PaymentD");
    ASSERT_EQ(expected.split(QLatin1Char(' ')).size(), 60);

    QStringList names;
    QSet<QString> folded;
    for (const db::TableDef& t : schema::tables()) {
        names << t.name;
        folded.insert(t.name.toLower());
    }
    EXPECT_EQ(str(names.join(QLatin1Char(' '))), str(expected));
    EXPECT_EQ(folded.size(), 60) << "table names must differ in more than letter case";
}

TEST(SchemaTables, EveryTableHasTheSharedLeadingColumnsAndSoundColumns)
{
    for (const db::TableDef& t : schema::tables()) {
        SCOPED_TRACE(str(t.name));
        ASSERT_GE(t.columns.size(), 4u);

        EXPECT_EQ(str(t.columns[0].name), "Active");
        EXPECT_EQ(typeText(t.columns[0]), "char(1)");

        if (t.name == QStringLiteral("HospitalM")) {
            EXPECT_EQ(str(t.columns[1].name), "Name");
        } else {
            // A few tables spell these two in lower case; the database does
            // not mind, so only the name matters, not its case.
            EXPECT_EQ(t.columns[1].name.compare(QStringLiteral("Code"), Qt::CaseInsensitive), 0)
                << str(t.columns[1].name);
            EXPECT_EQ(typeText(t.columns[1]), "char(10)");
            EXPECT_EQ(t.columns[2].name.compare(QStringLiteral("ICode"), Qt::CaseInsensitive), 0)
                << str(t.columns[2].name);
            EXPECT_EQ(typeText(t.columns[2]), "integer");
        }

        // Column lookup ignores case, so two names differing only in case
        // would hide one another; only text columns carry a width.
        QSet<QString> folded;
        for (const db::ColumnDef& c : t.columns) {
            EXPECT_FALSE(folded.contains(c.name.toLower()))
                << "duplicate column " << str(c.name);
            folded.insert(c.name.toLower());
            if (c.type == db::ColumnType::Char)
                EXPECT_GT(c.width, 0) << str(c.name);
            else
                EXPECT_EQ(c.width, 0) << str(c.name);
        }
    }
}

// What a table's values mean to a save that merges two desks (its groups
// that move together and its columns merged apart) names its own columns,
// each once, and says why; a group holds more than one column.
TEST(SchemaTables, WhatBelongsTogetherIsDeclaredSoundlyWithItsReason)
{
    int declared = 0;
    for (const db::TableDef& t : schema::tables()) {
        QSet<QString> said;
        for (const db::ValueMeaning& m : t.meanings) {
            ++declared;
            EXPECT_FALSE(m.why.trimmed().isEmpty()) << str(t.name) << " " << str(m.columns.join(QLatin1Char(',')));
            EXPECT_FALSE(m.columns.isEmpty()) << str(t.name);
            if (m.together) {
                EXPECT_GT(m.columns.size(), 1) << str(t.name) << " " << str(m.columns.join(QLatin1Char(',')));
            }
            for (const QString& c : m.columns) {
                EXPECT_GE(t.columnIndex(c), 0) << str(t.name) << " has no column " << str(c);
                EXPECT_FALSE(said.contains(c.toLower())) << str(t.name) << " says twice what " << str(c) << " means";
                said.insert(c.toLower());
            }
        }
    }
    EXPECT_GT(declared, 0);
    // The values the one save is asked to keep whole, as declared.
    const auto groupOf = [](const char* table, const char* column) {
        const db::ValueMeaning* m = schema::table(QString::fromLatin1(table)).meaningOf(QString::fromLatin1(column));
        return m && m->together ? str(m->columns.join(QLatin1Char(','))) : std::string("apart");
    };
    EXPECT_EQ(groupOf("RegM", "pin"), "Add1,Add2,city,pin");
    EXPECT_EQ(groupOf("DoctorM", "AltCity"), "AltAdd1,AltAdd2,AltCity,AltPin");
    EXPECT_EQ(groupOf("HospitalM", "Add2"), "Add1,Add2");
    EXPECT_EQ(groupOf("ItemsM", "Expiry"), "BatchNo,Expiry,SPrice,PPrice,Stock");
    EXPECT_EQ(groupOf("DoctorTypeM", "share"), "Amount,share");
    EXPECT_EQ(groupOf("LabGroupM", "NormalValue"), "Type,Name,LabType,NormalValue,NormalResult");
    EXPECT_EQ(groupOf("ItemsM", "Units"), "apart");
    EXPECT_EQ(groupOf("RegM", "phone"), "apart");
}

TEST(SchemaTables, LookupIgnoresLetterCaseAndRejectsUnknownNames)
{
    const db::TableDef& hospital = schema::tables()[9];
    for (const char* name : {"HospitalM", "hospitalm", "HOSPITALM", "hOsPiTaLm"})
        EXPECT_EQ(&schema::table(QString::fromLatin1(name)), &hospital) << name;

    // Names that differ in one character must not be confused.
    EXPECT_EQ(str(schema::table(QStringLiteral("labm")).name), "LabM");
    EXPECT_EQ(str(schema::table(QStringLiteral("LABM1")).name), "LabM1");

    for (const char* name : {"NoSuchTable", "", "HospitalM ", "Hospital"}) {
        try {
            schema::table(QString::fromLatin1(name));
            ADD_FAILURE() << "no error for '" << name << "'";
        } catch (const db::DbError& e) {
            EXPECT_EQ(str(e.number()), str(db::errors::BadArgument)) << name;
        }
    }
}

TEST(SchemaTables, SelectedTablesHaveTheirExactLayout)
{
    struct Case {
        const char* table;
        const char* columns;
    };
    const Case cases[] = {
        {"HospitalM",
         "Active char(1), Name char(40), Add1 char(40), Add2 char(40), Phone char(40), "
         "Email char(40), ReportName char(40), ReportAdd1 char(40), ReportAdd2 char(40), "
         "ReportPhone char(40), dt datetime, Security char(40), CRC integer"},
        {"SystemC",
         "Active char(1), Code char(10), Icode integer, SCKey char(40), SCType char(1), "
         "SCNumeric float, SCString char(40), SCQuery char(255), UserID char(20), "
         "DateUp datetime, TimeUp char(10)"},
        // Read back by position, so its 42 columns must stay in this order.
        {"ReportM",
         "Active char(1), Code char(10), Icode integer, Section char(40), Name char(40), "
         "DBName char(40), pwd char(40), Q1 char(80), SLNo char(1), Q2 char(80), "
         "TLineSpacing char(3), TPageLength char(6), TPageWidth char(4), TopMargin char(3), "
         "BottomMargin char(3), SUPwd char(40), DispReportName char(1), DispPageDate char(1), "
         "CGroupDisplay char(1), SLGrp char(1), CPageHeader char(1), CGrpHEader char(1), "
         "CAllData char(1), CEndofPage char(1), CFinalLine char(1), L1 char(5), L2 char(5), "
         "L3 char(5), L4 char(5), L5 char(5), L6 char(5), CDataRow char(1), Check1 char(1), "
         "Check2 char(1), Check3 char(1), Text1 char(130), Text2 char(130), Text3 char(132), "
         "Check4 char(1), Check5 char(1), Text4 char(132), Text5 char(132)"},
        // Its ninth column bears a reserved word of SQL.
        {"IPBill",
         "Active char(1), code char(10), Icode integer, OPCode integer, IPCode integer, "
         "dt datetime, Company char(40), Name char(40), Group char(40), SubGroup char(40), "
         "Item char(40), qty float, Rate float, Other float, Concess float, Amount float, "
         "Print char(1), userd char(10), dateupdated datetime, timeup char(10)"},
        {"RegD",
         "Active char(1), code char(10), ICode integer, RFIcode integer, Name char(40), "
         "DOA datetime, TOA datetime, DOD datetime, TOD datetime, Amount float, "
         "AmountRecvd float, Company char(40), Ward char(40), Bed char(10), Status char(1), "
         "Ailgment char(40), Pstatus char(40), MotherCal char(1), MotherICode integer, "
         "Age integer, Doctor char(40), Department char(40)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout(schema::table(QString::fromLatin1(c.table))), c.columns) << c.table;
}
