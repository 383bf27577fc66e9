#include "common/db/dataenv.h"

#include "common/settings.h"

namespace db {

DataEnvironment& DataEnvironment::instance()
{
    static DataEnvironment env;
    return env;
}

DataEnvironment::DataEnvironment()
{
    configure();
}

void DataEnvironment::configure(const QString& dataSource)
{
    const QString ds = dataSource.isEmpty() ? InstallSettings::dataSourceName() : dataSource;
    r_.setDataSource(ds);
    c_.setDataSource(ds);
}

}  // namespace db
