#pragma once

#include "OvASRInterface.h"
#include "OvSherpaOnnxASRConfig.h"
#include "OvVoiceActivityInterface.h"

#include <QString>

#include <array>
#include <memory>
#include <string>

namespace orvalo {

/// The only way owners obtain a recogniser.
class OvASRBuilder {
public:
    /// The model assets, in the order encoder, decoder, tokens.
    static const std::array<std::string, 3>& modelAssets();

    /// Starts a worker process, prepares the model files and loads the model in
    /// the worker; the result is ready to use. Throws (WorkerError or
    /// orvalo::Exception) with the cause; the started worker is then ended.
    static QCoro::Task<std::shared_ptr<OvASRInterface>> createAsr(std::string language);

    /// The installed Silero voice-activity weights.
    static constexpr const char* kVoiceActivityAsset = "assets/silero-vad/silero_vad.onnx";

    /// Starts a worker process and loads the voice-activity detector from the
    /// installed asset there (after checking its hash). Throws (WorkerError or
    /// orvalo::Exception) with the cause; the started worker is then ended.
    static QCoro::Task<std::shared_ptr<OvVoiceActivityInterface>> createVoiceActivity();

    /// The engine configuration for `language`: the files of ORVALO_MODEL_DIR
    /// when it is set, else of the user's model folder when complete, else the
    /// installed assets copied into the cache. Throws ModelNotInstalled when
    /// neither the user's folder nor the assets hold the model.
    static QCoro::Task<OvSherpaOnnxASRConfig> prepareModel(std::string language);

private:
    static OvSherpaOnnxASRConfig _modelFromFolder(std::string language, const QString& folder);
};

} // namespace orvalo
