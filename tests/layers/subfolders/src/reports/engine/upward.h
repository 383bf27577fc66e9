// An engine file that reaches up to the report window: the order check must
// refuse it as it refuses an include of a higher top folder.
#pragma once
#include "common/base.h"
#include "reports/window/top.h"
