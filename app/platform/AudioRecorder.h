#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <string>

namespace orvalo {

enum class AudioEncoder { AacLc, AacEld, AacHe, AmrNb, AmrWb, Opus, Flac, Wav, Pcm16bits };

/// The encoder's name in log lines and messages ("pcm16bits").
std::string toString(AudioEncoder encoder);

struct RecordConfig {
    AudioEncoder encoder = AudioEncoder::Pcm16bits;
    int sampleRateHz = 16000;
    int channels = 1;
    int bitRate = 128000;
    bool autoGain = true;
    bool echoCancel = false;
    bool noiseSuppress = true;
};

/// What the recorder reports while a stream runs; every callback runs on the UI thread.
struct RecorderListener {
    std::function<void(const QByteArray& chunk)> onChunk;
    std::function<void(const std::string& error)> onError;
    std::function<void()> onDone;
};

/// The microphone: 16 kHz mono signed 16-bit PCM in host byte order.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    /// Whether the system has an audio input device at all.
    virtual QCoro::Task<bool> hasInputDevice() = 0;
    /// Whether a usable input device exists and opens.
    virtual QCoro::Task<bool> hasPermission() = 0;
    virtual QCoro::Task<bool> isEncoderSupported(AudioEncoder encoder) = 0;
    /// Starts the PCM stream; returns once it runs. Throws orvalo::Exception.
    virtual QCoro::Task<> startStream(RecordConfig config, RecorderListener listener) = 0;
    /// Stops the stream; its listener's onDone follows.
    virtual QCoro::Task<> stop() = 0;
    /// Recorder state changes, as a text naming the new state.
    virtual void onStateChanged(std::function<void(const std::string& state)> handler) = 0;
    /// The input level in dBFS (0 loudest) every `interval` while recording.
    virtual void onAmplitude(std::chrono::milliseconds interval, std::function<void(double levelDb)> handler) = 0;
};

} // namespace orvalo
