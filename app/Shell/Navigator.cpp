/*
 * Drives a QML StackView from C++. attach binds the stack item and relays its depthChanged. push
 * and replace call the stack's pushScreen and replaceScreen with a component made once per view
 * name and with the screen's controller, which then becomes a child of the returned view item.
 * Named routes map to factories for openRoute and resetTo. A controller's closeRequested pops its
 * view only while it is on top and not the last screen. pushAndWait resumes its waiter through the
 * ChangeNotifier when the controller is destroyed.
 */
#include "Navigator.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>

namespace orvalo {

Navigator::Navigator(QObject* parent) : QObject(parent) {}

void Navigator::attach(QQuickItem* stack) {
    // Drops only the old stack's connections to this navigator.
    if (_stack)
        disconnect(_stack, nullptr, this, nullptr);
    _stack = stack;
    // Components belong to the old stack's engine; they stay (its pages may use them) until the navigator goes.
    _components.clear();
    if (_stack)
        connect(_stack, SIGNAL(depthChanged()), this, SIGNAL(depthChanged()));
    // Emitted even for the same stack, so depth is re-read (0 with no stack).
    emit depthChanged();
}

void Navigator::addRoute(const QString& name, ScreenFactory make) { _routes[name] = std::move(make); }

QQuickItem* Navigator::push(Screen screen) { return _show(std::move(screen), "pushScreen"); }

QQuickItem* Navigator::replace(Screen screen) { return _show(std::move(screen), "replaceScreen"); }

QQuickItem* Navigator::_show(Screen screen, const char* stackFunction) {
    if (!_stack)
        throw Exception("No screen stack to show " + screen.view.toStdString() + " in");
    QQmlComponent* component = _component(screen.view);
    ScreenController* controller = screen.controller.get();
    // Keeps the QML engine from taking the controller it receives in the QVariant; its life then
    // comes from the view parent set below.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    QVariant pushed;
    QMetaObject::invokeMethod(_stack, stackFunction, Q_RETURN_ARG(QVariant, pushed),
                              Q_ARG(QVariant, QVariant::fromValue(component)),
                              Q_ARG(QVariant, QVariant::fromValue(controller)));
    // An empty result becomes an exception; the controller is still owned by screen then and goes
    // with it.
    auto* view = pushed.value<QQuickItem*>();
    if (!view)
        throw Exception("The screen " + screen.view.toStdString() + " cannot be made");
    // Released only after the view exists, so a failure above leaves no controller without an
    // owner.
    screen.controller.release()->setParent(view);
    // The view, not the controller, is captured so _close can compare it with the current top
    // item.
    connect(controller, &ScreenController::closeRequested, this, [this, view] { _close(view); });
    log("Showing " + screen.view.toStdString());
    controller->show(view);
    return view;
}

// The stack would push an empty page for a view that does not load; a component
// made here first says why instead, and is made once per view.
QQmlComponent* Navigator::_component(const QString& view) {
    if (const auto made = _components.find(view); made != _components.end())
        return made->second;
    QQmlEngine* engine = qmlEngine(_stack);
    if (!engine)
        throw Exception("The screen stack is not in a QML view");
    auto component = std::make_unique<QQmlComponent>(engine, QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/%1.qml").arg(view)),
                                                     QQmlComponent::PreferSynchronous);
    // A component that is still loading is not ready either and is rejected like one with errors.
    if (!component->isReady())
        throw Exception("The screen " + view.toStdString() + " cannot be made: " +
                        component->errorString().trimmed().toStdString());
    // Owned by the navigator from here, so it outlives stacks attached later.
    component->setParent(this);
    return _components[view] = component.release();
}

QCoro::Task<> Navigator::pushAndWait(Screen screen) {
    // Awaiting the controller's own destroyed signal would never resume: QCoro
    // delivers it queued to the object, which is gone by then. The navigator's
    // notifier relays it.
    const auto closed = std::make_shared<bool>(false);
    // The connection's context is _screenClosed, so it ends if the navigator goes first; the
    // shared flag outlives both.
    connect(screen.controller.get(), &QObject::destroyed, &_screenClosed, [this, closed] {
        *closed = true;
        _screenClosed.notify();
    });
    push(std::move(screen));
    // The predicate lets waitUntil return at once if the screen is already gone by the time it is
    // reached.
    std::function<bool()> hasClosed = [closed] { return *closed; };
    co_await _screenClosed.waitUntil(std::move(hasClosed));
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
    // With no stack there is nothing to clear and no error.
    if (_stack)
        QMetaObject::invokeMethod(_stack, "clear");
}

void Navigator::_close(QQuickItem* view) {
    // A close from a screen that is not on top, or from the only screen, does nothing.
    if (depth() > 1 && _stack->property("currentItem").value<QQuickItem*>() == view)
        QMetaObject::invokeMethod(_stack, "popScreen");
}

int Navigator::depth() const { return _stack ? _stack->property("depth").toInt() : 0; }

QQuickItem* Navigator::viewOf(const QObject* controller) {
    // Null before _show has reparented the controller, or when its parent is not an item.
    return controller ? qobject_cast<QQuickItem*>(controller->parent()) : nullptr;
}

} // namespace orvalo
