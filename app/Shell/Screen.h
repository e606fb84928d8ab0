#pragma once

#include "Async/ScreenController.h"

#include <QString>

#include <memory>

namespace orvalo {

/// A screen to push on the main frame's stack: a view of the Orvalo QML
/// module, named like its file without ".qml" (e.g. "ModeSelectionWidget"),
/// and the controller it binds to through its required property "controller".
struct Screen {
    QString view;
    std::unique_ptr<ScreenController> controller;
};

} // namespace orvalo
