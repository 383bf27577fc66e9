#include "common/pair/primarywatch.h"

#include "common/audience.h"
#include "common/connstring.h"
#include "common/odbctrust.h"
#include "common/pair/servers.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

namespace db::primary {

namespace {

QString pqoptOf(const QString& connectionString)
{
    return connectionValue(connectionString, "pqopt");
}

QStringList listOf(const QString& value)
{
    QStringList out;
    for (const QString& v : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << v.trimmed();
    return out;
}

QString text(SQLHSTMT stmt, SQLUSMALLINT column)
{
    char buf[256] = {};
    SQLLEN len = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_CHAR, buf, sizeof buf, &len)) || len == SQL_NULL_DATA)
        return {};
    return QString::fromUtf8(buf).trimmed();
}

}  // namespace

// What the watch's thread and the connections share; the thread keeps it
// alive until it has seen that it is to stop.
struct Watch::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool looking = false;         // a look is under way
    bool requested = false;       // a connection asks for a look at once
    int rounds = 0;               // looks at every server done
    QList<State> states;          // of the last look, one per listed server
    int newestTimeline = 0;       // the highest timeline a writable server has shown
    QHash<QString, QString> names;  // a server's start stamp -> its listed name

    void stopLooking()
    {
        std::lock_guard lock(mutex);
        stop = true;
        changed.notify_all();
    }
};

namespace {

// The watches' threads, and their probes of one server each: the
// program's end stops them and waits for one that is still asking a server
// (at most ProbeSeconds, more only for a server that stopped answering)
// before the ODBC driver goes away under it.
struct Threads {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
    std::vector<std::weak_ptr<Watch::Shared>> watched;
    ~Threads()
    {
        std::unique_lock lock(mutex);
        for (const auto& w : watched)
            if (const auto shared = w.lock())
                shared->stopLooking();
        done.wait_for(lock, std::chrono::seconds(ProbeSeconds + 2), [&] { return running == 0; });
    }
};

Threads& threads()
{
    static Threads t;
    return t;
}

}  // namespace

QString Listed::name() const
{
    return serverName(host, port);
}

namespace {

// The addresses a host name stands for, as the resolver gives them to
// libpq; none for a name it cannot resolve.
QStringList addressesOf(const QString& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &found) != 0)
        return {};
    QStringList addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = nullptr;
        if (a->ai_family == AF_INET)
            raw = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        else if (a->ai_family == AF_INET6)
            raw = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        if (raw && inet_ntop(a->ai_family, raw, text, sizeof text))
            addresses << QString::fromLatin1(text);
    }
    freeaddrinfo(found);
    return addresses;
}

}  // namespace

QString nameOfAddress(const QList<Listed>& listed, const QString& address, const QString& port)
{
    QList<Listed> samePort;
    for (const Listed& l : listed)
        if (!l.host.startsWith(QLatin1Char('/')) && (l.port.isEmpty() ? QStringLiteral("5432") : l.port) == port)
            samePort << l;
    // libpq reached one of the servers listed: the only one on that port,
    // or the one whose host is, or stands for, that address.
    if (samePort.size() == 1)
        return samePort.first().name();
    for (const Listed& l : samePort)
        if (l.host == address)
            return l.name();
    for (const Listed& l : samePort)
        if (addressesOf(l.host).contains(address))
            return l.name();
    return serverName(address, port);
}

QList<Listed> listedServers(const QString& connectionString)
{
    const QString pqopt = pqoptOf(connectionString);
    // libpq's own options come after the driver's in what libpq reads.
    QStringList hosts = listOf(optionValue(pqopt, "host"));
    if (hosts.isEmpty())
        hosts = listOf(connectionValue(connectionString, "Servername"));
    if (hosts.isEmpty())
        hosts = listOf(connectionValue(connectionString, "Server"));
    QStringList ports = listOf(optionValue(pqopt, "port"));
    if (ports.isEmpty())
        ports = listOf(connectionValue(connectionString, "Port"));
    QList<Listed> out;
    for (qsizetype i = 0; i < hosts.size(); ++i)
        out.append({hosts[i], ports.isEmpty() ? QString() : ports.size() == 1 ? ports[0] : ports.value(i)});
    return out;
}

QString probeString(const QString& connectionString, const Listed& server)
{
    ConnectionStringWriter kept;
    for (const Attribute& a : connectionAttributes(connectionString)) {
        if (a.blank() || a.is("Servername") || a.is("Server") || a.is("Port") || a.is("pqopt"))
            continue;
        kept.add(a);
    }
    QList<Attribute> options;
    for (const Attribute& o : libpqOptions(pqoptOf(connectionString)))
        if (!o.is("host") && !o.is("hostaddr") && !o.is("port") && !o.is("target_session_attrs"))
            options << o;
    // The driver refuses host, port and connect_timeout in pqopt beside
    // its own Servername, Port and login timeout (ask() sets that); one
    // server's fit in those. Over TCP a server that stops answering after
    // the login is given up by the kernel too, unless the data source says
    // otherwise.
    options << Attribute(QStringLiteral("target_session_attrs=any"));
    for (const char* keepalive : {"keepalives=1", "keepalives_idle=2", "keepalives_interval=1", "keepalives_count=2",
                                  "tcp_user_timeout=3000"}) {
        const Attribute o(QString::fromLatin1(keepalive));
        if (optionValue(options, o.key().toLatin1().constData()).isEmpty())
            options << o;
    }
    kept.add(QStringLiteral("Servername"), server.host);
    if (!server.port.isEmpty())
        kept.add(QStringLiteral("Port"), server.port);
    return kept.addOptions(options).text();
}

namespace {

// What one server says of itself when asked through `probeConnectionString`:
// not answered when it could not be reached.
State ask(const QString& probeConnectionString)
{
    State s;
    // A probe loads the driver as a connection does, and asks the same of
    // unixODBC's files first; a server not asked has not answered.
    if (!odbcFilesRefusal(probeConnectionString).isEmpty())
        return s;
    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return s;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = nullptr;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(ProbeSeconds)), 0);
        const QByteArray cs = withDriverLogsOff(probeConnectionString).toUtf8();
        if (SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(cs.constData())),
                                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
            SQLHSTMT stmt = nullptr;
            const QByteArray q = stateQuery().toUtf8();
            if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)) &&
                SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(ProbeSeconds)), 0)) &&
                SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(q.constData())), SQL_NTS)) &&
                SQL_SUCCEEDED(SQLFetch(stmt))) {
                QStringList row;
                for (SQLUSMALLINT column = 1; column <= 6; ++column)
                    row << text(stmt, column);
                s = stateOf(row);
            }
            if (stmt)
                SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            SQLDisconnect(dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return s;
}

}  // namespace

// One server asked once, on a thread of its own (counted with the
// watches' threads): what it said, once it has.
class Watch::Probe {
public:
    static std::shared_ptr<Probe> start(const QString& probeConnectionString)
    {
        auto p = std::make_shared<Probe>();
        Threads& all = threads();
        {
            std::lock_guard lock(all.mutex);
            ++all.running;
        }
        std::thread([p, probeConnectionString, &all] {
            const State s = ask(probeConnectionString);
            {
                std::lock_guard lock(p->mutex_);
                p->state_ = s;
                p->ended_ = true;
            }
            p->endedNow_.notify_all();
            std::lock_guard lock(all.mutex);
            --all.running;
            all.done.notify_all();
        }).detach();
        return p;
    }
    bool ended()
    {
        std::lock_guard lock(mutex_);
        return ended_;
    }
    // What the server said, or that it did not answer by `deadline`.
    State stateBy(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        endedNow_.wait_until(lock, deadline, [this] { return ended_; });
        return ended_ ? state_ : State{};
    }

private:
    std::mutex mutex_;
    std::condition_variable endedNow_;
    bool ended_ = false;
    State state_;
};

namespace {

QString twoWritersRefusal(const QString& here, int hereTimeline, const QString& other, int otherTimeline)
{
    const bool hereOlder = hereTimeline < otherTimeline;
    const QString older = hereOlder ? here : other, newer = hereOlder ? other : here;
    QString which;
    if (hereTimeline != otherTimeline)
        which = QStringLiteral(" %1 is on an older timeline (%2) than %3 (%4): it is the old primary, started "
                               "again after the standby was promoted.")
                    .arg(older)
                    .arg(std::min(hereTimeline, otherTimeline))
                    .arg(newer)
                    .arg(std::max(hereTimeline, otherTimeline));
    return QStringLiteral("Two database servers accept saves: %1 and %2. Saving on either would give two documents "
                          "one receipt number, so nothing is saved until only one of them does.%3 %4 %5 and rebuild "
                          "it as a standby of %6 (pg_rewind or a new pg_basebackup); the workstations then save again "
                          "without a restart.")
        .arg(here, other, which, toReader(QStringLiteral("Tell the administrator: stop"), QStringLiteral("Stop")),
             hereTimeline != otherTimeline ? older : QStringLiteral("the one that is not the newest primary"),
             hereTimeline != otherTimeline ? newer : QStringLiteral("the other"));
}

}  // namespace

Watch::Watch(QList<Listed> servers, QString connectionString)
    : shared_(std::make_shared<Shared>()), servers_(std::move(servers))
{
    QStringList probes;
    for (const Listed& s : servers_)
        probes << probeString(connectionString, s);
    Threads& all = threads();
    {
        std::lock_guard lock(all.mutex);
        ++all.running;
        std::erase_if(all.watched, [](const auto& w) { return w.expired(); });
        all.watched.push_back(shared_);
    }
    std::thread([shared = shared_, probes, servers = servers_, &all] {
        look(*shared, probes, servers);
        std::lock_guard lock(all.mutex);
        --all.running;
        all.done.notify_all();
    }).detach();
}

void Watch::look(Shared& shared, const QStringList& probes, const QList<Listed>& servers)
{
    // Each server's probe under way: one that outlasts its look (a server
    // that took the login and then stopped answering) is left to end on
    // its own, and the server is not asked again until it has.
    std::vector<std::shared_ptr<Probe>> asking(size_t(probes.size()));
    {
        for (;;) {
            {
                std::lock_guard lock(shared.mutex);
                shared.looking = true;
                shared.requested = false;
            }
            // The servers are asked at once: a connection's first save
            // waits for the slowest of them, not for their sum, and for
            // none longer than ProbeSeconds.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ProbeSeconds);
            for (qsizetype i = 0; i < probes.size(); ++i)
                if (!asking[size_t(i)] || asking[size_t(i)]->ended())
                    asking[size_t(i)] = Probe::start(probes[i]);
            QList<State> states;
            for (const std::shared_ptr<Probe>& p : asking)
                states << p->stateBy(deadline);
            std::unique_lock lock(shared.mutex);
            if (shared.stop)
                return;
            shared.states = states;
            for (qsizetype i = 0; i < states.size(); ++i) {
                if (!states[i].answered)
                    continue;
                shared.names.insert(states[i].started, servers[i].name());
                if (!states[i].standby)
                    shared.newestTimeline = std::max(shared.newestTimeline, states[i].timeline);
            }
            ++shared.rounds;
            shared.looking = false;
            shared.changed.notify_all();
            shared.changed.wait_for(lock, LookInterval, [&] { return shared.stop || shared.requested; });
            if (shared.stop)
                return;
        }
    }
}

Watch::~Watch()
{
    shared_->stopLooking();
}

int Watch::lookNow()
{
    std::lock_guard lock(shared_->mutex);
    shared_->requested = true;
    shared_->changed.notify_all();
    return shared_->rounds + (shared_->looking ? 2 : 1);
}

void Watch::waitFor(std::unique_lock<std::mutex>& lock, int round)
{
    // Each look ends within ProbeSeconds; a look under way may have to end
    // first.
    const auto longest = std::chrono::seconds(2 * ProbeSeconds + 1);
    shared_->changed.wait_for(lock, longest, [&] { return shared_->rounds >= round; });
}

QString Watch::refusal(const QString& started, int timeline, int round)
{
    std::unique_lock lock(shared_->mutex);
    waitFor(lock, round);
    shared_->newestTimeline = std::max(shared_->newestTimeline, timeline);
    const QString here = shared_->names.value(started, QStringLiteral("the server this workstation reached"));
    // Only while this connection's own server was seen writable too: one
    // that has gone since meets its loss at its next statement, and the
    // connection made afresh then stands on whichever server is writable.
    const bool hereWritable = std::any_of(shared_->states.begin(), shared_->states.end(), [&](const State& s) {
        return s.answered && !s.standby && s.started == started;
    });
    for (qsizetype i = 0; hereWritable && i < shared_->states.size(); ++i) {
        const State& s = shared_->states[i];
        if (s.answered && !s.standby && s.started != started)
            return twoWritersRefusal(here, timeline, servers_[i].name(), s.timeline);
    }
    if (timeline < shared_->newestTimeline)
        return QStringLiteral("The database server %1 accepts saves, but it is on an older timeline (%2) than a "
                              "primary this workstation has seen (%3): it is an old primary started again after its "
                              "standby was promoted, and what was saved on the promoted server is not on it. Nothing "
                              "is saved here. %4 %1 and rebuild it as a standby of the promoted server (pg_rewind or "
                              "a new pg_basebackup).")
            .arg(here)
            .arg(timeline)
            .arg(shared_->newestTimeline)
            .arg(toReader(QStringLiteral("Tell the administrator: stop"), QStringLiteral("Stop")));
    return {};
}

QString Watch::nameOf(const QString& started, int round)
{
    std::unique_lock lock(shared_->mutex);
    waitFor(lock, round);
    return shared_->names.value(started);
}

std::shared_ptr<Watch> watchFor(const QString& connectionString)
{
    QList<Listed> servers = listedServers(connectionString);
    if (servers.size() < 2)
        return nullptr;
    static std::mutex mutex;
    static QHash<QString, std::weak_ptr<Watch>> watches;
    std::lock_guard lock(mutex);
    if (std::shared_ptr<Watch> w = watches.value(connectionString).lock())
        return w;
    auto w = std::make_shared<Watch>(std::move(servers), connectionString);
    watches.insert(connectionString, w);
    return w;
}

}  // namespace db::primary
