#pragma once

#include "AudioRecorder.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QTimer>

#include <memory>

namespace orvalo {

/// The RMS level of 16-bit PCM bytes (host order) in dBFS: 0 for a full-scale
/// square wave, −120 for silence or no samples.
double levelDbfs(const QByteArray& pcm);

/// The default audio input through Qt Multimedia: 16 kHz mono signed 16-bit PCM
/// delivered on the UI thread. Gain control and noise suppression are left to
/// the platform's audio system; Qt offers no switch for them.
class QtAudioRecorder : public AudioRecorder {
public:
    QtAudioRecorder();
    ~QtAudioRecorder() override;

    QCoro::Task<bool> hasInputDevice() override;
    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<bool> isEncoderSupported(AudioEncoder encoder) override;
    QCoro::Task<> startStream(RecordConfig config, RecorderListener listener) override;
    QCoro::Task<> stop() override;
    void onStateChanged(std::function<void(const std::string&)> handler) override;
    void onAmplitude(std::chrono::milliseconds interval, std::function<void(double)> handler) override;

private:
    static QAudioFormat _pcmFormat(int sampleRateHz, int channels);
    void _readAvailable();
    void _finish();

    QAudioDevice _device;
    std::unique_ptr<QAudioSource> _source;
    QIODevice* _stream = nullptr;
    RecorderListener _listener;
    std::function<void(const std::string&)> _stateHandler;
    std::function<void(double)> _amplitudeHandler;
    QTimer _levelTimer;
    QByteArray _sinceLastLevel;
};

} // namespace orvalo
