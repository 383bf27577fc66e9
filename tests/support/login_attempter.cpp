// Tries logins the way the login box does, from a workstation of its own:
// it connects first and says "ready", then waits for a line on its input so
// that several of them try at the same moment, tries COUNT times and says
// the outcome of each ("waiting", "wrong", "unknown", "accepted",
// "no rights", "not a digest") on a line of its own.
//   login_attempter CONNECTION-STRING NAME PASSWORD COUNT
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "guard/registration.h"
#include "shell/login.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* said(login::Outcome outcome)
{
    switch (outcome) {
    case login::Outcome::Waiting:
        return "waiting";
    case login::Outcome::WrongPassword:
        return "wrong";
    case login::Outcome::UnknownUser:
        return "unknown";
    case login::Outcome::Accepted:
        return "accepted";
    case login::Outcome::NoRights:
        return "no rights";
    case login::Outcome::NotADigest:
        return "not a digest";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    if (argc != 5)
        return 2;
    db::D().configure(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString typed = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);
    try {
        db::OpenScope r(db::D().R());
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.number()), qPrintable(e.description()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < count; ++i)
        std::printf("%s\n", said(login::check(name, typed).outcome));
    db::D().R().disconnect();
    return 0;
}
