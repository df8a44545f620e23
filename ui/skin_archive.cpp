// ZIP images read through minizip with a memory stream, so neither the package file nor the
// built-in resource ever needs a temporary file.
#include <minizip/unzip.h>

#include <cstring>

#include "ui/skin.h"
#include "ui/skin_parts.h"

namespace kal::ui::parts {

namespace {

// Enough for every name we recognise and then some; the central directory is trusted for
// nothing else.
constexpr size_t kMaxEntries = 4096;
constexpr size_t kReadChunk = 16 * 1024;

// A view of the archive bytes that the callbacks below share through minizip's opaque pointer. It
// owns nothing, so the bytes must outlive the unzip handle. pos never exceeds size, because reads
// are clipped and seeks past the end are refused; the subtraction in ReadMemory depends on that.
struct MemoryStream {
  const uint8_t* data;
  uint64_t size;
  uint64_t pos;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return opaque;
}

// A read near the end is shortened, not failed: with size 100 and pos 90, a request for 30 copies
// 10 and leaves pos at 100. The next read returns 0.
uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buf, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  const uint64_t left = s->size - s->pos;
  const uLong n = static_cast<uLong>(size < left ? size : left);
  if (n > 0) std::memcpy(buf, s->data + s->pos, n);
  s->pos += n;
  return n;
}

uLong ZCALLBACK WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) {
  return static_cast<MemoryStream*>(stream)->pos;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->pos;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->size;
  // Tested without first adding offset to base, so a huge offset cannot wrap round. With size 100
  // and pos 40, offset 60 passes since 40 > 40 is false, and 61 fails since 40 > 39.
  if (offset > s->size || base > s->size - offset) return -1;
  s->pos = base + offset;
  return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf) { return 0; }
int ZCALLBACK NoError(voidpf, voidpf) { return 0; }

// Closes the archive on every return path of ReadZipMembers. It is declared there after the stream
// and the callback table, so it is destroyed before them.
struct UnzipHandle {
  unzFile file = nullptr;
  ~UnzipHandle() {
    if (file != nullptr) unzClose(file);
  }
};

// Reads the current member, at most `cap` bytes; TooLarge when it holds more. `scratch` is one
// chunk buffer shared by all members, so a member costs only its own size.
ZipStatus ReadCurrent(unzFile file, size_t cap, uint64_t claimed, std::vector<uint8_t>* scratch,
                      std::vector<uint8_t>* out) {
  if (unzOpenCurrentFile(file) != UNZ_OK) return ZipStatus::Bad;
  ZipStatus status = ZipStatus::Ok;
  out->clear();
  // The claimed size comes from the archive, so it only sizes the reservation, and never beyond
  // cap. The limit itself is checked against the bytes really unpacked.
  out->reserve(static_cast<size_t>(claimed < cap ? claimed : cap));
  for (;;) {
    const int got =
        unzReadCurrentFile(file, scratch->data(), static_cast<unsigned>(scratch->size()));
    if (got < 0) {
      status = ZipStatus::Bad;
      break;
    }
    if (got == 0) break;
    // out never holds more than cap here, so the subtraction cannot wrap. A member of exactly cap
    // bytes passes.
    if (static_cast<size_t>(got) > cap - out->size()) {
      status = ZipStatus::TooLarge;
      break;
    }
    out->insert(out->end(), scratch->begin(), scratch->begin() + got);
  }
  // A CRC mismatch shows only when the member is closed after being read whole.
  const int closed = unzCloseCurrentFile(file);
  if (status == ZipStatus::Ok && closed != UNZ_OK) status = ZipStatus::Bad;
  return status;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Collects the members that recognise accepts, in archive order, and stops at the first failure.
// Members read before it stay in out, so callers must go by the status.
ZipStatus ReadZipMembers(std::span<const uint8_t> archive, MemberRecogniser recognise,
                         size_t maxTotal, std::vector<ZipMember>* out) {
  out->clear();
  MemoryStream stream{archive.data(), archive.size(), 0};
  zlib_filefunc64_def io{};
  io.zopen64_file = &OpenMemory;
  io.zread_file = &ReadMemory;
  io.zwrite_file = &WriteNothing;
  io.ztell64_file = &TellMemory;
  io.zseek64_file = &SeekMemory;
  io.zclose_file = &CloseMemory;
  io.zerror_file = &NoError;
  io.opaque = &stream;

  UnzipHandle zip;
  zip.file = unzOpen2_64("memory", &io);
  if (zip.file == nullptr) return ZipStatus::Bad;

  std::vector<bool> seen;
  std::vector<uint8_t> scratch(kReadChunk);
  size_t total = 0;
  int step = unzGoToFirstFile(zip.file);
  // Entries past kMaxEntries are left unread without an error, because step is still UNZ_OK when
  // the loop ends.
  for (size_t entries = 0; step == UNZ_OK && entries < kMaxEntries; ++entries) {
    unz_file_info64 info{};
    char name[kMaxMemberNameBytes + 2] = {};
    if (unzGetCurrentFileInfo64(zip.file, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      return ZipStatus::Bad;
    }
    const bool encrypted = (info.flag & 1) != 0;
    // The length test must come before the view is built, since the name buffer has room for only
    // that many bytes. Longer names and encrypted members get the default rule.
    const MemberRule rule = info.size_filename <= kMaxMemberNameBytes && !encrypted
                                ? recognise(std::string_view(name, info.size_filename))
                                : MemberRule{};
    if (rule.id >= 0) {
      if (seen.size() <= static_cast<size_t>(rule.id))
        seen.resize(static_cast<size_t>(rule.id) + 1);
      // The first member with an id wins, and later ones with the same id are passed over without
      // being unpacked.
      if (!seen[static_cast<size_t>(rule.id)]) {
        seen[static_cast<size_t>(rule.id)] = true;
        if (info.uncompressed_size > rule.maxBytes) return ZipStatus::TooLarge;
        ZipMember member;
        member.id = rule.id;
        const ZipStatus read =
            ReadCurrent(zip.file, rule.maxBytes, info.uncompressed_size, &scratch, &member.bytes);
        if (read != ZipStatus::Ok) return read;
        total += member.bytes.size();
        if (total > maxTotal) return ZipStatus::TooLarge;
        out->push_back(std::move(member));
      }
    }
    step = unzGoToNextFile(zip.file);
  }
  if (step != UNZ_OK && step != UNZ_END_OF_LIST_OF_FILE) return ZipStatus::Bad;
  return ZipStatus::Ok;
}

}  // namespace kal::ui::parts
