#pragma once

// The starter kit of site data that ships under assets/site-data: one
// report definition for every document the program prints, a script that
// loads them all, and the bed-charge statements of each engine. The
// definitions are written here, once, and the shipped scripts are their
// export (the designer's "Create Report" form); the kit's tests check that
// the files are exactly that and rewrite them when CORVALENTA_UPDATE_SITE_DATA
// is set.

#include "reports/store/reportdefinition.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace sitedata {

struct KitReport {
    QString file;  // under the kit's folder, e.g. "reports/op-receipt.sql"
    reports::ReportDefinition def;
};

// Every definition of the kit, in the order of the all-in-one script.
const std::vector<KitReport>& kitReports();

enum class Dialect { SQLite, PostgreSQL };

// The bed-charge statements, in running order, as they are stored in QueryM.
QStringList bedCalculateStatements(Dialect d);

// One file of the kit and its lines.
struct KitFile {
    QString path;  // under the kit's folder
    QStringList lines;
};

// Every file of the kit: one script per report, the script of all reports,
// the voucher sections that take payments against an admission, the
// bed-charge script of each engine and the switch that prints ward medicine
// issues.
std::vector<KitFile> kitFiles();

// A script's bytes as the export writes them: UTF-8, each line ended by CR LF.
QByteArray scriptBytes(const QStringList& lines);

// The kit's folder in the source tree.
QString kitFolder();
QString allReportsFile();
QString bedCalculateFile(Dialect d);
QString wardIssuePrintingFile();
QString inPatientSectionsFile();

}  // namespace sitedata
