#pragma once

#include "Async/ScreenController.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <memory>

namespace orvalo::bench {

/// A screen's view made over its controller in a shown 1280×720 window, as the
/// app opens a screen, up to its first frame.
class FirstFrame {
public:
    /// `view`: the screen's QML file in the app's module, e.g. "ProgressPage.qml".
    explicit FirstFrame(const char* view) : _component(&_engine) {
        _engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        _component.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/") + QString::fromLatin1(view)));
        _window.resize(1280, 720);
        _window.show();
    }

    /// Makes the view, shows it and waits for its first frame, then lets the
    /// view go; false, with the reason given to `state`, when that failed.
    bool draw(ScreenController& controller, benchmark::State& state) {
        QSignalSpy drawn(&_window, &QQuickWindow::frameSwapped);
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(
            _component.createWithInitialProperties({{"controller", QVariant::fromValue(&controller)}})));
        if (!view) {
            state.SkipWithError(_component.errorString().toStdString().c_str());
            return false;
        }
        view->setSize(_window.size());
        view->setParentItem(_window.contentItem());
        controller.show(view.get());
        _window.update();
        if (!drawn.wait(5000)) {
            state.SkipWithError("no frame drawn");
            return false;
        }
        return true;
    }

private:
    QQmlEngine _engine;
    QQmlComponent _component;
    QQuickWindow _window;
};

} // namespace orvalo::bench
