// PNG images of a skin, decoded from memory with libpng into top-down BGRA.
//
// libpng reports errors by longjmp: the functions holding a setjmp keep only trivially
// destructible locals created after it, and every buffer they fill is owned by the caller.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "ui/skin.h"

namespace kal::ui {

namespace {

// libpng keeps each chunk it buffers (text, ICC profiles) below this.
constexpr png_alloc_size_t kMaxChunkBytes = 1024 * 1024;

// pos starts at 0 and advances only after ReadFromMemory has checked the length, so it stays at or
// below size and size - pos cannot wrap.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Compares with what is left instead of adding to pos, so a huge length cannot overflow the
  // test. png_error does not return: it ends in OnError, so the memcpy is never reached.
  if (length > reader->size - reader->pos) png_error(png, "truncated");
  std::memcpy(out, reader->data + reader->pos, length);
  reader->pos += length;
}

// libpng requires its error handler not to return. The jump lands in the setjmp of DecodeInto or
// EncodeInto, whichever is running.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// The decode proper; `pixels` and `rows` are the caller's, so nothing here needs a destructor.
PngStatus DecodeInto(png_structp png, png_infop info, MemoryReader* reader, SkinImage* out,
                     std::vector<png_bytep>* rows) {
  // Has to precede the calls that can raise an error. Any libpng failure further down resumes here
  // and is reported as NotPng.
  if (setjmp(png_jmpbuf(png))) return PngStatus::NotPng;
  png_set_read_fn(png, reader, &ReadFromMemory);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  // Reads up to the start of the image data, so depth and dimensions can be refused before any
  // pixel memory is allocated.
  png_read_info(png, info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colorType = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  if (depth > 8) return PngStatus::SixteenBit;
  // Tested while still unsigned, before the casts to int below; the product is taken in size_t so
  // it is not cut to 32 bits.
  if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxImageSide) ||
      height > static_cast<png_uint_32>(kMaxImageSide) ||
      static_cast<size_t>(width) * height > kMaxImagePixels) {
    return PngStatus::TooLarge;
  }

  // From here to png_read_update_info, transforms are requested that bring each accepted colour
  // type to four bytes per pixel: palette and grey become RGB, and the fourth byte is either real
  // alpha or filler.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Palette, grey and RGB images can carry transparency in a tRNS chunk without an alpha bit in
  // the colour type; this turns it into a real alpha channel, so the filler must then be left out.
  if (hasTrns) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  // No alpha channel anywhere: alpha 0, which the windows read as "opaque, no alpha".
  if (!hasTrns && (colorType & PNG_COLOR_MASK_ALPHA) == 0) {
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  }
  png_set_bgr(png);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  // Applies the requests to info; only after this does png_get_rowbytes describe the converted
  // rows instead of the stored ones.
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  // libpng writes this many bytes through each row pointer, so a mismatch would overrun the rows.
  // A width of 10 has to give 40.
  if (png_get_rowbytes(png, info) != stride) return PngStatus::NotPng;

  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->pixels.assign(stride * height, 0);
  rows->resize(height);
  // The pointers go into out->pixels, so they are taken after assign and the vector must not be
  // resized until png_read_image is done.
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = out->pixels.data() + stride * y;
  png_read_image(png, rows->data());
  // Reads on to the end chunk, so an image whose tail is cut off or damaged is refused even though
  // its pixels are complete.
  png_read_end(png, nullptr);
  return PngStatus::Ok;
}

struct WriteBuffer {
  std::vector<uint8_t>* bytes;
};

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<WriteBuffer*>(png_get_io_ptr(png));
  out->bytes->insert(out->bytes->end(), data, data + length);
}
// There is nothing to flush, but a null callback would make libpng use its default, which treats
// the io pointer as a FILE*.
void FlushNothing(png_structp) {}

// `rows` must already point at the image lines. On false, part of the file may be in the buffer;
// EncodePng throws it away.
bool EncodeInto(png_structp png, png_infop info, const SkinImage& image, WriteBuffer* buffer,
                std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, buffer, &WriteToMemory, &FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  // The rows hold BGRA while PNG stores RGBA, so libpng swaps the bytes as it writes each row.
  png_set_bgr(png);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

const char* PngStatusText(PngStatus status) {
  switch (status) {
    case PngStatus::Ok:
      return "ok";
    case PngStatus::NotPng:
      return "not a readable PNG image";
    case PngStatus::SixteenBit:
      return "16 bits per channel are not supported";
    case PngStatus::TooLarge:
      return "image dimensions beyond the limit";
  }
  return "unknown";
}

// Owns everything DecodeInto uses, since a longjmp out of libpng runs no destructors there. `out`
// is reset first and again on failure, so it holds pixels only when the result is Ok.
PngStatus DecodePng(std::span<const uint8_t> bytes, SkinImage* out) {
  *out = SkinImage{};
  // The size test keeps png_sig_cmp inside the span. The reader still starts at 0 because libpng
  // checks the signature itself.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return PngStatus::NotPng;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
  if (png == nullptr) return PngStatus::NotPng;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return PngStatus::NotPng;
  }
  MemoryReader reader{bytes.data(), bytes.size(), 0};
  std::vector<png_bytep> rows;
  const PngStatus status = DecodeInto(png, info, &reader, out, &rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (status != PngStatus::Ok) *out = SkinImage{};
  return status;
}

// An empty vector means failure: bad dimensions, a pixel count that does not match them, or a
// libpng error.
std::vector<uint8_t> EncodePng(const SkinImage& image) {
  std::vector<uint8_t> bytes;
  if (image.Empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    return bytes;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
  if (png == nullptr) return bytes;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return bytes;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  const size_t stride = static_cast<size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) {
    // The cast only satisfies libpng's signature: rows are copied to its own buffer before the
    // byte swap, so the image stays unchanged.
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.pixels.data() + stride * y);
  }
  WriteBuffer buffer{&bytes};
  if (!EncodeInto(png, info, image, &buffer, &rows)) bytes.clear();
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace kal::ui
