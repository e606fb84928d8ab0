#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvalo::test {

/// Sets an environment variable for its own lifetime, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : _name(name), _old(qgetenv(name)), _had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv() { _had ? qputenv(_name, _old) : qunsetenv(_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    QByteArray _old;
    bool _had;
};

} // namespace orvalo::test
