/*
 * Stores preferences through QSettings, either in the platform's default store under the Orvalo
 * organisation and application names or in an INI file at a given path. Each change is written out
 * at once with sync and its status checked, so a setter throws when the store cannot be written.
 * Reads come straight from QSettings.
 */
#include "QSettingsPreferences.h"

#include "Support/Exception.h"

namespace orvalo {

QSettingsPreferences::QSettingsPreferences() : _settings(QStringLiteral("Orvalo"), QStringLiteral("Orvalo")) {}

QSettingsPreferences::QSettingsPreferences(const QString& path) : _settings(path, QSettings::IniFormat) {}

std::optional<std::string> QSettingsPreferences::getString(const std::string& key) const {
    const QVariant value = _settings.value(QString::fromStdString(key));
    // An invalid QVariant means the key is absent; any present value is returned as its text.
    return value.isValid() ? std::optional(value.toString().toStdString()) : std::nullopt;
}

std::optional<double> QSettingsPreferences::getDouble(const std::string& key) const {
    const QVariant value = _settings.value(QString::fromStdString(key));
    if (!value.isValid())
        return std::nullopt;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // A stored text such as "abc" fails the conversion and throws TypeError, while an absent key
    // gives nullopt instead.
    if (!isNumber)
        throw TypeError(key + ": expected a number, got \"" + value.toString().toStdString() + "\"");
    return number;
}

void QSettingsPreferences::setString(const std::string& key, const std::string& value) {
    _settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    _sync();
}

void QSettingsPreferences::setDouble(const std::string& key, double value) {
    _settings.setValue(QString::fromStdString(key), value);
    _sync();
}

void QSettingsPreferences::remove(const std::string& key) {
    _settings.remove(QString::fromStdString(key));
    _sync();
}

void QSettingsPreferences::_sync() {
    _settings.sync();
    // The status reflects the sync just done, so a failed write surfaces as an Exception naming
    // the settings file.
    if (_settings.status() != QSettings::NoError)
        throw Exception("Cannot store the preferences in " + _settings.fileName().toStdString());
}

} // namespace orvalo
