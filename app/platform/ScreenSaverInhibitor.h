#pragma once

#include "DisplayKeepAwake.h"

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <optional>

namespace orvalo {

/// Keeps the display awake through the desktop's org.freedesktop.ScreenSaver
/// service (Inhibit / UnInhibit) on the session bus. Calls are asynchronous,
/// so the UI thread never waits for the desktop. Without such a service one
/// line is logged and nothing else happens.
class ScreenSaverInhibitor : public DisplayKeepAwake {
public:
    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

    explicit ScreenSaverInhibitor(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QString reason = QStringLiteral("Talking in student mode"));
    ~ScreenSaverInhibitor() override;

    void keepAwake() override;
    void release() override;

private:
    /// Shared with pending replies, which may arrive after a release or after this is gone.
    struct Hold {
        bool wanted = false;
        std::optional<uint> cookie;
    };

    QDBusConnection _bus;
    QString _reason;
    std::shared_ptr<Hold> _hold = std::make_shared<Hold>();
};

} // namespace orvalo
