#pragma once
// A product's files for the tests of packing progress: given names and sizes, each
// filled with its own bytes that pack a little, so that the packer moves through
// them steadily rather than in a few long copies.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "format/payload.h"

inline std::vector<FileRecord> several_files(const std::vector<std::pair<const char*, std::int32_t>>& shape) {
    std::vector<FileRecord> files;
    std::uint64_t state = 1;
    for (const auto& [name, size] : shape) {
        std::string data(static_cast<size_t>(size), '\0');
        for (char& c : data) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            c = static_cast<char>('a' + (state >> 60));
        }
        FileRecord f;
        f.name = name;
        f.data = String(data.data(), size);
        files.push_back(f);
    }
    return files;
}
