#pragma once

#include <cstdint>

namespace reports {

// The state of the footer statement language. The report window owns it, so
// that the running sum outlives a run: a footer that wants a fresh sum says
// "clear". Blocks belong to one run: each run starts outside a block.
struct FooterState {
    // The running sum, kept whole (halves to even). It is wider than the old
    // 16-bit sum so that a long footer query never stops adding.
    int64_t TotalSum = 0;
    // Position (0 = first field) of the field of each query row that is added.
    int16_t TotalColumn = 0;
    // 1: the rows of queries are added to TotalSum.
    int16_t TotalMode = 0;
};

}  // namespace reports
