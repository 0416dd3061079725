// Runs a fuzz target's entry point over files without the fuzzing engine: the seeds and every input
// that once broke the target, as an ordinary test of any build.
// Usage: <target> SEEDS FILE_OR_FOLDER...   (SEEDS must hold inputs; any other missing folder counts as empty)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::string> inputs_of(const std::filesystem::path& path)
{
    std::vector<std::string> files;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
    } else if (std::filesystem::exists(path, error)) {
        files.push_back(path.string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    // Listed with absolute paths before the first run: a target may change the working directory.
    std::vector<std::string> files;
    // Seeds that were never written would leave the test running nothing and passing.
    if (argc < 2 || inputs_of(std::filesystem::absolute(argv[1])).empty()) {
        std::fprintf(stderr, "no seed inputs in %s\n", argc < 2 ? "(none given)" : argv[1]);
        return 1;
    }
    for (int i = 1; i < argc; ++i)
        for (const std::string& file : inputs_of(std::filesystem::absolute(argv[i])))
            files.push_back(file);
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
            return 1;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs ran\n", files.size());
    return 0;
}
