// A file that reaches up to the shell: the order check must refuse it.
#pragma once
#include "shell/top.h"
