#pragma once

// A grid that fits its headings with the caption rules.
class Grid {};
