#include "common/db/names.h"

#include <algorithm>

namespace db {

QStringList firstColumn(Recordset rs)
{
    QStringList out;
    for (; !rs.eof(); rs.next())
        out << rs.textOr(0);
    return out;
}

bool sortsBefore(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

QStringList sortedNames(QStringList names)
{
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), sortsBefore);
    return names;
}

QStringList sortedIgnoringCase(QStringList names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

}  // namespace db
