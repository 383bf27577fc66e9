#pragma once

// A file of the folder's own tier that reaches up into a sub-folder ranked
// above it.
#include "common/db/connection.h"
