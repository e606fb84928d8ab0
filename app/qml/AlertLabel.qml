import QtQuick
import QtQuick.Controls

// A label a screen reader announces as it shows and as it changes: an error or a status.
Label {
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
    // Qt 6.4's Label makes itself static text once it is complete, and again whenever a
    // screen reader starts, whatever role it was given: the alert's role is put back.
    Accessible.onRoleChanged: {
        if (Accessible.role !== Accessible.AlertMessage)
            Accessible.role = Accessible.AlertMessage;
    }
}
