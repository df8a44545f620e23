// Types key scripts into the simulated application (host/sim/) over a data folder, so tests go
// through the host's own calling order. Texts are UTF-8, as test expectations are written.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_context.h"
#include "host/sim/host_simulation.h"
#include "platform/desktop.h"
#include "tests/support/data_folder.h"

namespace kal::test {

class Typist {
 public:
  // desktop null: the simulated host's own recording desktop; otherwise it must outlive this.
  explicit Typist(const engine::ContextLocation& location, platform::Desktop* desktop = nullptr);
  explicit Typist(const DataFolder& folder, platform::Desktop* desktop = nullptr);

  host::SimulatedHost& Host() { return host_; }
  const host::SimulatedHost& Host() const { return host_; }
  host::HostSession& Session() { return host_.Session(); }
  bool HasContext() const { return host_.Session().HasContext(); }
  engine::InputContext& Context() { return *host_.Session().Context(); }
  const engine::InputContext& Context() const { return *host_.Session().Context(); }

  // Types a script (a test failure when it does not parse); the application's text afterwards.
  std::string Type(std::string_view script);
  // A settings line with its section ("[-KME设置-]候选唯一自动上屏码长=4") into the live settings.
  bool Set(std::u16string_view line);

  std::string Text() const;
  size_t Caret() const { return host_.TextBox().Caret(); }  // UTF-16 units
  std::string Code() const;
  // Display texts of the current page; PageLine joins them with spaces.
  std::vector<std::string> Page() const;
  std::string PageLine() const;

 private:
  engine::ContextLocation location_;
  host::SimulatedHost host_;
};

}  // namespace kal::test
