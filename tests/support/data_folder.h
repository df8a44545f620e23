// Writes a data folder for a test, benchmark or fuzzer: the shipped config.ksc, main.kmg and
// temp.kmg, companion tables, settings changes by field or by text line. Each step returns the
// builder; the first failure is kept (Ok(), Error()) so that callers check once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_context.h"
#include "platform/files.h"
#include "settings/settings_container.h"
#include "tests/support/table_images.h"
#include "tests/support/temp_dir.h"

namespace kal::test {

// The locations of a context over a data folder (a separator appended) and an install folder
// (taken as given).
engine::ContextLocation LocationOf(const platform::Path& dataFolder,
                                   const platform::Path& installFolder,
                                   std::u16string_view imeName);

class DataFolder {
 public:
  // A fresh temporary folder of its own, removed with the builder.
  DataFolder();
  // The folder is created when missing.
  explicit DataFolder(platform::Path path);
  DataFolder(DataFolder&&) = default;
  DataFolder& operator=(DataFolder&&) = default;

  const platform::Path& Path() const { return path_; }
  platform::Path operator/(const platform::Path& name) const { return path_ / name; }
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  // The shipped config.ksc.
  DataFolder& Settings();
  // main.kmg from words or from records (sorted here), and an empty temp.kmg.
  DataFolder& Main(const std::vector<Word>& words);
  DataFolder& MainRecords(std::vector<store::RecordBytes> records);
  DataFolder& EmptyTemp();
  // The shipped settings, main.kmg from the words and an empty temp.kmg.
  DataFolder& Standard(const std::vector<Word>& words);

  DataFolder& Table(std::string_view name, const std::vector<uint8_t>& image);
  DataFolder& StringMap(std::string_view name, const std::vector<MapPair>& pairs);
  DataFolder& WordList(std::string_view name, const std::vector<ListWord>& words);
  DataFolder& Guide(const std::vector<GuideWord>& words);

  // Changes the bytes of a file of the folder (to damage a table, for example).
  DataFolder& EditBytes(std::string_view name,
                        const std::function<void(std::vector<uint8_t>&)>& edit);
  // Changes config.ksc in place before a context is made.
  DataFolder& EditSettings(const std::function<void(const settings::Settings&)>& edit);
  // Settings lines with their section, "[-KME设置-]候选唯一自动上屏码长=4", applied to
  // config.ksc as `kalime type --set` applies them.
  DataFolder& SettingLines(const std::vector<std::u16string>& lines);

  // The locations of a context over this folder; the install folder is the data folder unless
  // given.
  engine::ContextLocation Location(std::u16string_view imeName = u"kalIME") const;
  engine::ContextLocation Location(const platform::Path& installFolder,
                                   std::u16string_view imeName) const;

 private:
  DataFolder& Fail(std::string what);

  std::unique_ptr<TempDir> owned_;
  platform::Path path_;
  std::string error_;
};

}  // namespace kal::test
