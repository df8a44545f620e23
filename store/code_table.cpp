#include "store/code_table.h"

#include <limits>
#include <utility>

#include "store/table_layout.h"

namespace kal::store {

namespace {

// Offsets in the files are u32: a larger file cannot be addressed by its own offset table.
constexpr size_t kMaxTableSize = std::numeric_limits<uint32_t>::max();
// The private copy carries two zero bytes behind the file's contents.
constexpr size_t kCopyPadding = 2;

void MakeEmpty(CodeTable& table) {
  table.file.Close();
  table.copy.clear();
  table.copy.shrink_to_fit();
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

void CloseTable(CodeTable& table) { MakeEmpty(table); }

size_t GrowTable(CodeTable& table, size_t newSize) {
  if (!table.IsMapped() || newSize > kMaxTableSize || !table.file.Grow(newSize)) {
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
  MakeEmpty(table);
  if (!MapPath(table) || !FrameAcceptable(table)) {
    MakeEmpty(table);
    return false;
  }
  return true;
}

TableWriteLock::TableWriteLock(CodeTable& table) : table_(table) {
  if (table_.lockDepth++ > 0) return;
  counted_ = true;
  if (!table_.IsMapped() || table_.path.empty()) return;
  if (!table_.writerLock) {
    table_.writerLock = std::make_unique<platform::CrossProcessLock>(table_.path);
  }
  table_.writerLock->Lock();
}

TableWriteLock::~TableWriteLock() {
  --table_.lockDepth;
  if (counted_ && table_.writerLock) table_.writerLock->Unlock();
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
