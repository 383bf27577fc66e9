#include "common/ui/grid.h"

#include "common/ui/captions.h"
#include "common/ui/twips.h"
