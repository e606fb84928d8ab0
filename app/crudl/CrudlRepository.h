#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace orvalo {

/// Lists, creates, updates and deletes the items of one backend resource.
/// Every operation throws orvalo::Exception (or a subclass) on failure.
template <class Item, class ListResponse> class CrudlRepository {
public:
    virtual ~CrudlRepository() = default;

    virtual QCoro::Task<std::shared_ptr<ListResponse>> getItems() = 0;
    /// Returns the item as stored, with its new id.
    virtual QCoro::Task<std::shared_ptr<Item>> createItem(std::shared_ptr<Item> item) = 0;
    virtual QCoro::Task<std::shared_ptr<Item>> updateItem(std::shared_ptr<Item> item) = 0;
    virtual QCoro::Task<> deleteItem(std::string id) = 0;
};

} // namespace orvalo
