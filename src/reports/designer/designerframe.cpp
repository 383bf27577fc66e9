#include "reports/engine/reportwriter.h"

#include "common/ui/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace reports {

void ReportWriter::buildDesignerFrame()
{
    Frame1 = placed<QGroupBox>(0, 0, 11000, 7000, QStringLiteral("Frame1"), QStringLiteral("Master Report Organiser"));
    FConfigName = controlIn<QLineEdit>(Frame1, QStringLiteral("FConfigName"));
    FITems = controlIn<QLineEdit>(Frame1, QStringLiteral("FITems"));
    ui::setTwipsGeometry(FConfigName, 120, 300, 3000, 315);
    ui::setTwipsGeometry(FITems, 3240, 300, 3000, 315);
    HS1 = controlIn<QScrollBar>(Frame1, QStringLiteral("HS1"), Qt::Horizontal);
    ui::setTwipsGeometry(HS1, 120, 6000, 6000, 255);
    TDrive1 = controlIn<QListWidget>(Frame1, QStringLiteral("TDrive1"));
    TDir1 = controlIn<QListWidget>(Frame1, QStringLiteral("TDir1"));
    TFileName = controlIn<QListWidget>(Frame1, QStringLiteral("TFileName"));
    ui::setTwipsGeometry(TDrive1, 9240, 300, 1600, 300);
    ui::setTwipsGeometry(TDir1, 9240, 700, 1600, 1500);
    ui::setTwipsGeometry(TFileName, 9240, 2300, 1600, 1500);
    buildStatementLists();
    buildPageFormat();
    Frame1->hide();
}

void ReportWriter::showDefinition()
{
    showStatements();
    showPageFormat();
}

}  // namespace reports
