#pragma once

#include "Preferences.h"

#include <QSettings>

namespace orvalo {

/// Preferences in the platform's settings store (on Linux an INI file under ~/.config).
class QSettingsPreferences : public Preferences {
public:
    QSettingsPreferences();
    /// Preferences in the INI file at `path`.
    explicit QSettingsPreferences(const QString& path);

    std::optional<std::string> getString(const std::string& key) const override;
    std::optional<double> getDouble(const std::string& key) const override;
    void setString(const std::string& key, const std::string& value) override;
    void setDouble(const std::string& key, double value) override;
    void remove(const std::string& key) override;

private:
    void _sync();

    QSettings _settings;
};

} // namespace orvalo
