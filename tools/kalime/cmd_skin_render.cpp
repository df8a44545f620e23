// kalime skin render: the candidate window of a skin for a given code and page, drawn through
// the same portable layer as the module with FreeType text, as PNG; --layout prints the
// window size and every item's rectangle as JSON.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "tabletools/gbk.h"
#include "tools/kalime/commands.h"
#include "tools/kalime/json_out.h"
#include "ui/candidate_window/candidate_window.h"
#include "ui/candidate_window/posix/freetype_painter.h"
#include "ui/skin.h"

namespace {

namespace ui = kal::ui;
using kal::platform::Utf8ToUtf16;

constexpr const char* kUsage =
    "usage: kalime skin render FILE.col OUT.png [--code TEXT] [--cursor N]\n"
    "         [--candidates WORD[:HINT],...] [--page N] [--page-size N] [--selection N]\n"
    "         [--arrangement 横排|竖排|左起纵向] [--style "
    "IME|TSF-嵌入编码|TSF-嵌入首选|TSF-传统样式]\n"
    "         [--tsf] [--rtl] [--no-labels] [--no-hints] [--no-buttons] [--letters]\n"
    "         [--full-width] [--english-punctuation] [--hover N] [--font FILE]\n"
    "         [--code-font FILE] [--layout]\n";

// Empty parts are kept, so positions stay meaningful: "a,,b" gives three parts, "a," gives two and
// an empty text gives one empty part.
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  // Equality is allowed so that a separator at the very end still produces its empty last part.
  while (start <= text.size()) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::u16string::npos ? end : end - start));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return parts;
}

// The whole text must be a decimal number from low to high, both included. "12x" fails because
// parsing stops at the x, and an empty text because nothing was parsed. strtol limits huge values
// to the range of long, and the range test then refuses them. On failure out keeps its old value.
bool ParseNumber(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

std::string RectJson(const ui::WindowItem& item) {
  kal::tools::JsonObject o;
  o.Number("x", item.x).Number("y", item.y).Number("width", item.width);
  o.Number("height", item.height).Number("state", item.state);
  if (!item.text.empty()) o.String("text", item.text);
  return o.Finish();
}

// Lists only what is shown. A slot without a word is skipped but the others keep their numbers, so
// a reader must go by "slot" and not by the position in the array.
std::string LayoutJson(const ui::CandidateWindowLayout& l) {
  kal::tools::JsonObject out;
  out.Number("width", l.width).Number("height", l.height);
  out.Bool("merged", l.merged).Number("layout", l.kind);
  if (l.code.Shown()) out.Raw("code", RectJson(l.code));
  std::string slots = "[";
  for (int i = 0; i < ui::kCandidateSlots; ++i) {
    const ui::SlotItems& s = l.slots[i];
    if (!s.word.Shown()) continue;
    kal::tools::JsonObject slot;
    slot.Number("slot", i + 1);
    if (s.label.Shown()) slot.Raw("label", RectJson(s.label));
    slot.Raw("word", RectJson(s.word));
    if (s.hint.Shown()) slot.Raw("hint", RectJson(s.hint));
    // These are edges in the order left, top, right, bottom, unlike the x, y, width and height of
    // the items.
    const ui::SkinRect& h = l.highlight[i];
    slot.Raw("highlight", "[" + std::to_string(h.left) + "," + std::to_string(h.top) + "," +
                              std::to_string(h.right) + "," + std::to_string(h.bottom) + "]");
    if (slots.size() > 1) slots += ",";
    slots += slot.Finish();
  }
  out.Raw("slots", slots + "]");
  std::string buttons = "[";
  for (const ui::ButtonItem& b : l.buttons) {
    if (!b.item.Shown()) continue;
    kal::tools::JsonObject button;
    button.Number("id", b.item.id).Raw("rect", RectJson(b.item));
    if (buttons.size() > 1) buttons += ",";
    buttons += button.Finish();
  }
  out.Raw("buttons", buttons + "]");
  return out.Finish();
}

// The composed image is premultiplied; PNG holds straight alpha.
ui::SkinImage Unpremultiplied(const std::vector<uint8_t>& pixels, int width, int height) {
  ui::SkinImage image;
  image.width = width;
  image.height = height;
  image.pixels = pixels;
  // Four bytes per pixel with alpha last; alpha itself stays as it is.
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    for (int c = 0; c < 3; ++c) {
      // Divides by alpha with rounding: a value of 64 under alpha 128 gives (64 * 255 + 64) / 128
      // = 128. Alpha 0 gives 0 and avoids the division; a colour greater than its alpha would
      // exceed 255 and is limited below.
      const unsigned v = a ? (image.pixels[i + c] * 255 + a / 2) / a : 0;
      image.pixels[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  return image;
}

// Collects the options, cuts the requested page out of the candidates, loads the skin, lays the
// window out and only then draws and encodes it. Wrong usage returns 2 and every later failure 1.
int RunRender(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  ui::CandidateWindowInput in;
  ui::ItemMarks marks;
  std::string font = ui::kDefaultCjkFontFile;
  std::string codeFont;
  std::vector<std::u16string> candidates;
  // Counted from 0, while the slots of --hover and of the layout JSON count from 1.
  int page = 0;
  int pageSize = 5;
  bool layoutJson = false;
  bool cursorGiven = false;
  // The first two arguments are the skin and the output file, so options start at 3.
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    // An option that lacks its value matches no branch and is reported as bad by the last else.
    const bool hasValue = i + 1 < argc;
    // Advances i, so a branch may call it only once and only after checking hasValue.
    auto value = [&] { return Utf8ToUtf16(argv[++i]); };
    bool ok = true;
    if (option == "--code" && hasValue) {
      in.state.composition = value();
    } else if (option == "--cursor" && hasValue) {
      ok = ParseNumber(argv[++i], 0, 128, &in.state.compositionCursor);
      cursorGiven = true;
    } else if (option == "--candidates" && hasValue) {
      candidates = Split(value(), u',');
    } else if (option == "--page" && hasValue) {
      ok = ParseNumber(argv[++i], 0, 3000, &page);
    } else if (option == "--page-size" && hasValue) {
      ok = ParseNumber(argv[++i], 1, 10, &pageSize);
    } else if (option == "--selection" && hasValue) {
      ok = ParseNumber(argv[++i], 0, 9, &in.state.selection);
    } else if (option == "--hover" && hasValue) {
      int slot = 0;
      ok = ParseNumber(argv[++i], 1, 10, &slot);
      // The option counts slots from 1, so 3 becomes kFirstSlotId + 2. A number that does not
      // parse leaves ok false, and the command ends before the mark is used.
      marks.hover = ui::kFirstSlotId + slot - 1;
    } else if (option == "--arrangement" && hasValue) {
      const std::u16string v = value();
      if (v == u"横排") {
        in.settings.arrangement = ui::Arrangement::Horizontal;
      } else if (v == u"竖排") {
        in.settings.arrangement = ui::Arrangement::VerticalRows;
      } else if (v == u"左起纵向") {
        in.settings.arrangement = ui::Arrangement::VerticalColumns;
      } else {
        ok = false;
      }
    } else if (option == "--style" && hasValue) {
      const std::u16string v = value();
      // Both spellings select the same style.
      if (v == u"IME" || v == u"IME-传统样式") {
        in.settings.style = ui::CompositionStyle::Ime;
      } else if (v == u"TSF-嵌入编码") {
        in.settings.style = ui::CompositionStyle::TsfCode;
      } else if (v == u"TSF-嵌入首选") {
        in.settings.style = ui::CompositionStyle::TsfFirst;
      } else if (v == u"TSF-传统样式") {
        in.settings.style = ui::CompositionStyle::TsfClassic;
      } else {
        ok = false;
      }
    } else if (option == "--tsf") {
      in.state.tsf = true;
    } else if (option == "--rtl") {
      in.settings.rightToLeft = true;
    } else if (option == "--no-labels") {
      in.settings.showLabels = false;
    } else if (option == "--no-hints") {
      in.settings.showHints = false;
    } else if (option == "--no-buttons") {
      in.settings.showButtons = false;
    } else if (option == "--letters") {
      in.state.selectByLetters = true;
    } else if (option == "--full-width") {
      in.state.fullWidth = true;
    } else if (option == "--english-punctuation") {
      in.state.englishPunctuation = true;
    } else if (option == "--font" && hasValue) {
      font = argv[++i];
    } else if (option == "--code-font" && hasValue) {
      codeFont = argv[++i];
    } else if (option == "--layout") {
      layoutJson = true;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "kalime skin render: bad option %s\n", option.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // Done after the loop because --cursor may come before --code. Without --cursor the caret goes
  // to the end; a larger value is cut back, so 9 with a code of four units becomes 4.
  if (!cursorGiven) in.state.compositionCursor = static_cast<int>(in.state.composition.size());
  in.state.compositionCursor =
      std::min(in.state.compositionCursor, static_cast<int>(in.state.composition.size()));

  // Keeps the count within int; with the limits on --page and --page-size, first is at most 30000.
  const int count = static_cast<int>(std::min<size_t>(candidates.size(), 3000));
  const int first = page * pageSize;
  in.state.candidateCount = count;
  // With 12 candidates and a page size of 5, page 2 starts at 10 and holds min(5, 2) = 2, and 10 +
  // 5 >= 12 makes it the last. Page 3 would give 12 - 15 = -3, which becomes an empty page. The
  // page size limit keeps this at 10 slots or fewer.
  in.state.onPage = std::max(0, std::min(pageSize, count - first));
  in.state.firstPage = page == 0;
  in.state.lastPage = first + pageSize >= count;
  for (int i = 0; i < in.state.onPage; ++i) {
    const std::u16string& c = candidates[static_cast<size_t>(first + i)];
    const size_t colon = c.find(u':');
    // The first colon separates word and hint, so "a:b:c" gives the word "a" and the hint "b:c".
    // Without a colon the count is npos and the whole part is the word.
    in.state.slots[i].text = c.substr(0, colon);
    if (colon != std::u16string::npos) in.state.slots[i].hint = c.substr(colon + 1);
  }

  const kal::platform::Path file = kal::platform::PathFromUtf16(Utf8ToUtf16(argv[1]));
  const auto size = kal::platform::FileSize(file);
  std::optional<std::vector<uint8_t>> bytes;
  if (size && *size <= ui::kMaxPackageFileBytes) bytes = kal::platform::ReadFileBytes(file);
  if (!bytes) {
    std::fprintf(stderr, "kalime skin render: cannot read %s\n", argv[1]);
    return 1;
  }
  ui::SkinPackage skin;
  const ui::SkinLoadResult loaded =
      ui::ReadSkinPackage(*bytes, Utf8ToUtf16(argv[1]), &skin, &kal::tabletools::DecodeGbk);
  // Unlike skin info, this command needs a fully loaded package and stops at any other status.
  if (loaded.status != ui::kSkinLoaded) {
    std::fprintf(stderr, "kalime skin render: %s: %s\n", argv[1], loaded.reason.c_str());
    return 1;
  }
  ui::FreeTypePainter painter(font, codeFont);
  if (!painter.Ok()) {
    std::fprintf(stderr, "kalime skin render: cannot open the font %s\n", font.c_str());
    return 1;
  }
  // The fonts are set before the layout because the same painter is passed to the layout and then
  // to the drawing; changing them in between would let the text and its rectangles disagree.
  painter.SetFonts(
      ui::ChooseCandidateFonts(skin.description.text, nullptr, ui::EffectiveArrangement(in)));
  const ui::CandidateWindowLayout layout = ui::LayoutCandidateWindow(in, skin, painter, marks);
  // Printed before the check for a hidden window, so --layout gives its JSON in that case too,
  // although the command then returns 1.
  if (layoutJson) std::printf("%s\n", LayoutJson(layout).c_str());
  if (layout.Hidden()) {
    std::fprintf(stderr, "kalime skin render: the window stays hidden\n");
    return 1;
  }
  // The cast makes the whole product size_t rather than int. The buffer starts as zeros, which is
  // fully transparent.
  std::vector<uint8_t> pixels(static_cast<size_t>(layout.width) * layout.height * 4);
  if (!ui::ComposeCandidateWindow(layout, skin, painter,
                                  {pixels.data(), layout.width, layout.height})) {
    std::fprintf(stderr, "kalime skin render: nothing drawn\n");
    return 1;
  }
  // The drawing is converted to straight alpha first; encoded as it is, half-transparent edges
  // would come out too dark.
  const std::vector<uint8_t> png =
      ui::EncodePng(Unpremultiplied(pixels, layout.width, layout.height));
  const kal::platform::Path out = kal::platform::PathFromUtf16(Utf8ToUtf16(argv[2]));
  // An empty result counts as a failure and is tested first, so no empty file is written.
  if (png.empty() || !kal::platform::WriteFileBytes(out, png)) {
    std::fprintf(stderr, "kalime skin render: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace

KAL_COMMAND(
    "skin render",
    "skin render FILE.col OUT.png [--code TEXT] [--candidates A,B:hint,...] [--layout] ...   "
    "draw the candidate window",
    RunRender);
