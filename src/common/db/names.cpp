#include "common/db/names.h"

#include <algorithm>

namespace db {

namespace {

// Letter case ignored, then capitals first, so that names equal but for
// case stand alike whatever order the engine returned them in.
bool beforeIgnoringCase(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

QStringList firstColumn(Recordset rs)
{
    QStringList out;
    for (; !rs.eof(); rs.next())
        if (!rs.isNull(0))
            out << rs.text(0);
    return out;
}

QStringList sortedIgnoringCase(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), beforeIgnoringCase);
    return names;
}

qsizetype sortedPosition(const QStringList& names, const QString& name)
{
    return std::upper_bound(names.begin(), names.end(), name, beforeIgnoringCase) - names.begin();
}

QStringList listed(QStringList names, Listed how)
{
    return how == Listed::Sorted ? sortedIgnoringCase(std::move(names)) : names;
}

}  // namespace db
