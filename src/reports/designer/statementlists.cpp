#include "reports/engine/reportwriter.h"

#include "common/ui/twips.h"

#include <QComboBox>
#include <QGroupBox>

namespace reports {

void ReportWriter::buildStatementLists()
{
    CFontNames = controlIn<QComboBox>(Frame1, QStringLiteral("CFontNames"));
    CFontSize = controlIn<QComboBox>(Frame1, QStringLiteral("CFontSize"));
    ui::setTwipsGeometry(CFontNames, 120, 300, 2500, 315);
    ui::setTwipsGeometry(CFontSize, 2760, 300, 900, 315);
    CFontNames->hide();
    CFontSize->hide();
}

void ReportWriter::initStatementLists()
{
    CFontNames->clear();
    for (const char* f : {"Arial", "Arial Black", "MS Sans Serif", "MS Serif", "Script", "System", "Tahoma",
                          "Times New Roman", "Script MT Bold", "Roman", "MS Sans Serif", "Magneto",
                          "Bookman Old Style"})
        CFontNames->addItem(QString::fromLatin1(f));
    CFontNames->model()->sort(0);
    CFontSize->clear();
    for (int s = 6; s <= 100; ++s)
        CFontSize->addItem(QString::number(s));
}

void ReportWriter::showStatements() {}

}  // namespace reports
