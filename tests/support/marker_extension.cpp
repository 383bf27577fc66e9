// A library that SQLite could load as an extension, or unixODBC as a
// database driver. Loading it leaves a mark, the file that CORVALENTA_TEST_MARK names, so that a test can tell
// whether any code of it ran.
#include <cstdio>
#include <cstdlib>

namespace {

void leaveMark()
{
    const char* path = std::getenv("CORVALENTA_TEST_MARK");
    if (!path)
        return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fputs("loaded\n", f);
        std::fclose(f);
    }
}

// Runs as the library is loaded, before SQLite looks for its entry point.
const bool marked = (leaveMark(), true);

}  // namespace

extern "C" int sqlite3_extension_init(void*, char**, const void*)
{
    leaveMark();
    return 0;
}
