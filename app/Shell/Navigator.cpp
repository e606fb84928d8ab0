#include "Navigator.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <QCoro/QCoroSignal>
#include <QQmlEngine>

namespace orvalo {

Navigator::Navigator(QObject* parent) : QObject(parent) {}

void Navigator::attach(QQuickItem* stack) {
    if (_stack)
        disconnect(_stack, nullptr, this, nullptr);
    _stack = stack;
    if (_stack)
        connect(_stack, SIGNAL(depthChanged()), this, SIGNAL(depthChanged()));
    emit depthChanged();
}

void Navigator::addRoute(const QString& name, ScreenFactory make) { _routes[name] = std::move(make); }

QQuickItem* Navigator::push(Screen screen) {
    if (!_stack)
        throw Exception("No screen stack to show " + screen.view.toStdString() + " in");
    const QUrl url(QStringLiteral("qrc:/qt/qml/Orvalo/%1.qml").arg(screen.view));
    QObject* controller = screen.controller.get();
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    QVariant pushed;
    QMetaObject::invokeMethod(_stack, "pushScreen", Q_RETURN_ARG(QVariant, pushed), Q_ARG(QVariant, url),
                              Q_ARG(QVariant, QVariant::fromValue(controller)));
    auto* view = pushed.value<QQuickItem*>();
    if (!view)
        throw Exception("The screen " + screen.view.toStdString() + " cannot be made");
    screen.controller.release()->setParent(view);
    log("Showing " + screen.view.toStdString());
    return view;
}

QCoro::Task<> Navigator::pushAndWait(Screen screen) {
    QPointer<QObject> controller = screen.controller.get();
    push(std::move(screen));
    if (controller) {
        auto destroyed = qCoro(controller.get(), &QObject::destroyed);
        co_await destroyed;
    }
}

void Navigator::openRoute(const QString& name) {
    const auto route = _routes.find(name);
    if (route == _routes.end())
        throw Exception("Unknown route " + name.toStdString());
    push(route->second());
}

void Navigator::resetTo(const QString& name) {
    clear();
    openRoute(name);
}

void Navigator::clear() {
    if (_stack)
        QMetaObject::invokeMethod(_stack, "clear");
}

void Navigator::pop() {
    if (depth() > 1)
        QMetaObject::invokeMethod(_stack, "popScreen");
}

int Navigator::depth() const { return _stack ? _stack->property("depth").toInt() : 0; }

QQuickItem* Navigator::viewOf(const QObject* controller) {
    return controller ? qobject_cast<QQuickItem*>(controller->parent()) : nullptr;
}

} // namespace orvalo
