#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

namespace ui {

using Step = std::function<void()>;

// A load handler: every step runs; one that fails is skipped and the next runs.
void runLoadSteps(std::initializer_list<Step> steps);

// Any other handler: it stops at the first failure, which is reported in a
// message box ("ERROR No.: " and the description); what ran before stays
// done. Returns whether the handler ran to its end.
bool runHandler(const Step& body);

// The text a failure is reported with.
QString failureText(const std::exception& e);

}  // namespace ui
