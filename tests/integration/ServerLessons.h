#pragma once

#include "crudl/LessonCrud.h"
#include "platform/AppVersion.h"
#include "platform/DirectoryAssetBundle.h"

#include <memory>

namespace orvalo::test {

/// The lessons `client`'s account keeps on the server, through the app's own
/// repository, with the checkout's assets.
inline std::shared_ptr<LessonCrud> serverLessons(std::shared_ptr<RestClient> client) {
    return std::make_shared<LessonCrud>(std::move(client), std::make_shared<BuildAppVersion>(),
                                        std::make_shared<DirectoryAssetBundle>(QString(ORVALO_SOURCE_DIR)));
}

} // namespace orvalo::test
