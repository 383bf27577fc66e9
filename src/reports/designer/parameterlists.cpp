// The designer's parameter lists: rebuilt from the placeholders of the
// template, read as one table, with a type, a lookup query and an auto flag
// for each parameter.
#include "reports/designer/designerframe.h"

#include "common/ui/msgbox.h"
#include "reports/designer/designerwidgets.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

namespace reports {

void DesignerFrame::rebuildParameters()
{
    def.Lpara.clear();
    def.LparaFmt.clear();
    def.LparaState.clear();
    def.LparaDisp.clear();
    bool inside = false;
    QString name;
    for (const QChar ch : def.Q2) {
        if (inside && ch == QLatin1Char(']')) {
            inside = false;
            def.Lpara << name;
            def.LparaFmt << QStringLiteral("String");
            def.LparaState << QString();
            def.LparaDisp << QStringLiteral("N");
            name.clear();
        }
        if (inside)
            name += ch;
        if (ch == QLatin1Char('['))
            inside = true;
    }
    // Every rebuild starts the four lists afresh, types and lookups too.
    for (QListWidget* l : {Lpara, LparaFmt, LparaState, LparaDisp}) {
        const bool blocked = l->blockSignals(true);
        l->clear();
        l->blockSignals(blocked);
    }
    showDefinition();
    if (!def.Lpara.isEmpty()) {
        Lpara->setCurrentRow(0);
        LparaFmt->setCurrentRow(0);
        LparaDisp->setCurrentRow(0);
    }
}

void DesignerFrame::parameterSelected(QListWidget* source)
{
    // The rows set here run this handler again for the other lists; only
    // the list the user chose leads.
    static bool following = false;
    const int row = source->currentRow();
    if (row < 0 || following)
        return;
    following = true;
    // The source first shows its row, as the click leaves it.
    source->scrollToItem(source->item(row));
    const int top = source->verticalScrollBar()->value();
    for (QListWidget* l : {Lpara, LparaFmt, LparaState, LparaDisp}) {
        if (l == source)
            continue;
        if (row < l->count() && l->currentRow() != row)
            l->setCurrentRow(row);
        l->verticalScrollBar()->setValue(top);
    }
    following = false;
}

void DesignerFrame::toggleType()
{
    const int row = LparaFmt->currentRow();
    if (row < 0 || row >= def.LparaFmt.size())
        return;
    setEntry(LparaFmt, row,
             def.LparaFmt.at(row) == QStringLiteral("String") ? QStringLiteral("Date") : QStringLiteral("String"));
}

void DesignerFrame::toggleAuto()
{
    const int row = LparaDisp->currentRow();
    if (row < 0 || row >= def.LparaDisp.size())
        return;
    if (def.LparaState.value(row).size() < 2) {
        ui::msgBox(QStringLiteral("Enter the Query first"));
        return;
    }
    setEntry(LparaDisp, row, def.LparaDisp.at(row) == QStringLiteral("Y") ? QStringLiteral("N") : QStringLiteral("Y"));
}

void DesignerFrame::editLookup()
{
    const int row = LparaState->currentRow();
    if (row < 0 || row >= def.LparaState.size())
        return;
    // Cutting a longer stored query to the typing limit would store the
    // cut text at the next Enter.
    showWhole(Tpara, def.LparaState.at(row), LookupTypingLimit);
    Tpara->setFocus();
}

void DesignerFrame::commitLookup()
{
    const int row = LparaState->currentRow();
    if (row < 0 || row >= def.LparaState.size())
        return;
    setEntry(LparaState, row, Tpara->text());
    setEntry(LparaDisp, row, QStringLiteral("N"));
    Tpara->clear();
    Tpara->setMaxLength(LookupTypingLimit);
}

}  // namespace reports
