// Progress and report callback of the table builders: (text, 0, 0) carries a report text,
// (empty, done, total) the progress of the current step.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace kal::tabletools {

using ProgressFn = std::function<void(std::u16string_view text, size_t done, size_t total)>;

// Forwards progress only when the integer percentage changes, so that a loop over a million
// lines calls the page a hundred times, not a million.
class ProgressThrottle {
 public:
  explicit ProgressThrottle(const ProgressFn& progress) : progress_(progress) {}
  void Step(size_t done, size_t total) {
    if (!progress_ || total == 0) return;
    const int percent = static_cast<int>(static_cast<double>(done) * 100.0 / total);
    if (percent == last_) return;
    last_ = percent;
    progress_({}, done, total);
  }
  void Restart() { last_ = -1; }

 private:
  const ProgressFn& progress_;
  int last_ = -1;
};

inline void ReportText(const ProgressFn& progress, std::u16string_view text) {
  if (progress) progress(text, 0, 0);
}

}  // namespace kal::tabletools
