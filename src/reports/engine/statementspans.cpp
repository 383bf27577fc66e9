/*
 * Records stretches of output in four parallel lists that grow together, one entry per begun span.
 * The end, font and size calls fill in the newest entry, so they must follow its begin; after a
 * refused begin they do nothing, which keeps the last recorded span unchanged.
 */
#include "reports/engine/statementspans.h"

#include "common/runtime.h"

namespace reports {

void StatementSpans::ClearStatementSpans()
{
    StatementSpanCount = 0;
    LReportFSel.clear();
    LReportFLen.clear();
    LReportFFont.clear();
    LReportFSize.clear();
    refused_ = false;
}

void StatementSpans::BeginStatementSpan(int32_t offset)
{
    if (StatementSpanCount >= MaxSpans) {
        refused_ = true;
        return;
    }
    refused_ = false;
    ++StatementSpanCount;
    LReportFSel.append(QString::number(offset));
    LReportFLen.append(QString());
    LReportFFont.append(QString());
    LReportFSize.append(QString());
}

void StatementSpans::EndStatementSpan(int32_t offset)
{
    if (refused_ || StatementSpanCount == 0)
        return;
    const qsizetype k = StatementSpanCount - 1;
    // The start is read back from its text: begun at 120 and ended at 150, the span has length 30.
    LReportFLen[k] = QString::number(qint64(offset) - qint64(rt::val(LReportFSel.at(k))));
}

void StatementSpans::SetStatementSpanFont(const QString& name)
{
    if (!refused_ && StatementSpanCount > 0)
        LReportFFont[StatementSpanCount - 1] = name;
}

void StatementSpans::SetStatementSpanSize(int16_t size)
{
    if (!refused_ && StatementSpanCount > 0)
        LReportFSize[StatementSpanCount - 1] = QString::number(size);
}

}  // namespace reports
