#pragma once

#include "Async/ChangeNotifier.h"
#include "Screen.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>

namespace orvalo {

/// The stack of screens in the main frame: one ScreenStack.qml (a StackView)
/// with named routes. Mode screens are pushed on top and popped when they close.
///
/// Once a screen's view exists the navigator binds the screen's dialogs to it
/// and tells the controller it is shown; the controller's close() takes the
/// screen off the stack. That is the only way a screen leaves.
///
/// Ownership: a pushed screen's controller becomes a child of its view item,
/// which the StackView destroys when the screen is popped (or the frame goes
/// away). So a controller lives exactly as long as its screen; its pending
/// coroutines must not touch it afterwards (copy into locals before the first
/// co_await, or guard with a QPointer).
///
/// How a screen opens another one, e.g. student mode from mode selection:
///
///     auto controller = std::make_unique<InteractiveTalkWidgetController>(...);
///     navigator.push({"InteractiveTalkWidget", std::move(controller)});
///
/// and closes itself with close() (QML: "Back" calls controller.close()).
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main frame")
    /// How many screens are on the stack.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    using ScreenFactory = std::function<Screen()>;

    explicit Navigator(QObject* parent = nullptr);

    /// Shows screens in `stack`, a ScreenStack made by a QML engine that knows
    /// the Orvalo module. Screens on an earlier stack stay where they are.
    Q_INVOKABLE void attach(QQuickItem* stack);
    /// Names a route: openRoute(name) pushes the screen `make` gives then.
    void addRoute(const QString& name, ScreenFactory make);

    /// Pushes `screen` on top; returns its view item. Throws orvalo::Exception
    /// when no stack is attached or the view cannot be made.
    QQuickItem* push(Screen screen);
    /// Puts `screen` in the top screen's place; the replaced screen's controller goes.
    QQuickItem* replace(Screen screen);
    /// Pushes `screen` and completes when it has been popped, e.g. for a list
    /// that reloads when its editor closes.
    QCoro::Task<> pushAndWait(Screen screen);
    /// Pushes the screen of route `name`. Throws orvalo::Exception for an unknown route.
    void openRoute(const QString& name);
    /// Empties the stack and shows route `name` as its only screen (the start, and after a sign-in).
    void resetTo(const QString& name);
    /// Empties the stack (after a sign-out): every screen's controller goes.
    void clear();

    int depth() const;
    /// The view item showing `controller`, or null when it is not (or no longer) on the stack.
    static QQuickItem* viewOf(const QObject* controller);

signals:
    void depthChanged();

private:
    QQuickItem* _show(Screen screen, const char* stackFunction);
    QQmlComponent* _component(const QString& view);
    /// Pops `view` when it is the top screen; the bottom one stays.
    void _close(QQuickItem* view);

    QPointer<QQuickItem> _stack;
    std::map<QString, ScreenFactory> _routes;
    std::map<QString, QQmlComponent*> _components;
    ChangeNotifier _screenClosed;
};

} // namespace orvalo
