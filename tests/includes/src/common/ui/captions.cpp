#include "common/ui/captions.h"

// Reaches back to the grid that includes it: the check must refuse it.
#include "common/ui/grid.h"
