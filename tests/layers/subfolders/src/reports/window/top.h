// A header of the report window, the top of the report folders.
#pragma once
#include "common/base.h"
#include "reports/engine/upward.h"
