/*
 * Builds a data folder step by step, each step writing or changing one or more files under path_
 * and returning the builder for chaining. Table images go through Table(), while the settings
 * container and the empty temporary table have writers of their own. A failed step records its
 * message through Fail() but does not stop the chain, so later steps still run and the caller
 * checks Ok() at the end. The edit steps need their file to exist, so they come after the step
 * that writes it.
 */
#include "tests/support/data_folder.h"

#include <span>
#include <utility>

#include "platform/mapped_file.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "settings/text_settings.h"
#include "store/new_table.h"

namespace kal::test {

// owned_ is declared before path_ and so is initialised first, which lets path_ read from it.
DataFolder::DataFolder() : owned_(std::make_unique<TempDir>()), path_(owned_->Path()) {}

// owned_ stays null here, so the builder does not remove a folder that the caller named.
DataFolder::DataFolder(platform::Path path) : path_(std::move(path)) {
  if (!platform::CreateDirectories(path_)) Fail("cannot create " + path_.string());
}

DataFolder& DataFolder::Fail(std::string what) {
  // Later messages are dropped, since a first failure often causes the ones after it.
  if (error_.empty()) error_ = std::move(what);
  return *this;
}

DataFolder& DataFolder::Settings() {
  if (!settings::WriteDefaultContainer(path_ / "config.ksc"))
    return Fail("cannot write config.ksc");
  return *this;
}

DataFolder& DataFolder::Main(const std::vector<Word>& words) {
  bool ok = true;
  auto records = EntryRecords(words, &ok);
  // The table is still written from the words that were accepted; only the error tells that one is
  // left out.
  if (!ok) Fail("a word of main.kmg makes no entry");
  return MainRecords(std::move(records));
}

DataFolder& DataFolder::MainRecords(std::vector<store::RecordBytes> records) {
  return Table("main.kmg", EntryTableImage(std::move(records)));
}

DataFolder& DataFolder::EmptyTemp() {
  if (!store::CreateEmptyTempTable(path_ / "temp.kmg")) return Fail("cannot write temp.kmg");
  return *this;
}

DataFolder& DataFolder::Standard(const std::vector<Word>& words) {
  return Settings().Main(words).EmptyTemp();
}

DataFolder& DataFolder::Table(std::string_view name, const std::vector<uint8_t>& image) {
  if (!platform::WriteFileBytes(path_ / std::string(name), image)) {
    return Fail("cannot write " + std::string(name));
  }
  return *this;
}

DataFolder& DataFolder::StringMap(std::string_view name, const std::vector<MapPair>& pairs) {
  return Table(name, StringMapImage(pairs));
}

DataFolder& DataFolder::WordList(std::string_view name, const std::vector<ListWord>& words) {
  return Table(name, WordListImage(words));
}

DataFolder& DataFolder::Guide(const std::vector<GuideWord>& words) {
  return Table("yindaoku.kmg", GuideLibraryImage(words));
}

DataFolder& DataFolder::EditBytes(std::string_view name,
                                  const std::function<void(std::vector<uint8_t>&)>& edit) {
  const platform::Path file = path_ / std::string(name);
  auto bytes = platform::ReadFileBytes(file);
  if (!bytes) return Fail("cannot read " + std::string(name));
  // The edit gets the whole content by reference and may also change its length; the file is then
  // written back in full.
  edit(*bytes);
  if (!platform::WriteFileBytes(file, *bytes)) return Fail("cannot write " + std::string(name));
  return *this;
}

// Works on the mapped file, so Settings() or another writer of config.ksc must have run before.
// The reference passed to edit is valid only during the call.
DataFolder& DataFolder::EditSettings(const std::function<void(const settings::Settings&)>& edit) {
  platform::MappedFile file;
  if (!file.Open(path_ / "config.ksc")) return Fail("cannot map config.ksc");
  const auto bound = settings::BindSettings(std::span<uint8_t>(file.Data(), file.Size()));
  if (!bound) return Fail("config.ksc does not bind");
  edit(*bound);
  // The edit has already run when a flush fails, so the error does not mean that nothing changed.
  if (!file.Flush()) return Fail("cannot flush config.ksc");
  return *this;
}

DataFolder& DataFolder::SettingLines(const std::vector<std::u16string>& lines) {
  return EditSettings([&](const settings::Settings& s) {
    for (const std::u16string& line : lines) {
      // A refused line does not end the loop: the lines after it are still applied, and the first
      // refusal is the one reported.
      if (!settings::ApplySectionedSettingLine(s, settings::ModuleGroupTextService(), line)) {
        Fail("settings line refused: " + platform::Utf16ToUtf8(line));
      }
    }
  });
}

engine::ContextLocation DataFolder::Location(std::u16string_view imeName) const {
  // Passing path_ as the install folder makes both folders equal, so both get the separator in
  // LocationOf().
  return Location(path_, imeName);
}

engine::ContextLocation DataFolder::Location(const platform::Path& installFolder,
                                             std::u16string_view imeName) const {
  return LocationOf(path_, installFolder, imeName);
}

engine::ContextLocation LocationOf(const platform::Path& dataFolder,
                                   const platform::Path& installFolder,
                                   std::u16string_view imeName) {
  engine::ContextLocation location;
  location.dataFolder = platform::PathToUtf16(dataFolder) + u"/";
  location.installFolder = platform::PathToUtf16(installFolder);
  // For data folder "/tmp/d", an install folder "/tmp/d" becomes "/tmp/d/", but "/opt/k" stays
  // "/opt/k".
  if (installFolder == dataFolder) location.installFolder += u"/";
  location.imeName = std::u16string(imeName);
  return location;
}

}  // namespace kal::test
