#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace reports {

// The statement spans of a run: the stretches of output that a header or
// footer statement with a font of its own printed, each with its start,
// length, font name and size kept as text in four parallel lists. The window
// owns the list; every run empties it first.
class StatementSpans {
public:
    static constexpr int MaxSpans = 32767;

    void ClearStatementSpans();
    // Begins span number StatementSpanCount + 1 at `offset`. Past the last
    // number nothing is begun, and the calls that follow change nothing.
    void BeginStatementSpan(int32_t offset);
    void EndStatementSpan(int32_t offset);
    void SetStatementSpanFont(const QString& name);
    void SetStatementSpanSize(int16_t size);

    int16_t StatementSpanCount = 0;
    QStringList LReportFSel;   // start offsets
    QStringList LReportFLen;   // lengths
    QStringList LReportFFont;  // font names
    QStringList LReportFSize;  // sizes in points

private:
    bool refused_ = false;  // the last begin found the list full
};

}  // namespace reports
