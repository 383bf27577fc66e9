// The README's PostgreSQL steps, run as a newcomer runs them: each command
// block copied out of the README as it stands, the placeholders edited as
// the README asks (the port, the passwords), in one shell as root, on a
// server of the test's own whose pg_hba.conf is Debian's own (peer on the
// socket, a password over TCP). Passwords that hold `$`, a backquote and
// quotes reach the server as typed; the postgres user's .pgpass keeps the
// lines that were there; the socket folder that the README offers lets the
// program in.
#include "support/pgcluster.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The blocks of shell commands of the README (```sh ... ```), each without
// the indentation of its fence, as a reader sees and copies them.
QStringList readmeShellBlocks()
{
    QFile f(QStringLiteral(README));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList blocks;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression opening(QStringLiteral("^( *)```sh *$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = opening.match(lines[i]);
        if (!m.hasMatch())
            continue;
        const qsizetype indent = m.capturedLength(1);
        QString block;
        for (++i; i < lines.size() && lines[i].trimmed() != QLatin1String("```"); ++i)
            block += lines[i].mid(std::min(indent, qsizetype(lines[i].size() - lines[i].trimmed().size()))) +
                     QLatin1Char('\n');
        blocks << block;
    }
    return blocks;
}

// The one block that holds `text`; empty (and a failure) when none or more do.
QString blockWith(const QStringList& blocks, const QString& text)
{
    QStringList found;
    for (const QString& b : blocks)
        if (b.contains(text))
            found << b;
    EXPECT_EQ(found.size(), 1) << "README blocks holding " << text.toStdString();
    return found.size() == 1 ? found.first() : QString();
}

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool write(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// Debian 12's pg_hba.conf as its postgresql package writes it.
const char* const DebianHba =
    "local   all             postgres                                peer\n"
    "local   all             all                                     peer\n"
    "host    all             all             127.0.0.1/32            scram-sha-256\n"
    "host    all             all             ::1/128                 scram-sha-256\n"
    "local   replication     all                                     peer\n"
    "host    replication     all             127.0.0.1/32            scram-sha-256\n"
    "host    replication     all             ::1/128                 scram-sha-256\n";

class ReadmeSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the README's steps run as root";
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "no mount namespace here";
        // A server of its own on a port of its own, on 127.0.0.1 and a socket folder.
        const std::optional<QStringList> started = tst::clusterScript({QStringLiteral("start-tcp")});
        ASSERT_TRUE(started && started->size() == 2) << "no server of the test's own";
        cluster_ = started->at(0);
        port_ = started->at(1);
        ASSERT_TRUE(write(cluster_ + QStringLiteral("/data/pg_hba.conf"), QString::fromLatin1(DebianHba)));
        ASSERT_EQ(QProcess::execute(QStringLiteral("runuser"),
                                    {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                     QStringLiteral("psql"), QStringLiteral("-h"), cluster_, QStringLiteral("-p"), port_,
                                     QStringLiteral("-Atc"), QStringLiteral("select pg_reload_conf()")}),
                  0);

        // Root's home, the postgres user's home (through a password file of
        // the test's own, mounted for the steps alone) and the program on the PATH.
        const QDir r(root_.path());
        ::chmod(QFile::encodeName(root_.path()).constData(), 0755);
        for (const char* d : {"home", "postgres", "bin"})
            ASSERT_TRUE(r.mkpath(QString::fromLatin1(d)));
        postgresHome_ = r.filePath(QStringLiteral("postgres"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), postgresHome_}), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral(PROGRAM), r.filePath(QStringLiteral("bin/corvalenta"))));
        QFile system(QStringLiteral("/etc/passwd"));
        ASSERT_TRUE(system.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLocal8Bit(system.readAll()).split(QLatin1Char('\n'));
        for (QString& line : lines) {
            QStringList fields = line.split(QLatin1Char(':'));
            if (fields.size() == 7 && fields[0] == QLatin1String("postgres")) {
                fields[5] = postgresHome_;
                line = fields.join(QLatin1Char(':'));
            }
        }
        ASSERT_TRUE(write(r.filePath(QStringLiteral("passwd")), lines.join(QLatin1Char('\n'))));

        env_ = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"CORVALENTA_SETTINGS", "CORVALENTA_TEST_PG", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "ODBCINI", "PGPASSFILE", "PGPASSWORD", "PGUSER", "PGDATABASE"})
            env_.remove(QString::fromLatin1(name));
        home_ = r.filePath(QStringLiteral("home"));
        env_.insert(QStringLiteral("HOME"), home_);
        env_.insert(QStringLiteral("ODBCINI"), home_ + QStringLiteral("/.odbc.ini"));
        // The server's socket folder, where Debian's is /var/run/postgresql.
        env_.insert(QStringLiteral("PGHOST"), cluster_);
        env_.insert(QStringLiteral("PATH"), r.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env_.value(QStringLiteral("PATH")));
    }
    void TearDown() override
    {
        if (!cluster_.isEmpty())
            tst::clusterScript({QStringLiteral("stop"), cluster_});
    }

    // Runs `script` with bash in the steps' environment, the postgres user's
    // home moved to the test's folder: the exit code and all it said.
    std::pair<int, QString> run(const QString& script, const QByteArray& input = {})
    {
        const QString file = QDir(root_.path()).filePath(QStringLiteral("steps.sh"));
        EXPECT_TRUE(write(file, QStringLiteral("set -eo pipefail\n") + script));
        QProcess p;
        p.setProcessEnvironment(env_);
        // Started from a folder only root may enter, as root's own home.
        const QString rootsOwn = QDir(root_.path()).filePath(QStringLiteral("root"));
        QDir().mkpath(rootsOwn);
        ::chmod(QFile::encodeName(rootsOwn).constData(), 0700);
        p.setWorkingDirectory(rootsOwn);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
                 QStringLiteral("-c"), QStringLiteral("mount --bind \"$0\" /etc/passwd && exec bash \"$1\""),
                 QDir(root_.path()).filePath(QStringLiteral("passwd")), file});
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(300000))
            return {-1, QStringLiteral("[still running]")};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
    }

    // A README block with its placeholders edited as the README asks.
    QString edited(QString block, const QString& password) const
    {
        block.replace(QStringLiteral("PGPORT=5432"), QStringLiteral("PGPORT=") + port_);
        block.replace(QStringLiteral("choose one"), password);
        return block;
    }

    QTemporaryDir root_;
    QString cluster_, port_, home_, postgresHome_;
    QProcessEnvironment env_;
};

// The answers of --first-day, one a line.
const QByteArray FirstDay = "Su#pass1\nSu#pass1\n\nMaster#9\nMaster#9\nCITY GENERAL HOSPITAL\n12 Main Road\nChennai\ncare@city.example\n";

TEST_F(ReadmeSteps, OneServerWithAPasswordOfDollarBackquoteAndQuotesIsReadyOverTcpAndTheSocket)
{
    const QStringList blocks = readmeShellBlocks();
    // $2, a command in backquotes, both quotes and a blank: none of it the shell's.
    const QString password = QStringLiteral("Ward$2024 `id` it's \"x\"");
    const QString port = blockWith(blocks, QStringLiteral("export PGPORT=5432      #"));
    const QString role = blockWith(blocks, QStringLiteral("CREATE ROLE corvalenta"));
    const QString source = blockWith(blocks, QStringLiteral("odbcinst -i -s -h -f"));
    const QString guard = blockWith(blocks, QStringLiteral("corvalenta --guard-sql | runuser"));
    ASSERT_FALSE(port.isEmpty() || role.isEmpty() || source.isEmpty() || guard.isEmpty());
    ASSERT_TRUE(source.contains(QStringLiteral("Servername = localhost")));
    // Another data source of the user's, which the steps keep.
    ASSERT_TRUE(write(home_ + QStringLiteral("/.odbc.ini"), QStringLiteral("[Lab]\nDriver=SQLite3\nDatabase=/srv/lab.db\n")));

    // Step 2 run twice, as by someone who lost his place.
    const auto [code, said] = run(edited(port, password) + edited(role, QStringLiteral("first try")) +
                                      edited(role, password) + edited(source, password) +
                                      QStringLiteral("corvalenta --first-day\n") + edited(guard, password) +
                                      QStringLiteral("corvalenta --first-day\ncorvalenta --check\n"),
                                  FirstDay);
    EXPECT_EQ(code, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Ready"))) << said.toStdString();
    // The guard's statements run on a first run without a word of notice,
    // and psql, run as postgres from root's own folder, finds its way.
    EXPECT_FALSE(said.contains(QStringLiteral("NOTICE:"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("could not change directory"))) << said.toStdString();
    const QString sources = readAll(home_ + QStringLiteral("/.odbc.ini"));
    EXPECT_TRUE(sources.contains(QStringLiteral("[Lab]"))) << sources.toStdString();
    EXPECT_TRUE(sources.contains(password)) << sources.toStdString();
    EXPECT_EQ(modeOf(home_ + QStringLiteral("/.odbc.ini")), 0600);

    // The role's password is the one typed: psql over TCP, with it.
    QProcess psql;
    QProcessEnvironment withPassword = env_;
    withPassword.insert(QStringLiteral("PGPASSWORD"), password);
    psql.setProcessEnvironment(withPassword);
    psql.start(QStringLiteral("psql"), {QStringLiteral("host=127.0.0.1 port=%1 user=corvalenta dbname=corvalenta").arg(port_),
                                        QStringLiteral("-Atc"), QStringLiteral("select current_user")});
    ASSERT_TRUE(psql.waitForFinished(30000));
    EXPECT_EQ(QString::fromLocal8Bit(psql.readAllStandardOutput()).trimmed(), QStringLiteral("corvalenta"))
        << psql.readAllStandardError().toStdString();

    // The socket folder, with the pg_hba.conf line the README gives, as the
    // data source's Servername.
    const QString socket = blockWith(blocks, QStringLiteral("show hba_file"));
    ASSERT_FALSE(socket.isEmpty());
    QString onSocket = edited(source, password);
    onSocket.replace(QStringLiteral("Servername = localhost"), QStringLiteral("Servername = ") + cluster_);
    const auto [socketCode, socketSaid] =
        run(edited(port, password) + edited(socket, password) + onSocket + QStringLiteral("corvalenta --check\n"));
    EXPECT_EQ(socketCode, 0) << socketSaid.toStdString();
    EXPECT_FALSE(socketSaid.contains(QStringLiteral("Peer authentication failed"))) << socketSaid.toStdString();
    EXPECT_TRUE(socketSaid.contains(QStringLiteral("Ready"))) << socketSaid.toStdString();
}

TEST_F(ReadmeSteps, ThePairsReplicationRoleTakesItsPasswordAsTypedAndPgpassKeepsItsOtherLines)
{
    const QStringList blocks = readmeShellBlocks();
    // As above, and a colon and a backslash, which .pgpass reads escaped.
    const QString password = QStringLiteral("Re:pl\\$1 `id` it's \"x\"");
    const QString names = blockWith(blocks, QStringLiteral("export PGPORT=5432 cluster=main"));
    const QString role = blockWith(blocks, QStringLiteral("create role replicator"));
    const QString pgpass = blockWith(blocks, QStringLiteral(".pgpass"));
    ASSERT_FALSE(names.isEmpty() || role.isEmpty() || pgpass.isEmpty());
    // The postgres user's .pgpass, with a line of another key and an old
    // replication password.
    const QString file = postgresHome_ + QStringLiteral("/.pgpass");
    const QString monitor = QStringLiteral("db9.hospital.lan:5432:*:monitor:wat\\:ch");
    ASSERT_TRUE(write(file, monitor + QStringLiteral("\n*:*:*:replicator:old one\n")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), file}), 0);
    ::chmod(QFile::encodeName(file).constData(), 0600);

    QString db1 = edited(names, password);
    db1.replace(QStringLiteral("host=db1.hospital.lan port=5432"), QStringLiteral("host=127.0.0.1 port=") + port_);
    // The replication role logs in as the copy and pg_rewind do, its
    // password from .pgpass alone.
    const auto [code, said] =
        run(db1 + edited(role, password) + edited(pgpass, password) +
            QStringLiteral("runuser -u postgres -- psql \"$db1 user=replicator dbname=postgres\" -Atc 'select current_user'\n"
                           "runuser -u postgres -- psql \"$db1 user=replicator replication=true\" -Atc 'IDENTIFY_SYSTEM'\n"));
    EXPECT_EQ(code, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\nreplicator\n"))) << said.toStdString();
    const QStringList lines = readAll(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(),
              (monitor + QStringLiteral("\n*:*:*:replicator:Re\\:pl\\\\$1 `id` it's \"x\"")).toStdString());
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(QFileInfo(file).ownerId(), QFileInfo(postgresHome_).ownerId());
}

}  // namespace
