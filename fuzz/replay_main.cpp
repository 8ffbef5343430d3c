// Runs a fuzz target over files and folders of inputs, so its seeds and the crashes found
// earlier stay tests in every build, without libFuzzer. Fails when inputs were given and none
// of them got past the target's first check.
#include "FuzzReach.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
int g_reached = 0;

int replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fuzzreach::Flag() = false;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    g_reached += fuzzreach::Flag() ? 1 : 0;
    return 1;
}
}

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    count += replay(entry.path());
        } else if (std::filesystem::exists(path)) {
            count += replay(path);
        }
    }
    // An empty input is always worth a run: it is the first thing a damaged file can be.
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("replayed %d inputs, %d past the first check\n", count, g_reached);
    if (count > 0 && g_reached == 0) {
        std::fprintf(stderr, "no input got past the target's first check\n");
        return 1;
    }
    return 0;
}
