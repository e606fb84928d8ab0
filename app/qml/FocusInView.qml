import QtQuick

// Scrolls every list or scroll view around the focused control so that the
// control shows: Tab into a field below the window's edge brings it into sight.
Item {
    id: keeper

    readonly property Item target: Window.activeFocusItem
    readonly property real margin: 8

    function isFlickable(item) {
        return item.contentY !== undefined && item.contentItem !== undefined && item.contentHeight !== undefined;
    }

    function bringIntoView(item, flickable) {
        const top = item.mapToItem(flickable.contentItem, 0, 0).y;
        const bottom = top + item.height;
        let contentY = flickable.contentY;
        if (bottom > contentY + flickable.height)
            contentY = bottom - flickable.height + margin;
        if (top < contentY)
            contentY = top - margin;
        const lowest = flickable.originY;
        const highest = Math.max(lowest, flickable.originY + flickable.contentHeight - flickable.height);
        flickable.contentY = Math.min(Math.max(contentY, lowest), highest);
    }

    onTargetChanged: {
        if (!target)
            return;
        for (let ancestor = target.parent; ancestor; ancestor = ancestor.parent) {
            if (isFlickable(ancestor) && ancestor.contentHeight > ancestor.height)
                bringIntoView(target, ancestor);
        }
    }
}
