#pragma once

#include <QAccessibleObject>

class QQuickItem;
class QQuickWindow;

namespace orvalo {

/// What a screen reader reads of a Qt Quick item, in place of Qt 6.4's own
/// interface, which leaves a password field's text readable and its name empty,
/// calls every label focusable, a read-only field editable, a disabled control
/// enabled, a page a tab and a dialog's buttons a tab bar. It reads only public
/// API: the item's properties and those of its `Accessible` attached object.
class AccessibleQuickItem : public QAccessibleObject,
                            public QAccessibleActionInterface,
                            public QAccessibleTextInterface,
                            public QAccessibleValueInterface {
public:
    explicit AccessibleQuickItem(QQuickItem* item);

    /// Makes every Qt Quick item of the application read through this class;
    /// called once, before the first window is made.
    static void install();

    /// Whether Qt Quick shows the item to assistive technology: it has an
    /// `Accessible` attached object and is not ignored.
    static bool isAccessible(const QQuickItem* item);

    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QQuickItem* _item() const;
    QList<QQuickItem*> _children() const;
    bool _isPassword() const;
    /// What the text interface reads: a password field's mask, never its text.
    QString _readableText() const;
};

} // namespace orvalo
