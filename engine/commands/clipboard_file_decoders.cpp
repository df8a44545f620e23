/*
 * Keeps the two installed decoders in atomics, so installing and reading may happen on different
 * threads. Before installation the getters return null, which callers must check.
 */
#include "engine/commands/clipboard_file_decoders.h"

#include <atomic>

namespace kal::engine {

namespace {
std::atomic<PngDecoder> pngDecoder{nullptr};
std::atomic<settings::AnsiDecoder> ansiDecoder{nullptr};
}  // namespace

void SetPngDecoder(PngDecoder decoder) { pngDecoder.store(decoder); }
PngDecoder InstalledPngDecoder() { return pngDecoder.load(); }

void SetAnsiDecoder(settings::AnsiDecoder decoder) { ansiDecoder.store(decoder); }
settings::AnsiDecoder InstalledAnsiDecoder() { return ansiDecoder.load(); }

}  // namespace kal::engine
