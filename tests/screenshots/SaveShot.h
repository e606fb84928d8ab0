#pragma once

#include <QQuickWindow>
#include <QTest>

#include <cstdio>

namespace orvalo::test {

/// Saves what `window` shows into the PNG file `path` once its transitions and
/// busy indicators have settled; says where it went, or why it did not.
inline bool saveShot(QQuickWindow& window, const QString& path) {
    QTest::qWait(700);
    if (!window.grabWindow().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("screenshot: %s\n", qPrintable(path));
    return true;
}

} // namespace orvalo::test
