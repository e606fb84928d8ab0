/*
 * Gives screen readers a view of Qt Quick items through a factory installed into QAccessible. The
 * factory wraps only items that `isAccessible` accepts, so the tree built by `parent`, `child` and
 * `childAt` skips unseen items and links accessible ancestors and descendants directly. Name, role
 * and state come first from the item's `Accessible` attached object, then from the item's own
 * properties. The action, text and value interfaces are handed out by `interface_cast` according
 * to the role. Actions run by calling the item's slots or signals by name through its meta-object.
 */
#include "AccessibleQuickItem.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextDocument>

#include <vector>

namespace orvalo {

namespace {

// Qt Quick keeps an item's Accessible properties on an attached object it parents to the item.
QObject* attachedAccessible(const QQuickItem* item) {
    // The attached object is found by its class name among the item's children; an item with none
    // has never had `Accessible` used on it, and nullptr follows.
    for (QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

QVariant attachedProperty(const QQuickItem* item, const char* name) {
    const QObject* attached = attachedAccessible(item);
    // With no attached object every property reads as an invalid QVariant, so flags read false and
    // texts read empty.
    return attached ? attached->property(name) : QVariant();
}

bool attachedFlag(const QQuickItem* item, const char* name) { return attachedProperty(item, name).toBool(); }

// The dialog an item is shown for. Qt Quick leaves that item unnamed, and a
// dialog takes no Accessible properties, so its title names it.
const QObject* dialogShownBy(const QQuickItem* item) {
    // Only the direct QObject parent is checked, not any further ancestor.
    const QObject* owner = item->parent();
    return owner && owner->inherits("QQuickDialog") ? owner : nullptr;
}

// The descendants a screen reader sees below the item: the nearest accessible
// ones, looking through those it does not see.
void collectAccessible(const QQuickItem* item, QList<QQuickItem*>& found) {
    // Depth first: an accessible child stops the descent, so its own descendants are reported by
    // its interface, not this one.
    for (QQuickItem* child : item->childItems()) {
        if (AccessibleQuickItem::isAccessible(child))
            found.append(child);
        else
            collectAccessible(child, found);
    }
}

// As the focus frame decides: a control the keyboard can reach, not a label.
bool takesKeyboardFocus(const QQuickItem* item) {
    const QVariant policy = item->property("focusPolicy");
    // An item without a `focusPolicy` property counts as focusable only through
    // `activeFocusOnTab`.
    return item->activeFocusOnTab() || (policy.isValid() && policy.toInt() != Qt::NoFocus);
}

bool isTextRole(QAccessible::Role role) {
    return role == QAccessible::EditableText || role == QAccessible::StaticText;
}

bool isValueRole(QAccessible::Role role) {
    return role == QAccessible::Slider || role == QAccessible::SpinBox || role == QAccessible::Dial ||
           role == QAccessible::ProgressBar;
}

struct ItemAction {
    // A function returning the action's standard name, compared against the name a screen reader
    // asks for.
    const QString& (*name)();
    // What Qt Quick Controls do on a click, a Space or an arrow key: the slots and signals called in turn.
    std::vector<const char*> steps;
};

// The actions a role offers. Qt 6.4's own interface lists them but does nothing.
std::vector<ItemAction> actionsOf(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
        // Each entry's name is what `actionNames` reports and its steps are what `doAction` calls
        // in turn; for a check box that is `toggle`, then `toggled`, then `clicked`.
        return {{&QAccessibleActionInterface::pressAction, {"clicked"}}};
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
        return {{&QAccessibleActionInterface::toggleAction, {"toggle", "toggled", "clicked"}}};
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
        return {{&QAccessibleActionInterface::increaseAction, {"increase", "moved"}},
                {&QAccessibleActionInterface::decreaseAction, {"decrease", "moved"}}};
    default:
        return {};
    }
}

// Answers for an item at the first of its class names asked, before Qt Quick's
// own factory answers for the base class QQuickItem.
QAccessibleInterface* accessibleQuickItem(const QString&, QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    // Returning nullptr lets the next installed factory, or Qt's own, answer for items this class
    // does not take.
    return item && AccessibleQuickItem::isAccessible(item) ? new AccessibleQuickItem(item) : nullptr;
}

} // namespace

void AccessibleQuickItem::install() { QAccessible::installFactory(accessibleQuickItem); }

AccessibleQuickItem::AccessibleQuickItem(QQuickItem* item) : QAccessibleObject(item) {}

bool AccessibleQuickItem::isAccessible(const QQuickItem* item) {
    const QObject* attached = attachedAccessible(item);
    // An explicit `Accessible.ignored` hides an item; without an attached object only a dialog's
    // item is shown.
    return attached ? !attached->property("ignored").toBool() : dialogShownBy(item) != nullptr;
}

QQuickItem* AccessibleQuickItem::_item() const { return static_cast<QQuickItem*>(object()); }

QWindow* AccessibleQuickItem::window() const { return _item()->window(); }

QList<QQuickItem*> AccessibleQuickItem::_children() const {
    QList<QQuickItem*> found;
    collectAccessible(_item(), found);
    return found;
}

QAccessibleInterface* AccessibleQuickItem::parent() const {
    QQuickWindow* window = _item()->window();
    const QQuickItem* root = window ? window->contentItem() : nullptr;
    QQuickItem* ancestor = _item()->parentItem();
    // Ancestors a screen reader does not see are skipped, so the parent is the nearest accessible
    // one or the window.
    while (ancestor && ancestor != root && !isAccessible(ancestor))
        ancestor = ancestor->parentItem();
    // An item whose ancestors end without reaching the window's content item has no parent to
    // report.
    if (!ancestor)
        return nullptr;
    if (ancestor == root)
        return QAccessible::queryAccessibleInterface(window);
    return QAccessible::queryAccessibleInterface(ancestor);
}

QAccessibleInterface* AccessibleQuickItem::child(int index) const {
    // The child list is recomputed by walking the subtree on every call, so indexes stay in step
    // with the current item tree.
    const QList<QQuickItem*> children = _children();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int AccessibleQuickItem::childCount() const { return int(_children().size()); }

int AccessibleQuickItem::indexOfChild(const QAccessibleInterface* child) const {
    // A child whose object is not a QQuickItem, or not among the children, gives -1.
    return child ? int(_children().indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
}

QAccessibleInterface* AccessibleQuickItem::childAt(int x, int y) const {
    // `x` and `y` are screen coordinates, as `rect` maps the item to global coordinates; a
    // clipping item hides children outside its own rectangle.
    if (_item()->clip() && !rect().contains(x, y))
        return nullptr;
    const QList<QQuickItem*> children = _children();
    // The last child is drawn on top: it is the one under the point.
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(*child);
        if (!accessible)
            continue;
        // The deepest item under the point wins: a child's own descendants are asked before the
        // child itself.
        if (QAccessibleInterface* inner = accessible->childAt(x, y))
            return inner;
        if (!accessible->state().invisible && accessible->rect().contains(x, y))
            return accessible;
    }
    return nullptr;
}

bool AccessibleQuickItem::_isPassword() const {
    const QVariant echoMode = _item()->property("echoMode");
    // Any echo mode other than normal, including no echo, is treated as a password field.
    return echoMode.isValid() && echoMode.toInt() != 0; // 0 is TextInput.Normal
}

QString AccessibleQuickItem::_readableText() const {
    // A password field reports its displayed mask, never the typed text.
    if (_isPassword())
        return _item()->property("displayText").toString();
    // Items with a text document, such as multi-line editors, are read from the document's plain
    // text.
    if (auto* document = _item()->property("textDocument").value<QQuickTextDocument*>())
        return document->textDocument()->toPlainText();
    return _item()->property("text").toString();
}

QString AccessibleQuickItem::text(QAccessible::Text type) const {
    switch (type) {
    case QAccessible::Name: {
        // Name falls back in order: the `Accessible.name`, a password field's placeholder, then
        // the title of the dialog the item is shown for.
        const QString name = attachedProperty(_item(), "name").toString();
        if (!name.isEmpty())
            return name;
        // Qt Quick withholds a password field's name; its placeholder says what it holds.
        if (_isPassword())
            return _item()->property("placeholderText").toString();
        const QObject* dialog = dialogShownBy(_item());
        return dialog ? dialog->property("title").toString() : QString();
    }
    case QAccessible::Description:
        return attachedProperty(_item(), "description").toString();
    case QAccessible::Value:
        // Only editable text reports a value; static text is read through its name instead.
        return role() == QAccessible::EditableText ? _readableText() : QString();
    default:
        return {};
    }
}

QRect AccessibleQuickItem::rect() const {
    QQuickItem* item = _item();
    // An empty rectangle also marks the item invisible in `state`; a fully transparent item counts
    // as hidden.
    if (!item->window() || !item->isVisible() || qFuzzyIsNull(item->opacity()))
        return {};
    // An item sized by its content or its parent may have no size of its own, as Qt Quick also finds.
    QSize size(int(item->width()), int(item->height()));
    // Example: an item with width and height 0 but implicit size 120 by 40 reports 120 by 40;
    // sizes are truncated to whole pixels.
    if (size.isEmpty())
        size = QSize(int(item->implicitWidth()), int(item->implicitHeight()));
    if (size.isEmpty() && item->parentItem())
        size = QSize(int(item->parentItem()->width()), int(item->parentItem()->height()));
    const QPoint topLeft = item->window()->mapToGlobal(item->mapToScene(QPointF(0, 0)).toPoint());
    return {topLeft, size};
}

QAccessible::Role AccessibleQuickItem::role() const {
    const auto role = QAccessible::Role(attachedProperty(_item(), "role").toInt());
    // Qt Quick Controls give a page and a dialog's row of buttons the roles of a tab
    // and a tab bar, which they are not: screen readers then announce tabs to switch.
    if (role == QAccessible::PageTab && _item()->inherits("QQuickPage"))
        return QAccessible::Pane;
    if (role == QAccessible::PageTabList && _item()->inherits("QQuickDialogButtonBox"))
        return QAccessible::Grouping;
    // A role set in QML wins over every guess below, except the two remapped above.
    if (role != QAccessible::NoRole)
        return role;
    // Guesses apply only with no role set: a dialog's item, then plain text, then a text input;
    // anything else is a client area.
    if (dialogShownBy(_item()))
        return QAccessible::Dialog;
    if (_item()->inherits("QQuickText"))
        return QAccessible::StaticText;
    if (_item()->inherits("QQuickTextInput"))
        return QAccessible::EditableText;
    return QAccessible::Client;
}

QAccessible::State AccessibleQuickItem::state() const {
    QQuickItem* item = _item();
    QAccessible::State state;
    // What a QML file set through Accessible, and what the control itself says.
    state.checkable = attachedFlag(item, "checkable");
    // Each flag is set when either the attached object or the control's own property of that name
    // says so.
    state.checked = attachedFlag(item, "checked") || item->property("checked").toBool();
    state.multiLine = attachedFlag(item, "multiLine");
    state.selected = attachedFlag(item, "selected");
    state.selectable = attachedFlag(item, "selectable");
    state.pressed = attachedFlag(item, "pressed") || item->property("pressed").toBool();
    state.checkStateMixed = attachedFlag(item, "checkStateMixed");
    state.defaultButton = attachedFlag(item, "defaultButton");
    state.selectableText = attachedFlag(item, "selectableText");
    state.searchEdit = attachedFlag(item, "searchEdit");

    const QAccessible::Role role = this->role();
    state.readOnly = attachedFlag(item, "readOnly") || item->property("readOnly").toBool();
    // A text field is editable only with the editable-text role and when neither source marks it
    // read-only.
    state.editable = role == QAccessible::EditableText && !state.readOnly;
    state.passwordEdit = _isPassword();
    state.focusable = takesKeyboardFocus(item);
    state.focused = item->hasActiveFocus();
    state.disabled = !item->isEnabled();

    const QRect itemRect = rect();
    QWindow* window = item->window();
    // A null rectangle, from `rect` for an item that is windowless, hidden or transparent, makes
    // it invisible; otherwise it is offscreen only when it misses the window's screen rectangle
    // entirely.
    if (itemRect.isNull() || !window || !window->isVisible())
        state.invisible = true;
    else if (!QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).intersects(itemRect))
        state.offscreen = true;
    return state;
}

void* AccessibleQuickItem::interface_cast(QAccessible::InterfaceType type) {
    const QAccessible::Role role = this->role();
    // The action interface is given for every role, since any focusable item offers the focus
    // action.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TextInterface && isTextRole(role))
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::ValueInterface && isValueRole(role))
        return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
}

QStringList AccessibleQuickItem::actionNames() const {
    QStringList names;
    // A disabled control offers no role actions but may still offer focus.
    if (!state().disabled) {
        for (const ItemAction& action : actionsOf(role()))
            names.append(action.name());
    }
    if (state().focusable)
        names.append(QAccessibleActionInterface::setFocusAction());
    return names;
}

void AccessibleQuickItem::doAction(const QString& actionName) {
    // Checking the offered names first means a disabled control, or a role without that action,
    // does nothing.
    if (!actionNames().contains(actionName))
        return;
    if (actionName == QAccessibleActionInterface::setFocusAction()) {
        _item()->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    for (const ItemAction& action : actionsOf(role())) {
        if (action.name() != actionName)
            continue;
        for (const char* step : action.steps) {
            // Only steps the item declares as argument-less methods are called, so a control
            // lacking one, such as a button without `toggle`, skips it silently.
            if (_item()->metaObject()->indexOfMethod(QByteArray(step) + "()") >= 0)
                QMetaObject::invokeMethod(_item(), step);
        }
    }
}

QStringList AccessibleQuickItem::keyBindingsForAction(const QString&) const { return {}; }

void AccessibleQuickItem::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    // At most one selection exists, at index 0, and only while the start and end differ; any other
    // case reports offsets 0 to 0.
    const bool selected = selectionIndex == 0 && selectionCount() == 1;
    *startOffset = selected ? _item()->property("selectionStart").toInt() : 0;
    *endOffset = selected ? _item()->property("selectionEnd").toInt() : 0;
}

int AccessibleQuickItem::selectionCount() const {
    return _item()->property("selectionStart").toInt() != _item()->property("selectionEnd").toInt() ? 1 : 0;
}

void AccessibleQuickItem::addSelection(int, int) {}
void AccessibleQuickItem::removeSelection(int) {}
void AccessibleQuickItem::setSelection(int, int, int) {}

int AccessibleQuickItem::cursorPosition() const { return _item()->property("cursorPosition").toInt(); }

void AccessibleQuickItem::setCursorPosition(int position) { _item()->setProperty("cursorPosition", position); }

QString AccessibleQuickItem::text(int startOffset, int endOffset) const {
    // Offsets index the readable text, so for a password field they index the mask.
    return _readableText().mid(startOffset, endOffset - startOffset);
}

int AccessibleQuickItem::characterCount() const { return int(_readableText().size()); }

QRect AccessibleQuickItem::characterRect(int) const { return {}; }
int AccessibleQuickItem::offsetAtPoint(const QPoint&) const { return -1; }
void AccessibleQuickItem::scrollToSubstring(int, int) {}
QString AccessibleQuickItem::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    return {};
}

// The value interface reads and writes the control's `value` property directly; an item without it
// gives an invalid QVariant.
QVariant AccessibleQuickItem::currentValue() const { return _item()->property("value"); }
void AccessibleQuickItem::setCurrentValue(const QVariant& value) { _item()->setProperty("value", value); }
// Qt Quick Controls call the range from and to.
QVariant AccessibleQuickItem::maximumValue() const { return _item()->property("to"); }
QVariant AccessibleQuickItem::minimumValue() const { return _item()->property("from"); }
QVariant AccessibleQuickItem::minimumStepSize() const { return _item()->property("stepSize"); }

} // namespace orvalo
