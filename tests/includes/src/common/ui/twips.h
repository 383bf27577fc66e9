#pragma once

// Included one way only: no fault.
#include "common/ui/captions.h"
