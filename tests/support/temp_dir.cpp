/*
 * Creates a uniquely named directory under the system's temporary path and removes it with its
 * contents on destruction.
 */
#include "tests/support/temp_dir.h"

#include <atomic>
#include <random>
#include <string>
#include <system_error>

namespace kal::test {

TempDir::TempDir() {
  static std::atomic<unsigned> serial{0};
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("kaltest-" + std::to_string(rd()) + "-" + std::to_string(serial++));
    std::error_code ec;
    // False for a name already taken: draw another.
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing from the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace kal::test
