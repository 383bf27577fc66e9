#pragma once

// A sub-folder may use its parent folder's own files, which lie below it.
#include "common/settings.h"
