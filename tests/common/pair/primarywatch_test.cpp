// The watch over the servers of a data source never waits on a server that
// stopped answering: a server that took the login and then fell silent (a
// frozen host, a cut network) is taken, each look, as one that accepts no
// saves, the looks go on every few seconds, and it is not asked again
// while its first probe still hangs.
#include "support/pgcluster.h"
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/pair/primarywatch.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A TCP proxy in front of a PostgreSQL server that lets a client log in and
// then passes nothing more of the server's answers: the client's next
// statement waits for ever, as on a server that froze after the login.
class SilentAfterLogin {
public:
    explicit SilentAfterLogin(int upstreamPort) : upstream_(upstreamPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        accepting_ = std::thread([this] { accept(); });
    }
    ~SilentAfterLogin()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        accepting_.join();
        for (std::thread& t : links_)
            t.join();
    }
    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    void accept()
    {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0 || stop_)
                return;
            ++connections_;
            links_.emplace_back([this, client] { relay(client); });
        }
    }
    // Both ways until the server's first ReadyForQuery has reached the
    // client; the server's answers after it are swallowed.
    void relay(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(upstream_));
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        std::vector<unsigned char> fromServer;  // not yet split into messages
        bool loggedIn = false;
        while (!stop_) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 100) <= 0)
                continue;
            unsigned char buf[8192];
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0)
                    break;
                ::write(server, buf, size_t(n));
            }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::read(server, buf, sizeof buf);
                if (n <= 0)
                    break;
                if (loggedIn)
                    continue;
                fromServer.insert(fromServer.end(), buf, buf + n);
                // Whole messages only: a type byte and a length that counts itself.
                size_t passed = 0;
                while (!loggedIn && fromServer.size() - passed >= 5) {
                    uint32_t length = 0;
                    std::memcpy(&length, fromServer.data() + passed + 1, 4);
                    const size_t whole = 1 + size_t(ntohl(length));
                    if (fromServer.size() - passed < whole)
                        break;
                    loggedIn = fromServer[passed] == 'Z';
                    passed += whole;
                }
                ::write(client, fromServer.data(), passed);
                fromServer.erase(fromServer.begin(), fromServer.begin() + long(passed));
            }
        }
        ::close(client);
        ::close(server);
    }

    int upstream_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread accepting_;
    std::vector<std::thread> links_;
};

class PrimaryWatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tst::FreshDatabase::available(tst::Engine::PostgreSQL))
            GTEST_SKIP() << "CORVALENTA_TEST_PG names no PostgreSQL test cluster";
        if (geteuid() != 0)
            GTEST_SKIP() << "the server is started as root for the postgres user";
        const std::optional<QStringList> started = tst::clusterScript({QStringLiteral("start-tcp")});
        ASSERT_TRUE(started && started->size() == 2) << "the server did not start";
        dir_ = started->at(0);
        port_ = started->at(1).toInt();
    }
    void TearDown() override
    {
        if (!dir_.isEmpty())
            tst::clusterScript({QStringLiteral("stop"), dir_});
    }
    QString dir_;
    int port_ = 0;
};

TEST_F(PrimaryWatch, AServerThatFallsSilentAfterTheLoginHoldsNoLook)
{
    SilentAfterLogin silent(port_);
    // The server itself, and the same server behind the proxy that falls
    // silent: only the first can answer.
    const QString dataSource =
        QStringLiteral("Driver=PostgreSQL Unicode;Servername=127.0.0.1,127.0.0.1;Port=%1,%2;Username=postgres;"
                       "Database=postgres;pqopt={sslmode=disable gssencmode=disable};")
            .arg(port_)
            .arg(silent.port());
    QString started;
    {
        db::Connection direct(QStringLiteral("direct"));
        direct.setDataSource(QStringLiteral("Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;Username=postgres;"
                                            "Database=postgres;")
                                 .arg(port_));
        db::OpenScope d(direct);
        started = direct.execute(db::primary::stateQuery()).textOr(3);
    }
    const std::shared_ptr<db::primary::Watch> watch = db::primary::watchFor(dataSource);
    ASSERT_TRUE(watch);
    const QString answering = QStringLiteral("127.0.0.1 (port %1)").arg(port_);
    // Look after look ends (a look that waited on the silent server would
    // never end, and the watch would name nobody) with the server that
    // answers, and none waits for the silent one, which is asked once while
    // its probe hangs. (On a machine so busy that the answering server too
    // misses a look's time, that look names nobody: the next one names it.)
    int named = 0;
    for (int look = 0; look < 3; ++look) {
        const int round = watch->lookNow();
        const QString name = watch->nameOf(started, round);
        EXPECT_TRUE(name.isEmpty() || name == answering) << name.toStdString();
        named += name == answering;
        EXPECT_EQ(watch->refusal(started, 1, round), QString()) << "look " << look;
    }
    EXPECT_GE(named, 1);
    EXPECT_EQ(silent.connections(), 1);
}

}  // namespace
