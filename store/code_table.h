// One code-table file opened for in-place use: a shared read/write mapping of the whole file, or
// a private in-memory copy when the file cannot be mapped. Every process maps the same files and
// sees the others' writes; a process whose file was grown by another one keeps its shorter view
// until RefreshTable, or until a consistent read (store/consistent_read.h) catches up with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/lock.h"
#include "platform/mapped_file.h"

namespace kal::store {

// What OpenTable checks before it accepts a file.
enum class TableFrame {
  CodeTable,  // header, prefix table and offset table must fit (every .kmg/.kmi/.kms file)
  RawFile,    // any non-empty file (config.ksc is opened the same way)
};

struct CodeTable {
  platform::Path path;        // kept for reopening; empty for tables made from bytes
  platform::MappedFile file;  // open while the table is mapped
  std::vector<uint8_t> copy;  // the private copy (file size + 2 zero bytes) when not mapped
  uint8_t* view = nullptr;    // start of the mapping or of the copy; null when empty
  size_t size = 0;            // bytes readable through view
  TableFrame frame = TableFrame::CodeTable;

  // Views replaced by a remap stay mapped: candidates and entries handed out before still point
  // into them. Only the newest few are kept (kKeptViews); CloseTable releases them all.
  std::vector<platform::MappedFile> retired;
  // The change counter (header word at 136) when this view last caught up with the file;
  // nothing right after a mapping, whose counter could be newer than the size it mapped.
  std::optional<uint32_t> seenChanges;
  // An odd counter that stayed odd longer than a reader waits (its writer died in the change):
  // readers do not wait for it again.
  std::optional<uint32_t> abandonedChange;

  // Writers of one file serialise on this (made on first use, so readers never create it).
  std::unique_ptr<platform::CrossProcessLock> writerLock;
  int lockDepth = 0;    // TableWriteLock nests inside one table object
  int changeDepth = 0;  // TableChange nests too
  uint32_t ticket = 0;  // our place in the writers' queue while the outermost lock is held
  bool queued = false;

  bool IsMapped() const { return file.IsOpen(); }
  bool IsEmpty() const { return view == nullptr || size == 0; }
};

// Maps the file (existing files only). Falls back to a private copy when mapping fails; nothing
// when the file cannot be read either, or when its header cannot be that of a code table (for
// TableFrame::CodeTable: shorter than the prefix table, or a count the file cannot hold).
std::unique_ptr<CodeTable> OpenTable(const platform::Path& path,
                                     TableFrame frame = TableFrame::CodeTable);

// A private-copy table over the given bytes (tests, the builder, the fuzzer). Same checks as
// OpenTable. The copy is the bytes and kPrivateCopyPadding zero bytes: bytes with that much
// spare capacity are taken without being copied again.
inline constexpr size_t kPrivateCopyPadding = 2;
std::unique_ptr<CodeTable> OpenTableFromBytes(std::vector<uint8_t> bytes,
                                              TableFrame frame = TableFrame::CodeTable);

// Flushes and unmaps (or frees the copy); the table is empty afterwards. Safe to call twice.
void CloseTable(CodeTable& table);

// Extends the file to newSize (new bytes zero) and maps it again. Returns the new size, or 0 when
// the table could not be remapped (or is a private copy); the table is then left empty.
size_t GrowTable(CodeTable& table, size_t newSize);

// Remaps when the file's size on disk differs from this view (another process grew it). Returns
// false when the reopen failed; the table is then empty.
bool RefreshTable(CodeTable& table);

// Number of replaced views a table keeps mapped. A table grows by a large step at a time (see
// AppendEntry), so a record pointer would have to outlive two growths between two keys to be
// lost; more kept views would cost address space in every context of a 32-bit process.
inline constexpr size_t kKeptViews = 2;

// The cheap check before a search: when the change counter moved since this view last looked,
// the file size is compared and the table remapped when it grew (the old view is kept, see
// CodeTable::retired). False when the remap failed; the table is then empty.
bool CatchUp(CodeTable& table);

// The change counter of the table (header word at 136); 0 when the header is not in view.
uint32_t ChangeCounter(const CodeTable& table);

// Holds the cross-process writer lock of a table for a scope. Nests: only the outermost holder
// takes and releases the lock. Private copies and empty tables have no lock. When the lock object
// cannot be made (no lock file possible) the change goes ahead unserialised, as before locks.
// Writers take their turns in arrival order (a ticket queue in the header), so that no writer
// waits behind a neighbour that releases and takes the lock again at once.
class TableWriteLock {
 public:
  explicit TableWriteLock(CodeTable& table);
  ~TableWriteLock();
  TableWriteLock(const TableWriteLock&) = delete;
  TableWriteLock& operator=(const TableWriteLock&) = delete;

 private:
  CodeTable& table_;
  bool counted_ = false;
};

// A change that readers can see (records moved, offsets, count or prefix table rewritten), under
// the writer lock, which it takes. The change counter is odd from the start of the outermost
// change to its end, so that a reader that overlapped it retries (store/consistent_read.h).
// Searches the writer makes for itself need no TableChange, only the lock.
class TableChange {
 public:
  explicit TableChange(CodeTable& table);
  ~TableChange();
  TableChange(const TableChange&) = delete;
  TableChange& operator=(const TableChange&) = delete;

 private:
  TableWriteLock lock_;
  CodeTable& table_;
};

// The tables of one engine instance; absent optional files stay null.
struct Store {
  std::unique_ptr<CodeTable> config;       // config.ksc (RawFile)
  std::unique_ptr<CodeTable> main;         // main.kmg
  std::unique_ptr<CodeTable> engl;         // engl.kmg
  std::unique_ptr<CodeTable> temp;         // temp.kmg
  std::unique_ptr<CodeTable> danzi;        // danzi.kmi
  std::unique_ptr<CodeTable> sysl;         // sysl.kmg
  std::unique_ptr<CodeTable> traditional;  // traditional.kms
  std::unique_ptr<CodeTable> simplified;   // simplified.kms
  std::unique_ptr<CodeTable> dict;         // dict.kms
};

// Opens config.ksc, main.kmg, engl.kmg, temp.kmg, danzi.kmi, sysl.kmg, traditional.kms,
// simplified.kms, dict.kms from the data folder, in that order. Nothing unless config.ksc and
// main.kmg both open. The caller still checks the signature of main.kmg (HasImeSignature).
std::optional<Store> OpenStore(const platform::Path& dataFolder);

// Closes every table of the store.
void CloseStore(Store& store);

}  // namespace kal::store
