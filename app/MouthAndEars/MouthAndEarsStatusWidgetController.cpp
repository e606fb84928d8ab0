/*
 * Keeps the last derived MouthAndEarsStatus and recomputes it whenever a setter sees a real change
 * to its input. It then compares the new status with the old one field by field and emits only the
 * signals of outputs that moved. The status's colour names are turned into concrete shades when
 * the view reads them.
 */
#include "MouthAndEarsStatusWidgetController.h"

#include <cmath>

namespace orvalo {

MouthAndEarsStatusWidgetController::MouthAndEarsStatusWidgetController(QObject* parent)
    : QObject(parent), _status(MouthAndEarsStatus::of(_state, _busy, _levelDb)) {}

QColor MouthAndEarsStatusWidgetController::shadeOf(const std::string& colorName) {
    if (colorName == "red")
        return QColor(0xE5, 0x39, 0x35);
    if (colorName == "green")
        return QColor(0x43, 0xA0, 0x47);
    if (colorName == "yellow")
        return QColor(0xFD, 0xD8, 0x35);
    // Any other name, "grey" included, gets the grey shade.
    return QColor(0x9E, 0x9E, 0x9E);
}

QColor MouthAndEarsStatusWidgetController::iconColor() const { return shadeOf(_status.iconColor); }

QColor MouthAndEarsStatusWidgetController::barColor() const { return shadeOf(_status.barColor); }

void MouthAndEarsStatusWidgetController::setState(MouthAndEarsState state) {
    if (state == _state)
        return;
    _state = state;
    emit stateChanged();
    _update();
}

void MouthAndEarsStatusWidgetController::setBusy(bool busy) {
    if (busy == _busy)
        return;
    _busy = busy;
    emit busyChanged();
    _update();
}

void MouthAndEarsStatusWidgetController::setLevelDb(double levelDb) {
    // NaN never equals itself: a second NaN is no change.
    if (levelDb == _levelDb || (std::isnan(levelDb) && std::isnan(_levelDb)))
        return;
    _levelDb = levelDb;
    emit levelDbChanged();
    _update();
}

void MouthAndEarsStatusWidgetController::_update() {
    // A copy, because _status is overwritten next. A level change may leave every output equal,
    // for instance outside Listening or beyond the −60 to 0 clamp, and then only levelDbChanged
    // was emitted.
    const MouthAndEarsStatus previous = _status;
    _status = MouthAndEarsStatus::of(_state, _busy, _levelDb);
    if (_status.caption != previous.caption)
        emit captionChanged();
    if (_status.icon != previous.icon)
        emit iconKindChanged();
    if (_status.iconColor != previous.iconColor)
        emit iconColorChanged();
    if (_status.barFraction != previous.barFraction)
        emit barFractionChanged();
    if (_status.barColor != previous.barColor)
        emit barColorChanged();
}

} // namespace orvalo
