#include "shell/rightcatalogue.h"

#include "common/db/names.h"

namespace shell {

QStringList rightCatalogue(db::Connection& c)
{
    return db::firstColumn(c.execute(QStringLiteral("select Name from MenuM where Active = 'T'")));
}

}  // namespace shell
