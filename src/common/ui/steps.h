#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

namespace db {
class Connection;
}

namespace ui {

using Step = std::function<void()>;

// Work on the forms' connection R, which is opened just for it.
using OnR = std::function<void(db::Connection& r)>;

// A load handler: every step runs; one that fails is skipped and the next
// runs. None runs once the program is ending on a signal (endingOnSignal).
void runLoadSteps(std::initializer_list<Step> steps);

// Any other handler: it stops at the first failure, which is reported in a
// message box ("ERROR No.: " and the description); what ran before stays
// done. Returns whether the handler ran to its end.
bool runHandler(const Step& body);

// A handler on R: opens it, runs body and closes it however body ends; a
// failure is reported as runHandler reports it.
bool runOnR(const OnR& body);

// A load step on R: opens it, runs body and closes it.
Step onR(OnR body);

// The text a failure is reported with.
QString failureText(const std::exception& e);

}  // namespace ui
