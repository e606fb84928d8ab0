/*
 * Checks that ModelAssetCopier copies an asset from a bundle into the model folder only when no
 * file of the asset's size is already there, and that its failures name the cause.
 * CountingAssetBundle serves files under a temporary root and counts reads, so a test can see
 * whether the asset's bytes were read. Installation lays out the asset and runs one copy into
 * cache/orvalo/models under the same root.
 */
#include "OvASR/ModelAssetCopier.h"
#include "Support/Exception.h"

#include "ModelFixture.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::readAll;
using orvalo::test::runTask;
using orvalo::test::writeAll;

namespace {

constexpr const char* kAsset = "assets/sherpa-onnx-whisper-base/base-tokens.txt";

/// Installed assets as files under a root, counting how often bytes are read.
class CountingAssetBundle : public AssetBundle {
public:
    explicit CountingAssetBundle(QString root) : _root(std::move(root)) {}
    mutable int reads = 0;

    // The catalogue lists only kAsset.
    QCoro::Task<std::vector<std::string>> catalogue() const override { co_return std::vector<std::string>{kAsset}; }
    // The count goes up before the open, so a failed read counts too; the size argument is
    // ignored.
    QCoro::Task<std::string> readText(std::string path, std::size_t) const override {
        ++reads;
        QFile file(QDir(_root).filePath(QString::fromStdString(path)));
        if (!file.open(QIODevice::ReadOnly))
            throw Exception("cannot open " + path);
        co_return file.readAll().toStdString();
    }

private:
    QString _root;
};

struct Installation {
    QTemporaryDir root;
    QString modelFolder = root.filePath("cache/orvalo/models");
    QString target = QDir(modelFolder).filePath("base-tokens.txt");
    std::shared_ptr<CountingAssetBundle> bundle = std::make_shared<CountingAssetBundle>(root.path());

    explicit Installation(const QByteArray& asset) {
        QDir(root.path()).mkpath("assets/sherpa-onnx-whisper-base");
        writeAll(root.filePath(kAsset), asset);
    }
    // Returns the path of the copied file, which the test expects to be target.
    QString copy() const { return runTask(ModelAssetCopier(bundle, root.path(), modelFolder).copyAssetFile(kAsset)); }
};

} // namespace

TEST(ModelAssetCopier, CopiesOnlyWhenNoFileOfTheAssetsSizeIsInPlace) {
    struct Case {
        const char* name;
        std::optional<QByteArray> inPlace;
        QByteArray expected;
        int reads;
    };
    const QByteArray asset = "tokens of the model\n";
    // Size is the only thing compared. A same-size file with other bytes is kept and the asset is
    // never read; files of any other size, the empty one included, are replaced. A missing folder
    // is created with its parents.
    const std::vector<Case> cases = {
        {"missing folder and parents", std::nullopt, asset, 1},
        {"same size, other contents stay", QByteArray(asset.size(), '#'), QByteArray(asset.size(), '#'), 0},
        {"other size is replaced", "short", asset, 1},
        {"empty file is replaced", "", asset, 1},
    };
    for (const Case& c : cases) {
        Installation installation(asset);
        if (c.inPlace) {
            QDir().mkpath(installation.modelFolder);
            writeAll(installation.target, *c.inPlace);
        }
        EXPECT_EQ(installation.copy(), installation.target) << c.name;
        EXPECT_EQ(readAll(installation.target), c.expected) << c.name;
        EXPECT_EQ(installation.bundle->reads, c.reads) << c.name << ": asset bytes read only to copy";
    }
}

TEST(ModelAssetCopier, FailuresNameTheFile) {
    Installation missingAsset("x");
    // The catalogue still lists the asset, but its file is gone.
    QFile::remove(missingAsset.root.filePath(kAsset));
    EXPECT_THAT([&] { missingAsset.copy(); }, testing::ThrowsMessage<Exception>(testing::AllOf(
                                                  testing::HasSubstr("Model asset not found"), testing::HasSubstr(kAsset))));

    Installation blockedFolder("x");
    // A file where the model folder's parent should be.
    writeAll(blockedFolder.root.filePath("cache"), "not a folder");
    EXPECT_THAT([&] { blockedFolder.copy(); },
                testing::ThrowsMessage<Exception>(testing::HasSubstr("Cannot create the model folder")));
}
