#include "reports/engine/reportwriter.h"

#include "common/ui/twips.h"

#include <QGroupBox>

namespace reports {

void ReportWriter::buildPageFormat()
{
    FFormatReport = controlIn<QGroupBox>(Frame1, QStringLiteral("FFormatReport"), QStringLiteral("Format Report"));
    ui::setTwipsGeometry(FFormatReport, 120, 800, 9000, 5000);
    FFormatReport->hide();
}

void ReportWriter::showPageFormat() {}

}  // namespace reports
