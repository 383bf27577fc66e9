#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include <optional>

namespace tst {

// Environment variables set for a test and put back as they were at its end.
class EnvironmentScope {
public:
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
    EnvironmentScope() = default;
    ~EnvironmentScope()
    {
        for (auto it = kept_.cbegin(); it != kept_.cend(); ++it)
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
    }
    // A null value unsets the variable.
    void set(const char* name, const QString& value)
    {
        if (!kept_.contains(name))
            kept_.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }

private:
    QHash<QByteArray, std::optional<QByteArray>> kept_;
};

}  // namespace tst
