// Stand-alone driver for the fuzz targets in ordinary builds: replays every saved input of a
// target's corpus folder, then a fixed-seed run of mutations of them, so each test run checks
// that the readers survive hostile bytes even without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Each argument names a file or a folder searched recursively, and all contents are loaded before
// the first call. Both passes then call the one linked target in this process, so whatever it
// keeps in statics carries over between inputs. Its return value is ignored: a failure shows only
// by ending the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    std::vector<std::vector<uint8_t>> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        std::filesystem::path root(argv[i]);
        if (std::filesystem::is_regular_file(root, ec)) {
            std::ifstream in(root, std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            continue;
        }
        if (!std::filesystem::is_directory(root, ec))
            continue;
        for (auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // Without a corpus, one empty input keeps the modulo by inputs.size() below from dividing by
    // zero.
    if (inputs.empty())
        inputs.emplace_back();

    for (auto& in : inputs)
        LLVMFuzzerTestOneInput(in.data(), in.size());

    // The seed fixes the draws, but inputs are picked by index, so repeating a run also needs the
    // same load order.
    std::mt19937 rng(12345);
    const int rounds = 2000;
    for (int r = 0; r < rounds; ++r) {
        std::vector<uint8_t> buf = inputs[rng() % inputs.size()];
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:
                if (!buf.empty())
                    buf[rng() % buf.size()] = static_cast<uint8_t>(rng());
                break;
            case 1:
                // The position may equal the size, which appends; this is the only edit that
                // changes an empty buffer.
                buf.insert(buf.begin() + (buf.empty() ? 0 : rng() % (buf.size() + 1)), static_cast<uint8_t>(rng()));
                break;
            case 2:
                // Always shortens: 10 bytes become 0 to 9.
                if (!buf.empty())
                    buf.resize(rng() % buf.size());
                break;
            default:
                // Writes an extreme value, 0x00 or 0xFF.
                if (!buf.empty())
                    buf[rng() % buf.size()] = static_cast<uint8_t>(0xFF * (rng() % 2));
                break;
            }
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    std::printf("replayed %zu inputs and %d mutations\n", inputs.size(), rounds);
    return 0;
}
