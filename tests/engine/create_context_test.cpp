// Creating a context: what makes it fail, the registry path, and the boot stamp of the
// temporary words.
#include <cstdlib>

#include "engine/context_from_store.h"
#include "platform/mapped_file.h"
#include "settings/boot_stamp.h"
#include "settings/default_settings.h"
#include "settings/install_locations.h"
#include "settings/settings_container.h"
#include "store/new_table.h"
#include "store/store_images.h"
#include "store/table_layout.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

// Checks which data makes an input context and which makes creation return null. SetUp writes the
// data files but opens nothing, so a test can first damage a table or the settings with Patch or
// EditSettings and then call Create, where it expects null, or Open. Other tests build the context
// from memory images or find the folder through the registry. The last one opens the same folder
// three times to see when temporary words survive.
class CreateContextTest : public EngineTest {
 protected:
  void SetUp() override { WriteWords({{u"a", u"工"}}); }

  // Changes bytes of a data file in place before a context is made.
  void Patch(const char* file, size_t offset, std::vector<uint8_t> bytes) {
    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.Open(DataFolder() / file));
    // The copy writes into the mapping, which does not grow, so the range is checked first. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_LE(offset + bytes.size(), mapped.Size());
    std::copy(bytes.begin(), bytes.end(), mapped.Data() + offset);
  }
  void EditSettings(const std::function<void(const settings::Settings&)>& edit) {
    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.Open(DataFolder() / "config.ksc"));
    // The settings are bound to the mapped bytes, so an edit lands in the file. They must not be
    // used after the mapping is gone, which is why the edit runs in here.
    const auto bound = settings::BindSettings(std::span<uint8_t>(mapped.Data(), mapped.Size()));
    ASSERT_TRUE(bound.has_value());
    edit(*bound);
  }
};

TEST_F(CreateContextTest, SoundDataFolderMakesAContext) {
  Open();
  EXPECT_EQ(C().resources->guidText, kImeGuidText);
  EXPECT_EQ(C().resources->locations.imeName, u"kalido");
  EXPECT_EQ(C().modes, 0u);
}

TEST_F(CreateContextTest, ForeignGuidInTheMainTableFails) {
  // Three changed bytes of the GUID are enough to refuse the table.
  Patch("main.kmg", store::kGuidOffset, {0x01, 0x02, 0x03});
  EXPECT_EQ(Create(), nullptr);
}

TEST_F(CreateContextTest, WrongFormatMarkFails) {
  Patch("main.kmg", store::kMarkOffset, {0x03, 0x04});
  EXPECT_EQ(Create(), nullptr);
}

TEST_F(CreateContextTest, ForeignGuidInTheSoftGroupFails) {
  // Only the soft group gets another GUID; the main table keeps its own, so a mismatch in one
  // settings group is enough to fail.
  EditSettings([](const settings::Settings& s) {
    settings::GuidBytes other{};
    other[0] = 1;
    s.WriteSoft().SetGuid(other);
  });
  EXPECT_EQ(Create(), nullptr);
}

TEST_F(CreateContextTest, MissingGroupFails) {
  // Rename the kme section: a container with three of the four groups.
  const auto bytes = platform::ReadFileBytes(DataFolder() / "config.ksc");
  ASSERT_TRUE(bytes.has_value());
  const uint8_t* kme = settings::FindGroup(*bytes, lo::kKmeSectionName);
  ASSERT_NE(kme, nullptr);
  // The group was found in a copy of the file, so its distance from the start of the copy is also
  // its offset in the file. Changing the first letter of the section name is enough to hide the
  // group.
  Patch("config.ksc", static_cast<size_t>(kme - bytes->data()) + lo::kSectionName, {'X'});
  EXPECT_EQ(Create(), nullptr);
}

TEST_F(CreateContextTest, MissingFilesOrBadGuidTextFail) {
  ContextOptions options;
  options.guidText = u"not a guid";
  // Tried while all files are still in place, so the GUID text is the only cause of the failure.
  EXPECT_EQ(CreateInputContextAt(Location(), options), nullptr);
  ASSERT_TRUE(platform::RemoveFile(DataFolder() / "main.kmg"));
  EXPECT_EQ(Create(), nullptr);
}

TEST_F(CreateContextTest, OptionalFilesMayBeMissing) {
  ASSERT_TRUE(platform::RemoveFile(DataFolder() / "temp.kmg"));
  Open();
  // A missing temporary table leaves a null pointer and not an error, so code that uses it has to
  // test for that.
  EXPECT_EQ(C().resources->store.temp, nullptr);
  EXPECT_EQ(SetCode(u"a"), SearchOutcome::Normal);
  EXPECT_EQ(C().candidates.count, 1);
}

// A context over memory images passes the same checks and searches the same words; nothing of
// the data folder is read (it holds no files here).
TEST_F(CreateContextTest, MemoryImagesMakeAContextWithTheSameChecks) {
  ContextOptions options;
  options.guidText = kImeGuidText;
  options.desktop = &desktop;
  options.host = &host;
  // Makes a new set of images for each attempt, because the opened store is moved into the
  // context.
  const auto images = [](std::vector<uint8_t> main) {
    store::StoreImages i;
    i.config = settings::BuildDefaultContainer();
    i.main = std::move(main);
    i.temp = store::MakeEmptyTempImage();
    return i;
  };
  const std::vector<uint8_t> sound =
      kal::test::EntryTableImage(kal::test::EntryRecords({{u"a", u"工"}, {u"ab", u"式"}}));
  ASSERT_TRUE(platform::RemoveFile(DataFolder() / "main.kmg"));
  ASSERT_TRUE(platform::RemoveFile(DataFolder() / "config.ksc"));

  auto store = store::OpenStoreFromImages(images(sound));
  ASSERT_TRUE(store);
  context = CreateInputContextWithStore(std::move(*store), Location(), options);
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(C().resources->store.main->IsMapped());
  EXPECT_EQ(SetCode(u"a"), SearchOutcome::Normal);
  // The default settings also list longer codes, so "a" finds its own word and that of "ab".
  EXPECT_EQ(C().candidates.count, 2);
  context.reset();

  std::vector<uint8_t> foreign = sound;
  // One flipped bit in the GUID makes the table foreign.
  foreign[store::kGuidOffset] ^= 1;
  store = store::OpenStoreFromImages(images(foreign));
  ASSERT_TRUE(store);
  EXPECT_EQ(CreateInputContextWithStore(std::move(*store), Location(), options), nullptr);
  // Back to the sound table, so that only the GUID text can make this attempt fail.
  store = store::OpenStoreFromImages(images(sound));
  options.guidText = u"not a guid";
  EXPECT_EQ(CreateInputContextWithStore(std::move(*store), Location(), options), nullptr);
}

TEST_F(CreateContextTest, RegistryValuesLocateTheData) {
  const std::string registry = (dir.Path() / "registry").string();
  // Points the registry at a folder inside the test directory, which holds no values yet; the
  // first creation fails for that reason.
  setenv("KALIME_REGISTRY_DIR", registry.c_str(), 1);
  ContextOptions options;
  options.guidText = kImeGuidText;
  EXPECT_EQ(CreateInputContext(options), nullptr);  // nothing installed yet

  settings::InstallLocations locations;
  locations.imeName = u"kalido";
  locations.installLocation = platform::PathToUtf16(dir.Path() / "program") + u"/";
  locations.dataLocation = platform::PathToUtf16(DataFolder()) + u"/";
  ASSERT_TRUE(settings::WriteInstallLocations(kImeGuidText, locations));
  const InputContextPtr created = CreateInputContext(options);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->resources->locations.dataLocation, locations.dataLocation);
  // The variable belongs to the whole process and would otherwise redirect later tests too.
  unsetenv("KALIME_REGISTRY_DIR");
}

TEST_F(CreateContextTest, TemporaryWordsAreClearedOnceAfterARestart) {
  // The shipped settings clear temporary words after a restart; a stored stamp of another boot
  // stands for one.
  EditSettings([](const settings::Settings& s) {
    s.WriteIme().Set64(settings::ime_field::kBootStamp, 12345);
  });
  Open();
  // The word is added after the first Open, which has already replaced the foreign stamp; added
  // earlier, it would have been cleared by that Open.
  ASSERT_TRUE(store::AddTempEntry(*C().resources->store.temp, EntryRecords({{u"ab", u"临时"}})[0]));
  EXPECT_EQ(store::EntryCount(*C().resources->store.temp), 1u);
  EXPECT_NE(Ime().View().Get64(settings::ime_field::kBootStamp), 12345u);
  // Lets go of the context so that the next Open starts again from the data folder.
  context.reset();

  Open();  // same boot: kept
  EXPECT_EQ(store::EntryCount(*C().resources->store.temp), 1u);
  // Puts the foreign stamp back through the open context, so that the third Open sees a restart
  // and the count falls from 1 to 0.
  Ime().Set64(settings::ime_field::kBootStamp, 12345);
  context.reset();

  Open();  // another boot: cleared
  EXPECT_EQ(store::EntryCount(*C().resources->store.temp), 0u);
}

}  // namespace
}  // namespace kal::engine::test
