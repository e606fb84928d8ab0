#pragma once

#include "Shell/ProgressScreenController.h"

#include <QObject>

namespace orvalo::test {

/// Makes progress screens for QML tests over the small history whose numbers
/// are worked out in support/PracticeHistoryFixture.h.
class ProgressProbe : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Spanish from English; owned by the probe. `lessonsFail`: the lessons cannot be read.
    Q_INVOKABLE orvalo::ProgressScreenController* makeProgress(bool lessonsFail);
};

} // namespace orvalo::test
