#pragma once

#include "Async/ScreenController.h"

#include <QStringList>

namespace orvalo::test {

/// `screen`, whose close() is recorded as "closed" in `opened`.
template <class Screen> Screen* recordingClose(Screen* screen, QStringList& opened) {
    QObject::connect(screen, &ScreenController::closeRequested, screen,
                     [&opened] { opened.append(QStringLiteral("closed")); });
    return screen;
}

} // namespace orvalo::test
