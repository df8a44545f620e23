#include "store/code_table.h"

#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include "store/changes.h"
#include "store/shared_words.h"
#include "store/table_layout.h"

namespace kal::store {

namespace {

// Offsets in the files are u32: a larger file cannot be addressed by its own offset table.
constexpr size_t kMaxTableSize = std::numeric_limits<uint32_t>::max();
// The private copy carries two zero bytes behind the file's contents.
constexpr size_t kCopyPadding = kPrivateCopyPadding;

void MakeEmpty(CodeTable& table) {
  table.file.Close();
  table.copy.clear();
  table.copy.shrink_to_fit();
  table.view = nullptr;
  table.size = 0;
}

// Keeps the current mapping alive (pointers into it stay good) and leaves the table without one.
void RetireView(CodeTable& table) {
  if (!table.file.IsOpen()) return;
  if (table.retired.size() >= kKeptViews) table.retired.erase(table.retired.begin());
  table.retired.push_back(std::move(table.file));
  table.file = platform::MappedFile();
  table.view = nullptr;
  table.size = 0;
}

bool FrameAcceptable(const CodeTable& table) {
  if (table.IsEmpty() || table.size > kMaxTableSize) return false;
  return table.frame == TableFrame::RawFile || HasValidFrame(table);
}

void UseCopy(CodeTable& table, std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() + kCopyPadding, 0);
  table.copy = std::move(bytes);
  table.view = table.copy.data();
  table.size = table.copy.size();
}

bool MapPath(CodeTable& table) {
  if (!table.file.Open(table.path)) return false;
  table.view = table.file.Data();
  table.size = table.file.Size();
  // The next CatchUp compares the size once more: a growth between mapping and reading the
  // counter would hide behind a counter read afterwards.
  table.seenChanges.reset();
  return true;
}

// Maps the file again at its current size, keeping the old view; empty on failure.
bool Remap(CodeTable& table) {
  RetireView(table);
  if (!MapPath(table) || !FrameAcceptable(table)) {
    MakeEmpty(table);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<CodeTable> OpenTable(const platform::Path& path, TableFrame frame) {
  auto table = std::make_unique<CodeTable>();
  table->path = path;
  table->frame = frame;
  if (!MapPath(*table)) {
    MakeEmpty(*table);
    auto bytes = platform::ReadFileBytes(path);
    if (!bytes) return nullptr;
    UseCopy(*table, std::move(*bytes));
  }
  if (!FrameAcceptable(*table)) return nullptr;
  return table;
}

std::unique_ptr<CodeTable> OpenTableFromBytes(std::vector<uint8_t> bytes, TableFrame frame) {
  auto table = std::make_unique<CodeTable>();
  table->frame = frame;
  UseCopy(*table, std::move(bytes));
  if (!FrameAcceptable(*table)) return nullptr;
  return table;
}

void CloseTable(CodeTable& table) {
  MakeEmpty(table);
  table.retired.clear();
}

size_t GrowTable(CodeTable& table, size_t newSize) {
  if (!table.IsMapped() || newSize > kMaxTableSize) {
    MakeEmpty(table);
    return 0;
  }
  // Growing unmaps: the old view is kept for the pointers into it, the file is opened afresh.
  RetireView(table);
  if (!table.file.Open(table.path) || !table.file.Grow(newSize)) {
    MakeEmpty(table);
    return 0;
  }
  table.view = table.file.Data();
  table.size = table.file.Size();
  return table.size;
}

bool RefreshTable(CodeTable& table) {
  if (!table.IsMapped()) return !table.IsEmpty();
  if (table.file.CurrentFileSize() == table.size) return true;
  return Remap(table);
}

uint32_t ChangeCounter(const CodeTable& table) { return shared::Load(table, kChangeCounterOffset); }

bool CatchUp(CodeTable& table) {
  if (!table.IsMapped()) return !table.IsEmpty();
  // The counter first, then the size: a growth after the size check changes the counter again.
  const uint32_t changes = ChangeCounter(table);
  if (changes == table.seenChanges) return true;
  // Records move only to a grown end of the file: a view that still covers the file has them.
  if (table.file.CurrentFileSize() > table.size) return Remap(table);
  table.seenChanges = changes;
  return true;
}

namespace {

using Clock = std::chrono::steady_clock;

// A turn that does not come for this long means a queued writer died, or the holder makes a
// long change (a batch add): the waiter then goes straight to the lock, which alone excludes.
constexpr auto kQueueStall = std::chrono::milliseconds(25);
// Hand-overs come within a few writers' changes: yielding catches them at once; only a long
// wait sleeps between looks.
constexpr auto kYieldingWait = std::chrono::microseconds(200);
constexpr auto kSleepBetweenLooks = std::chrono::microseconds(100);

void WaitForTurn(const CodeTable& table, uint32_t ticket) {
  uint32_t serving = shared::Load(table, kWriterServingOffset);
  const auto start = Clock::now();
  auto lastMove = start;
  while (static_cast<int32_t>(ticket - serving) > 0) {
    if (Clock::now() - start < kYieldingWait) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(kSleepBetweenLooks);
    }
    const uint32_t seen = shared::Load(table, kWriterServingOffset);
    if (seen != serving) {
      serving = seen;
      lastMove = Clock::now();
    } else if (Clock::now() - lastMove > kQueueStall) {
      return;
    }
  }
}

}  // namespace

TableWriteLock::TableWriteLock(CodeTable& table) : table_(table) {
  if (table_.lockDepth++ > 0) return;
  counted_ = true;
  if (!table_.IsMapped() || table_.path.empty()) return;
  if (!table_.writerLock) {
    table_.writerLock = std::make_unique<platform::CrossProcessLock>(table_.path);
  }
  table_.ticket = shared::FetchIncrement(table_, kWriterTicketOffset);
  table_.queued = true;
  WaitForTurn(table_, table_.ticket);
  table_.writerLock->Lock();
}

TableWriteLock::~TableWriteLock() {
  --table_.lockDepth;
  if (!counted_) return;
  if (table_.writerLock) table_.writerLock->Unlock();
  // The next ticket's turn; a later one may have gone ahead already after a stall.
  if (table_.queued) shared::Advance(table_, kWriterServingOffset, table_.ticket + 1);
  table_.queued = false;
}

TableChange::TableChange(CodeTable& table) : lock_(table), table_(table) {
  if (table_.changeDepth++ > 0) return;
  // Odd from here to the end of the change. A counter left odd by a writer that died in a change
  // goes on to the next odd value.
  const uint32_t counter = ChangeCounter(table_);
  shared::Store(table_, kChangeCounterOffset, counter + ((counter & 1) ? 2 : 1),
                std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

TableChange::~TableChange() {
  if (--table_.changeDepth > 0) return;
  // Whatever the change was, kept indexes and results over the table are out of date.
  BumpChangeStamps(table_, StampKind::Layout);
  const uint32_t counter = ChangeCounter(table_);
  shared::Store(table_, kChangeCounterOffset, counter + 1, std::memory_order_release);
  // Our own view took part in every step of the change.
  table_.seenChanges = counter + 1;
}

std::optional<Store> OpenStore(const platform::Path& dataFolder) {
  Store store;
  store.config = OpenTable(dataFolder / "config.ksc", TableFrame::RawFile);
  if (!store.config) return std::nullopt;
  store.main = OpenTable(dataFolder / "main.kmg");
  if (!store.main) {
    CloseStore(store);
    return std::nullopt;
  }
  store.engl = OpenTable(dataFolder / "engl.kmg");
  store.temp = OpenTable(dataFolder / "temp.kmg");
  store.danzi = OpenTable(dataFolder / "danzi.kmi");
  store.sysl = OpenTable(dataFolder / "sysl.kmg");
  store.traditional = OpenTable(dataFolder / "traditional.kms");
  store.simplified = OpenTable(dataFolder / "simplified.kms");
  store.dict = OpenTable(dataFolder / "dict.kms");
  return store;
}

void CloseStore(Store& store) {
  for (auto* table : {&store.config, &store.main, &store.engl, &store.temp, &store.danzi,
                      &store.sysl, &store.traditional, &store.simplified, &store.dict}) {
    if (*table) CloseTable(**table);
    table->reset();
  }
}

}  // namespace kal::store
