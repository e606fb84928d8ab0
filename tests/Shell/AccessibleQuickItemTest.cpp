/*
 * Checks that AccessibleQuickItem, once installed, gives Qt's accessibility API the name, role,
 * states, text, value, tree links and press action of Qt Quick controls. For each test the fixture
 * builds the controls from kControls, attaches them to the QuickScreen's place item and then types
 * the password. Each test queries QAccessible for items found by objectName. The table kReadings
 * drives the broad check, and the other tests each look at one interface.
 */
#include "Shell/AccessibleQuickItem.h"
#include "support/QuickScreen.h"

#include <QAccessible>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::QuickScreen;

namespace {

// The password the fixture types; the tests expect its length to be exposed but no part of its
// text.
constexpr const char* kSecret = "Secret#Pass1";

// The controls whose reading went wrong, as the screens make them. The offscreen
// platform has no accessibility bridge, so Qt Quick Controls do not give their
// roles themselves here: each control says the role they give it under AT-SPI.
constexpr const char* kControls = R"(
import QtQuick
import QtQuick.Controls
Column {
    TextField { objectName: "password"; placeholderText: "Password"; echoMode: TextInput.Password
                Accessible.role: Accessible.EditableText; Accessible.name: "Password" }
    TextField { objectName: "heard"; readOnly: true; text: "good morning"
                Accessible.role: Accessible.EditableText; Accessible.name: "recognized speech:" }
    TextField { objectName: "email"; text: "a@example.com"
                Accessible.role: Accessible.EditableText; Accessible.name: "E-mail" }
    TextArea { objectName: "youSay"; readOnly: true; text: "tak"; Accessible.role: Accessible.StaticText
               Accessible.name: "You say:" }
    Label { objectName: "saved"; text: "Lesson saved."; Accessible.role: Accessible.StaticText; Accessible.name: text }
    Button { objectName: "validate"; text: "Validate answer"; enabled: false
             Accessible.role: Accessible.Button; Accessible.name: text }
    Button { objectName: "save"; text: "Save"; Accessible.role: Accessible.Button; Accessible.name: text }
    Slider { objectName: "speed"; from: 0.5; to: 2; value: 1; Accessible.role: Accessible.Slider
             Accessible.name: "Speed" }
    Item { objectName: "plain" }
    Page { objectName: "screen"; width: 10; height: 10; Accessible.role: Accessible.PageTab
           Accessible.name: "Student mode" }
    DialogButtonBox { objectName: "buttons"; standardButtons: DialogButtonBox.Ok
                      Accessible.role: Accessible.PageTabList; Accessible.name: "Dialog buttons" }
}
)";

// Gives every test a fresh set of controls on a QuickScreen, with a helper that fetches an item's
// accessible interface.
class AccessibleQuickItemTest : public testing::Test {
protected:
    // Runs once for the whole suite, before any test queries an interface.
    static void SetUpTestSuite() { AccessibleQuickItem::install(); }

    void SetUp() override {
        QQmlComponent component(&screen.engine);
        component.setData(kControls, QUrl());
        // The component has no URL, so a QML error reaches the test only through errorString in
        // the assertion below; controls owns the created root Column.
        controls.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(controls, nullptr) << component.errorString().toStdString();
        controls->setParentItem(screen.place.get());
        // The text is set after creation, so the secret comes only from kSecret and the QML gives
        // the field just a placeholder.
        screen.item("password")->setProperty("text", QString::fromLatin1(kSecret));
    }

    // Yields null for an item that AccessibleQuickItem leaves out of the tree, as
    // TreeLinksChildrenAndParents checks for "plain".
    QAccessibleInterface* accessible(const char* objectName) {
        return QAccessible::queryAccessibleInterface(screen.item(objectName));
    }

    QuickScreen screen;
    // Declared after screen, so the controls are destroyed before the screen and its engine.
    std::unique_ptr<QQuickItem> controls;
};

// One expected reading of a control: its accessible name, its role and three state flags.
struct Reading {
    const char* objectName;
    const char* name;
    QAccessible::Role role;
    bool focusable;
    bool editable;
    // Compared with the negation of state.disabled.
    bool enabled;
};

// The roles are the ones reported, which are not always the ones QML sets: the Page set to PageTab
// reads as Pane and the DialogButtonBox set to PageTabList reads as Grouping. The read-only fields
// stay focusable but are not editable, and the disabled Validate button reads as not enabled;
// "plain" has no row because it has no interface.
const Reading kReadings[] = {
    {"password", "Password", QAccessible::EditableText, true, true, true},
    {"heard", "recognized speech:", QAccessible::EditableText, true, false, true},
    {"email", "E-mail", QAccessible::EditableText, true, true, true},
    {"youSay", "You say:", QAccessible::StaticText, true, false, true},
    {"saved", "Lesson saved.", QAccessible::StaticText, false, false, true},
    {"validate", "Validate answer", QAccessible::Button, true, false, false},
    {"save", "Save", QAccessible::Button, true, false, true},
    {"speed", "Speed", QAccessible::Slider, true, false, true},
    {"screen", "Student mode", QAccessible::Pane, false, false, true},
    {"buttons", "Dialog buttons", QAccessible::Grouping, false, false, true},
};

} // namespace

TEST_F(AccessibleQuickItemTest, ReadsNameRoleAndStatesAsTheControlIs) {
    for (const Reading& reading : kReadings) {
        // Tags each failure with the control's objectName, since a single test walks every row.
        SCOPED_TRACE(reading.objectName);
        QAccessibleInterface* control = accessible(reading.objectName);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->text(QAccessible::Name).toStdString(), reading.name);
        EXPECT_EQ(control->role(), reading.role);
        const QAccessible::State state = control->state();
        EXPECT_EQ(bool(state.focusable), reading.focusable);
        EXPECT_EQ(bool(state.editable), reading.editable);
        EXPECT_EQ(!state.disabled, reading.enabled);
    }
}

// Qt Quick leaves the item a dialog shows unnamed, and a dialog takes no Accessible.name.
TEST_F(AccessibleQuickItemTest, ADialogIsADialogNamedByItsTitle) {
    QQmlComponent component(&screen.engine);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
Item { Dialog { objectName: "settings"; title: "Speech settings"; Button { text: "OK" } } }
)", QUrl());
    std::unique_ptr<QObject> owner(component.create());
    ASSERT_NE(owner, nullptr) << component.errorString().toStdString();
    const QObject* dialog = owner->findChild<QObject*>(QStringLiteral("settings"));
    ASSERT_NE(dialog, nullptr);
    QQuickItem* shown = nullptr;
    // The item a popup shows is a child QObject whose class inherits QQuickPopupItem; if several
    // match, the last one is kept.
    for (QObject* child : dialog->children()) {
        if (child->inherits("QQuickPopupItem"))
            shown = qobject_cast<QQuickItem*>(child);
    }
    ASSERT_NE(shown, nullptr);
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(shown);
    ASSERT_NE(readable, nullptr);
    // The name comes from the Dialog's title, since Accessible.name is not available on a dialog.
    EXPECT_EQ(readable->text(QAccessible::Name).toStdString(), "Speech settings");
    EXPECT_EQ(readable->role(), QAccessible::Dialog);
}

TEST_F(AccessibleQuickItemTest, PasswordTextIsNeverReadable) {
    QAccessibleInterface* password = accessible("password");
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(password->state().passwordEdit);
    QAccessibleTextInterface* text = password->textInterface();
    ASSERT_NE(text, nullptr);
    const int length = text->characterCount();
    // kSecret is 12 characters, so characterCount must be 12 even though the text itself stays
    // hidden.
    EXPECT_EQ(length, int(qstrlen(kSecret))) << "the length a sighted user sees in the dots";
    // Each of the four readings, the whole text range, Value, Name and Description, must leave out
    // the secret.
    for (const QString& read : {text->text(0, length), password->text(QAccessible::Value),
                                password->text(QAccessible::Name), password->text(QAccessible::Description)}) {
        EXPECT_FALSE(read.contains(QStringLiteral("Secret"))) << read.toStdString();
    }
}

TEST_F(AccessibleQuickItemTest, OtherFieldsReadTheirText) {
    ASSERT_NE(accessible("email")->textInterface(), nullptr);
    EXPECT_EQ(accessible("email")->textInterface()->text(0, 13).toStdString(), "a@example.com");
    // Reading three characters covers the whole of "tak" in the read-only TextArea.
    EXPECT_EQ(accessible("youSay")->textInterface()->text(0, 3).toStdString(), "tak");
}

TEST_F(AccessibleQuickItemTest, SliderReportsItsRange) {
    QAccessibleValueInterface* speed = accessible("speed")->valueInterface();
    ASSERT_NE(speed, nullptr);
    EXPECT_DOUBLE_EQ(speed->minimumValue().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(speed->maximumValue().toDouble(), 2.0);
    // The three values are the Slider's from, to and value in kControls.
    EXPECT_DOUBLE_EQ(speed->currentValue().toDouble(), 1.0);
}

TEST_F(AccessibleQuickItemTest, TreeLinksChildrenAndParents) {
    QAccessibleInterface* save = accessible("save");
    ASSERT_NE(save, nullptr);
    QAccessibleInterface* parent = save->parent();
    ASSERT_NE(parent, nullptr);
    // The parent must list save among its children, and child() at that index must return the same
    // interface pointer.
    EXPECT_GE(parent->indexOfChild(save), 0);
    EXPECT_EQ(parent->child(parent->indexOfChild(save)), save);
    EXPECT_EQ(accessible("plain"), nullptr) << "an item with nothing to read stays out of the tree";
}

TEST_F(AccessibleQuickItemTest, PressActionClicksAnEnabledButtonOnly) {
    // The SIGNAL string connects the spy to each Button's clicked() signal.
    QSignalSpy validated(screen.item("validate"), SIGNAL(clicked()));
    QSignalSpy saved(screen.item("save"), SIGNAL(clicked()));
    accessible("validate")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    accessible("save")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // validate is declared enabled: false, so its press action must not emit clicked.
    EXPECT_EQ(validated.count(), 0);
    EXPECT_EQ(saved.count(), 1);
}
