#pragma once

#include "PicturePicker.h"

namespace orvalo {

/// QFileDialog, opened on the user's pictures folder and showing PNG and JPEG
/// files. It is the desktop's own dialog where Qt's platform theme has one
/// (GTK, KDE, or the XDG desktop portal: QT_QPA_PLATFORMTHEME=xdgdesktopportal,
/// and inside sandboxed packages), Qt's otherwise.
class FileDialogPicturePicker : public PicturePicker {
public:
    QCoro::Task<std::optional<QString>> pick() override;
};

} // namespace orvalo
