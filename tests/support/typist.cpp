/*
 * Feeds key scripts to a simulated host and reads back the results as UTF-8: the text from its
 * text box, the code and candidate page from the session's input context. Nothing is cached, so
 * each reader shows the state at the time of the call; without a context, Code and Page come back
 * empty and Set returns false.
 */
#include "tests/support/typist.h"

#include "engine/context_resources.h"
#include "platform/text.h"
#include "settings/text_settings.h"

namespace kal::test {

// host_ gets the address of the member copy, which outlives the caller's argument; location_ must
// stay declared before host_ so that it is built first.
Typist::Typist(const engine::ContextLocation& location, platform::Desktop* desktop)
    : location_(location), host_(&location_, desktop) {}

Typist::Typist(const DataFolder& folder, platform::Desktop* desktop)
    : Typist(folder.Location(), desktop) {}

std::string Typist::Type(std::string_view script) {
  std::string error;
  EXPECT_TRUE(host_.RunScript(script, &error)) << error;
  return Text();
}

bool Typist::Set(std::u16string_view line) {
  if (!HasContext()) return false;
  return settings::ApplySectionedSettingLine(engine::SettingsOf(Context()),
                                             settings::ModuleGroupTextService(), line);
}

std::string Typist::Text() const { return platform::Utf16ToUtf8(host_.TextBox().Text()); }

std::string Typist::Code() const {
  if (!HasContext()) return {};
  const engine::InputContext& c = Context();
  return platform::Utf16ToUtf8(c.code.View());
}

std::vector<std::string> Typist::Page() const {
  std::vector<std::string> out;
  if (!HasContext()) return out;
  const engine::CandidateList& list = Context().candidates;
  for (int i = 0; i < list.onPage; ++i) {
    out.push_back(platform::Utf16ToUtf8(
        std::u16string_view(list.slots[i].display, list.slots[i].displayLength)));
  }
  return out;
}

std::string Typist::PageLine() const {
  std::string out;
  const std::vector<std::string> page = Page();
  for (size_t i = 0; i < page.size(); ++i) {
    if (i) out += " ";
    out += page[i];
  }
  return out;
}

}  // namespace kal::test
