#pragma once

#include "Async/ScreenDialogs.h"
#include "MouthAndEars/MouthAndEars.h"
#include "Support/Exception.h"

#include <QPointer>
#include <QQuickItem>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace orvalo::test {

/// A screen's dialogs that answer from a script and remember what they were
/// asked: "confirm <title>: <message>", "error <title>: <message>", "speech
/// settings, <n> voices" and "model offer". Like the real ones they need the
/// view the navigator binds: before that, or once it is gone, they throw.
class FakeScreenDialogs : public ScreenDialogs {
public:
    /// The answers of the next confirmations, in order; then `defaultAnswer`.
    std::deque<bool> answers;
    bool defaultAnswer = true;
    std::vector<std::string> shown;
    /// What "Download" does; none: the offer is declined.
    std::function<QCoro::Task<bool>()> installModel;

    void bind(QQuickItem* view) override { _view = view; }

    QCoro::Task<bool> confirm(QString message, QString title, QString) override {
        _needView();
        shown.push_back("confirm " + title.toStdString() + ": " + message.toStdString());
        bool answer = defaultAnswer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<> showError(QString title, QString message) override {
        _needView();
        shown.push_back("error " + title.toStdString() + ": " + message.toStdString());
        co_return;
    }
    QCoro::Task<> showSpeechSettings(std::shared_ptr<MouthAndEars> speech) override {
        _needView();
        shown.push_back("speech settings, " + std::to_string(speech->ttsVoices.size()) + " voices");
        co_return;
    }
    QCoro::Task<bool> offerModelDownload() override {
        _needView();
        shown.push_back("model offer");
        if (!installModel)
            co_return false;
        co_return co_await installModel();
    }

private:
    // The same refusal as the real dialogs'.
    void _needView() const {
        if (!_view)
            throw Exception("The dialog needs a place in a QML view");
    }

    QPointer<QQuickItem> _view;
};

} // namespace orvalo::test
