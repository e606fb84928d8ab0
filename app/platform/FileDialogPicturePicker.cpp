/*
 * Shows a modal open dialog for one existing picture file and suspends the calling coroutine until
 * the dialog closes, then returns the chosen path or nothing.
 */
#include "FileDialogPicturePicker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QStandardPaths>

#include <memory>

namespace orvalo {

QCoro::Task<std::optional<QString>> FileDialogPicturePicker::pick() {
    // Not the static getOpenFileName: its nested event loop would run the app's
    // coroutines inside this call.
    auto dialog = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Choose a picture"),
                                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                                QStringLiteral("Pictures (*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::ApplicationModal);
    // open() returns at once; the coroutine waits for finished instead of blocking in exec.
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QFileDialog::finished);
    const QStringList chosen = dialog->selectedFiles();
    // A rejected dialog and an empty selection both give nullopt; the dialog is destroyed with the
    // unique_ptr when the coroutine ends.
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace orvalo
