#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace orvalo::test {

/// The texts the tiny test model gives for the test sounds, by sound name, from
/// tests/fixtures/tiny-whisper-texts.txt: the Linux and Windows builds must
/// both give exactly these.
inline std::map<std::string, std::string> recordedTexts(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::map<std::string, std::string> texts;
    for (std::string line; std::getline(stream, line);) {
        const auto tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos)
            texts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return texts;
}

} // namespace orvalo::test
