// The designer's query workbench: the check that rebuilds the column lists
// from the run query, the row browser, the gestures on the field list that
// write conditions and columns into the template, and the trial run.
#include "reports/designer/designerframe.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/ui/busy.h"
#include "common/ui/msgbox.h"
#include "common/ui/twips.h"
#include "guard/storedsql.h"
#include "reports/engine/valuetext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <exception>
#include <limits>

namespace reports {

using ui::twips;

namespace {

QString describe(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->description();
    return QString::fromLocal8Bit(e.what());
}

// The browser's range ends at the last row, as far as a 16-bit range
// reaches: a larger result is browsed no further than its first row.
int lastRow(int rows)
{
    const int last = rows - 1;
    return last > std::numeric_limits<qint16>::max() ? 0 : last;
}

void setBrowserRange(QScrollBar* bar, int maximum)
{
    const bool blocked = bar->blockSignals(true);
    bar->setRange(0, maximum < 0 ? 0 : maximum);
    bar->blockSignals(blocked);
}

}  // namespace

void DesignerFrame::checkQuery()
{
    // The designer stays open after the password box has been cleared:
    // whatever runs the typed SQL asks for the right again.
    if (!rightStillHeld())
        return;
    HS1->setEnabled(true);
    for (QStringList* l : {&def.f1, &def.f2, &def.LWidth, &def.LSpace, &def.LGroup, &def.LTotal, &def.Lpara,
                           &def.LparaFmt, &def.LparaState, &def.LFormat})
        l->clear();
    for (QListWidget* l : {f1, f2, LWidth, LSpace, LGroup, LTotal, Lpara, LparaFmt, LparaState, LFormat}) {
        const bool blocked = l->blockSignals(true);
        l->clear();
        l->blockSignals(blocked);
    }

    db::Recordset rs;
    QString failure;
    checkCancelled_ = false;
    try {
        // The text runs as typed, read-only and within the reports' time
        // limit, as the report will run it; the user may stop it.
        ui::Busy busy(this, QStringLiteral("Checking the query..."));
        db::OpenScope c(db::D().C());
        rs = busy.call([&] { return db::executeReadOnly(*c, def.Q1, {}, db::TimeLimit::Report); });
    } catch (const std::exception& e) {
        if (const QString cancelled = ui::cancelledText(e, QStringLiteral("The check of the query")); !cancelled.isEmpty()) {
            checkCancelled_ = true;
            showDefinition();
            ui::msgBox(cancelled);
            Q1->setFocus();
            return;
        }
        failure = describe(e);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    if (failure.isNull() && def.Q1.trimmed().isEmpty())
        failure = QStringLiteral("The query is empty.");
    if (!failure.isNull()) {
        showDefinition();
        ui::msgBox(QStringLiteral("Detected Error 1003: ") + failure);
        Q1->setFocus();
        return;
    }

    const bool hasRow = !rs.eof();
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const QString name = rs.fieldName(i).trimmed();
        def.f1 << name;
        if (hasRow) {
            try {
                def.f2 << fieldText(rs.value(i), rs.isFixedChar(i)).trimmed();
            } catch (...) {
                // A value that cannot be read is left out.
            }
        }
        def.LWidth << (name.size() > 10 ? QString::number(name.size()) : QStringLiteral("10"));
        def.LSpace << QStringLiteral("1");
        def.LGroup << QStringLiteral("N");
        def.LTotal << QStringLiteral("N");
        def.LFormat << QString();
    }
    setBrowserRange(HS1, lastRow(rs.rowCount()));
    def.Q2 = def.Q1;
    ConditionCount = 0;
    showDefinition();
}

void DesignerFrame::browseRow(int value)
{
    if (!rightStillHeld())
        return;
    int maximum = 0;
    try {
        ui::Busy busy(this, QStringLiteral("Reading the row..."));
        db::OpenScope c(db::D().C());
        // Read-only, so that moving the browser never repeats a change that
        // the text makes; no transaction the text opens outlives the step.
        db::Recordset rs = busy.call([&] { return db::executeReadOnly(*c, def.Q1, {}, db::TimeLimit::Report); });
        for (int i = 0; i < value && !rs.eof(); ++i)
            rs.next();
        def.f2.clear();
        for (int i = 0; i < rs.fieldCount(); ++i) {
            if (rs.eof())
                break;
            try {
                def.f2 << QLatin1Char(' ') + fieldText(rs.value(i), rs.isFixedChar(i));
            } catch (...) {
                // A value that cannot be read is left out.
            }
        }
        maximum = lastRow(rs.rowCount());
    } catch (const std::exception& e) {
        const QString cancelled = ui::cancelledText(e, QStringLiteral("Reading the row"));
        ui::msgBox(!cancelled.isEmpty() ? cancelled : QStringLiteral("Detected Error 1001: ") + describe(e));
    } catch (...) {
        ui::msgBox(QStringLiteral("Detected Error 1001: Unknown error"));
    }
    setBrowserRange(HS1, maximum);
    showDefinition();
}

void DesignerFrame::addCondition()
{
    const int row = f1->currentRow();
    if (row < 0 || row >= def.f1.size())
        return;
    const QString field = def.f1.at(row);
    def.Q2 += (ConditionCount == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + field
              + QStringLiteral(" = '[") + field + QStringLiteral(" :]'");
    if (ConditionCount < std::numeric_limits<qint16>::max())
        ++ConditionCount;
    showDefinition();
    rebuildParameters();
}

void DesignerFrame::addColumn()
{
    const int row = f1->currentRow();
    if (row < 0 || row >= def.f1.size())
        return;
    def.Q2.replace(QStringLiteral(" from "), QStringLiteral(", ") + def.f1.at(row) + QStringLiteral(" from "),
                   Qt::CaseSensitive);
    showDefinition();
}

void DesignerFrame::executePressed()
{
    if (!rightStillHeld())
        return;
    QClipboard* clip = QGuiApplication::clipboard();
    clip->clear();
    clip->setText(def.Q1);
    def.TPageWidth = QStringLiteral("5000");
    showDefinition();
    Check->click();
    // A check the user cancelled stops the trial run too.
    if (checkCancelled_)
        return;
    host_.trialRun();
    ui::setTwipsGeometry(this, 1, 6400, twips(width()), twips(height()));
}

void DesignerFrame::viewReportPressed()
{
    if (!rightStillHeld())
        return;
    host_.showParameterPanel();
    hide();
}

}  // namespace reports
