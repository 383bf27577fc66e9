#pragma once

// Another workstation on the test's database: a connection of its own that
// commits its change while the screen under test (on the data environment)
// still shows what it loaded. Each step opens the connection, runs on it
// and closes it again, as one operation of that workstation.
#include "common/db/connection.h"

#include <QString>

#include <utility>

namespace tst {

class SecondDesk {
public:
    explicit SecondDesk(const QString& connectionString) : c_(QStringLiteral("SecondDesk"))
    {
        c_.setDataSource(connectionString);
    }
    ~SecondDesk()
    {
        if (c_.isOpen())
            c_.close();
        c_.disconnect();
    }
    SecondDesk(const SecondDesk&) = delete;
    SecondDesk& operator=(const SecondDesk&) = delete;

    // Runs `work` on the open connection: a plain save, as that
    // workstation's screen would call it, or a statement of its own.
    template <class Work>
    auto run(Work&& work)
    {
        c_.open();
        struct Closer {
            db::Connection& c;
            ~Closer()
            {
                if (c.isOpen())
                    c.close();
            }
        } closer{c_};
        return std::forward<Work>(work)(c_);
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        run([&](db::Connection& c) { c.execute(sql, params); });
    }

private:
    db::Connection c_;
};

// Another workstation whose connection stays open while it lives, for a
// test that runs several steps of it in a row.
class OpenDesk {
public:
    explicit OpenDesk(const QString& connectionString) : c_(QStringLiteral("DeskB"))
    {
        c_.setDataSource(connectionString);
        c_.open();
    }
    ~OpenDesk() { c_.close(); }
    OpenDesk(const OpenDesk&) = delete;
    OpenDesk& operator=(const OpenDesk&) = delete;
    db::Connection& operator*() { return c_; }

private:
    db::Connection c_;
};

}  // namespace tst
