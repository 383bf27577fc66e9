#include "common/ui/steps.h"

#include "common/db/asshown.h"
#include "common/db/connection.h"
#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/pair/standby.h"
#include "common/runtime.h"
#include "common/ui/ending.h"
#include "common/ui/msgbox.h"

namespace ui {

namespace {

void withR(const OnR& body)
{
    db::OpenScope r(db::D().R());
    body(*r);
}

}  // namespace

void runLoadSteps(std::initializer_list<Step> steps)
{
    for (const Step& s : steps) {
        // A program ending on a signal closes its windows: a load that the
        // signal interrupted (a box of it open, a wait for the server) goes
        // no further.
        if (endingOnSignal())
            return;
        try {
            s();
        } catch (const std::exception&) {
            // A failing load step is passed over; the form shows what it could fill.
        }
    }
}

QString failureText(const std::exception& e)
{
    // Not a failure: the save refused on purpose, in words of its own.
    if (dynamic_cast<const db::SaveRefused*>(&e))
        return QString::fromUtf8(e.what());
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return QStringLiteral("ERROR No.: %1\n%2").arg(d->number(), d->description());
    if (dynamic_cast<const rt::OverflowError*>(&e))
        return QStringLiteral("ERROR No.: 6\nOverflow");
    return QStringLiteral("ERROR No.: -1\n%1").arg(QString::fromUtf8(e.what()));
}

namespace {

// A save committed but not confirmed by a standby is saved: the handler
// goes on as after any save, and the user is told once it has ended.
void showSaveNotices()
{
    for (const QString& notice : db::takeSaveNotices())
        msgBox(notice);
}

}  // namespace

bool runHandler(const Step& body)
{
    try {
        body();
        showSaveNotices();
        return true;
    } catch (const std::exception& e) {
        msgBox(failureText(e));
        showSaveNotices();
        return false;
    }
}

bool runOnR(const OnR& body)
{
    return runHandler([&] { withR(body); });
}

Step onR(OnR body)
{
    return [body = std::move(body)] { withR(body); };
}

}  // namespace ui
