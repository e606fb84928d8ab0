/*
 * Keeps secrets in the system keychain through QtKeychain jobs, each run to its end by awaiting
 * its finished signal. A keychain error that is not a missing entry switches the store into an
 * in-memory map, and it never switches back. After the switch, reads, writes and removals touch
 * only that map, so secrets written to the keychain earlier are no longer read.
 */
#include "KeychainSecretStore.h"

#include "Support/Log.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace orvalo {
namespace {

// Runs a keychain job to its end; true when it succeeded.
QCoro::Task<QKeychain::Error> finished(QKeychain::Job& job) {
    // Auto-delete is off because the caller owns the job on its stack and still reads its error
    // and data after it finishes.
    job.setAutoDelete(false);
    auto done = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await done;
    co_return job.error();
}

// Errors meaning no keychain can be used; write does not log these separately, because
// _fallBackToMemory already logs the switch.
bool isUnavailable(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser ||
           error == QKeychain::OtherError;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : _service(std::move(service)) {}

void KeychainSecretStore::_fallBackToMemory(const QString& reason) {
    // Logged only on the first switch, so later failures do not repeat the message.
    if (!_inMemoryOnly)
        log("Keychain unavailable (" + reason.toStdString() + "); sign-in is kept for this run only");
    _inMemoryOnly = true;
}

QCoro::Task<std::optional<std::string>> KeychainSecretStore::read(std::string key) {
    if (!_inMemoryOnly) {
        QKeychain::ReadPasswordJob job(_service);
        job.setKey(QString::fromStdString(key));
        const auto error = co_await finished(job);
        if (error == QKeychain::NoError)
            co_return job.textData().toStdString();
        // A missing entry is a normal answer, not a failure, and the keychain stays in use.
        if (error == QKeychain::EntryNotFound)
            co_return std::nullopt;
        // Any other error switches to memory, and this read then looks there; the map is empty
        // unless something was written since the switch.
        _fallBackToMemory(job.errorString());
    }
    const auto found = _memory.find(key);
    co_return found == _memory.end() ? std::nullopt : std::optional(found->second);
}

QCoro::Task<> KeychainSecretStore::write(std::string key, std::string secret) {
    if (!_inMemoryOnly) {
        QKeychain::WritePasswordJob job(_service);
        job.setKey(QString::fromStdString(key));
        job.setTextData(QString::fromStdString(secret));
        const auto error = co_await finished(job);
        if (error == QKeychain::NoError)
            co_return;
        if (!isUnavailable(error))
            log("Keychain write failed: " + job.errorString().toStdString());
        _fallBackToMemory(job.errorString());
    }
    _memory[key] = std::move(secret);
}

QCoro::Task<> KeychainSecretStore::remove(std::string key) {
    // The memory copy is erased first, so the key is gone from the map even when the keychain
    // delete fails.
    _memory.erase(key);
    if (_inMemoryOnly)
        co_return;
    QKeychain::DeletePasswordJob job(_service);
    job.setKey(QString::fromStdString(key));
    const auto error = co_await finished(job);
    // A failed delete also switches to memory; the keychain entry may then still exist.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        _fallBackToMemory(job.errorString());
}

} // namespace orvalo
