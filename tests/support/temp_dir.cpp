/*
 * Creates a folder with a random name under the system's temporary directory and removes it, with
 * everything in it, when destroyed. file() only joins a name onto that path and creates nothing.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <random>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("civora-test-" + std::to_string(random()));
        // create_directory returns false when the name is taken, so a clash tries another random
        // name, up to 100 times.
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("TempDir: cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return (fs::path(path_) / name).string(); }

}  // namespace testsupport
