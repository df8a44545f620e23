// A small ZIP writer (no ZIP64, no encryption) for the skin generator and tests.
#include <zlib.h>

#include "ui/skin.h"

namespace kal::ui {

namespace {

// Compresses in one call, which works because deflateBound sizes the output for the worst case.
// The negative window bits leave out the zlib header and trailer, as ZIP expects. An empty result
// means failure, since even empty input deflates to a few bytes.
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return {};
  return out;
}

// 1 January 2020, 00:00: a fixed stamp keeps generated packages byte-for-byte reproducible.
constexpr uint32_t kDosTime = 0;
// Years since 1980, month and day packed into 16 bits: 40 << 9 is 20480, plus 32 for January and 1
// for the day, gives 20513.
constexpr uint32_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

}  // namespace

// Builds the archive in one pass: each entry's header and data go straight to `out`, while its
// directory record collects in `central`, which is appended after the last entry.
std::vector<uint8_t> WriteZip(std::span<const ZipEntry> entries) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> central;
  for (const auto& e : entries) {
    std::vector<uint8_t> packed;
    bool deflated = e.deflate;
    if (deflated) {
      packed = RawDeflate(e.bytes);
      // If compression fails, the entry is stored plain; `deflated` also picks the method field,
      // so header and body stay in step.
      if (packed.empty() && !e.bytes.empty()) deflated = false;
    }
    const std::vector<uint8_t>& body = deflated ? packed : e.bytes;
    // Taken over the uncompressed bytes whatever the method, because readers check it after
    // inflating.
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, e.bytes.data(), static_cast<uInt>(e.bytes.size())));
    // Replaces only the declared uncompressed size, in both headers; the data, its CRC and the
    // packed size stay real, so an entry can claim a size it does not have.
    const uint32_t size = e.claimedSize.value_or(static_cast<uint32_t>(e.bytes.size()));
    // Has to be read before the local header is appended: the directory record points back to that
    // header's first byte.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t method = deflated ? 8 : 0;
    const uint32_t utf8Flag = 1u << 11;

    PutLittleEndian32(out, 0x04034b50);
    PutLittleEndian16(out, 20);
    PutLittleEndian16(out, utf8Flag);
    PutLittleEndian16(out, method);
    PutLittleEndian16(out, kDosTime);
    PutLittleEndian16(out, kDosDate);
    PutLittleEndian32(out, crc);
    PutLittleEndian32(out, static_cast<uint32_t>(body.size()));
    PutLittleEndian32(out, size);
    PutLittleEndian16(out, static_cast<uint32_t>(e.name.size()));
    PutLittleEndian16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), body.begin(), body.end());

    // Repeats the local header's values for the same entry; both are written from the same
    // variables so that they agree.
    PutLittleEndian32(central, 0x02014b50);
    PutLittleEndian16(central, 20);
    PutLittleEndian16(central, 20);
    PutLittleEndian16(central, utf8Flag);
    PutLittleEndian16(central, method);
    PutLittleEndian16(central, kDosTime);
    PutLittleEndian16(central, kDosDate);
    PutLittleEndian32(central, crc);
    PutLittleEndian32(central, static_cast<uint32_t>(body.size()));
    PutLittleEndian32(central, size);
    PutLittleEndian16(central, static_cast<uint32_t>(e.name.size()));
    PutLittleEndian16(central, 0);
    PutLittleEndian16(central, 0);
    PutLittleEndian16(central, 0);
    PutLittleEndian16(central, 0);
    PutLittleEndian32(central, 0);
    PutLittleEndian32(central, offset);
    central.insert(central.end(), e.name.begin(), e.name.end());
  }
  // Read before the insert below, while out.size() is still the place where the directory will
  // begin.
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  PutLittleEndian32(out, 0x06054b50);
  PutLittleEndian16(out, 0);
  PutLittleEndian16(out, 0);
  // The entry count appears twice, for this disk and for the whole archive, which are the same in
  // a single-part file.
  PutLittleEndian16(out, static_cast<uint32_t>(entries.size()));
  PutLittleEndian16(out, static_cast<uint32_t>(entries.size()));
  PutLittleEndian32(out, static_cast<uint32_t>(central.size()));
  PutLittleEndian32(out, centralOffset);
  PutLittleEndian16(out, 0);
  return out;
}

// Keeps the low 16 bits only, low byte first: 0x1234 is written as 34 12.
void PutLittleEndian16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so the signature 0x04034b50 comes out as the bytes 50 4b 03 04, which begin with
// "PK".
void PutLittleEndian32(std::vector<uint8_t>& out, uint32_t v) {
  PutLittleEndian16(out, v & 0xFFFF);
  PutLittleEndian16(out, v >> 16);
}

}  // namespace kal::ui
