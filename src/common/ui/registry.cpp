/*
 * Builds forms from factories registered by name and keeps track of the open ones. Showing a form
 * goes through access, which reuses an open form before making one.
 */
#include "common/ui/registry.h"

#include "common/ui/modal.h"

namespace ui {

FormRegistry& FormRegistry::instance()
{
    static FormRegistry r;
    return r;
}

void FormRegistry::add(const QString& formName, Factory factory)
{
    factories_.insert(formName, std::move(factory));
}

Form* FormRegistry::find(const QString& formName) const
{
    const auto it = open_.constFind(formName);
    return it == open_.constEnd() ? nullptr : it->data();
}

Form* FormRegistry::access(const QString& formName)
{
    if (Form* f = find(formName))
        return f;
    const auto it = factories_.constFind(formName);
    if (it == factories_.constEnd())
        return nullptr;
    Form* f = (*it)();
    f->setObjectName(formName);
    // Entered before runLoad, so a load handler that asks for this name gets this form, not a
    // second one.
    open_.insert(formName, f);
    QObject::connect(f, &Form::unloaded, f, [this, formName, f] {
        // A late signal from an old form must not remove a newer one under the same name.
        if (open_.value(formName) == f)
            open_.remove(formName);
    });
    f->runLoad();
    return f;
}

Form* FormRegistry::show(const QString& formName)
{
    Form* f = access(formName);
    if (!f)
        return nullptr;
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}

void FormRegistry::unloadAll()
{
    // Iterates over a copy because closing a form can remove its entry from open_.
    const auto open = open_;
    for (const QPointer<Form>& f : open) {
        if (f) {
            f->close();
            if (f)
                deleteWhenNoBoxWaits(f.data());
        }
    }
    open_.clear();
}

}  // namespace ui
