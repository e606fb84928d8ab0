#pragma once

#include "AssetFolderReader.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <functional>

namespace orvalo {

/// Read-only source of records shipped as JSON assets under one folder
/// (for lessons "assets/lessons/"). A file that does not decode is logged and
/// left out; the others still load, in catalogue order. Keeps no state between calls.
template <class Item> class AssetRepository {
public:
    using ItemFromJson = std::function<std::shared_ptr<Item>(const Json&)>;

    AssetRepository(std::shared_ptr<const AssetBundle> bundle, std::string folder,
                    ItemFromJson itemFromJson)
        : _reader(std::move(bundle), std::move(folder)), _itemFromJson(std::move(itemFromJson)) {}

    /// Fails only when the asset catalogue cannot be read.
    QCoro::Task<std::vector<std::shared_ptr<Item>>> getItems() const {
        std::vector<std::shared_ptr<Item>> items;
        for (const auto& object : co_await _reader.readObjects()) {
            try {
                items.push_back(_itemFromJson(object));
            } catch (const std::exception& failure) {
                log("Error creating object: " + describeFailure(failure));
            }
        }
        co_return items;
    }

private:
    AssetFolderReader _reader;
    ItemFromJson _itemFromJson;
};

} // namespace orvalo
