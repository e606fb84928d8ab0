/*
 * Tests of OvASRBuilder: building a recognizer from the folder named by ORVALO_MODEL_DIR, copying
 * installed assets into the cache, which text each kind of broken model or bad language fails
 * with, the order of the model folders tried, and the voice activity detector. Each test lays out
 * its model files in a QTemporaryDir and points the builder at them through ScopedEnv values held
 * for the test's scope. Every builder call is a task driven to its result by runTask.
 */
#include "OvASR/ModelNotInstalled.h"
#include "OvASR/OvASRBuilder.h"
#include "OvASR/SherpaOnnxASR.h"
#include "OvASR/WorkerError.h"
#include "Support/Exception.h"

#include "ModelFixture.h"
#include "TestAudio.h"
#include "support/RunTask.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace orvalo;
using orvalo::test::runTask;
using testing::HasSubstr;

using orvalo::test::ScopedEnv;

TEST(OvASRBuilder, CreatesAReadyRecognizerFromTheModelFolder) {
    // The recognizer built through the environment folder must give the same text as a
    // SherpaOnnxASR initialized directly from the same tiny model files.
    const ScopedEnv modelDir("ORVALO_MODEL_DIR", test::tinyModelDir());
    const auto asr = runTask(OvASRBuilder::createAsr("en"));
    SherpaOnnxASR engine;
    runTask(engine.initialize(test::modelConfig("en")));
    EXPECT_EQ(runTask(asr->recognize({test::vowelI(), 16000})),
              runTask(engine.recognize({test::vowelI(), 16000})));
    // The recognizer is disposed of at the end, after both results have been compared.
    runTask(asr->dispose());
}

TEST(OvASRBuilder, CopiesTheInstalledModelAssetsIntoTheCache) {
    QTemporaryDir root;
    const QString installed = root.filePath("install/assets/sherpa-onnx-whisper-base");
    QDir().mkpath(installed);
    for (const char* name : {test::kEncoderName, test::kDecoderName, test::kTokensName})
        QFile::copy(QDir(test::tinyModelDir()).filePath(name), QDir(installed).filePath(name));
    const ScopedEnv assets("ORVALO_ASSETS_DIR", root.filePath("install"));
    const ScopedEnv cache("XDG_CACHE_HOME", root.filePath("cache"));
    // With no environment folder set, the builder takes the model from ORVALO_ASSETS_DIR, which is
    // the path that copies into the cache.
    qunsetenv("ORVALO_MODEL_DIR");

    // prepareModel only returns the configuration and builds no recognizer, so the test can
    // inspect the paths it chose.
    const OvSherpaOnnxASRConfig config = runTask(OvASRBuilder::prepareModel("de"));
    EXPECT_EQ(config.language, "de");
    const std::vector<std::pair<std::string, const char*>> files = {
        {config.encoder, test::kEncoderName}, {config.decoder, test::kDecoderName}, {config.tokens, test::kTokensName}};
    for (const auto& [path, name] : files) {
        const QFileInfo copy(QString::fromStdString(path));
        EXPECT_EQ(copy.fileName(), name);
        // Each copy must sit under XDG_CACHE_HOME, in a folder ending in orvalo/models, and match
        // the installed file byte for byte.
        EXPECT_TRUE(copy.path().startsWith(root.filePath("cache"))) << path;
        EXPECT_TRUE(copy.path().endsWith("orvalo/models")) << path;
        EXPECT_EQ(test::readAll(copy.filePath()), test::readAll(QDir(installed).filePath(name)));
    }
}

TEST(OvASRBuilder, BadModelsAndLanguagesFailWithTheirCause) {
    struct Case {
        const char* name;
        const char* language;
        const char* file;
        std::function<void(QByteArray&)> edit;
        // Every string in `named` must appear in the failure's text; any one of them missing fails
        // that case.
        std::vector<std::string> named;
    };
    // The edits, in order: halving the encoder breaks its parsing, renaming a metadata key removes
    // a key the model needs, and appending "a b c" gives the token table a malformed line. The
    // last case leaves the files intact and fails on the language "xx" alone.
    const std::vector<Case> cases = {
        {"truncated encoder", "en", test::kEncoderName, [](QByteArray& b) { b.truncate(b.size() / 2); },
         {"base-encoder.int8.onnx", "Protobuf parsing failed"}},
        {"metadata key missing", "en", test::kEncoderName, [](QByteArray& b) { b.replace("n_text_ctx", "n_text_cty"); },
         {"stopped unexpectedly", "'n_text_ctx' does not exist in the metadata"}},
        {"malformed token table", "en", test::kTokensName, [](QByteArray& b) { b.append("a b c\n"); },
         {"stopped unexpectedly", "a b c"}},
        {"unsupported language", "xx", test::kTokensName, [](QByteArray&) {},
         {"Unsupported recognition language: xx"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        test::copyModelWithEdit(dir.path(), c.file, c.edit);
        const ScopedEnv modelDir("ORVALO_MODEL_DIR", dir.path());
        try {
            runTask(OvASRBuilder::createAsr(c.language));
            // Reached only when createAsr returns, so a broken model that still builds a
            // recognizer is reported under its case name.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const Exception& failure) {
            for (const auto& part : c.named)
                EXPECT_THAT(failure.toString(), HasSubstr(part)) << c.name;
        }
    }
}

TEST(OvASRBuilder, AMissingModelFileIsNamed) {
    QTemporaryDir dir;
    // The empty file name copies all three files unedited, after which the token table alone is
    // removed.
    test::copyModelWithEdit(dir.path(), "", [](QByteArray&) {});
    QFile::remove(QDir(dir.path()).filePath(test::kTokensName));
    const ScopedEnv modelDir("ORVALO_MODEL_DIR", dir.path());
    // The failure must say that a model file is missing and name the tokens file.
    EXPECT_THAT([] { runTask(OvASRBuilder::createAsr("en")); },
                testing::ThrowsMessage<Exception>(testing::AllOf(HasSubstr("Model file not found"),
                                                                 HasSubstr(test::kTokensName))));
}

TEST(OvASRBuilder, LooksForTheModelInTheEnvironmentsFolderThenTheUsersThenTheAssets) {
    struct Case {
        const char* name;
        bool inEnvironmentFolder;
        bool inUserFolder;
        bool inAssets;
        const char* chosen; ///< where the engine's files are (under the test's root); null: not installed
    };
    // The first folder holding the model wins: the environment folder over the user's data folder,
    // and that over the assets, which are used by way of a copy in the cache.
    const std::vector<Case> cases = {
        {"everywhere", true, true, true, "environment"},
        {"the user's and the assets", false, true, true, "data/orvalo/models/sherpa-onnx-whisper-base"},
        {"only the assets", false, false, true, "cache"}, // copied into the application's cache
        {"nowhere", false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const QString userFolder = root.filePath("data/orvalo/models/sherpa-onnx-whisper-base");
        const QString assetFolder = root.filePath("install/assets/sherpa-onnx-whisper-base");
        // Only the folders a case wants are created and given a full copy of the tiny model.
        for (const auto& [wanted, folder] : {std::pair{c.inEnvironmentFolder, root.filePath("environment")},
                                             std::pair{c.inUserFolder, userFolder}, std::pair{c.inAssets, assetFolder}}) {
            if (!wanted)
                continue;
            QDir().mkpath(folder);
            test::copyModelWithEdit(folder, "", [](QByteArray&) {});
        }
        const ScopedEnv assets("ORVALO_ASSETS_DIR", root.filePath("install"));
        const ScopedEnv data("XDG_DATA_HOME", root.filePath("data"));
        const ScopedEnv cache("XDG_CACHE_HOME", root.filePath("cache"));
        // ORVALO_MODEL_DIR is set only for cases with an environment folder; otherwise it is unset
        // so a value from outside the test cannot choose the folder.
        std::optional<ScopedEnv> modelDir;
        if (c.inEnvironmentFolder)
            modelDir.emplace("ORVALO_MODEL_DIR", root.filePath("environment"));
        else
            qunsetenv("ORVALO_MODEL_DIR");

        if (!c.chosen) {
            // With no model anywhere, the ModelNotInstalled text must name both the user folder
            // and the asset folder that were searched.
            EXPECT_THAT([] { runTask(OvASRBuilder::prepareModel("en")); },
                        testing::ThrowsMessage<ModelNotInstalled>(
                            testing::AllOf(HasSubstr(userFolder.toStdString()), HasSubstr(assetFolder.toStdString()))))
                << c.name;
            continue;
        }
        const OvSherpaOnnxASRConfig config = runTask(OvASRBuilder::prepareModel("en"));
        // A trailing "/" makes the prefix match a whole folder name; for "only the assets" the
        // prefix is root/cache, so the copy may lie at any depth below it.
        EXPECT_THAT(config.encoder, testing::StartsWith(root.filePath(c.chosen).toStdString() + "/")) << c.name;
    }
}

TEST(OvASRBuilder, CreatesTheVoiceActivityDetectorFromTheInstalledAsset) {
    // This half uses the voice activity model from the default asset location; one second of zeros
    // must not count as speech.
    const auto vad = runTask(OvASRBuilder::createVoiceActivity());
    EXPECT_FALSE(runTask(vad->detectSpeech({std::vector<float>(16000, 0.0f), 16000})));
    runTask(vad->dispose());

    QTemporaryDir withoutAssets;
    // Pointing ORVALO_ASSETS_DIR at an empty folder leaves the builder no model to read.
    const ScopedEnv assets("ORVALO_ASSETS_DIR", withoutAssets.path());
    EXPECT_THAT([] { runTask(OvASRBuilder::createVoiceActivity()); },
                testing::ThrowsMessage<Exception>(HasSubstr("Cannot read the voice activity model")));
}
