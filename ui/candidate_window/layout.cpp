// Lays the window out: the code line, the slots' labels, words and hints in one of three
// arrangements (mirrored for right-to-left text), minimum sizes, the buttons and highlights.
#include <algorithm>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

namespace {

// Turns the input state and a skin into item texts, sizes, positions and states, collected in one
// CandidateWindowLayout that the helpers fill in turn. Texts are measured first; then the function
// for the arrangement places the slots and derives the window size from them. That size is raised
// to the background and the minimums and capped before mirroring, buttons and highlights, which
// all count from the final edges. Marks are applied after the buttons have their states, because
// an item that is not in its normal state ignores them.
SkinBackground BackgroundOf(CandidateLayoutKind kind) {
  switch (kind) {
    case kMergedHorizontal:
      return kMergedHorizontalBackground;
    case kMergedVertical:
      return kMergedVerticalBackground;
    case kEmbeddedHorizontal:
      return kEmbeddedHorizontalBackground;
    default:
      return kEmbeddedVerticalBackground;
  }
}

// Overwrites the colours of all states at once, so a colour for a single state, such as the word's
// hover colour, has to be set afterwards.
void SetAllColors(WindowItem& item, SkinColor color) {
  item.color.fill(color);
  item.background.fill(-1);
}

// With swap, the measured extent is turned by a quarter for text that runs down a column: 40 by 16
// takes up 16 by 40.
void SetText(WindowItem& item, std::u16string text, TextExtent extent, bool swap) {
  item.text = std::move(text);
  if (item.text.size() > kMaxItemChars) item.text.resize(kMaxItemChars);
  item.width = swap ? extent.height : extent.width;
  item.height = swap ? extent.width : extent.height;
  item.state = kItemNormal;
  item.drawFlags = kDrawText;
}

// Holds references, so it must not outlive the layout call that builds it. The skin here is the
// bounded copy in the output's metrics, not the package's own layout.
struct Context {
  const CandidateWindowInput& input;
  const SkinTextStyle& style;
  const CandidateLayout& skin;
  TextPainter& painter;
  bool columns;
  bool hideSelected;
};

// The highlighted slot's colour wins over the colour of its source, so a user word that is
// highlighted appears in firstColor.
SkinColor WordColor(const Context& c, int slot, int highlighted) {
  if (slot == highlighted) return c.style.firstColor;
  switch (c.input.state.slots[slot].source) {
    case SlotSource::TemporaryWord:
      return c.style.temporaryWordColor;
    case SlotSource::UserWord:
      return c.style.userWordColor;
    default:
      return c.style.candidateFont.color;
  }
}

// Fills in texts, sizes and colours but no positions. Slots beyond the page and the hidden slot
// get only their ids, and the arrangement functions then skip them because their words are not
// shown.
void PrepareSlots(const Context& c, CandidateWindowLayout& out) {
  const CandidateWindowState& s = c.input.state;
  const int onPage = std::clamp(s.onPage, 0, kCandidateSlots);
  // Hiding the selected slot moves the highlight to the next one: selection 0 of five gives
  // hiddenSlot 0 and selectedSlot 1. If it was the last on the page, the next slot does not exist
  // and selectedSlot becomes -1.
  out.hiddenSlot = c.hideSelected && s.selection >= 0 && s.selection < onPage ? s.selection : -1;
  out.selectedSlot = out.hiddenSlot >= 0 ? out.hiddenSlot + 1 : s.selection;
  if (out.selectedSlot >= onPage || out.selectedSlot < 0) out.selectedSlot = -1;
  int shown = 0;
  for (int i = 0; i < kCandidateSlots; ++i) {
    SlotItems& items = out.slots[i];
    items.label.id = items.word.id = items.hint.id = kFirstSlotId + i;
    if (i >= onPage || i == out.hiddenSlot) continue;
    // Counts visible slots only, so digit labels without a suffix start at 1 even when slot 0 is
    // hidden.
    ++shown;
    const CandidateSlotText& slot = s.slots[i];

    WindowItem& word = items.word;
    std::u16string text = LimitCandidateText(slot.text, c.style.candidateLimit);
    // Measured after the text is cut, so the width includes the ellipsis.
    const TextExtent extent = c.painter.Measure(TextFont::Candidate, text);
    SetText(word, std::move(text), extent, c.columns);
    word.font = TextFont::Candidate;
    SetAllColors(word, WordColor(c, i, out.selectedSlot));
    // Set before the label and hint copy the word's colours, so those without a colour of their
    // own change with the word under the mouse.
    if (c.style.hoverColor > 0) word.color[kItemHover] = c.style.hoverColor;

    if (c.input.settings.showLabels) {
      WindowItem& label = items.label;
      std::u16string text = SlotLabel(i, shown, c.skin.indexSuffix, s.selectByLetters, c.columns);
      const TextExtent extent = c.painter.Measure(TextFont::Code, text);
      SetText(label, std::move(text), extent, false);
      if (HasColor(c.style.indexColor)) {
        SetAllColors(label, c.style.indexColor);
      } else {
        label.color = word.color;
        label.background = word.background;
      }
    }
    if (c.input.settings.showHints && !slot.hint.empty()) {
      WindowItem& hint = items.hint;
      // The hint is turned like the word only when it uses the candidate font in columns; in the
      // code font it keeps its measured width and height.
      const bool candidateFont = c.columns && c.input.settings.hintUsesCandidateFont;
      const TextExtent extent =
          c.painter.Measure(candidateFont ? TextFont::Candidate : TextFont::Code, slot.hint);
      SetText(hint, slot.hint, extent, candidateFont);
      hint.font = candidateFont ? TextFont::Candidate : TextFont::Code;
      if (HasColor(c.style.hintColor)) {
        SetAllColors(hint, c.style.hintColor);
      } else {
        hint.color = word.color;
        hint.background = word.background;
      }
    }
  }
}

// The limits hold in both directions because these numbers are later added up and multiplied by
// the count of shown slots.
int Bound(int v) { return std::clamp(v, -kMaxLayoutValue, kMaxLayoutValue); }

// Works on a copy, so the package's layout stays as it was. Negative positions remain negative,
// which PlaceButtons needs to recognize hidden buttons.
CandidateLayout Bounded(const CandidateLayout& skin) {
  CandidateLayout l = skin;
  for (SkinPoint* p : {&l.nextPage, &l.previousPage, &l.punctuation, &l.fullHalf, &l.extension1,
                       &l.extension2, &l.codeStart, &l.candidateStart, &l.embeddedOffset}) {
    p->x = Bound(p->x);
    p->y = Bound(p->y);
  }
  for (int* v : {&l.indexGap, &l.hintGap, &l.candidateGap, &l.lineGap, &l.stretchX1, &l.stretchX2,
                 &l.stretchY1, &l.stretchY2, &l.rightMargin, &l.bottomMargin, &l.minWidth,
                 &l.minHeight, &l.borderLeft, &l.borderRight, &l.borderTop, &l.borderBottom}) {
    *v = Bound(*v);
  }
  return l;
}

// Points into the given layout, and is null when no slot shows anything.
const SlotItems* FirstShownSlot(const CandidateWindowLayout& out) {
  for (const SlotItems& s : out.slots) {
    if (s.word.Shown() || s.label.Shown() || s.hint.Shown()) return &s;
  }
  return nullptr;
}

// The first shown slot sets the height used for all rows. It is 0 without slots, so a window with
// just a code line still gets its height from the other terms.
int FirstRowHeight(const CandidateWindowLayout& out) {
  const SlotItems* first = FirstShownSlot(out);
  if (!first) return 0;
  int d = 0;
  for (const WindowItem* item : {&first->label, &first->word, &first->hint}) {
    if (item->Shown()) d = std::max(d, item->height);
  }
  return d;
}

// The top of the first row: under the code line when the skin puts it too close.
int FirstRowTop(const CandidateWindowLayout& out, const CandidateLayout& skin) {
  int c = skin.candidateStart.y;
  if (out.code.Shown()) {
    const int below = out.code.y + out.code.height + 2;
    // A start at exactly the code line's y leaves both on one line. With the code at y 10 and 16
    // high, below is 28: a start of 20 moves to 28, while a start of 10 stays.
    if (c != out.code.y && c < below) c = below;
  }
  return c;
}

int ShownSlotCount(const CandidateWindowLayout& out) {
  int n = 0;
  for (const SlotItems& s : out.slots) n += s.word.Shown() ? 1 : 0;
  return n;
}

// Zero without a code line, so taking the maximum with it leaves the width to the slots.
int CodeRight(const CandidateWindowLayout& out) {
  return out.code.Shown() ? out.code.x + out.code.width : 0;
}

void LayOutHorizontal(const CandidateLayout& skin, CandidateWindowLayout& out) {
  const int c = FirstRowTop(out, skin);
  const int d = FirstRowHeight(out);
  int x = skin.candidateStart.x;
  for (SlotItems& s : out.slots) {
    if (!s.word.Shown()) continue;
    const int gaps[3] = {skin.indexGap, skin.hintGap, 0};
    WindowItem* items[3] = {&s.label, &s.word, &s.hint};
    for (int k = 0; k < 3; ++k) {
      if (!items[k]->Shown()) continue;
      items[k]->x = x;
      // Centres the item in the row: a label 12 high in a row of 20 sits 4 below the top.
      items[k]->y = c + (d - items[k]->height) / 2;
      x += items[k]->width + gaps[k];
    }
    x += skin.candidateGap;
  }
  // x already stands behind the last slot's candidateGap, so that gap remains part of the width.
  int width = x;
  if (out.code.Shown()) width = std::max(width, CodeRight(out) + skin.rightMargin);
  out.width = skin.rightMargin + width;
  out.height = c + skin.bottomMargin + d;
}

// Walks the slots again from the right margin leftwards and replaces only x, so heights and the y
// positions from LayOutHorizontal stay valid. With a width of 200 and a margin of 10, a first
// label 12 wide lands at 178.
void MirrorHorizontal(const CandidateLayout& skin, CandidateWindowLayout& out) {
  int x = out.width - skin.rightMargin;
  for (SlotItems& s : out.slots) {
    if (!s.word.Shown()) continue;
    const int gaps[3] = {skin.indexGap, skin.hintGap, 0};
    WindowItem* items[3] = {&s.label, &s.word, &s.hint};
    for (int k = 0; k < 3; ++k) {
      if (!items[k]->Shown()) continue;
      items[k]->x = x - items[k]->width;
      x -= items[k]->width + gaps[k];
    }
    x -= skin.candidateGap;
  }
  if (out.code.Shown()) out.code.x = out.width - out.code.width - skin.rightMargin;
}

// Works in two passes: the first finds the widest row, which the window's width needs, and the
// second stacks the rows b + lineGap apart.
void LayOutRows(const CandidateLayout& skin, CandidateWindowLayout& out) {
  int a = 0;
  for (const SlotItems& s : out.slots) {
    if (!s.word.Shown()) continue;
    int row = s.word.width + skin.hintGap;
    if (s.label.Shown()) row += s.label.width + skin.indexGap;
    if (s.hint.Shown()) row += s.hint.width;
    a = std::max(a, row);
  }
  const int b = FirstRowHeight(out);
  const int rows = ShownSlotCount(out);
  int c = skin.candidateStart.y;
  // Only a merged window has a code line, so only there can it widen the window or push the first
  // row down.
  if (out.merged) {
    out.width = skin.rightMargin + std::max(skin.candidateStart.x + a, CodeRight(out));
    c = FirstRowTop(out, skin);
  } else {
    out.width = a + skin.candidateStart.x + skin.rightMargin;
  }
  // Five rows of 20 with a lineGap of 4, a bottom margin of 6 and the first row at 30 give 5 * 24
  // + 6 + 30 = 156.
  out.height = rows * (b + skin.lineGap) + skin.bottomMargin + c;
  int top = c;
  for (SlotItems& s : out.slots) {
    if (!s.word.Shown()) continue;
    int x = skin.candidateStart.x;
    if (s.label.Shown()) {
      s.label.x = x;
      // Items of a row share their bottom edge instead of being centred: a label 12 high in a row
      // of 20 starts 8 below the top.
      s.label.y = top + b - s.label.height;
      x += s.label.width + skin.indexGap;
    }
    s.word.x = x;
    s.word.y = top + b - s.word.height;
    x += s.word.width + skin.hintGap;
    if (s.hint.Shown()) {
      s.hint.x = x;
      s.hint.y = top + b - s.hint.height;
    }
    top += b + skin.lineGap;
  }
}

void MirrorRows(const CandidateLayout& skin, CandidateWindowLayout& out) {
  for (SlotItems& s : out.slots) {
    if (!s.word.Shown()) continue;
    int x = out.width - skin.rightMargin;
    if (s.label.Shown()) {
      s.label.x = x - s.label.width;
      x = s.label.x - skin.indexGap;
    }
    s.word.x = x - s.word.width;
    if (s.hint.Shown()) s.hint.x = skin.candidateStart.x;
  }
}

// An optional item brings its gap along, so a column without label or hint is not padded for it;
// one candidateGap is counted in any case.
int ColumnHeight(const SlotItems& s, const CandidateLayout& skin) {
  int h = s.word.height + skin.candidateGap;
  if (s.label.Shown()) h += s.label.height + skin.indexGap;
  if (s.hint.Shown()) h += s.hint.height + skin.hintGap;
  return h;
}

// All columns get the width of the widest item on the page, so they start at equal steps, and the
// tallest column decides the window's height.
void LayOutColumns(const CandidateLayout& skin, CandidateWindowLayout& out) {
  int a = 0;
  int b = 0;
  for (const SlotItems& s : out.slots) {
    if (!s.word.Shown()) continue;
    for (const WindowItem* item : {&s.label, &s.word, &s.hint}) {
      if (item->Shown()) a = std::max(a, item->width);
    }
    b = std::max(b, ColumnHeight(s, skin));
  }
  const int columns = ShownSlotCount(out);
  int top = skin.candidateStart.y;
  // Unlike in FirstRowTop, a start level with the code line is pushed below it too.
  if (out.code.Shown()) top = std::max(top, out.code.y + out.code.height + 2);
  int content = columns * (a + skin.lineGap) + skin.candidateStart.x;
  if (out.merged) content = std::max(content, CodeRight(out));
  out.width = content + skin.rightMargin;
  out.height = b + skin.lineGap + skin.bottomMargin + top;
  int k = 0;
  for (SlotItems& s : out.slots) {
    if (!s.word.Shown()) continue;
    // k counts shown slots, so a hidden one leaves no empty column. With a start of 10, a width of
    // 20 and a lineGap of 6, the third shown slot begins at 62.
    const int x0 = skin.candidateStart.x + k * (a + skin.lineGap);
    int y = top;
    const int gaps[3] = {skin.indexGap, skin.hintGap, 0};
    WindowItem* items[3] = {&s.label, &s.word, &s.hint};
    for (int i = 0; i < 3; ++i) {
      if (!items[i]->Shown()) continue;
      items[i]->x = x0 + (a - items[i]->width) / 2;
      items[i]->y = y;
      y += items[i]->height + gaps[i];
    }
    ++k;
  }
}

void MirrorColumns(const CandidateLayout& skin, CandidateWindowLayout& out) {
  // Column k keeps its offset from the start, counted from the right edge instead.
  for (SlotItems& s : out.slots) {
    for (WindowItem* item : {&s.label, &s.word, &s.hint}) {
      if (!item->Shown()) continue;
      const int fromStart = item->x - skin.candidateStart.x;
      // In a window 300 wide with a margin and a start of 10, an item 20 wide at 62 is 52 from the
      // start and moves to 300 - 10 - 52 - 20 = 218.
      item->x = out.width - skin.rightMargin - fromStart - item->width;
    }
  }
}

void PlaceButtons(const CandidateWindowInput& input, const SkinPackage& skin,
                  CandidateWindowLayout& out) {
  const CandidateLayout& l = out.metrics;
  const CandidateWindowState& s = input.state;
  struct Spec {
    SkinPoint position;
    int id;
    SkinButton image;
  };
  // The order decides each button's index in out.buttons. kNextButton and kPreviousButton below
  // must match it, and ButtonDisplacement compares two layouts index by index.
  const Spec specs[kCandidateButtonCount] = {
      {l.nextPage, kNextPageId, kNextPageButton},
      {l.previousPage, kPreviousPageId, kPreviousPageButton},
      {l.fullHalf, kFullHalfId, s.fullWidth ? kFullWidthButton : kHalfWidthButton},
      {l.punctuation, kPunctuationId,
       s.englishPunctuation ? kEnglishPunctButton : kChinesePunctButton},
      {l.extension1, kExtension1Id, kExtension1Button},
      {l.extension2, kExtension2Id, kExtension2Button},
  };
  const SkinImage& bg = *out.background;
  for (int b = 0; b < kCandidateButtonCount; ++b) {
    ButtonItem& button = out.buttons[b];
    button.item = WindowItem{};
    button.item.id = specs[b].id;
    button.image = specs[b].image;
    const SkinPoint p = specs[b].position;
    if (!input.settings.showButtons || p.x < 0 || p.y < 0) continue;
    WindowItem& item = button.item;
    // A button beyond the stretched range moves with the far edge, others stay put. With a
    // background 200 wide, a window of 300 and a rightMargin of 10, position 180 becomes 270.
    item.x = p.x > l.stretchX2 ? out.width + p.x - l.rightMargin - bg.width : p.x;
    item.y = p.y > l.stretchY2 ? out.height + p.y - l.bottomMargin - bg.height : p.y;
    if (const SkinImage* image = ButtonImage(skin.images, specs[b].image, kImageNormal)) {
      item.width = image->width;
      item.height = image->height;
    }
    item.state = kItemNormal;
    item.drawFlags = kDrawImage;
  }
  // A disabled button still has its place and image, but ApplyMarks passes over it and Pressable
  // refuses it. A button that was not shown stays hidden.
  if (s.firstPage)
    out.buttons[kPreviousButton].item.state =
        out.buttons[kPreviousButton].item.Shown() ? kItemDisabled : kItemHidden;
  if (s.lastPage)
    out.buttons[kNextButton].item.state =
        out.buttons[kNextButton].item.Shown() ? kItemDisabled : kItemHidden;
}

// Pressed wins over hover when both name the same item. A slot's label, word and hint share one id
// and so change together.
void ApplyMarks(const ItemMarks& marks, CandidateWindowLayout& out) {
  auto mark = [&](WindowItem& item) {
    if (item.state != kItemNormal) return;
    if (item.id == marks.pressed) {
      item.state = kItemPressed;
    } else if (item.id == marks.hover) {
      item.state = kItemHover;
    }
  };
  for (SlotItems& s : out.slots) {
    for (WindowItem* item : {&s.label, &s.word, &s.hint}) mark(*item);
  }
  for (ButtonItem& b : out.buttons) mark(b.item);
}

// Joins the rectangles of a slot's shown items and widens the result by the skin's borders.
// HitTest uses the same rectangles, so the borders also belong to the area that reacts to the
// mouse.
void ComputeHighlights(const CandidateLayout& skin, bool columns, CandidateWindowLayout& out) {
  for (int i = 0; i < kCandidateSlots; ++i) {
    SkinRect r{};
    bool any = false;
    for (const WindowItem* item : {&out.slots[i].label, &out.slots[i].word, &out.slots[i].hint}) {
      if (!item->Shown()) continue;
      const SkinRect ir = item->Rect();
      if (!any) {
        r = ir;
        any = true;
      } else {
        r = {std::min(r.left, ir.left), std::min(r.top, ir.top), std::max(r.right, ir.right),
             std::max(r.bottom, ir.bottom)};
      }
    }
    if (!any) {
      out.highlight[i] = {};
      continue;
    }
    // The borders turn with the text in columns: the top border widens the left side, the bottom
    // one the right, the left one the top and the right one the bottom.
    if (columns) {
      r.left -= skin.borderTop;
      r.right += skin.borderBottom;
      r.top -= skin.borderLeft;
      r.bottom += skin.borderRight;
      r.bottom = std::min(r.bottom, out.height - skin.bottomMargin);
    } else {
      r.left -= skin.borderLeft;
      r.right += skin.borderRight;
      r.top -= skin.borderTop;
      r.bottom += skin.borderBottom;
      // Clipped so that a wide border does not reach into the right margin.
      r.right = std::min(r.right, out.width - skin.rightMargin);
    }
    out.highlight[i] = r;
  }
}

}  // namespace

// The result keeps pointers to the skin's layout and background image, so the skin must outlive it
// and must not be changed meanwhile.
CandidateWindowLayout LayoutCandidateWindow(const CandidateWindowInput& input,
                                            const SkinPackage& skin, TextPainter& painter,
                                            const ItemMarks& marks) {
  CandidateWindowLayout out;
  out.merged = IsMerged(input);
  out.hasContent = input.state.onPage > 0 || out.merged;
  out.arrangement = EffectiveArrangement(input);
  out.kind = ChooseLayoutKind(out.merged, out.arrangement);
  const SkinImage& background = skin.images.backgrounds[BackgroundOf(out.kind)];
  // This early return leaves skinLayout and background unset; just merged, hasContent, arrangement
  // and kind have been filled in.
  if (!skin.Loaded() || background.Empty() || CandidateWindowStaysHidden(input)) return out;
  out.skinLayout = &skin.description.candidate[out.kind];
  out.metrics = Bounded(*out.skinLayout);
  out.background = &background;
  const CandidateLayout& l = out.metrics;
  const SkinTextStyle& style = skin.description.text;
  const bool columns = out.arrangement == Arrangement::VerticalColumns;
  const CandidateWindowSettings& settings = input.settings;

  out.code.id = kHitNothing;
  if (out.merged) {
    std::u16string text =
        CodeLineText(input.state.composition, input.state.compositionCursor, style.codeLimit);
    const TextExtent extent = painter.Measure(TextFont::Code, text);
    SetText(out.code, std::move(text), extent, false);
    SetAllColors(out.code, style.codeFont.color);
    out.code.x = l.codeStart.x;
    out.code.y = l.codeStart.y;
  }
  const bool hideSelected = input.state.tsf && !input.state.association &&
                            settings.style == CompositionStyle::TsfFirst &&
                            settings.hideEmbeddedFirst;
  // Has to precede the arrangement functions, which read the items' sizes and visibility.
  PrepareSlots(Context{input, style, l, painter, columns, hideSelected}, out);

  switch (out.arrangement) {
    case Arrangement::Horizontal:
      LayOutHorizontal(l, out);
      break;
    case Arrangement::VerticalRows:
      LayOutRows(l, out);
      break;
    case Arrangement::VerticalColumns:
      LayOutColumns(l, out);
      break;
  }
  out.width = std::max({out.width, background.width, l.minWidth});
  out.height = std::max({out.height, background.height, l.minHeight});
  // The cap comes last, so it holds even against a larger background or minimum size.
  out.width = std::min(out.width, kMaxWindowSide);
  out.height = std::min(out.height, kMaxWindowSide);
  // Mirrored positions count from out.width, so mirroring before the window was widened to its
  // background would leave the text away from the right margin.
  if (settings.rightToLeft) {
    switch (out.arrangement) {
      case Arrangement::Horizontal:
        MirrorHorizontal(l, out);
        break;
      case Arrangement::VerticalRows:
        MirrorRows(l, out);
        break;
      case Arrangement::VerticalColumns:
        MirrorColumns(l, out);
        break;
    }
  }
  PlaceButtons(input, skin, out);
  ApplyMarks(marks, out);
  ComputeHighlights(l, columns, out);
  return out;
}

}  // namespace kal::ui
