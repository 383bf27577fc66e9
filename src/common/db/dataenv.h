#pragma once

#include "common/db/connection.h"

namespace db {

// The data environment: two named connections on the installation's data
// source, `R` for every form and `C` for the report writer.
class DataEnvironment {
public:
    static DataEnvironment& instance();

    Connection& R() { return r_; }
    Connection& C() { return c_; }

    // Points both connections at a data source (an ODBC name or a whole
    // connection string); an empty value reads the installation setting.
    // R takes the writable server of the data source; C the one that the
    // setting ReportServer names (reportServerChoice).
    void configure(const QString& dataSource = {});
    const QString& dataSource() const { return r_.dataSource(); }

private:
    DataEnvironment();
    Connection c_{QStringLiteral("C")};
    Connection r_{QStringLiteral("R")};
};

// The installation's choice of server for the report connection C: the
// setting ReportServer, "primary" (the default) or "prefer-standby" (a
// standby when one is up, so that long reports spare the primary).
ServerChoice reportServerChoice();

inline DataEnvironment& D() { return DataEnvironment::instance(); }

// Closes both connections of the data environment as the application ends,
// before Qt's database driver goes (the statements the connections keep
// must not be found allocated then: the driver says so on the terminal).
// Called (registered with Connection::setBeforeConnecting) as a physical
// connection is made: the application calls its end routines in the
// reverse order of their making, and Qt's own comes with its first
// connection.
void closeBeforeTheEnd();

// Opens a connection for one operation and closes it again however the
// operation ends.
class OpenScope {
public:
    explicit OpenScope(Connection& c) : c_(c) { c_.open(); }
    ~OpenScope() { if (c_.isOpen()) c_.close(); }
    OpenScope(const OpenScope&) = delete;
    OpenScope& operator=(const OpenScope&) = delete;
    Connection& operator*() const { return c_; }
    Connection* operator->() const { return &c_; }

private:
    Connection& c_;
};

}  // namespace db
