// Association after a commit (sysl.kmg) and smart association from the guide library.
#include "tests/engine/association_fixture.h"
#include "tests/host/host_session_fixture.h"

namespace kal::engine::test {
namespace {

// UTF-8 of the words used below.
constexpr const char* kNiHao = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好
constexpr const char* kZhongGuoRenMin =
    "\xE4\xB8\xAD\xE5\x9B\xBD\xE4\xBA\xBA\xE6\xB0\x91";      // 中国人民
constexpr const char* kRenMin = "\xE4\xBA\xBA\xE6\xB0\x91";  // 人民

std::vector<Word> MainEntries() {
  return {{u"nihk", u"你好", 900},
          {u"zgrm", u"中国人民", 900},
          {u"wo", u"我", 900},
          {u"d", u"的", 900}};
}

std::string Cat(std::string a, const char* b) { return a + b; }

class AssociationTyping : public ::testing::Test {
 protected:
  DataFolder folder = host::test::SessionFolder(MainEntries());

  void WriteAssociations(const std::vector<ListWord>& words) {
    ASSERT_TRUE(folder.WordList("sysl.kmg", words).Ok()) << folder.Error();
  }
  void AssociateOnCommit(bool hashSeparator = false) {
    folder.EditSettings([&](const settings::Settings& s) {
      s.WriteIme().SetBits(settings::ime_field::kOptions, lo::options::kAssociateOnCommit, true);
      s.WriteIme().SetBits(settings::ime_field::kFeatures, lo::features::kAssociationHashSeparator,
                           hashSeparator);
    });
  }
};

TEST_F(AssociationTyping, ShownAfterACommitAndDroppedByTheNextKey) {
  WriteAssociations({{Cat(kNiHao, "\xE5\x90\x97"), 20},  // 你好吗
                     {Cat(kNiHao, "\xE5\x95\x8A"), 10},  // 你好啊
                     {kNiHao, 30},                       // the word itself continues nothing
                     {Cat(kNiHao, "\xE5\x91\x80"), 40 | store::kDeletedFlag},  // 你好呀, deleted
                     {"\xE4\xBD\xA0\xE4\xBB\xAC", 50}});                       // 你们
  AssociateOnCommit();
  Typist typist(folder);
  EXPECT_EQ(typist.Type("nihk "), kNiHao);
  // The continuations without the committed part, in order value order.
  EXPECT_TRUE(typist.Context().modes & kModeAssociation);
  EXPECT_EQ(typist.PageLine(), "\xE5\x90\x97 \xE5\x95\x8A");  // 吗 啊
  // A code key drops them and starts a new code.
  typist.Type("w");
  EXPECT_FALSE(typist.Context().modes & kModeAssociation);
  EXPECT_EQ(typist.Code(), "w");
  EXPECT_EQ(typist.PageLine(), "\xE6\x88\x91");  // 我

  // Committing an association word outputs just the continuation.
  typist.Type("{Esc}nihk 1");
  EXPECT_EQ(typist.Text(), Cat(Cat(kNiHao, kNiHao), "\xE5\x90\x97"));
}

TEST_F(AssociationTyping, HashSeparatorAndSettingOff) {
  WriteAssociations({{Cat(Cat(kNiHao, "#"), "\xE5\x90\x97"), 20},  // 你好#吗
                     {Cat(kNiHao, "\xE5\x95\x8A"), 10}});          // 你好啊, no separator
  AssociateOnCommit(true);
  {
    Typist typist(folder);
    typist.Type("nihk ");
    EXPECT_EQ(typist.PageLine(), "\xE5\x90\x97");  // 吗
  }
  folder.EditSettings([](const settings::Settings& s) {
    s.WriteIme().SetBits(settings::ime_field::kOptions, lo::options::kAssociateOnCommit, false);
  });
  Typist typist(folder);
  typist.Type("nihk ");
  EXPECT_FALSE(typist.Context().modes & kModeAssociation);
  EXPECT_EQ(typist.PageLine(), "");
}

TEST(SmartAssociationTest, WholeTextBeforeItsLastTwoCharactersAndWeightsWrittenInPlace) {
  DataFolder folder = host::test::SessionFolder(MainEntries());
  const std::vector<uint8_t> guide = GuideLibraryImage({
      {kZhongGuoRenMin, {{u"dh", "\xE4\xBB\xA3\xE8\xA1\xA8"}}},  // 代表
      {kRenMin,
       {{u"dh", "\xE5\xA4\xA7\xE4\xBC\x9A"},                // 大会
        {u"zf", "\xE6\x94\xBF\xE5\xBA\x9C"},                // 政府: another code
        {u"dx", "\xE5\xA4\xA7\xE5\xAD\xA6", 0x81000000}}},  // 大学, deleted
      {kNiHao, {{u"dj", "\xE5\xA4\xA7\xE5\xAE\xB6"}}},      // 大家: not selected
  });
  const platform::Path guidePath = folder.Path() / "yindaoku.kmg";
  ASSERT_TRUE(folder.Table("yindaoku.kmg", guide).Ok()) << folder.Error();
  Typist typist(folder);
  ASSERT_TRUE(typist.Context().resources != nullptr);
  ASSERT_TRUE(Ime(typist.Context()).Get(settings::ime_field::kOptions) &
              lo::options::kSmartAssociation);

  EXPECT_EQ(typist.Type("zgrm "), kZhongGuoRenMin);
  typist.Type("d");
  // Weight 40 (the whole text) before weight 30 (its last two characters), both before the
  // table's own exact match.
  EXPECT_EQ(typist.PageLine(), "\xE4\xBB\xA3\xE8\xA1\xA8 \xE5\xA4\xA7\xE4\xBC\x9A \xE7\x9A\x84");
  const auto& list = typist.Context().candidates;
  EXPECT_EQ(list.entries[0].priority, 40u * 256);
  EXPECT_EQ(list.entries[1].priority, 30u * 256);
  EXPECT_EQ(list.entries[0].kind, kKindSmart);
  EXPECT_EQ(std::u16string(list.entries[0].hint), u"h");

  // The weights live in the guide library itself.
  const auto bytes = platform::ReadFileBytes(guidePath);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(store::LoadU32(bytes->data() + GuideWeightOffset(*bytes, kZhongGuoRenMin).value()),
            40u);
  EXPECT_EQ(store::LoadU32(bytes->data() + GuideWeightOffset(*bytes, kRenMin).value()), 30u);
  EXPECT_EQ(store::LoadU32(bytes->data() + GuideWeightOffset(*bytes, kNiHao).value()), 0u);
}

TEST(SmartAssociationTest, ShortTextsUseTheHistory) {
  // After 你好 and then 我: 我 (40), 你好我 (20, it contains 我), and the earlier commit 你好 (10).
  DataFolder folder = host::test::SessionFolder(MainEntries());
  const std::string woText = "\xE6\x88\x91";
  const platform::Path guidePath = folder.Path() / "yindaoku.kmg";
  ASSERT_TRUE(folder
                  .Guide({{woText, {{u"dk", "\xE7\x9A\x84\xE5\x8F\xAF"}}},
                          {Cat(kNiHao, woText.c_str()), {{u"dl", "A"}}},
                          {kNiHao, {{u"dm", "B"}}}})
                  .Ok())
      << folder.Error();
  Typist typist(folder);
  typist.Type("nihk wo ");
  typist.Type("d");
  const auto& list = typist.Context().candidates;
  ASSERT_GE(list.count, 4);
  EXPECT_EQ(list.entries[0].priority, 40u * 256);
  EXPECT_EQ(list.entries[1].priority, 20u * 256);
  EXPECT_EQ(list.entries[2].priority, 10u * 256);
  EXPECT_EQ(typist.PageLine(), "\xE7\x9A\x84\xE5\x8F\xAF A B \xE7\x9A\x84");
}

}  // namespace
}  // namespace kal::engine::test
