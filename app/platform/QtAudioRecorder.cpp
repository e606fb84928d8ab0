/*
 * Records from the default audio input through QAudioSource as 16-bit integer PCM. startStream
 * opens a source and forwards each readyRead chunk to the listener. It also collects the chunks so
 * a timer can report their level in dBFS and clear them on each tick. stop drains the last bytes,
 * stops the source and finishes: the source is dropped, the timer stopped and onDone called. The
 * state and amplitude handlers outlive a stream and apply to every later one.
 */
#include "QtAudioRecorder.h"

#include "Support/Exception.h"

#include <QMediaDevices>

#include <cmath>
#include <cstring>

namespace orvalo {
namespace {

// Floor for silence and empty input, where the logarithm of zero would be undefined.
constexpr double kSilenceDbfs = -120.0;

std::string stateName(QAudio::State state) {
    switch (state) {
    case QAudio::ActiveState:
        return "recording";
    case QAudio::SuspendedState:
        return "paused";
    case QAudio::StoppedState:
        return "stopped";
    case QAudio::IdleState:
        return "idle";
    }
    return "unknown";
}

} // namespace

// RMS of host-order 16-bit samples relative to full scale 32768. For example, samples all 16384
// give rms 0.5, about -6.02 dBFS. A trailing odd byte is ignored.
double levelDbfs(const QByteArray& pcm) {
    const qsizetype count = pcm.size() / 2;
    if (count == 0)
        return kSilenceDbfs;
    double sumOfSquares = 0;
    for (qsizetype i = 0; i < count; ++i) {
        std::int16_t sample = 0;
        // Copied out byte-wise so the buffer need not be aligned for int16.
        std::memcpy(&sample, pcm.constData() + 2 * i, sizeof sample);
        sumOfSquares += static_cast<double>(sample) * sample;
    }
    const double rms = std::sqrt(sumOfSquares / static_cast<double>(count)) / 32768.0;
    // Clamped below at -120, which also covers all-zero input where rms is 0.
    return rms > 0 ? std::max(kSilenceDbfs, 20.0 * std::log10(rms)) : kSilenceDbfs;
}

QtAudioRecorder::QtAudioRecorder() : _device(QMediaDevices::defaultAudioInput()) {
    // Each tick reports the level of all bytes since the previous tick and then starts a new
    // window; a window with no chunks reads -120. The timer is the context object, so the
    // connection ends with it.
    QObject::connect(&_levelTimer, &QTimer::timeout, &_levelTimer, [this] {
        if (_amplitudeHandler)
            _amplitudeHandler(levelDbfs(_sinceLastLevel));
        _sinceLastLevel.clear();
    });
}

QtAudioRecorder::~QtAudioRecorder() {
    // Only stops an open source; no onDone is called from here.
    if (_source)
        _source->stop();
}

// Only rate, channel count and Int16 sample format are set, so samples come in the platform's byte
// order.
QAudioFormat QtAudioRecorder::_pcmFormat(int sampleRateHz, int channels) {
    QAudioFormat format;
    format.setSampleRate(sampleRateHz);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QCoro::Task<bool> QtAudioRecorder::hasInputDevice() { co_return !_device.isNull(); }

QCoro::Task<bool> QtAudioRecorder::hasPermission() {
    if (_device.isNull())
        co_return false;
    // A throwaway source is opened and stopped at once, and the check passes only when it starts
    // at 16 kHz mono without error.
    QAudioSource probe(_device, _pcmFormat(16000, 1));
    QIODevice* opened = probe.start();
    const bool usable = opened != nullptr && probe.error() == QAudio::NoError;
    probe.stop();
    co_return usable;
}

QCoro::Task<bool> QtAudioRecorder::isEncoderSupported(AudioEncoder encoder) {
    // Only raw PCM is offered, and only when the device accepts 16 kHz mono Int16.
    co_return encoder == AudioEncoder::Pcm16bits && !_device.isNull() &&
        _device.isFormatSupported(_pcmFormat(16000, 1));
}

QCoro::Task<> QtAudioRecorder::startStream(RecordConfig config, RecorderListener listener) {
    if (_device.isNull())
        throw Exception("No audio input device");
    _listener = std::move(listener);
    _source = std::make_unique<QAudioSource>(_device, _pcmFormat(config.sampleRateHz, config.channels));
    // The source is the context object, so this handler goes away with the source in _finish. When
    // the source stops with an error, onError receives Qt's error as a number.
    QObject::connect(_source.get(), &QAudioSource::stateChanged, _source.get(), [this](QAudio::State state) {
        if (_stateHandler)
            _stateHandler(stateName(state));
        if (state == QAudio::StoppedState && _source->error() != QAudio::NoError && _listener.onError)
            _listener.onError("audio input error " + std::to_string(static_cast<int>(_source->error())));
    });
    _stream = _source->start();
    // Fails when the device will not open in the requested format.
    if (!_stream || _source->error() != QAudio::NoError)
        throw Exception("Cannot open the audio input " + _device.description().toStdString());
    // The new source is the context object, so readyRead stops reaching _readAvailable once
    // _finish resets it.
    QObject::connect(_stream, &QIODevice::readyRead, _source.get(), [this] { _readAvailable(); });
    // The interval comes from the latest onAmplitude call.
    _levelTimer.start();
    co_return;
}

void QtAudioRecorder::_readAvailable() {
    const QByteArray chunk = _stream->readAll();
    // Empty reads are dropped, so listeners and the level window only see data.
    if (chunk.isEmpty())
        return;
    _sinceLastLevel.append(chunk);
    if (_listener.onChunk)
        _listener.onChunk(chunk);
}

QCoro::Task<> QtAudioRecorder::stop() {
    if (_source) {
        // Drains bytes not yet signalled, so they still reach onChunk before the source stops.
        _readAvailable();
        _source->stop();
        _finish();
    }
    co_return;
}

void QtAudioRecorder::_finish() {
    _levelTimer.stop();
    _sinceLastLevel.clear();
    _source.reset();
    _stream = nullptr;
    // The listener is moved out and cleared before onDone runs, so onDone can start a new stream
    // without its new listener being wiped afterwards.
    auto listener = std::move(_listener);
    _listener = {};
    if (listener.onDone)
        listener.onDone();
}

void QtAudioRecorder::onStateChanged(std::function<void(const std::string&)> handler) {
    _stateHandler = std::move(handler);
}

void QtAudioRecorder::onAmplitude(std::chrono::milliseconds interval, std::function<void(double)> handler) {
    _amplitudeHandler = std::move(handler);
    // The interval is stored on the timer; it is in effect from the next startStream, and Qt also
    // applies it to a timer that is already running.
    _levelTimer.setInterval(interval);
}

} // namespace orvalo
