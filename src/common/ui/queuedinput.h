#pragma once

class QEvent;

// A statement that holds the windows past its notice leaves the clicks and
// keys of a user who waited queued up behind it; run once the server
// answers, they would act on whatever the window shows then, perhaps after
// the user has gone. They are let go instead.
namespace ui::queuedinput {

// On the windows' thread, when such a wait has ended.
void waitEnded();

// Whether an event reaching the application is input given while the
// windows waited: it is then not delivered. Input given before any wait
// sets the measure by which the time of later input is read.
bool givenWhileWaiting(QEvent* event);

}  // namespace ui::queuedinput
