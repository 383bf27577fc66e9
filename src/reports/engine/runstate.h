#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace reports {

// The kinds of layout span: each names the font set that the formatting pass
// gives the stretch.
namespace span {
inline constexpr int16_t Heading = 2;     // column heading, group total line
inline constexpr int16_t ReportName = 3;  // report name line
inline constexpr int16_t PageDate = 4;    // page number and date line
inline constexpr int16_t GroupName = 5;   // a group's name lines
inline constexpr int16_t FirstText = 10;  // + n for Text1 .. Text9 (11 .. 19)
}  // namespace span

// The run state of the report window: where the output stands, the page
// being filled and the layout spans recorded so far. The window owns it;
// every run resets it (RunState::startRun) and leaves it as the run ended.
struct RunState {
    static constexpr int MaxSpan = 1000;

    // Characters written in this run, a line end counting two.
    int32_t OutputOffset = 0;
    // Counters of the page. They are wider than the 16 bits the old layout
    // used, so that a long report never stops on them.
    int32_t PageLine = 1;
    int32_t PageNumber = 1;
    int32_t FooterLines = 0;
    // While true a page header ends after its page-number line.
    bool SuppressHeading = false;
    // The column heading line, built by the engine.
    QString DataHeading;

    std::array<int16_t, MaxSpan + 1> SpanKind{};
    std::array<int32_t, MaxSpan + 1> SpanStart{};
    std::array<int32_t, MaxSpan + 1> SpanLength{};
    // Next free span index; the spans of a run are 1 .. SpanCount - 1.
    int16_t SpanCount = 1;
    // The span reserved for the current group's name lines; 0 = none.
    int16_t GroupSpanIndex = 0;
    // Where each page of the run ended (the closing footer's among them):
    // OutputOffset after the page's last line. Printing starts a sheet at
    // each, so that the printed pages are the report's own.
    std::vector<int32_t> PageEnds;

    // What the view operation resets before a run: an empty span table,
    // SpanCount 1 and OutputOffset 0.
    void startRun()
    {
        SpanKind.fill(0);
        SpanStart.fill(0);
        SpanLength.fill(0);
        SpanCount = 1;
        GroupSpanIndex = 0;
        OutputOffset = 0;
        PageEnds.clear();
    }
    // True while a further span can be recorded.
    bool canRecordSpan() const { return SpanCount <= MaxSpan; }
};

}  // namespace reports
