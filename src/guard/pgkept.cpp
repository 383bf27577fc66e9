#include "guard/pgkept.h"

#include "common/db/dberror.h"
#include "common/db/interrupt.h"
#include "guard/pgguardfunctions.h"
#include "guard/pgprotocol.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringList>

#include <mutex>
#include <vector>

namespace db::pgstored {

namespace {

struct Kept {
    QString name;
    long long bytes = -1;  // not measured yet: counts as KeptTextBytes
};

// The record of one session of the server.
struct Record {
    int serial = 0;
    std::vector<Kept> kept;  // the most recently used first
    QStringList gone;        // let go of, but the server has not said so yet

    long long bytes() const
    {
        long long sum = 0;
        for (const Kept& k : kept)
            sum += k.bytes < 0 ? guard::KeptTextBytes : k.bytes;
        return sum;
    }
    std::vector<Kept>::iterator find(const QString& name)
    {
        return std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.name == name; });
    }
};

std::mutex mutex;
QHash<const Connection*, Record> records;

// The record of the connection's present session (a new session begins
// with none: the server's statements went with the old one).
Record& recordOf(const Connection& c)
{
    Record& r = records[&c];
    if (r.serial != c.physicalSerial())
        r = Record{c.physicalSerial(), {}, {}};
    return r;
}

// Asks the server to let go of `gone` and to measure `name` (letting it go
// when it takes more than `most`): its bytes, or none when the server
// could not be asked (a failed transaction, a lost connection).
std::optional<long long> askServer(Connection& c, const QString& name, long long most, const QStringList& gone)
{
    interrupt::Pause pause;
    try {
        const Recordset rs = c.execute(QStringLiteral("select corvalenta_guard.kept(?, ?, %1)").arg(guard::literalArray(gone)),
                                       {name.isEmpty() ? QVariant() : QVariant(name), most});
        return rs.value(0).isNull() ? 0 : rs.value(0).toLongLong();
    } catch (const DbError&) {
        return std::nullopt;
    }
}

}  // namespace

QString keptName(const QString& typed, const QString& shape, long long cap, int values)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString& part : {guard::functions::Made, typed, shape, QString::number(cap), QString::number(values)}) {
        digest.addData(part.toUtf8());
        digest.addData(QByteArrayView("\n", 1));
    }
    return guard::KeptPrefix + QString::fromLatin1(digest.result().toHex().left(40));
}

void beforeKeptRun(Connection& c, const QString& name)
{
    std::lock_guard lock(mutex);
    Record& r = recordOf(c);
    Kept k{name};
    if (const auto it = r.find(name); it != r.kept.end()) {
        k = *it;
        r.kept.erase(it);
    }
    r.kept.insert(r.kept.begin(), k);
    r.gone.removeAll(name);
}

bool afterKeptRun(Connection& c, const QString& name, bool succeeded)
{
    QStringList gone;
    {
        std::lock_guard lock(mutex);
        Record& r = recordOf(c);
        const auto it = r.find(name);
        if (it == r.kept.end() || it->bytes >= 0)
            return true;
        if (!succeeded && c.inTransaction())
            return true;  // the server answers nothing more in a failed transaction
        // The least recently used go first, until the record is within its
        // bounds with this one counted as large as a kept read may be.
        while (r.kept.size() > 1 && (r.kept.size() > std::size_t(guard::KeptTexts) || r.bytes() > guard::KeptBytes) &&
               r.kept.back().name != name) {
            r.gone << r.kept.back().name;
            r.kept.pop_back();
        }
        gone = r.gone;
    }
    // A failed run lets its read go (-1: whatever it takes).
    const std::optional<long long> bytes = askServer(c, name, succeeded ? guard::KeptTextBytes : -1, gone);
    std::lock_guard lock(mutex);
    Record& r = recordOf(c);
    if (!bytes)
        return true;
    for (const QString& g : gone)
        r.gone.removeAll(g);
    const auto it = r.find(name);
    if (it == r.kept.end())
        return true;
    if (!succeeded || *bytes > guard::KeptTextBytes) {
        r.kept.erase(it);
        return !succeeded;
    }
    it->bytes = *bytes;
    return true;
}

}  // namespace db::pgstored
