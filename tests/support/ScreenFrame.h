#pragma once

#include "Shell/Navigator.h"
#include "Shell/QuickScreenDialogs.h"
#include "Shell/UpgradeAccountWidgetController.h"
#include "support/QuickScreen.h"

namespace orvalo::test {

/// A ScreenStack in a shown window with a navigator on it, as the main frame has.
struct ScreenFrame {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> stack;
    Navigator navigator;

    ScreenFrame() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import Orvalo\nScreenStack { width: 640; height: 480 }", QUrl());
        stack.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_NE(stack, nullptr) << component.errorString().toStdString();
        stack->setParentItem(window.contentItem());
        window.resize(640, 480);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        navigator.attach(stack.get());
    }

    /// A small screen with a "Back" button (backButton) that closes it and the
    /// app's dialogs; `name` tells screens apart.
    static Screen plainScreen(const QString& name) {
        return {QStringLiteral("UpgradeAccountWidget"),
                std::make_unique<UpgradeAccountWidgetController>(name, nullptr, std::make_shared<QuickScreenDialogs>())};
    }

    QQuickItem* item(const char* objectName) { return findItem(window.contentItem(), objectName); }

    /// The item once the stack's transition has ended: a click during it lands
    /// where the screen was, not where it is going.
    QQuickItem* shown(const char* objectName) {
        if (!QTest::qWaitFor([this] { return !stack->property("busy").toBool(); }))
            return nullptr;
        return shownItem(window, objectName);
    }
    void click(QQuickItem* target) { clickItem(window, target); }

    /// Lets the stack finish its transitions and delete what it popped.
    static void settle() {
        QTest::qWait(600);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace orvalo::test
