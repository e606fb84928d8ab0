#pragma once

#include "AssetBundle.h"

#include <QString>

namespace orvalo {

/// Assets installed as files: the catalogue is a listing of `<root>/assets`
/// in sorted path order, read off the UI thread.
class DirectoryAssetBundle : public AssetBundle {
public:
    explicit DirectoryAssetBundle(QString root);

    /// ORVALO_ASSETS_DIR when set, otherwise the folder of the running program,
    /// or share/orvalo when the program is installed in lib/orvalo.
    static QString installedRoot();

    QCoro::Task<std::vector<std::string>> catalogue() const override;
    QCoro::Task<std::string> readText(std::string path, std::size_t maxBytes) const override;

private:
    QString _root;
};

} // namespace orvalo
