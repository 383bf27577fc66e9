#pragma once

#include <QString>
#include <QVariant>

// The settings of one installation, kept in an INI file (it holds secrets,
// so it is created readable by its owner only). CORVALENTA_SETTINGS names
// another file, so that tests never touch the user's own.
class InstallSettings {
public:
    static QString filePath();

    static QVariant value(const QString& key, const QVariant& fallback = {});
    static void setValue(const QString& key, const QVariant& value);

    // The ODBC data source of both connections: a DSN name, or a whole
    // connection string when it holds "=".
    static QString dataSourceName() { return value(QStringLiteral("DataSourceName"), QStringLiteral("Corvalenta")).toString(); }
};
