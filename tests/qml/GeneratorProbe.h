#pragma once

#include "LessonEditor/LessonGeneratorStatusWidgetController.h"
#include "LessonEditor/LessonGeneratorWidgetController.h"
#include "support/GeneratorFakes.h"
#include "support/TeacherFakes.h"

#include <QObject>
#include <QStringList>

namespace orvalo::test {

/// Makes the lesson generator's controllers over fakes for QML tests and
/// records what they did: dialogs, backend calls and opened screens.
class GeneratorProbe : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Each controller made forgets what earlier ones recorded.
    /// A form for es/en whose picker gives `picturePath` (empty: the user cancels).
    Q_INVOKABLE orvalo::LessonGeneratorWidgetController* makeForm(const QString& picturePath);
    /// A status screen whose fetches give the status written as `statusJson` (empty: a failed fetch).
    Q_INVOKABLE orvalo::LessonGeneratorStatusWidgetController* makeStatus(const QString& statusJson);
    /// The latest controller's picture upload fails for `reason`.
    Q_INVOKABLE void failPictureUpload(const QString& reason);
    /// Everything recorded so far, oldest first.
    Q_INVOKABLE QStringList calls() const;

private:
    void _forget();

    std::shared_ptr<FakeGeneratorRepo> _generator;
    std::shared_ptr<FakePicturePicker> _picker;
    std::shared_ptr<FakeScreenDialogs> _dialogs;
    std::shared_ptr<PictureUploadReport> _pictureUploads;
    QStringList _opened;
};

} // namespace orvalo::test
