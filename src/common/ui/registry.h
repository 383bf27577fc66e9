#pragma once

#include "common/ui/form.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace ui {

// Every screen exists once. The registry creates a form on its first
// access and runs its load handler then; a second show brings the open form
// to the front with its state kept; closing a form unloads it, and the next
// access creates it anew.
class FormRegistry {
public:
    using Factory = std::function<Form*()>;

    static FormRegistry& instance();

    void add(const QString& formName, Factory factory);
    template <class T>
    void add(const QString& formName) { add(formName, [] { return new T; }); }
    bool has(const QString& formName) const { return factories_.contains(formName); }
    QStringList names() const { return factories_.keys(); }

    // The open form, created and loaded if it is not open; null for a name
    // that no form bears.
    Form* access(const QString& formName);
    template <class T>
    T* access(const QString& formName) { return dynamic_cast<T*>(access(formName)); }
    // The open form or null, without creating it.
    Form* find(const QString& formName) const;
    // Shows the form modeless and brings it to the front.
    Form* show(const QString& formName);
    // Closes every open form (end of a test, end of the program).
    void unloadAll();

private:
    QHash<QString, Factory> factories_;
    QHash<QString, QPointer<Form>> open_;
};

inline FormRegistry& forms() { return FormRegistry::instance(); }

}  // namespace ui
