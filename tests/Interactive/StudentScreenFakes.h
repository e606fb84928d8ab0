#pragma once

#include "support/FakeScreenDialogs.h"
#include "platform/AssetBundle.h"
#include "platform/DisplayKeepAwake.h"

#include <QCoro/QCoroTimer>

#include <functional>
#include <string>
#include <vector>

namespace orvalo::test {

class CountingKeepAwake : public DisplayKeepAwake {
public:
    int requests = 0;
    int releases = 0;
    void keepAwake() override { ++requests; }
    void release() override { ++releases; }
};

/// An asset catalogue of the given paths.
class ListedAssets : public AssetBundle {
public:
    explicit ListedAssets(std::vector<std::string> paths) : _paths(std::move(paths)) {}
    // Returns a fresh copy of the paths on each call, so a caller may change the list it gets
    // without changing later catalogues.
    QCoro::Task<std::vector<std::string>> catalogue() const override { co_return std::vector(_paths); }
    QCoro::Task<std::string> readText(std::string, std::size_t) const override { co_return std::string(); }

private:
    std::vector<std::string> _paths;
};

} // namespace orvalo::test
