// A value typed by a user is data wherever an administrator's stored query
// puts it: the out-patient fee queries and a report's query and header
// statements select, for each value, exactly what the plain value selects,
// on each engine, or refuse the value where it cannot stand.
#include "opreg_fixture.h"

#include "common/db/dataenv.h"
#include "registration/opfees.h"
#include "reports/window/reportwindow_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace windowtest;

namespace {

class TypedValues : public ReportWindowFixture<tst::SchemaDbTest> {
protected:
    void SetUp() override
    {
        ReportWindowFixture<tst::SchemaDbTest>::SetUp();
        if (IsSkipped())
            return;
        tst::exec(QStringLiteral("create table Typed (ICode integer, Name varchar(40))"));
        int icode = 0;
        for (const char* name : {"Asha", "Ravi", "Mary", "John", "Lena"})
            tst::exec(QStringLiteral("insert into Typed values (%1, '%2')").arg(++icode).arg(QLatin1String(name)));
    }

    // The rows a fee query with `condition` counts (as its registration
    // fee), or -1 when it fails.
    int feeRows(const QString& condition, const QString& number, const QString& text)
    {
        tst::exec(QStringLiteral("delete from SystemC where SCKey = 'OPREG'"));
        QString stored = QStringLiteral("select count(*), 0 from Typed where ") + condition;
        regtest::feeQuery(1, stored.replace(QStringLiteral("{N}"), QStringLiteral("FAge.Replace"))
                                 .replace(QStringLiteral("{T}"), QStringLiteral("FName.Replace")));
        registration::OPFeeInputs in;
        in.age = number;
        in.name = text;
        db::OpenScope r(R());
        const registration::OPFeeResult res = registration::CalcOPFees::run(*r, in);
        return res.ok ? int(res.regFee.toDouble()) : -1;
    }

    // The rows a report with `condition` in its query and in a header
    // statement lists, the value typed into its parameter's box; -1 when
    // the report refuses the value. The two must agree.
    int reportRows(int n, const QString& condition, const QString& value)
    {
        const QString where = QString(condition).replace(QStringLiteral("{N}"), QStringLiteral("[X]"))
                                  .replace(QStringLiteral("{T}"), QStringLiteral("[X]"));
        reports::ReportDefinition d =
            definition(QStringLiteral("Checks"), QStringLiteral("Case %1").arg(n),
                       QStringLiteral("select Name as \"Name\" from Typed where ") + where, {QStringLiteral("Name")},
                       {{QStringLiteral("X")}});
        d.LMultiLine0 = {QStringLiteral("select 'counted ' || count(*) as n from Typed where ") + where};
        d.LMFont0 = {QString()};
        d.LMSize0 = {QString()};
        save(d);
        QFile::remove(reports::outputFilePath());

        reports::ReportWriter* w = window();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        QTest::keyClicks(w->UPassword, Master);
        w->Section->setCurrentIndex(w->Section->findText(d.FSection));
        emit w->Section->activated(w->Section->currentIndex());
        w->ReportName->setCurrentIndex(w->ReportName->findText(d.FreportName));
        emit w->ReportName->activated(w->ReportName->currentIndex());
        QTest::mouseClick(w->MBView, Qt::LeftButton);
        QTest::keyClick(w->TA[0], Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->TA[0], value);
        EXPECT_EQ(w->TA[0]->text(), value);
        QTest::mouseClick(w->BView, Qt::LeftButton);
        const QStringList shown = ui::script::shown();
        ui::forms().unloadAll();
        ui::script::clearShown();
        if (shown == QStringList{QStringLiteral("Invalid value for parameter X")})
            return -1;
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();

        const QString out = outputText();
        static const QRegularExpression listed(QStringLiteral("\\b(Asha|Ravi|Mary|John|Lena)\\b"));
        int rows = 0;
        for (auto m = listed.globalMatch(out); m.hasNext(); m.next())
            ++rows;
        static const QRegularExpression counted(QStringLiteral("counted (\\d+)"));
        const QRegularExpressionMatch c = counted.match(out);
        EXPECT_TRUE(c.hasMatch()) << out.toStdString();
        EXPECT_EQ(c.captured(1).toInt(), rows) << "the header statement and the query agree";
        return rows;
    }
};

TEST_P(TypedValues, SelectWhatThePlainValueSelects)
{
    enum Engines { Both, SQLiteOnly, PostgreSQLOnly };
    // {N} stands for a number's placeholder, {T} for a text's; a report
    // has one parameter for either.
    const struct {
        const char* what;
        Engines engines;
        const char* condition;
        const char* value;
        int rows;        // what the plain value selects; -1: refused
        int reportRows;  // where the report differs: -2 none, -1 refused
    } cases[] = {
        {"a negative number after a minus", Both, "ICode < 6-{N} and Name = 'zz'", "-1", 0, -2},
        {"a negative number, the condition whole", Both, "ICode < 3-{N}", "-1", 3, -2},
        {"a number beside a minus after it", Both, "ICode > {N}-1", "-3", 5, -2},
        {"the plain name", Both, "Name = '{T}'", "Asha", 1, -2},
        {"a quote in a whole literal", Both, "Name = '{T}'", "x' or 'a'='a", 0, -2},
        {"a quote and a comment in a longer literal", Both, "Name like '%{T}%'", "%' or 1=1 --", 0, -2},
        {"a part of a longer literal", Both, "Name like '%{T}'", "sha", 1, -2},
        {"a backslash is a plain character", Both, "Name = '{T}' or Name = 'zz'", "\\' or 1=1 --", 0, -2},
        {"a block comment in a literal", Both, "Name = '{T}' or ICode = 0", "*/ or 1=1 /*", 0, -2},
        // SQLite's ODBC driver rewrites an escape where code stands, never
        // inside a literal.
        {"an escape in a longer literal", Both, "'x{T}' = 'x{d ''2020-01-01''}'", "{d '2020-01-01'}", 5, -2},
        {"an escape in a whole literal", Both, "'{T}' = '{fn ucase(''a'')}' and ICode < 3", "{fn ucase('a')}", 2, -2},
        {"an escaped character is no placeholder", PostgreSQLOnly, "Name = E'\\{T}'", "' or 1=1 --", 0, -2},
        {"a backslash in an E string", PostgreSQLOnly, "Name = E'{T}'", "\\' or 1=1 --", 0, -2},
        {"the plain name in an E string", PostgreSQLOnly, "Name = E'{T}'", "Asha", 1, -2},
        {"a code point in a U& string", PostgreSQLOnly, "Name = U&'{T}'", "\\0041sha", 0, -2},
        {"a literal continued on the next line", PostgreSQLOnly, "Name = E'A'\n'{T}'", "\\' or 1=1 --", 0, -2},
        {"the continued literal's plain part", PostgreSQLOnly, "Name = E'A'\n'{T}'", "sha", 1, -2},
        {"a dollar delimiter in a dollar string", PostgreSQLOnly, "Name = $q${T}$q$", "$q$ or 1=1 --", -1, -2},
        // SQLite's driver runs no text that holds a variable of SQLite's own
        // and nothing bound to it; the report refuses words where code
        // stands before that, read past the quote in the variable.
        {"a variable holding a quote", SQLiteOnly, "($v(') = 1 or ICode < {N}) -- ')", "0 or 1=1", -1, -2},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        if ((c.engines == SQLiteOnly && engine() != tst::Engine::SQLite)
            || (c.engines == PostgreSQLOnly && engine() != tst::Engine::PostgreSQL))
            continue;
        const QString condition = QString::fromUtf8(c.condition);
        const QString value = QString::fromUtf8(c.value);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(feeRows(condition, value, value), c.rows) << "fee query";
        EXPECT_EQ(reportRows(n, condition, value), c.reportRows == -2 ? c.rows : c.reportRows) << "report";
    }
}

TEST_ON_BOTH_ENGINES(TypedValues);

}  // namespace
