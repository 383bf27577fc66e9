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

    // The command that prints the plain output file of a report when the
    // report does not print through the system's printer dialog; it runs in
    // the output file's folder, split into a program and its arguments (no
    // shell reads it).
    static QString printCommand() { return value(QStringLiteral("PrintCommand"), QStringLiteral("lp -o raw t.prn")).toString(); }

    // The ODBC data source of both connections: a DSN name, or a whole
    // connection string when it holds "=".
    static QString dataSourceName() { return value(QStringLiteral("DataSourceName"), QStringLiteral("Corvalenta")).toString(); }
};
