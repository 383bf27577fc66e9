// A header of the top folder.
#pragma once
#include "common/upward.h"
