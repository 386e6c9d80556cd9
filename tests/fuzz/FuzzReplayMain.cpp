// Runs a fuzz harness over committed inputs (files or folders of files) without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size);

namespace
{
std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& in_path)
{
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(in_path))
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(in_path))
        {
            if (entry.is_regular_file())
            {
                inputs.push_back(entry.path());
            }
        }
        std::sort(inputs.begin(), inputs.end());
    }
    else if (std::filesystem::exists(in_path))
    {
        inputs.push_back(in_path);
    }
    return inputs;
}

// The bytes go to a buffer of their own size, so that an overread is caught
// by a sanitizer the same way libFuzzer's copy would catch it.
void RunOne(const std::filesystem::path& in_path)
{
    std::ifstream file(in_path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    std::fprintf(stderr, "replay %s (%zu bytes)\n", in_path.string().c_str(), data.size());
    static const std::uint8_t s_none = 0;
    LLVMFuzzerTestOneInput(data.empty() ? &s_none : data.data(), data.size());
}
}  // namespace

int main(int argc, char** argv)
{
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i)
    {
        for (const std::filesystem::path& input : InputsOf(argv[i]))
        {
            RunOne(input);
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0 == count ? 1 : 0;
}
