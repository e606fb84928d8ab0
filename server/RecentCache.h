#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace orvalo {

/// Values kept for the `capacity` most recently used keys; putting one more
/// drops the least recently used, so memory stays bounded whatever keys
/// arrive. Safe from any thread.
template <class Value> class RecentCache {
public:
    explicit RecentCache(std::size_t capacity) : _capacity(capacity) {}

    /// The value under `key`, which becomes the most recently used.
    std::optional<Value> find(const std::string& key) {
        const std::scoped_lock lock(_mutex);
        const auto found = _index.find(key);
        if (found == _index.end())
            return std::nullopt;
        _recent.splice(_recent.begin(), _recent, found->second);
        return found->second->second;
    }

    /// Keeps `value` under `key` as the most recently used.
    void put(const std::string& key, Value value) {
        const std::scoped_lock lock(_mutex);
        if (_capacity == 0)
            return;
        const auto found = _index.find(key);
        if (found != _index.end()) {
            found->second->second = std::move(value);
            _recent.splice(_recent.begin(), _recent, found->second);
            return;
        }
        if (_index.size() >= _capacity) {
            _index.erase(_recent.back().first);
            _recent.pop_back();
        }
        _recent.emplace_front(key, std::move(value));
        _index.emplace(key, _recent.begin());
    }

    std::size_t size() const {
        const std::scoped_lock lock(_mutex);
        return _index.size();
    }

private:
    const std::size_t _capacity;
    mutable std::mutex _mutex;
    /// Most recently used first.
    std::list<std::pair<std::string, Value>> _recent;
    std::unordered_map<std::string, typename std::list<std::pair<std::string, Value>>::iterator> _index;
};

} // namespace orvalo
