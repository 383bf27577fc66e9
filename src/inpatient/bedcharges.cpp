/*
 * Runs the site's stored bed-charge statements as one unit and reports the one that failed. run
 * reads the whole list first, then executes it inside a single transaction; runAndReport wraps it
 * with a connection and a message box.
 */
#include "inpatient/bedcharges.h"

#include "common/db/connection.h"
#include "common/db/transaction.h"
#include "common/programname.h"
#include "common/ui/msgbox.h"
#include "common/ui/steps.h"
#include "guard/storedsql.h"

#include <cmath>
#include <vector>

namespace inpatient {

QString RunBedCalculate::Failure::describe() const
{
    // The order is filled in first, then text and message in one pass, so a "%3" inside the stored
    // SQL is not replaced by the message.
    return QStringLiteral("BED CALCULATE statement %1 failed:\n%2\n\n%3").arg(order).arg(text, message);
}

std::optional<RunBedCalculate::Failure> RunBedCalculate::run(db::Connection& c)
{
    struct Statement {
        int order;
        QString text;
    };
    std::vector<Statement> list;
    {
        db::Recordset rs = c.execute(QStringLiteral(
            "select Qry, QryOrder from QueryM where Active = 'T' and trim(Name) = 'BED CALCULATE' order by QryOrder"));
        // A NULL QryOrder is reported as 0, and a fractional one is rounded: 2.5 becomes 3.
        for (; !rs.eof(); rs.next())
            list.push_back({int(std::lround(rs.isNull(1) ? 0.0 : rs.number(1))), rs.textOr(0).trimmed()});
    }
    // An empty list gives the same result as a successful run; storedStatements tells the two
    // apart.
    if (list.empty())
        return std::nullopt;
    // One transaction: the statements often depend on each other (day counts
    // first, then amounts), so a half-run list would leave wrong charges.
    db::SaveTransaction tx(c);
    for (const Statement& s : list) {
        if (s.text.isEmpty())
            continue;
        try {
            // The transaction is already open, so each statement joins it and sees the changes of
            // those before it.
            db::executeStoredChange(c, s.text);
        } catch (const std::exception& e) {
            // Leaves before commit, so tx rolls back the earlier statements as it is destroyed.
            return Failure{s.order, s.text, ui::failureText(e)};
        }
    }
    tx.commit();
    return std::nullopt;
}

QString RunBedCalculate::notSetUp()
{
    return QStringLiteral("Bed charges are not set up: no \"BED CALCULATE\" statement is stored, so this bill carries "
                          "no bed or nursing charges. The administrator loads them with the starter kit (%1).")
        .arg(programCommand(QStringLiteral("--first-day")));
}

int RunBedCalculate::storedStatements(db::Connection& c)
{
    const db::Recordset rs =
        c.execute(QStringLiteral("select count(*) from QueryM where Active = 'T' and trim(Name) = 'BED CALCULATE'"));
    return rs.rowCount() ? int(rs.number(0)) : 0;
}

bool RunBedCalculate::runAndReport()
{
    std::optional<Failure> failure;
    // The result tells only whether the work on R went through; a failing statement comes back in
    // failure instead.
    const bool ran = ui::runOnR([&](db::Connection& r) {
        failure = run(r);
    });
    if (!ran)
        return false;
    // Shown after runOnR has returned, so R is not held open while the message waits for the user.
    if (failure) {
        ui::msgBox(failure->describe());
        return false;
    }
    return true;
}

}  // namespace inpatient
