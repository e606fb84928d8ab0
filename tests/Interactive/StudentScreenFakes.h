#pragma once

#include "Interactive/StudentScreenDialogs.h"
#include "platform/AssetBundle.h"
#include "platform/DisplayKeepAwake.h"

#include <QCoro/QCoroTimer>

#include <functional>
#include <string>
#include <vector>

namespace orvalo::test {

/// Dialogs that answer at once and remember what they were asked.
class FakeStudentDialogs : public StudentScreenDialogs {
public:
    bool confirmAnswer = false;
    std::vector<std::string> shown;

    QCoro::Task<bool> confirm(const QObject*, QString message, QString title) override {
        shown.push_back("confirm " + title.toStdString() + " | " + message.toStdString());
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return confirmAnswer;
    }
    QCoro::Task<> showError(const QObject*, QString title, QString message) override {
        shown.push_back("error " + title.toStdString() + " | " + message.toStdString());
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }
    QCoro::Task<> showSpeechSettings(const QObject*, std::shared_ptr<MouthAndEars> speech) override {
        shown.push_back("settings " + std::to_string(speech->ttsVoices.size()) + " voices");
        co_return;
    }
    /// What "Download" does; none: the offer is declined.
    std::function<QCoro::Task<bool>()> installModel;
    QCoro::Task<bool> offerModelDownload(const QObject*) override {
        shown.push_back("model offer");
        if (!installModel)
            co_return false;
        co_return co_await installModel();
    }
};

class CountingKeepAwake : public DisplayKeepAwake {
public:
    int requests = 0;
    int releases = 0;
    void keepAwake() override { ++requests; }
    void release() override { ++releases; }
};

/// An asset catalogue of the given paths.
class ListedAssets : public AssetBundle {
public:
    explicit ListedAssets(std::vector<std::string> paths) : _paths(std::move(paths)) {}
    QCoro::Task<std::vector<std::string>> catalogue() const override { co_return std::vector(_paths); }
    QCoro::Task<std::string> readText(std::string, std::size_t) const override { co_return std::string(); }

private:
    std::vector<std::string> _paths;
};

} // namespace orvalo::test
