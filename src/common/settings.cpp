#include "common/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString InstallSettings::filePath()
{
    const QString overridden = qEnvironmentVariable("CORVALENTA_SETTINGS");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/corvalenta/corvalenta.ini");
}

QVariant InstallSettings::value(const QString& key, const QVariant& fallback)
{
    QSettings s(filePath(), QSettings::IniFormat);
    return s.value(key, fallback);
}

void InstallSettings::setValue(const QString& key, const QVariant& value)
{
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSettings s(path, QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
}
