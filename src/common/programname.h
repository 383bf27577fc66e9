#pragma once

#include <QString>

// How a person types this program on this machine, for the messages that
// tell them to run it: "corvalenta" when that name on the PATH is this very
// program (the run command links it there), otherwise its full path. The
// arguments follow after a blank ("corvalenta --first-day").
QString programCommand(const QString& arguments = {});
