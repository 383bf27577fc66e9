// Registers new patients the way the registration form saves them, each in
// its own save transaction; the concurrency test runs several at once.
//   registration_taker CONNECTION-STRING COUNT
#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/session.h"
#include "guard/registration.h"
#include "registration/regnew_data.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Done before the first connection is made.
    db::guard::registerGuard();
    // Exit code 2 means wrong arguments; 1 means that a save failed.
    if (argc != 3)
        return 2;
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(QString::fromLocal8Bit(argv[1]));
    // Text that is no number gives 0, so nothing is saved and the exit code is 0.
    const int count = std::atoi(argv[2]);
    const qint64 pid = QCoreApplication::applicationPid();
    Session::login(QStringLiteral("taker"), {QStringLiteral("Patient Registration")});
    try {
        for (int i = 0; i < count; ++i) {
            // Fresh values each time, with no loaded patient or row set, so each save is a new
            // registration.
            registration::RegistrationValues v;
            // The process number keeps programs running at once apart, the counter the saves of
            // one: process 4711 writes "Taker 4711 0", then "Taker 4711 1".
            v.name = QStringLiteral("Taker %1 %2").arg(pid).arg(i);
            v.sex = QStringLiteral("F");
            v.dob = QStringLiteral("01/01/1990");
            v.doa = QStringLiteral("14/12/2026");
            v.status = QStringLiteral("T");
            v.specialShown = true;
            v.specialCaptions = {QStringLiteral("Taker"), QString(), QString(), QString()};
            v.specialValues = {QString::number(pid), QString(), QString(), QString()};
            registration::saveRegistration(c, v);
        }
    } catch (const db::DbError& e) {
        // The first failure ends the whole run; the remaining registrations are not tried.
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.number()), qPrintable(e.description()));
        return 1;
    } catch (const registration::RegistrationRefused& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
