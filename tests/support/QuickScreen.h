#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvalo::test {

/// The item named `objectName` in the tree under `root`, or null.
inline QQuickItem* findItem(QQuickItem* root, const QString& objectName) {
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

/// The item named `objectName` in `window` once it is shown and fully faded in, or null.
inline QQuickItem* shownItem(QQuickWindow& window, const char* objectName) {
    QQuickItem* found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        found = findItem(window.contentItem(), objectName);
        return found && found->isVisible() && found->opacity() == 1.0;
    });
    return shown ? found : nullptr;
}

/// Clicks the middle of `target` in `window`.
inline void clickItem(QQuickWindow& window, QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

/// A screen in a shown window, made by a QML engine that knows the Orvalo
/// module, as the app's screens are. Its area counts the clicks that reach it.
struct QuickScreen {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> place;

    QuickScreen() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Item { width: 640; height: 480\n"
                          "  MouseArea { objectName: 'screenArea'; anchors.fill: parent\n"
                          "    property int clicks: 0; onClicked: clicks++ } }",
                          QUrl());
        place.reset(qobject_cast<QQuickItem*>(component.create()));
        place->setParentItem(window.contentItem());
        window.resize(640, 480);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QQuickItem* item(const char* objectName) { return findItem(window.contentItem(), objectName); }

    QQuickItem* shown(const char* objectName) { return shownItem(window, objectName); }
    void click(QQuickItem* target) { clickItem(window, target); }
};

} // namespace orvalo::test
