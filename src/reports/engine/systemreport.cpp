#include "reports/engine/systemreport.h"

namespace reports {

// Until the report window is built, documents are saved without a printout.
QString SystemReport1(const QString&, const QString&)
{
    return {};
}

}  // namespace reports
