/*
 * Builds the program's one pair of connections on first use, points both at the same data source
 * and has them closed when the application ends; only their choice of server can differ.
 */
#include "common/db/dataenv.h"

#include "common/settings.h"

#include <QCoreApplication>

namespace db {

DataEnvironment& DataEnvironment::instance()
{
    static DataEnvironment env;
    return env;
}

DataEnvironment::DataEnvironment()
{
    Connection::setBeforeConnecting(closeBeforeTheEnd);
    configure();
}


void DataEnvironment::configure(const QString& dataSource)
{
    const QString ds = dataSource.isEmpty() ? InstallSettings::dataSourceName() : dataSource;
    r_.setDataSource(ds);
    c_.setDataSource(ds);
    r_.setServerChoice(ServerChoice::Primary);
    c_.setServerChoice(reportServerChoice());
}

void closeBeforeTheEnd()
{
    static const QCoreApplication* registered = nullptr;
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object nothing is registered or remembered, so a later call can still
    // do it; the remembered pointer keeps one application from getting the routine twice.
    if (!app || app == registered)
        return;
    registered = app;
    qAddPostRoutine([] {
        D().R().disconnect();
        D().C().disconnect();
    });
}

ServerChoice reportServerChoice()
{
    const QString v = InstallSettings::value(QStringLiteral("ReportServer")).toString().trimmed();
    return v.compare(QLatin1String("prefer-standby"), Qt::CaseInsensitive) == 0 ? ServerChoice::PreferStandby
                                                                                 : ServerChoice::Primary;
}

}  // namespace db
