// A file as long as the check allows.
#pragma once
inline int three() { return 3; }

