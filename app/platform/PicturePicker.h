#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvalo {

/// Lets the user choose one picture file. The desktop's picker cannot take
/// photos, so there is no camera source.
class PicturePicker {
public:
    virtual ~PicturePicker() = default;
    /// The chosen file's path; none when the user cancelled. Throws when no picker can be shown.
    virtual QCoro::Task<std::optional<QString>> pick() = 0;
};

} // namespace orvalo
