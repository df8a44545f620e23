// One code-table file opened for in-place use: a shared read/write mapping of the whole file, or
// a private in-memory copy when the file cannot be mapped. Every process maps the same files and
// sees the others' writes; a process whose file was grown by another one keeps its shorter view
// until RefreshTable.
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

  // Writers of one file serialise on this (made on first use, so readers never create it).
  std::unique_ptr<platform::CrossProcessLock> writerLock;
  int lockDepth = 0;  // TableWriteLock nests inside one table object

  bool IsMapped() const { return file.IsOpen(); }
  bool IsEmpty() const { return view == nullptr || size == 0; }
};

// Maps the file (existing files only). Falls back to a private copy when mapping fails; nothing
// when the file cannot be read either, or when its header cannot be that of a code table (for
// TableFrame::CodeTable: shorter than the prefix table, or a count the file cannot hold).
std::unique_ptr<CodeTable> OpenTable(const platform::Path& path,
                                     TableFrame frame = TableFrame::CodeTable);

// A private-copy table over the given bytes (tests, the builder, the fuzzer). Same checks as
// OpenTable.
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

// Holds the cross-process writer lock of a table for a scope. Nests: only the outermost holder
// takes and releases the lock. Private copies and empty tables have no lock. When the lock object
// cannot be made (no lock file possible) the change goes ahead unserialised, as before locks.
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
