import QtQuick
import QtQuick.Controls

// A whole screen, named by Accessible.name for screen readers.
Page {
}
