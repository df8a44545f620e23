// Hostile data under a typing user: one of the data folder's tables (or the settings) comes from
// the input, a context is created over the folder, and a key sequence from the input is typed
// through the host session as a real host would (codes, space, digits, Backspace, paging, cursor
// keys, actions, window commands). Nothing may crash or read or write outside a table, and the
// context's buffers must stay inside their limits after every key.
//
// Input: a mode byte, settings pokes, the hostile table (built from fuzzed records and then
// poked, or framed from raw bytes), then the keys. The other tables are small sound ones, so that
// every feature (association, English, guide mode, conversion, temporary words) is reachable.
// The context is made over memory images of the tables and settings, tables that read and write
// buffers made once (fuzz/exact_bytes.h) as private copies do: nothing is allocated for them or
// written to disk per input. Private copies cannot grow: that path is reached by every table
// change that needs room; the main and temporary images get a free gap in front of their records
// unless a mode bit asks for none, so that learnt words still land in the tables. Behind every
// image nothing is addressable; with another mode bit the tables also lose the two zero bytes a
// private copy carries, so that a read one byte past the file's end is caught.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context_from_store.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "fuzz/exact_bytes.h"
#include "host/sim/host_key_script.h"
#include "host/sim/host_simulation.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "settings/settings_container.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/new_table.h"
#include "store/record_ops.h"
#include "store/search.h"
#include "store/table_layout.h"

namespace {

namespace fs = std::filesystem;
using namespace kal;
using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxKeys = 96;

// ---- the sound companion tables ----------------------------------------------------------------

Bytes Utf8(std::u16string_view text) {
  const std::string s = platform::Utf16ToUtf8(text);
  return Bytes(s.begin(), s.end());
}

std::optional<store::RecordBytes> Entry(std::u16string_view code, std::u16string_view phrase,
                                        uint32_t flags) {
  uint8_t packed[256];
  const size_t n = store::PackCode(code, packed, sizeof(packed));
  if (n == 0) return std::nullopt;
  const Bytes text = Utf8(phrase);
  return store::MakeEntryFromParts(flags, store::Key(packed + 1, n), text);
}

bool RecordLess(const store::RecordBytes& a, const store::RecordBytes& b) {
  return store::CompareRecords(a.data(), b.data()) < 0;
}

Bytes SortedEntryTable(const std::vector<store::RecordBytes>& records) {
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(store::kKindCodeTable, spans);
}

Bytes EntryTable(std::vector<store::RecordBytes> records) {
  std::sort(records.begin(), records.end(), RecordLess);
  return SortedEntryTable(records);
}

std::vector<store::RecordBytes> BaseMainRecords() {
  struct Word {
    const char16_t* code;
    const char16_t* phrase;
    uint32_t flags;
  };
  constexpr uint32_t kCommon = store::kCommonFlag;
  constexpr uint32_t kPinned = store::kPinnedFlag;
  constexpr uint32_t kUser = 2u << store::kCategoryShift;
  constexpr uint32_t kSecondary = 3u << store::kCategoryShift;
  constexpr uint32_t kAux = 4u << store::kCategoryShift;
  static const Word kWords[] = {
      {u"a", u"啊", 900},
      {u"a", u"阿", 800 | kCommon},
      {u"ab", u"呵", 700},
      {u"abc", u"甲", 10 | kPinned},
      {u"abeg", u"甲乙", 20},
      {u"abegfh", u"甲乙", 30},
      {u"cdijkl", u"丙丁", 40},
      {u"cdxy", u"丙", 50 | kUser},
      {u"nihk", u"你好", 900},
      {u"nhixao", u"你好", 800},
      {u"ixq", u"你", 500},
      {u"aoz", u"好", 400},
      {u"wo", u"我", 900},
      {u"wo", u"窝", 800 | kSecondary},
      {u"wo", u"喔", 700 | kAux},
      {u"wq", u"我们", 600 | kAux},
      {u"zg", u"中", 900 | kCommon},
      {u"zgrm", u"中国人民", 900},
      {u"zgr", u"中国人", 800 | kSecondary},
      {u"uu", u"唯", 900},
      {u"rq", u"$klcmd(今天,<date.yyyy>年<date.m>月<date.d>日)", 100},
      {u"rj", u"$klcmd(记事本,run(notepad.exe))", 100},
      {u"rf", u"$klcmd(文件,readfile(note.txt))", 100},
      {u"rs", u"$klcmd(设置,set([-IME设置-],候选列表显示个数=3))", 100},
      {u"rc", u"$klcmd(全角,convert(全半角,全角))", 100},
      {u"rk", u"$klcmd(按键,abc keyboard(<65.3+Shift>))", 100},
      {u"rn", u"$klcmd(新码,newkey(zgrm))", 100},
      {u"rh", u"$klcmd(帮助,help(index.html,600,500))", 100},
      {u"rb", u"$klcmd(软键盘,skbd(1))", 100},
      {u"rl", u"$klcmd(上次,<last>)", 100},
      {u"\uFF11\uFF12", u"一二", 100},
      {u"x1", u"叉一", 100},
  };
  std::vector<store::RecordBytes> records;
  for (const Word& w : kWords) {
    if (auto r = Entry(w.code, w.phrase, w.flags)) records.push_back(std::move(*r));
  }
  // Enough codes under one letter that the 500 and 2000 limits are reached.
  for (int i = 0; i < 2200; ++i) {
    const char16_t code[] = {u'q', char16_t(u'a' + i % 26), char16_t(u'a' + (i / 26) % 26),
                             char16_t(u'a' + (i / 676) % 26), 0};
    const char16_t phrase[] = {char16_t(0x4E00 + i), 0};
    const uint32_t flags = (i % 7 == 0 ? store::kCommonFlag : 0) | (i % 97 == 0 ? kPinned : 0) |
                           static_cast<uint32_t>(i % 300);
    if (auto r = Entry(code, phrase, flags)) records.push_back(std::move(*r));
  }
  return records;
}

Bytes WordRecord(std::string_view word, uint32_t flags) {
  Bytes record(4);
  store::StoreU32(record.data(), flags);
  record.push_back(static_cast<uint8_t>(word.size()));
  record.insert(record.end(), word.begin(), word.end());
  return record;
}

Bytes WordList(std::vector<Bytes> records) {
  std::sort(records.begin(), records.end(), [](const Bytes& a, const Bytes& b) {
    return store::CompareKeys(a.data() + 4, b.data() + 4) < 0;
  });
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(store::kKindWordList, spans);
}

Bytes EnglishImage() {
  std::vector<Bytes> records;
  for (const char* w : {"hel", "hello", "help", "helm", "HTML", "world", "word", "a", "abc"}) {
    records.push_back(WordRecord(w, 10));
  }
  return WordList(records);
}

Bytes AssociationImage() {
  std::vector<Bytes> records;
  for (const char16_t* w : {u"中国", u"中国人", u"中国人民", u"你好吗", u"你好啊", u"我们"}) {
    const std::string s = platform::Utf16ToUtf8(w);
    records.push_back(WordRecord(s, 1));
  }
  return WordList(records);
}

// A guide record: flags, key, list length, weight, n, entry offsets (from the n field), 8
// reserved bytes, then the follow entries.
Bytes GuideRecord(std::u16string_view key, std::vector<store::RecordBytes> follows) {
  std::sort(follows.begin(), follows.end(), [](const auto& a, const auto& b) {
    return store::CompareRecords(a.data(), b.data()) < 0;
  });
  const uint32_t n = static_cast<uint32_t>(follows.size());
  Bytes list(4 + 4 + 4 * n + 8);
  store::StoreU32(list.data() + 4, n);
  uint32_t at = 4 + 4 * n + 8;
  for (uint32_t k = 0; k < n; ++k) {
    store::StoreU32(list.data() + 8 + 4 * k, at + 4);
    at += static_cast<uint32_t>(follows[k].size());
  }
  for (const auto& f : follows) list.insert(list.end(), f.begin(), f.end());
  const Bytes keyBytes = Utf8(key);
  Bytes record(4);
  store::StoreU32(record.data(), 0x01100000);
  record.push_back(static_cast<uint8_t>(keyBytes.size()));
  record.insert(record.end(), keyBytes.begin(), keyBytes.end());
  uint8_t length[4];
  store::StoreU32(length, static_cast<uint32_t>(list.size()));
  record.insert(record.end(), length, length + 4);
  record.insert(record.end(), list.begin(), list.end());
  return record;
}

Bytes GuideImage() {
  std::vector<Bytes> records;
  auto follow = [](const char16_t* code, const char16_t* phrase) {
    return *Entry(code, phrase, 0x01000000);
  };
  records.push_back(GuideRecord(u"中国", {follow(u"rm", u"人民"), follow(u"zf", u"政府")}));
  records.push_back(GuideRecord(u"国", {follow(u"jx", u"家乡"), follow(u"j", u"家")}));
  records.push_back(GuideRecord(u"你好", {follow(u"m", u"吗"), follow(u"ab", u"啊呀")}));
  std::sort(records.begin(), records.end(), [](const Bytes& a, const Bytes& b) {
    return store::CompareKeys(a.data() + 4, b.data() + 4) < 0;
  });
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  Bytes image = store::MakeTableImage(store::kKindCodeTable, spans);
  std::fill(image.begin() + store::kPrefixTableOffset,
            image.begin() + store::kPrefixTableOffset + store::kPrefixTableBytes, 0);
  return image;
}

// A string map (danzi.kmi, traditional.kms): key to value, ordered by key.
Bytes StringMap(std::vector<std::pair<std::u16string, std::u16string>> pairs) {
  std::vector<std::pair<Bytes, Bytes>> utf8;
  for (const auto& [k, v] : pairs) utf8.emplace_back(Utf8(k), Utf8(v));
  std::stable_sort(utf8.begin(), utf8.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Bytes> records;
  for (const auto& [key, value] : utf8) {
    Bytes record(4);
    store::StoreU32(record.data(), static_cast<uint32_t>(1 + key.size() + 1 + value.size() + 1));
    record.push_back(static_cast<uint8_t>(key.size()));
    record.insert(record.end(), key.begin(), key.end());
    record.push_back(0);
    record.insert(record.end(), value.begin(), value.end());
    record.push_back(0);
    records.push_back(std::move(record));
  }
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(store::kKindStringMap, spans);
}

enum TableId { kMain, kTemp, kEngl, kSysl, kGuide, kDanzi, kTraditional, kTableCount };

// The image with a free gap of gapBytes in front of its records, for appends that need no growth.
Bytes WithGap(Bytes image, size_t gapBytes) {
  if (image.size() < store::kOffsetTableOffset) return image;
  const uint32_t start = store::LoadU32(image.data() + store::kRecordAreaStartOffset);
  const uint32_t count = store::LoadU32(image.data() + store::kCountOffset);
  if (start > image.size() || store::kOffsetTableOffset + uint64_t{count} * 4 > start) return image;
  image.insert(image.begin() + start, gapBytes, 0);
  store::StoreU32(image.data() + store::kRecordAreaStartOffset,
                  static_cast<uint32_t>(start + gapBytes));
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* slot = image.data() + store::kOffsetTableOffset + 4 * i;
    store::StoreU32(slot, static_cast<uint32_t>(store::LoadU32(slot) + gapBytes));
  }
  return image;
}

constexpr size_t kMainGap = 4096;  // room for the words a key sequence can learn

struct Fixture {
  fs::path root;
  fs::path data;
  engine::ContextLocation location;
  Bytes config;
  Bytes tables[kTableCount];
  Bytes mainWithoutGap;
  std::vector<store::RecordBytes> mainRecords;
  std::vector<host::ScriptStep> keys;
  size_t capacity = 0;  // of every image buffer: the largest image an input can make
};

// Temporary words as a table holds them after some typing.
Bytes TempImage(const fs::path& scratch) {
  const fs::path path = scratch / "scratch_temp.kmg";
  if (!store::CreateEmptyTempTable(path)) return store::MakeEmptyTempImage();
  if (auto temp = store::OpenTable(path)) {
    for (const auto& [code, phrase] :
         {std::pair{u"zgr", u"中国人"}, std::pair{u"nh", u"你好"}, std::pair{u"wm", u"我们"}}) {
      if (auto r = Entry(code, phrase, 0)) store::AddTempEntry(*temp, *r);
    }
    store::CloseTable(*temp);
  }
  auto bytes = platform::ReadFileBytes(path);
  std::error_code ignored;
  fs::remove(path, ignored);
  return bytes ? *bytes : store::MakeEmptyTempImage();
}

std::vector<std::string> KeyTokens() {
  std::vector<std::string> tokens;
  // Every printable character but the braces, which the script writes doubled.
  for (char c = 0x20; c < 0x7F; ++c) {
    if (c == '{') {
      tokens.push_back("{{");
    } else if (c == '}') {
      tokens.push_back("}}");
    } else {
      tokens.push_back(std::string(1, c));
    }
  }
  for (const char* name : {"{Enter}",        "{Esc}",          "{Backspace}",    "{Backspace}",
                           "{Backspace}",    "{Delete}",       "{Tab}",          "{Left}",
                           "{Left}",         "{Right}",        "{Right}",        "{Up}",
                           "{Down}",         "{Home}",         "{End}",          "{PageUp}",
                           "{PageDown}",     "{PageDown}",     "{CapsLock}",     "{Insert}",
                           "{Num0}",         "{Num1}",         "{Num2}",         "{Num5}",
                           "{Num9}",         "{NumAdd}",       "{NumSub}",       "{NumMul}",
                           "{NumDiv}",       "{NumDecimal}",   "{F1}",           "{F2}",
                           "{F5}",           "{F12}",          "{Shift}",        "{LShift}",
                           "{RShift}",       "{Ctrl}",         "{RCtrl}",        "{Alt}",
                           "{Ctrl+Space}",   "{Shift+Space}",  "{Ctrl+.}",       "{Ctrl+,}",
                           "{Ctrl+Shift+a}", "{Ctrl+Shift+f}", "{Ctrl+Shift+j}", "{Ctrl+j}",
                           "{Ctrl+f}",       "{Ctrl+d}",       "{Ctrl+Delete}",  "{Ctrl+Backspace}",
                           "{Ctrl+1}",       "{Ctrl+2}",       "{Ctrl+Left}",    "{Ctrl+Right}",
                           "{Shift+Left}",   "{Shift+Delete}", "{Alt+Space}",    "{Wait:600}",
                           "{Wait:200}"}) {
    tokens.push_back(name);
  }
  for (char c = 'a'; c <= 'z'; ++c) tokens.push_back(std::string("{Ctrl+") + c + "}");
  return tokens;
}

const Fixture& TheFixture() {
  static const Fixture fixture = [] {
    Fixture f;
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(shm) + "/kal_engine_fuzz_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    f.root = pattern;
    static const std::string root = pattern;
    atexit([] {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    });
    f.data = f.root / "data";
    fs::create_directories(f.data);
    fs::create_directories(f.root / "Documents");
    fs::create_directories(f.root / "registry");
    // The documents folder of readfile( and any registry use stay inside the scratch folder.
    setenv("HOME", f.root.c_str(), 1);
    setenv("KALIME_REGISTRY_DIR", (f.root / "registry").c_str(), 1);
    platform::WriteFileBytes(f.root / "Documents" / "note.txt", Utf8(u"记事"));

    f.location.dataFolder = platform::PathToUtf16(f.data) + u"/";
    f.location.installFolder = platform::PathToUtf16(f.root) + u"/";
    f.location.imeName = u"kalIME";
    f.config = settings::BuildDefaultContainer();
    f.mainRecords = BaseMainRecords();
    std::sort(f.mainRecords.begin(), f.mainRecords.end(), RecordLess);
    f.mainWithoutGap = EntryTable(f.mainRecords);
    f.tables[kMain] = WithGap(f.mainWithoutGap, kMainGap);
    f.tables[kTemp] = TempImage(f.root);
    f.tables[kEngl] = EnglishImage();
    f.tables[kSysl] = AssociationImage();
    f.tables[kGuide] = GuideImage();
    f.tables[kDanzi] = StringMap({{u"你", u"n"}, {u"好", u"h"}, {u"好", u"h"}, {u"中", u"z"}});
    f.tables[kTraditional] =
        StringMap({{u"国", u"國"}, {u"们", u"們"}, {u"啊", u"啊"}, {u"中", u"中"}});
    std::string error;
    for (const std::string& token : KeyTokens()) {
      std::vector<host::ScriptStep> steps;
      if (host::ParseKeyScript(token, &steps, &error) && steps.size() == 1) {
        f.keys.push_back(steps[0]);
      }
    }
    if (f.keys.empty()) abort();
    // A framed table has the frame and at most 2048 bytes of input; a fuzzed main table adds its
    // records in the gap; a private copy two bytes of padding.
    f.capacity = std::max(f.config.size(), store::kOffsetTableOffset + 2048);
    for (const Bytes& image : f.tables) f.capacity = std::max(f.capacity, image.size());
    f.capacity += 16;
    return f;
  }();
  return fixture;
}

// ---- turning input into hostile bytes ---------------------------------------------------------

// A code of mostly letters, now and then any byte (wildcard, keypad bytes, UTF-8 lead bytes).
Bytes FuzzedCode(FuzzedDataProvider& in) {
  const size_t length = in.ConsumeIntegralInRange<size_t>(1, 9);
  Bytes code;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = in.ConsumeIntegral<uint8_t>();
    code.push_back(b < 0xE0 ? static_cast<uint8_t>('a' + b % 26) : in.ConsumeIntegral<uint8_t>());
  }
  return code;
}

Bytes FuzzedPhrase(FuzzedDataProvider& in) {
  static const char16_t kChars[] = u"中国人你好我们甲乙丙丁啊$klcmd(,)<date.d>";
  const size_t length = in.ConsumeIntegralInRange<size_t>(0, 12);
  std::u16string text;
  Bytes raw;
  const bool rawBytes = in.ConsumeBool();
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = in.ConsumeIntegral<uint8_t>();
    if (rawBytes) {
      raw.push_back(b);
    } else {
      text.push_back(kChars[b % (std::size(kChars) - 1)]);
    }
  }
  return rawBytes ? raw : Utf8(text);
}

uint32_t FuzzedFlags(FuzzedDataProvider& in) {
  const uint8_t shape = in.ConsumeIntegral<uint8_t>();
  if (shape < 0x80) return (shape & 0x1F) * 37u | (static_cast<uint32_t>(shape >> 5) << 24);
  return in.ConsumeIntegral<uint32_t>();
}

// The image without the free gap in front of its records: the records right behind the offset
// table and its 4 spare bytes.
KAL_FUZZ_NO_COVERAGE void CopyWithoutGap(std::span<const uint8_t> image, fuzz::ExactBytes& out) {
  const uint32_t start = store::LoadU32(image.data() + store::kRecordAreaStartOffset);
  const uint32_t count = store::LoadU32(image.data() + store::kCountOffset);
  const uint64_t packed = store::kOffsetTableOffset + uint64_t{count} * 4 + 4;
  if (start > image.size() || packed >= start) {
    out.Assign(image);
    return;
  }
  const uint32_t gapBytes = static_cast<uint32_t>(start - packed);
  const std::span<uint8_t> bytes = out.Reserve(image.size() - gapBytes);
  std::memcpy(bytes.data(), image.data(), packed);
  std::memcpy(bytes.data() + packed, image.data() + start, image.size() - start);
  store::StoreU32(bytes.data() + store::kRecordAreaStartOffset, static_cast<uint32_t>(packed));
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* slot = bytes.data() + store::kOffsetTableOffset + 4 * i;
    store::StoreU32(slot, store::LoadU32(slot) - gapBytes);
  }
}

// The main table from the sound records plus fuzzed ones, in table order, into out.
void FuzzedMainTable(FuzzedDataProvider& in, const Fixture& f, bool gap, fuzz::ExactBytes& out) {
  const size_t extra = in.ConsumeIntegralInRange<size_t>(0, 24);
  if (extra == 0) {
    out.Assign(gap ? f.tables[kMain] : f.mainWithoutGap);
    return;
  }
  // Each fuzzed record goes in at its place as the store adds a word (into the free gap), and
  // duplicates too: far cheaper than building the table again.
  static fuzz::ExactBytes work(f.capacity);
  fuzz::ExactBytes& built = gap ? out : work;
  built.Assign(f.tables[kMain]);
  auto table = fuzz::BorrowedTable(built, store::TableFrame::CodeTable);
  if (!table) abort();
  static std::vector<Bytes> codes;
  codes.clear();
  for (size_t i = 0; i < extra; ++i) {
    const Bytes code = FuzzedCode(in);
    const Bytes phrase = FuzzedPhrase(in);
    const uint32_t flags = FuzzedFlags(in);
    const auto r = store::MakeEntryFromParts(flags, code, phrase);
    if (!r) continue;
    const int32_t position = store::LocateEntry(*table, r->data() + 4, store::CompareEntries);
    if (!store::AppendEntry(*table, *r)) abort();  // the gap holds far more than 24 records
    store::PlaceLastEntry(*table, position > 0 ? position - 1 : -int64_t{position});
    codes.push_back(code);
  }
  // The prefix table grows by the added codes, in one pass: a rebuild of the whole table cost
  // more than the rest of the input.
  std::vector<store::Key> keys(codes.begin(), codes.end());
  store::AdjustPrefixTableForInserts(*table, keys);
  if (!gap) CopyWithoutGap(std::span<const uint8_t>(built.data(), built.size()), out);
}

// The empty table of a kind, made once.
const Bytes& EmptyImage(uint32_t kind) {
  static const Bytes images[] = {store::MakeEmptyTableImage(store::kKindCodeTable),
                                 store::MakeEmptyTempImage(),
                                 store::MakeEmptyTableImage(store::kKindStringMap),
                                 store::MakeEmptyTableImage(store::kKindWordList)};
  return kind == store::kKindTemp        ? images[1]
         : kind == store::kKindStringMap ? images[2]
         : kind == store::kKindWordList  ? images[3]
                                         : images[0];
}

// A table frame filled from raw input: header, a few prefix values, then offsets and records.
void FramedTable(FuzzedDataProvider& in, TableId id, fuzz::ExactBytes& out) {
  const Bytes& empty = EmptyImage(id == kDanzi || id == kTraditional ? store::kKindStringMap
                                  : id == kEngl || id == kSysl       ? store::kKindWordList
                                  : id == kTemp                      ? store::kKindTemp
                                                                     : store::kKindCodeTable);
  uint8_t* image =
      out.Assign(std::span<const uint8_t>(empty).first(store::kOffsetTableOffset)).data();
  const Bytes header = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 40));
  for (size_t i = 0; i + 1 < header.size(); i += 2) {
    image[header[i] % store::kHeaderSize] = header[i + 1];
  }
  const size_t prefixValues = in.ConsumeIntegralInRange<size_t>(0, 8);
  for (size_t i = 0; i < prefixValues; ++i) {
    const size_t slot = in.ConsumeIntegral<uint16_t>() % store::kPrefixTableEntries;
    store::StoreU32(image + store::kPrefixTableOffset + slot * 4, in.ConsumeIntegral<uint16_t>());
  }
  const Bytes rest = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 2048));
  const size_t restAt = store::kOffsetTableOffset;
  image = out.Reserve(restAt + rest.size()).data();
  if (!rest.empty()) std::memcpy(image + restAt, rest.data(), rest.size());
  if (in.ConsumeBool()) {
    // A count that fits, with offsets into the rest.
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(rest.size() / 8, 64));
    store::StoreU32(image + store::kCountOffset, count);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* slot = image + restAt + 4 * i;
      store::StoreU32(slot,
                      static_cast<uint32_t>(restAt + store::LoadU32(slot) % (rest.size() + 1)));
    }
    store::StoreU32(image, static_cast<uint32_t>(restAt + 4 * count));
  }
}

// Byte and word changes at places that matter: header, prefix table, offset table, records.
void Poke(FuzzedDataProvider& in, fuzz::ExactBytes& bytes) {
  const size_t pokes = in.ConsumeIntegralInRange<size_t>(0, 12);
  for (size_t i = 0; i < pokes && bytes.size() > store::kOffsetTableOffset; ++i) {
    const std::span<uint8_t> image(bytes.data(), bytes.size());
    const uint32_t count = store::LoadU32(image.data() + store::kCountOffset);
    const uint8_t region = in.ConsumeIntegral<uint8_t>() % 8;
    const uint32_t where = in.ConsumeIntegral<uint32_t>();
    const uint32_t value = in.ConsumeIntegral<uint32_t>();
    switch (region) {
      case 0:  // a header byte
        image[where % store::kHeaderSize] = static_cast<uint8_t>(value);
        break;
      case 1:  // the count, near its value or anything
        store::StoreU32(image.data() + store::kCountOffset,
                        (value & 1) ? count + (value >> 1) % 5 - 2 : value);
        break;
      case 2:  // a prefix value, near the count or anything
        store::StoreU32(
            image.data() + store::kPrefixTableOffset + (where % store::kPrefixTableEntries) * 4,
            (value & 1) ? static_cast<uint32_t>((value >> 1) % (uint64_t{count} + 3)) : value);
        break;
      case 3: {  // an offset, moved by a little or anywhere
        if (count == 0) break;
        const size_t at = store::kOffsetTableOffset + 4 * (where % count);
        if (at + 4 > image.size()) break;
        const uint32_t old = store::LoadU32(image.data() + at);
        store::StoreU32(image.data() + at, (value & 1) ? old + (value >> 1) % 9 - 4 : value);
        break;
      }
      case 4:
      case 5: {  // a record byte
        const size_t start = store::LoadU32(image.data() + store::kRecordAreaStartOffset);
        const size_t from = start < image.size() ? start : store::kOffsetTableOffset;
        image[from + where % (image.size() - from)] = static_cast<uint8_t>(value);
        break;
      }
      case 6:  // the file ends early
        bytes.Shrink(store::kOffsetTableOffset +
                     where % (image.size() - store::kOffsetTableOffset));
        break;
      case 7:  // any byte
        image[where % image.size()] = static_cast<uint8_t>(value);
        break;
    }
  }
}

// Changes of the settings fields: the scalar fields and key classes of the KME group, the option
// words of the IME group, or any byte of a group (the soft group's GUID stays).
void PokeSettings(FuzzedDataProvider& in, fuzz::ExactBytes& config) {
  const auto bound = settings::BindSettings(std::span<uint8_t>(config.data(), config.size()));
  if (!bound) return;
  uint8_t* ime = bound->WriteIme().Data();
  uint8_t* kme = bound->WriteKme().Data();
  uint8_t* soft = bound->WriteSoft().Data();
  namespace lo = settings::layout;
  const size_t pokes = in.ConsumeIntegralInRange<size_t>(0, 10);
  for (size_t i = 0; i < pokes; ++i) {
    const uint8_t region = in.ConsumeIntegral<uint8_t>() % 6;
    const uint16_t where = in.ConsumeIntegral<uint16_t>();
    const uint8_t value = in.ConsumeIntegral<uint8_t>();
    switch (region) {
      case 0:  // lengths, lead keys, query key and the other scalars
        kme[lo::kSectionHeaderSize + where % (lo::kme::kKeyClasses - lo::kSectionHeaderSize)] =
            value;
        break;
      case 1:  // a key class
        kme[lo::kme::kKeyClasses + where % lo::kme::kKeyClassCount] = value;
        break;
      case 2:  // a bit of the option, list-option or feature words
        ime[kal::settings::ime_field::kOptions.offset + where % 16] ^=
            static_cast<uint8_t>(1u << (value % 8));
        break;
      case 3:
        ime[lo::kSectionHeaderSize + where % (lo::ime::kSize - lo::kSectionHeaderSize)] = value;
        break;
      case 4:
        kme[lo::kSectionHeaderSize + where % (lo::kme::kSize - lo::kSectionHeaderSize)] = value;
        break;
      case 5:
        soft[lo::soft::kGuid + lo::soft::kGuidSize +
             where % (lo::soft::kSize - lo::soft::kGuid - lo::soft::kGuidSize)] = value;
        break;
    }
  }
}

// ---- the desktop and the exact tables -----------------------------------------------------------

class FuzzDesktop final : public platform::Desktop {
 public:
  bool answerYes = false;
  std::optional<std::u16string> clipboard;
  std::optional<std::u16string> ReadClipboardText() override { return clipboard; }
  bool WriteClipboardText(const std::u16string& text) override {
    clipboard = text;
    return true;
  }
  void InjectKeys(const std::vector<platform::KeyStroke>&) override {}
  bool ShellOpen(const std::u16string&, const std::u16string&, bool) override { return true; }
  platform::MessageBoxAnswer ShowMessageBox(const std::u16string&, const std::u16string&,
                                            platform::MessageBoxStyle style) override {
    if (style != platform::MessageBoxStyle::YesNo) return platform::MessageBoxAnswer::Ok;
    return answerYes ? platform::MessageBoxAnswer::Yes : platform::MessageBoxAnswer::No;
  }
};

// The store over the images: the settings and the tables as private copies in the buffers,
// with nothing addressable behind them. The rules of OpenStore: nothing unless settings and
// main table are there; a table whose frame is not sound stays absent, as an unreadable file.
std::optional<store::Store> LentStore(fuzz::ExactBytes& config,
                                      fuzz::ExactBytes (&tables)[kTableCount]) {
  using store::TableFrame;
  store::Store s;
  s.config = config.Lend(TableFrame::RawFile);
  s.main = tables[kMain].Lend(TableFrame::CodeTable);
  if (!s.config || !s.main) {
    config.Reclaim(s.config.get());
    tables[kMain].Reclaim(s.main.get());
    return std::nullopt;
  }
  s.temp = tables[kTemp].Lend(TableFrame::CodeTable);
  s.engl = tables[kEngl].Lend(TableFrame::CodeTable);
  s.sysl = tables[kSysl].Lend(TableFrame::CodeTable);
  s.danzi = tables[kDanzi].Lend(TableFrame::CodeTable);
  s.traditional = tables[kTraditional].Lend(TableFrame::CodeTable);
  return s;
}

// Takes the buffers back from the context's tables (or makes new ones for tables the context
// no longer has: a failed growth emptied them, or the context could not be made).
void ReclaimBuffers(engine::InputContext* context, fuzz::ExactBytes& config,
                    fuzz::ExactBytes (&tables)[kTableCount]) {
  store::Store* s = context != nullptr && context->resources ? &context->resources->store : nullptr;
  config.Reclaim(s ? s->config.get() : nullptr);
  tables[kMain].Reclaim(s ? s->main.get() : nullptr);
  tables[kTemp].Reclaim(s ? s->temp.get() : nullptr);
  tables[kEngl].Reclaim(s ? s->engl.get() : nullptr);
  tables[kSysl].Reclaim(s ? s->sysl.get() : nullptr);
  tables[kDanzi].Reclaim(s ? s->danzi.get() : nullptr);
  tables[kTraditional].Reclaim(s ? s->traditional.get() : nullptr);
  tables[kGuide].Reclaim(context != nullptr ? context->guide.table.get() : nullptr);
}

// A private copy carries two zero bytes behind the file's bytes; exact tables have none.
KAL_FUZZ_NO_COVERAGE void PadAsPrivateCopy(fuzz::ExactBytes& image, bool exact) {
  if (exact || image.empty()) return;
  const size_t size = image.size();
  uint8_t* bytes = image.Reserve(size + 2).data();
  bytes[size] = bytes[size + 1] = 0;
}

// The limits every operation must keep.
KAL_FUZZ_NO_COVERAGE void CheckLimits(const engine::InputContext& c) {
  using namespace engine;
  const CandidateList& list = c.candidates;
  bool ok = c.code.length >= 0 && c.code.length <= kMaxCodeUnits && c.code.cursor >= 0 &&
            c.code.cursor <= c.code.length && c.composition.length >= 0 &&
            c.composition.length <= kMaxTextUnits && c.composition.cursor >= 0 &&
            c.composition.cursor <= c.composition.length && c.commit.length >= 0 &&
            c.commit.length <= kMaxTextUnits && c.result.length >= 0 &&
            c.result.length <= kMaxResultUnits && c.lastOutput.length >= 0 &&
            c.lastOutput.length <= kMaxTextUnits && list.count >= 0 &&
            list.count <= kMaxCandidates && list.onPage >= 0 && list.onPage <= kMaxPageSlots &&
            list.selection >= 0 && (list.onPage == 0 || list.selection < list.onPage);
  for (int i = 0; ok && i < list.onPage; ++i) {
    const PageSlot& s = list.slots[i];
    ok = s.candidate >= 0 && s.candidate < list.count && s.displayLength <= kMaxTextUnits &&
         s.outputLength <= kMaxTextUnits;
  }
  if (!ok) __builtin_trap();
}

// KAL_ENGINE_FUZZ_TRACE=1 shows what each key did (for checking that seeds reach their paths).
void Trace(const host::SimulatedHost& host, const engine::InputContext& c) {
  std::u16string page;
  for (int i = 0; i < c.candidates.onPage; ++i) {
    page += u' ';
    page.append(c.candidates.slots[i].display, c.candidates.slots[i].displayLength);
  }
  fprintf(stderr, "code [%s] page [%s] text [%s]\n",
          platform::Utf16ToUtf8(std::u16string_view(c.code.units, c.code.length)).c_str(),
          platform::Utf16ToUtf8(page).c_str(),
          platform::Utf16ToUtf8(host.TextBox().Text()).c_str());
}

constexpr int kWindowCommands[] = {1,    3,    4,    5,    7,    8,    9,   16,   18,
                                   257,  258,  259,  260,  262,  513,  514, 8193, 8194,
                                   8195, 8196, 8197, 8198, 8208, 8209, 999};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Fixture& f = TheFixture();
  static const bool trace = getenv("KAL_ENGINE_FUZZ_TRACE") != nullptr;
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  const TableId hostile = static_cast<TableId>((mode & 7) % kTableCount);
  const bool exactTables = (mode & 0x08) != 0;
  const bool framed = (mode & 0x10) != 0;

  // Non-framed inputs: this bit leaves the main table without a free gap.
  const bool mainGap = framed || (mode & 0x20) == 0;

  // The images live in buffers made once: no input allocates or copies more than its tables.
  static fuzz::ExactBytes config(f.capacity);
  static fuzz::ExactBytes tables[kTableCount] = {
      fuzz::ExactBytes(f.capacity), fuzz::ExactBytes(f.capacity), fuzz::ExactBytes(f.capacity),
      fuzz::ExactBytes(f.capacity), fuzz::ExactBytes(f.capacity), fuzz::ExactBytes(f.capacity),
      fuzz::ExactBytes(f.capacity)};
  config.Assign(f.config);
  PokeSettings(in, config);
  PadAsPrivateCopy(config, false);  // opened from bytes as the store does, in every mode
  for (int i = 0; i < kTableCount; ++i) {
    if (i != hostile) {
      tables[i].Assign(i == kMain && !mainGap ? f.mainWithoutGap : f.tables[i],
                       exactTables ? 0 : 2);
    }
  }
  fuzz::ExactBytes& target = tables[hostile];
  if (framed) {
    FramedTable(in, hostile, target);
    // The main table must carry the signature, or nothing past creation runs.
    if (hostile == kMain && (mode & 0x20)) {
      std::memcpy(target.data() + store::kGuidOffset, store::kImeGuidBytes.data(), 16);
      store::StoreU16(target.data() + store::kMarkOffset, store::kFormatMark);
    }
  } else if (hostile == kMain) {
    FuzzedMainTable(in, f, mainGap, target);
  } else {
    target.Assign(f.tables[hostile]);
  }
  if (!framed) Poke(in, target);
  PadAsPrivateCopy(target, exactTables);

  // The table is missing altogether.
  if ((mode & 0x40) && hostile != kMain) target.Shrink(0);

  FuzzDesktop desktop;
  desktop.answerYes = (mode & 0x80) != 0;
  desktop.clipboard = u"剪贴板";
  auto makeContext = [&](const engine::ContextOptions& options) {
    auto opened = LentStore(config, tables);
    if (!opened) return engine::InputContextPtr();
    // The guide library too comes from memory: the data folder is never searched for one.
    return engine::CreateInputContextWithStore(std::move(*opened), f.location, options,
                                               tables[kGuide].Lend(store::TableFrame::CodeTable));
  };
  {
    host::SimulatedHost host(&desktop, makeContext);
    engine::InputContext* context = host.Session().Context();
    for (size_t k = 0; k < kMaxKeys && in.remaining_bytes() > 0; ++k) {
      const uint8_t b = in.ConsumeIntegral<uint8_t>();
      if (b < 0x70) {
        // Mostly letters, so that codes get typed.
        host::ScriptStep step = f.keys[static_cast<size_t>('a' - 0x20 + b % 26)];
        host.Run(step);
      } else if (b < 0xF0) {
        host.Run(f.keys[(b - 0x70) % f.keys.size()]);
      } else if (b < 0xF6) {
        // Any action of the key-function table, with a slot index for the indexed groups.
        const unsigned bit = in.ConsumeIntegral<uint8_t>() % 64;
        const uint64_t index = in.ConsumeIntegral<uint8_t>() % 16;
        host.Session().RunHotKeyAction((uint64_t{1} << bit) | (index << 8));
      } else if (b < 0xFC) {
        const int command =
            kWindowCommands[in.ConsumeIntegral<uint8_t>() % std::size(kWindowCommands)];
        const int a = in.ConsumeIntegralInRange<int>(-2, 24);
        const int slot = in.ConsumeIntegralInRange<int>(-2, 12);
        host.Session().RunWindowCommand(command, a, slot);
      } else if (b == 0xFC) {
        host.Session().Activate(false);
        host.Session().Activate(true);
      } else if (b == 0xFD) {
        host.Session().CompleteComposition();
      } else if (b == 0xFE) {
        host.Session().SetOpenStatus(in.ConsumeBool());
      } else {
        host.Session().SetConversionMode(in.ConsumeIntegral<uint16_t>());
      }
      if (context != nullptr) CheckLimits(*context);
      if (trace && context != nullptr) Trace(host, *context);
    }
    if (context != nullptr) (void)engine::StatusSummaryText(*context);
    // The context is the one the session made first, if any (it makes no other).
    ReclaimBuffers(host.Session().Context(), config, tables);
  }
  return 0;
}
