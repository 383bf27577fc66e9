#include "reports/store/outputfile.h"

#include <QDir>

namespace reports {

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}
}  // namespace

QString outputFilePath() {
    const QString& folder = folderSetting();
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    return dir.filePath(QStringLiteral("t.prn"));
}

void setOutputFolder(const QString& folder) { folderSetting() = folder; }

}  // namespace reports
