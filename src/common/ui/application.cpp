#include "common/ui/application.h"

#include "common/ui/msgbox.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ui {

namespace {

// A long list or report is fetched into memory that is freed when the next
// one replaces it. By default the allocator hands freed memory back to the
// system at once (and serves blocks over 128 KiB straight from it), so that
// every search of 32,767 patients faults its memory in afresh, which costs
// about as much as the fetch itself. The program keeps up to 64 MiB it freed
// for the next list instead.
void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 8 << 20);
#endif
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    keepFreedMemory();
    useDesignFonts();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        msgBox(failureText(e));
        return false;
    }
}

}  // namespace ui
