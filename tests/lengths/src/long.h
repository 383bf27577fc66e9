// A file one line longer than the check allows it.
#pragma once

inline int one() { return 1; }
inline int two() { return 2; }
