// The document side of the fake host: the context's text with its selection, ranges,
// compositions, the display-attribute property and the edit-session locks.
#include <olectl.h>

#include <algorithm>

#include "tests/wine/tsf/fake_tsf.h"

namespace kal::wine_test::tsf {
namespace {

// Every live range of ours, so that a pointer handed back can be recognised.
std::set<Range*>& OurRanges() {
  // Built on first use and shared by the whole program. The Range constructor and destructor keep
  // it exact, so membership means the object is alive.
  static std::set<Range*> ranges;
  return ranges;
}

// Geometry of the fake layout: one line, fixed-width characters.
constexpr LONG kLeft = 20;
constexpr LONG kTop = 40;
constexpr LONG kCharWidth = 16;
constexpr LONG kLineHeight = 20;

// Carries a position across the replacement of from..to by inserted characters. With 2..5 replaced
// by one character, 7 becomes 5, 5 becomes 3 and 2 stays 2. Position 3 lies inside the lost text,
// so gravity sends it to 2 (backward) or 3 (forward).
LONG Moved(LONG at, TfGravity gravity, LONG from, LONG to, LONG inserted) {
  if (at < from) return at;
  if (at > to) return at + inserted - (to - from);
  // Inside or at the edges of the replaced text.
  if (at == from && at != to) return from;
  if (at == to && at != from) return from + inserted;
  // Reached strictly inside the replaced text, and also for a pure insertion at this very position
  // (from == to), where neither edge test applies and gravity alone decides.
  return gravity == TF_GRAVITY_BACKWARD ? from : from + inserted;
}

}  // namespace

// ---- Range

Range::Range(Context* owner, LONG from, LONG to)
    : Counted("Range"), context(owner), start(from), end(to) {
  // The reference taken here is given back in the destructor, so the context cannot go away under
  // a living range.
  context->AddRef();
  context->Attach(this);
  OurRanges().insert(this);
}

Range::~Range() {
  OurRanges().erase(this);
  // Detach comes before Release, because Release may drop the last reference to the context.
  context->Detach(this);
  context->Release();
}

void* Range::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfRange) ||
      IsEqualIID(iid, IID_ITfRangeACP)) {
    // The same pointer answers all three ids. From relies on this when it casts the ITfRangeACP
    // pointer straight back to Range.
    return static_cast<ITfRangeACP*>(this);
  }
  return nullptr;
}

// Turns an interface pointer from a caller into our object, or nullptr for null and foreign
// ranges. The result is borrowed: it lives only as long as the caller's own reference.
Range* Range::From(ITfRange* range) {
  if (!range) return nullptr;
  // Only our own ranges answer ITfRangeACP with themselves; ask and compare.
  ITfRangeACP* acp = nullptr;
  if (FAILED(range->QueryInterface(IID_ITfRangeACP, reinterpret_cast<void**>(&acp)))) {
    return nullptr;
  }
  // For a foreign object this cast yields a pointer that must not be followed. It serves only as a
  // key for the set lookup until that lookup has confirmed it.
  Range* ours = static_cast<Range*>(acp);
  acp->Release();
  return OurRanges().count(ours) ? ours : nullptr;
}

// Copies at most max characters and writes no terminator; got tells the length. With
// TF_TF_MOVESTART repeated calls read on: over 0..5 with max 2 they return 2, 2 and 1 characters,
// and then 0.
STDMETHODIMP Range::GetText(TfEditCookie ec, DWORD flags, WCHAR* text, ULONG max, ULONG* got) {
  // Cleared before the lock check, so a refused call also reports no characters.
  if (got) *got = 0;
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  if (!got || (max > 0 && !text)) return E_INVALIDARG;
  const LONG length = std::min<LONG>(end - start, static_cast<LONG>(max));
  std::copy_n(context->text().c_str() + start, length, text);
  *got = static_cast<ULONG>(length);
  if (flags & TF_TF_MOVESTART) start += length;
  return S_OK;
}

// Replaces the covered text and leaves the range over the new text. A negative count means a
// terminated string, and a null text with count 0 or below deletes.
STDMETHODIMP Range::SetText(TfEditCookie ec, DWORD, const WCHAR* text, LONG count) {
  if (!context->CanWrite(ec)) return TF_E_NOLOCK;
  if (count < 0) count = text ? static_cast<LONG>(wcslen(text)) : 0;
  if (count > 0 && !text) return E_INVALIDARG;
  // Replace moves the attached ranges by their gravity, this one included, so the start is saved
  // and both ends are set afterwards. Range 3..5 given four characters ends as 3..7.
  const LONG from = start;
  context->Replace(start, end, std::wstring(text ? text : L"", static_cast<size_t>(count)));
  start = from;
  end = from + count;
  return S_OK;
}

// Moves the start within the text and reports the distance really moved. In a text of 5, start 3
// with want 10 stops at 5 and reports 2. Halt conditions are ignored.
STDMETHODIMP Range::ShiftStart(TfEditCookie ec, LONG want, LONG* got, const TF_HALTCOND*) {
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  const LONG size = static_cast<LONG>(context->text().size());
  const LONG to = std::clamp(start + want, 0L, size);
  if (got) *got = to - start;
  start = to;
  // A start pushed past the end takes the end along, which keeps start <= end. The length
  // arithmetic in GetText and GetExtent depends on that.
  if (end < start) end = start;
  return S_OK;
}

// The mirror of ShiftStart: end 2 with want -4 stops at 0 and reports -2, and a start left behind
// the new end is pulled back to it.
STDMETHODIMP Range::ShiftEnd(TfEditCookie ec, LONG want, LONG* got, const TF_HALTCOND*) {
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  const LONG size = static_cast<LONG>(context->text().size());
  const LONG to = std::clamp(end + want, 0L, size);
  if (got) *got = to - end;
  end = to;
  if (start > end) start = end;
  return S_OK;
}

// Sets the start to one end of another range. Positions mean something only within one text, so a
// range of another context is refused.
STDMETHODIMP Range::ShiftStartToRange(TfEditCookie ec, ITfRange* to, TfAnchor at) {
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  Range* other = From(to);
  if (!other || other->context != context) return E_INVALIDARG;
  start = at == TF_ANCHOR_START ? other->start : other->end;
  if (end < start) end = start;
  return S_OK;
}

// Sets the end in the same way; here the start gives way if the two would cross.
STDMETHODIMP Range::ShiftEndToRange(TfEditCookie ec, ITfRange* to, TfAnchor at) {
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  Range* other = From(to);
  if (!other || other->context != context) return E_INVALIDARG;
  end = at == TF_ANCHOR_START ? other->start : other->end;
  if (start > end) start = end;
  return S_OK;
}

// This text has no regions, so the answer is that there is none to shift to. The range stays put
// and no lock is asked for.
STDMETHODIMP Range::ShiftStartRegion(TfEditCookie, TfShiftDir, BOOL* none) {
  if (none) *none = TRUE;
  return S_OK;
}

STDMETHODIMP Range::ShiftEndRegion(TfEditCookie, TfShiftDir, BOOL* none) {
  if (none) *none = TRUE;
  return S_OK;
}

STDMETHODIMP Range::IsEmpty(TfEditCookie ec, BOOL* empty) {
  if (!empty) return E_INVALIDARG;
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  *empty = start == end;
  return S_OK;
}

// Makes the range empty at one of its ends. Any anchor other than TF_ANCHOR_START counts as the
// end.
STDMETHODIMP Range::Collapse(TfEditCookie ec, TfAnchor at) {
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  if (at == TF_ANCHOR_START) {
    end = start;
  } else {
    start = end;
  }
  return S_OK;
}

namespace {

// Gives the -1, 0 or 1 that the range comparisons return: Compare(2, 5) is -1.
LONG Compare(LONG a, LONG b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Built on CompareStart with a local result, so equal may be null here while CompareStart insists
// on its pointer.
STDMETHODIMP Range::IsEqualStart(TfEditCookie ec, ITfRange* with, TfAnchor at, BOOL* equal) {
  LONG result = 0;
  const HRESULT hr = CompareStart(ec, with, at, &result);
  // The result starts at 0, so without the SUCCEEDED test a failed comparison would read as equal.
  if (equal) *equal = SUCCEEDED(hr) && result == 0;
  return hr;
}

STDMETHODIMP Range::IsEqualEnd(TfEditCookie ec, ITfRange* with, TfAnchor at, BOOL* equal) {
  LONG result = 0;
  const HRESULT hr = CompareEnd(ec, with, at, &result);
  if (equal) *equal = SUCCEEDED(hr) && result == 0;
  return hr;
}

// Compares this start with the chosen end of the other range: negative means this start comes
// first. Both ranges must belong to the same context.
STDMETHODIMP Range::CompareStart(TfEditCookie ec, ITfRange* with, TfAnchor at, LONG* result) {
  if (!result) return E_INVALIDARG;
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  Range* other = From(with);
  if (!other || other->context != context) return E_INVALIDARG;
  *result = Compare(start, at == TF_ANCHOR_START ? other->start : other->end);
  return S_OK;
}

// As CompareStart, but measured from this range's end.
STDMETHODIMP Range::CompareEnd(TfEditCookie ec, ITfRange* with, TfAnchor at, LONG* result) {
  if (!result) return E_INVALIDARG;
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  Range* other = From(with);
  if (!other || other->context != context) return E_INVALIDARG;
  *result = Compare(end, at == TF_ANCHOR_START ? other->start : other->end);
  return S_OK;
}

// Agrees to an insertion of any length and leaves the range where it is.
STDMETHODIMP Range::AdjustForInsert(TfEditCookie ec, ULONG, BOOL* ok) {
  if (!ok) return E_INVALIDARG;
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  *ok = TRUE;
  return S_OK;
}

STDMETHODIMP Range::GetGravity(TfGravity* startOut, TfGravity* endOut) {
  if (!startOut || !endOut) return E_INVALIDARG;
  *startOut = startGravity;
  *endOut = endGravity;
  return S_OK;
}

// A read lock is enough, since the text does not change. The new gravity takes effect at the next
// Replace that touches an end of this range.
STDMETHODIMP Range::SetGravity(TfEditCookie ec, TfGravity startIn, TfGravity endIn) {
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  startGravity = startIn;
  endGravity = endIn;
  return S_OK;
}

// The constructor takes only the positions, so the gravities are copied by hand. The clone is a
// range of its own: shifting it leaves this one alone.
STDMETHODIMP Range::Clone(ITfRange** clone) {
  if (!clone) return E_INVALIDARG;
  auto* copy = new Range(context, start, end);
  copy->startGravity = startGravity;
  copy->endGravity = endGravity;
  *clone = copy;
  return S_OK;
}

STDMETHODIMP Range::GetContext(ITfContext** out) {
  if (!out) return E_INVALIDARG;
  *out = context;
  context->AddRef();
  return S_OK;
}

STDMETHODIMP Range::GetExtent(LONG* startOut, LONG* count) {
  if (!startOut || !count) return E_INVALIDARG;
  *startOut = start;
  *count = end - start;
  return S_OK;
}

// Takes a start and a length, not two positions, and needs no lock.
STDMETHODIMP Range::SetExtent(LONG from, LONG count) {
  const LONG size = static_cast<LONG>(context->text().size());
  // An end equal to the text size is allowed. In a text of 5, start 3 with count 2 is accepted and
  // with count 3 refused, leaving the range unchanged.
  if (from < 0 || count < 0 || from + count > size) return E_INVALIDARG;
  start = from;
  end = from + count;
  return S_OK;
}

// ---- Composition

Composition::Composition(Context* owner, Range* covered, ITfCompositionSink* notified,
                         const CLSID& clsid)
    : Counted("Composition"), context(owner), range(covered), sink(notified), owner(clsid) {
  // Context and sink get references of their own. The covered range does not: the composition
  // takes over the caller's reference and releases it in the destructor.
  context->AddRef();
  if (sink) sink->AddRef();
}

Composition::~Composition() {
  // Runs while the context is still held, because Finish calls into it. For a composition that has
  // already ended it does nothing.
  Finish();
  range->Release();
  context->Release();
}

void* Composition::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfComposition)) {
    // IUnknown is answered through this base every time, since COM tells objects apart by that
    // pointer. The view interface is a separate base with a pointer of its own.
    return static_cast<ITfComposition*>(this);
  }
  if (IsEqualIID(iid, IID_ITfCompositionView)) return static_cast<ITfCompositionView*>(this);
  return nullptr;
}

// Ends the composition once, however many paths lead here. An open composition and its context
// hold references to each other, and this is where that circle is broken.
void Composition::Finish() {
  if (ended) return;
  ended = true;
  if (sink) {
    ITfCompositionSink* held = sink;
    // The member is cleared before the release, so code that runs during the release finds no sink
    // here.
    sink = nullptr;
    held->Release();
  }
  // Must stay last: Forget gives up the context's reference, which may be the final one to this
  // object.
  context->Forget(this);
}

STDMETHODIMP Composition::GetRange(ITfRange** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (ended) return E_UNEXPECTED;
  // The caller gets a copy, so shifting it does not move the composition itself.
  return range->Clone(out);
}

// Takes only the start of the given range; its end is ignored. Changing the extent of a
// composition needs the write lock, unlike shifting a plain range.
STDMETHODIMP Composition::ShiftStart(TfEditCookie ec, ITfRange* to) {
  if (ended) return E_UNEXPECTED;
  if (!context->CanWrite(ec)) return TF_E_NOLOCK;
  Range* other = Range::From(to);
  if (!other) return E_INVALIDARG;
  range->start = other->start;
  if (range->end < range->start) range->end = range->start;
  return S_OK;
}

// Takes only the end of the given range, and pulls the start back if it would lie behind.
STDMETHODIMP Composition::ShiftEnd(TfEditCookie ec, ITfRange* to) {
  if (ended) return E_UNEXPECTED;
  if (!context->CanWrite(ec)) return TF_E_NOLOCK;
  Range* other = Range::From(to);
  if (!other) return E_INVALIDARG;
  range->end = other->end;
  if (range->start > range->end) range->start = range->end;
  return S_OK;
}

// The owner ends its own composition, so its sink is not called, in contrast to
// TerminateComposition. The text stays as it is.
STDMETHODIMP Composition::EndComposition(TfEditCookie ec) {
  if (ended) return E_UNEXPECTED;
  if (!context->CanWrite(ec)) return TF_E_NOLOCK;
  Finish();
  return S_OK;
}

STDMETHODIMP Composition::GetOwnerClsid(CLSID* out) {
  if (!out) return E_INVALIDARG;
  *out = owner;
  return S_OK;
}

// ---- AttributeProperty

AttributeProperty::AttributeProperty(Context* owner)
    : Counted("AttributeProperty"), context(owner) {}

void* AttributeProperty::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfProperty) ||
      IsEqualIID(iid, IID_ITfReadOnlyProperty)) {
    // ITfProperty derives from ITfReadOnlyProperty, so one pointer serves both.
    return static_cast<ITfProperty*>(this);
  }
  return nullptr;
}

STDMETHODIMP AttributeProperty::GetType(GUID* type) {
  if (!type) return E_INVALIDARG;
  *type = GUID_PROP_ATTRIBUTE;
  return S_OK;
}

// Walks the per-character values of the whole text; the range argument is ignored. Values A A none
// A give two ranges, 0..2 and 3..4.
STDMETHODIMP AttributeProperty::EnumRanges(TfEditCookie ec, IEnumTfRanges** out, ITfRange*) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  // One range per run of equal non-empty values.
  std::vector<Range*> runs;
  const auto& values = context->attributes();
  for (size_t at = 0; at < values.size();) {
    size_t next = at + 1;
    while (next < values.size() && values[next] == values[at]) ++next;
    if (values[at] != TF_INVALID_GUIDATOM) {
      // The vector holds the reference each range is made with, and RangeEnum takes these over.
      runs.push_back(new Range(context, static_cast<LONG>(at), static_cast<LONG>(next)));
    }
    at = next;
  }
  *out = new RangeEnum(std::move(runs));
  return S_OK;
}

// Answers S_OK only if the whole range carries one and the same attribute. Empty, mixed and
// unmarked ranges give S_FALSE with an empty variant.
STDMETHODIMP AttributeProperty::GetValue(TfEditCookie ec, ITfRange* range, VARIANT* value) {
  if (!value) return E_INVALIDARG;
  VariantInit(value);
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  Range* ours = Range::From(range);
  if (!ours || ours->context != context) return E_INVALIDARG;
  // Must come before the first lookup: an empty range at the end of the text has no character to
  // read.
  if (ours->start == ours->end) return S_FALSE;
  const auto& values = context->attributes();
  const TfGuidAtom first = values[static_cast<size_t>(ours->start)];
  for (LONG at = ours->start; at < ours->end; ++at) {
    if (values[static_cast<size_t>(at)] != first) return S_FALSE;
  }
  if (first == TF_INVALID_GUIDATOM) return S_FALSE;
  value->vt = VT_I4;
  value->lVal = static_cast<LONG>(first);
  return S_OK;
}

STDMETHODIMP AttributeProperty::GetContext(ITfContext** out) {
  if (!out) return E_INVALIDARG;
  *out = context;
  context->AddRef();
  return S_OK;
}

// Stores one atom for every character in the range; VT_EMPTY removes the attribute. Neither change
// flag is raised, so an attribute change alone makes Notify call no sink.
STDMETHODIMP AttributeProperty::SetValue(TfEditCookie ec, ITfRange* range, const VARIANT* value) {
  if (!context->CanWrite(ec)) return TF_E_NOLOCK;
  Range* ours = Range::From(range);
  if (!ours || ours->context != context || !value) return E_INVALIDARG;
  TfGuidAtom atom = TF_INVALID_GUIDATOM;
  if (value->vt == VT_I4) {
    atom = static_cast<TfGuidAtom>(value->lVal);
  } else if (value->vt != VT_EMPTY) {
    return E_INVALIDARG;
  }
  auto& values = context->attributes();
  std::fill(values.begin() + ours->start, values.begin() + ours->end, atom);
  return S_OK;
}

STDMETHODIMP AttributeProperty::Clear(TfEditCookie ec, ITfRange* range) {
  if (!context->CanWrite(ec)) return TF_E_NOLOCK;
  auto& values = context->attributes();
  // A null range means the whole text.
  if (!range) {
    std::fill(values.begin(), values.end(), TF_INVALID_GUIDATOM);
    return S_OK;
  }
  Range* ours = Range::From(range);
  if (!ours || ours->context != context) return E_INVALIDARG;
  std::fill(values.begin() + ours->start, values.begin() + ours->end, TF_INVALID_GUIDATOM);
  return S_OK;
}

// ---- RangeEnum

RangeEnum::RangeEnum(std::vector<Range*> ranges)
    : Counted("RangeEnum"), ranges_(std::move(ranges)) {}

RangeEnum::~RangeEnum() {
  // The enumerator owns one reference per range, handed over with the vector.
  for (Range* range : ranges_) range->Release();
}

void* RangeEnum::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumTfRanges)) {
    return static_cast<IEnumTfRanges*>(this);
  }
  return nullptr;
}

// The clone shares the same range objects, each with one more reference, and continues from the
// current position.
STDMETHODIMP RangeEnum::Clone(IEnumTfRanges** out) {
  if (!out) return E_INVALIDARG;
  std::vector<Range*> copies;
  for (Range* range : ranges_) {
    range->AddRef();
    copies.push_back(range);
  }
  auto* clone = new RangeEnum(std::move(copies));
  clone->at_ = at_;
  *out = clone;
  return S_OK;
}

// Hands out up to count ranges with a reference each and remembers where it stopped. With three
// ranges, Next(2) gives two and S_OK; a second Next(2) gives one and S_FALSE.
STDMETHODIMP RangeEnum::Next(ULONG count, ITfRange** out, ULONG* fetched) {
  if (count > 0 && !out) return E_INVALIDARG;
  ULONG made = 0;
  while (made < count && at_ < ranges_.size()) {
    ranges_[at_]->AddRef();
    out[made++] = ranges_[at_++];
  }
  if (fetched) *fetched = made;
  return made == count ? S_OK : S_FALSE;
}

STDMETHODIMP RangeEnum::Reset() {
  at_ = 0;
  return S_OK;
}

STDMETHODIMP RangeEnum::Skip(ULONG count) {
  // Cannot go below zero, as at_ never passes the end. With one range of three already read,
  // Skip(5) stops at 3 and returns S_FALSE.
  const size_t left = ranges_.size() - at_;
  at_ += std::min<size_t>(count, left);
  return count <= left ? S_OK : S_FALSE;
}

// ---- EditRecord

EditRecord::EditRecord(Context* context, bool selectionChanged, LONG changedStart, LONG changedEnd)
    : Counted("EditRecord"),
      context_(context),
      selectionChanged_(selectionChanged),
      changedStart_(changedStart),
      changedEnd_(changedEnd) {}

void* EditRecord::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfEditRecord)) {
    return static_cast<ITfEditRecord*>(this);
  }
  return nullptr;
}

STDMETHODIMP EditRecord::GetSelectionStatus(BOOL* changed) {
  if (!changed) return E_INVALIDARG;
  *changed = selectionChanged_;
  return S_OK;
}

// Reports at most one range, the span that covers the text changes. The flags and the property
// list are ignored.
STDMETHODIMP EditRecord::GetTextAndPropertyUpdates(DWORD, const GUID**, ULONG,
                                                   IEnumTfRanges** out) {
  if (!out) return E_INVALIDARG;
  std::vector<Range*> changed;
  const LONG size = static_cast<LONG>(context_->text().size());
  // Notify passes -1 when only the selection changed; the enumerator is then empty. A pure
  // deletion is still listed, as an empty range.
  if (changedStart_ >= 0) {
    // The span is cut to the text as it is now: 4..9 in a text of 6 becomes 4..6.
    const LONG start = std::min(changedStart_, size);
    changed.push_back(new Range(context_, start, std::clamp(changedEnd_, start, size)));
  }
  *out = new RangeEnum(std::move(changed));
  return S_OK;
}

// ---- View

View::View(Context* owner) : Counted("View"), context(owner) {}

void* View::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfContextView)) {
    return static_cast<ITfContextView*>(this);
  }
  return nullptr;
}

// Joins the boxes of the first and last character, in screen coordinates. Range 2..4 uses
// characters 2 and 3 and is 32 wide; an empty range gets a box of no width, like a caret.
STDMETHODIMP View::GetTextExt(TfEditCookie ec, ITfRange* range, RECT* rect, BOOL* clipped) {
  if (!rect || !clipped) return E_INVALIDARG;
  if (!context->CanRead(ec)) return TF_E_NOLOCK;
  Range* ours = Range::From(range);
  if (!ours || ours->context != context) return E_INVALIDARG;
  const RECT first = context->CharacterBox(ours->start);
  // The last character is end - 1. For an empty range that would lie before the start, so the
  // start is used.
  const RECT last = context->CharacterBox(std::max(ours->start, ours->end - 1));
  *rect = {first.left, first.top, ours->end > ours->start ? last.right : first.left, last.bottom};
  *clipped = FALSE;
  return S_OK;
}

STDMETHODIMP View::GetScreenExt(RECT* rect) {
  if (!rect) return E_INVALIDARG;
  // The whole window with its frame, in screen coordinates.
  GetWindowRect(context->window, rect);
  return S_OK;
}

STDMETHODIMP View::GetWnd(HWND* window) {
  if (!window) return E_INVALIDARG;
  *window = context->window;
  return S_OK;
}

// ---- Context

Context::Context(ThreadMgr* manager, DocumentMgr* document, HWND shown)
    : Counted("Context"),
      threadMgr(manager),
      documentMgr(document),
      window(shown),
      attributeProperty_(new AttributeProperty(this)),
      view_(new View(this)) {}

// Finish takes each composition off the list through Forget, which is what ends the loop below.
Context::~Context() {
  while (!compositions_.empty()) compositions_.back()->Finish();
  // Property and view point back to the context without a reference, since the context owns them
  // and a counted link would keep both alive.
  attributeProperty_->Release();
  view_->Release();
  // Sessions that were queued and never ran still hold the reference taken in RequestEditSession.
  for (Queued& queued : queue_) queued.session->Release();
}

// Each interface is a separate base, so each needs its own cast. IUnknown goes through ITfContext
// every time to keep the object's COM identity.
void* Context::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfContext)) {
    return static_cast<ITfContext*>(this);
  }
  if (IsEqualIID(iid, IID_ITfSource)) return static_cast<ITfSource*>(this);
  if (IsEqualIID(iid, IID_ITfContextComposition) ||
      IsEqualIID(iid, IID_ITfContextOwnerCompositionServices)) {
    return static_cast<ITfContextOwnerCompositionServices*>(this);
  }
  if (IsEqualIID(iid, IID_ITfInsertAtSelection)) return static_cast<ITfInsertAtSelection*>(this);
  if (IsEqualIID(iid, IID_ITfCompartmentMgr)) return static_cast<ITfCompartmentMgr*>(this);
  return nullptr;
}

// A lock cookie of 0 means unlocked. The first test stops a caller's cookie of 0, such as the one
// CreateContext hands out, from matching that.
bool Context::CanRead(TfEditCookie ec) const { return lockCookie_ != 0 && ec == lockCookie_; }

bool Context::CanWrite(TfEditCookie ec) const { return CanRead(ec) && lockWrite_; }

// Changes the text and everything that depends on positions in it. It checks no lock, since the
// application's own edits also come through here. Callers must pass 0 <= from <= to <= text size.
void Context::Replace(LONG from, LONG to, const std::wstring& with) {
  const LONG inserted = static_cast<LONG>(with.size());
  text_.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), with);
  // Text and attributes stay equally long, one value per character. New characters start without
  // an attribute.
  attributes_.erase(attributes_.begin() + from, attributes_.begin() + to);
  attributes_.insert(attributes_.begin() + from, with.size(), TF_INVALID_GUIDATOM);
  for (Range* range : ranges_) {
    range->start = Moved(range->start, range->startGravity, from, to, inserted);
    range->end = Moved(range->end, range->endGravity, from, to, inserted);
  }
  // The selection keeps its place before a change at its start and follows a change at its end.
  selectionStart_ = Moved(selectionStart_, TF_GRAVITY_BACKWARD, from, to, inserted);
  selectionEnd_ = Moved(selectionEnd_, TF_GRAVITY_FORWARD, from, to, inserted);
  // The first change since the last Notify sets the span and later ones widen it. Three characters
  // inserted at 4 give 4..7; two more at 0 push the end to 9, so the span becomes 0..9.
  if (!textChanged_) {
    changedStart_ = from;
    changedEnd_ = from + inserted;
  } else {
    changedStart_ = std::min(changedStart_, from);
    changedEnd_ =
        std::max(Moved(changedEnd_, TF_GRAVITY_FORWARD, from, to, inserted), from + inserted);
  }
  textChanged_ = true;
}

void Context::Forget(Composition* composition) {
  const auto found = std::find(compositions_.begin(), compositions_.end(), composition);
  // A composition that is not on the list is ignored, so its reference is not given up twice.
  if (found == compositions_.end()) return;
  compositions_.erase(found);
  composition->Release();
}

// The one started last, or nullptr. The pointer is borrowed.
Composition* Context::OpenComposition() const {
  return compositions_.empty() ? nullptr : compositions_.back();
}

// Character 3 starts at 20 + 3 * 16 = 68 in the window, and is then moved to screen coordinates. A
// position equal to the text size gives the place behind the last character.
RECT Context::CharacterBox(LONG at) const {
  POINT origin = {kLeft + kCharWidth * at, kTop};
  ClientToScreen(window, &origin);
  return {origin.x, origin.y, origin.x + kCharWidth, origin.y + kLineHeight};
}

// The return value tells whether the request was well formed; result tells what became of the
// session. Unlocked requests run at once unless they ask for TF_ES_ASYNC.
STDMETHODIMP Context::RequestEditSession(TfClientId client, ITfEditSession* session, DWORD flags,
                                         HRESULT* result) {
  if (!session || !result) return E_INVALIDARG;
  if (client != threadMgr->client) return E_INVALIDARG;
  // TF_ES_READWRITE contains the read bit, so this refuses only requests that ask for no access at
  // all.
  if ((flags & TF_ES_READ) == 0) return E_INVALIDARG;
  if (lockCookie_ != 0) {
    // Locked already: a synchronous request cannot be granted; others wait for the unlock.
    if (flags & TF_ES_SYNC) {
      ++refusedSync;
      *result = TF_E_SYNCHRONOUS;
      return S_OK;
    }
    // The queue keeps the session alive until it has run or the context is destroyed.
    session->AddRef();
    queue_.push_back({session, flags});
    *result = TF_S_ASYNC;
    return S_OK;
  }
  // An explicitly asynchronous session waits for Pump even though the lock is free.
  if (flags & TF_ES_ASYNC) {
    session->AddRef();
    queue_.push_back({session, flags});
    *result = TF_S_ASYNC;
    return S_OK;
  }
  *result = RunLocked(session, flags);
  return S_OK;
}

// Runs one session under a new cookie, reports its changes and then serves what was queued
// meanwhile. The result is that of the given session only.
HRESULT Context::RunLocked(ITfEditSession* session, DWORD flags) {
  // The counter is shared by all contexts and grows with each session, so a cookie kept from an
  // earlier session is refused.
  static TfEditCookie next = 0x1000;
  lockCookie_ = ++next;
  // The whole mask is compared, because a read-only request already shares one bit with
  // TF_ES_READWRITE.
  lockWrite_ = (flags & TF_ES_READWRITE) == TF_ES_READWRITE;
  ++sessionsRun;
  const HRESULT result = session->DoEditSession(lockCookie_);
  lockCookie_ = 0;
  lockWrite_ = false;
  // The session's lock must be gone by now, as Notify sets one of its own.
  Notify();
  // Sessions asked for during this one are granted now, in order.
  while (!queue_.empty() && lockCookie_ == 0) {
    const Queued queued = queue_.front();
    // An asynchronous entry stops the loop and holds back those behind it, so the order is kept
    // until Pump runs.
    if (queued.flags & TF_ES_ASYNC) break;
    queue_.pop_front();
    // The nested call drains the queue in the same way, so this loop often finds nothing left.
    RunLocked(queued.session, queued.flags);
    queued.session->Release();
  }
  return result;
}

// Tells the sinks once about everything changed since the last call: edit sinks first, under a
// lock, then layout sinks without one.
void Context::Notify() {
  if (!selectionChanged_ && !textChanged_) return;
  const bool selection = selectionChanged_;
  const bool text = textChanged_;
  // Cleared before any sink is called, so that a Notify set off by a sink does not report the same
  // change again.
  selectionChanged_ = false;
  textChanged_ = false;
  // The sinks read under a read-only lock of their own.
  static TfEditCookie next = 0x8000;
  lockCookie_ = ++next;
  // A sink that tries to edit with this cookie gets TF_E_NOLOCK; it has to request a session,
  // which is queued.
  lockWrite_ = false;
  auto* record =
      new EditRecord(this, selection, text ? changedStart_ : -1, text ? changedEnd_ : -1);
  for (ITfTextEditSink* sink : sinks.Of<ITfTextEditSink>(IID_ITfTextEditSink)) {
    // Keeps the sink alive through the call even if it unadvises itself there.
    sink->AddRef();
    sink->OnEndEdit(this, lockCookie_, record);
    sink->Release();
  }
  record->Release();
  // Unlocked before the layout sinks run, so they may ask for a synchronous session.
  lockCookie_ = 0;
  if (text) {
    ++layoutChanges;
    Ref<ITfContextView> view;
    GetActiveView(view.Put());
    for (ITfTextLayoutSink* sink : sinks.Of<ITfTextLayoutSink>(IID_ITfTextLayoutSink)) {
      sink->AddRef();
      sink->OnLayoutChange(this, TF_LC_CHANGE, view.Get());
      sink->Release();
    }
  }
}

// Plays the later moment at which asynchronous sessions are granted. The count covers entries
// taken off here: with one asynchronous and one plain entry, RunLocked serves the second itself
// and the result is 1.
int Context::Pump() {
  int run = 0;
  while (!queue_.empty() && lockCookie_ == 0) {
    const Queued queued = queue_.front();
    queue_.pop_front();
    RunLocked(queued.session, queued.flags);
    queued.session->Release();
    ++run;
  }
  return run;
}

STDMETHODIMP Context::InWriteSession(TfClientId client, BOOL* writing) {
  if (!writing) return E_INVALIDARG;
  *writing = client == threadMgr->client && lockCookie_ != 0 && lockWrite_;
  return S_OK;
}

STDMETHODIMP Context::GetSelection(TfEditCookie ec, ULONG index, ULONG count,
                                   TF_SELECTION* selection, ULONG* fetched) {
  if (fetched) *fetched = 0;
  if (!selection || !fetched) return E_INVALIDARG;
  if (!CanRead(ec)) return TF_E_NOLOCK;
  // There is one selection, reachable as index 0 or as TF_DEFAULT_SELECTION.
  if (index != 0 && index != static_cast<ULONG>(TF_DEFAULT_SELECTION)) return TF_E_NOSELECTION;
  if (count == 0) return S_OK;
  // A new range that the caller must release. Later shifts of it do not move the selection.
  selection[0].range = new Range(this, selectionStart_, selectionEnd_);
  selection[0].style.ase = TF_AE_END;
  selection[0].style.fInterimChar = FALSE;
  *fetched = 1;
  return S_OK;
}

// Only the first entry is used, and its style is not stored.
STDMETHODIMP Context::SetSelection(TfEditCookie ec, ULONG count, const TF_SELECTION* selection) {
  if (!CanWrite(ec)) return TF_E_NOLOCK;
  if (count == 0 || !selection) return E_INVALIDARG;
  Range* ours = Range::From(selection[0].range);
  if (!ours || ours->context != this) return E_INVALIDARG;
  // Setting the same selection again is no change. The flag is only raised here, so moving away
  // and back within one session still counts as one.
  if (selectionStart_ != ours->start || selectionEnd_ != ours->end) selectionChanged_ = true;
  selectionStart_ = ours->start;
  selectionEnd_ = ours->end;
  return S_OK;
}

STDMETHODIMP Context::GetStart(TfEditCookie ec, ITfRange** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!CanRead(ec)) return TF_E_NOLOCK;
  *out = new Range(this, 0, 0);
  return S_OK;
}

STDMETHODIMP Context::GetEnd(TfEditCookie ec, ITfRange** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!CanRead(ec)) return TF_E_NOLOCK;
  const LONG size = static_cast<LONG>(text_.size());
  *out = new Range(this, size, size);
  return S_OK;
}

STDMETHODIMP Context::GetActiveView(ITfContextView** out) {
  if (!out) return E_INVALIDARG;
  view_->AddRef();
  *out = view_;
  return S_OK;
}

STDMETHODIMP Context::GetStatus(TF_STATUS* status) {
  if (!status) return E_INVALIDARG;
  status->dwDynamicFlags = 0;
  status->dwStaticFlags = 0;
  return S_OK;
}

STDMETHODIMP Context::GetProperty(REFGUID guid, ITfProperty** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Display attributes are the only property this context offers; out is already null for the
  // rest.
  if (!IsEqualGUID(guid, GUID_PROP_ATTRIBUTE)) return E_NOTIMPL;
  attributeProperty_->AddRef();
  *out = attributeProperty_;
  return S_OK;
}

STDMETHODIMP Context::GetDocumentMgr(ITfDocumentMgr** out) {
  if (!out) return E_INVALIDARG;
  *out = documentMgr;
  documentMgr->AddRef();
  return S_OK;
}

STDMETHODIMP Context::AdviseSink(REFIID iid, IUnknown* sink, DWORD* cookie) {
  // Notify calls just these two kinds of sink, so others are refused with an invalid cookie.
  if (!IsEqualIID(iid, IID_ITfTextEditSink) && !IsEqualIID(iid, IID_ITfTextLayoutSink)) {
    if (cookie) *cookie = TF_INVALID_COOKIE;
    return CONNECT_E_CANNOTCONNECT;
  }
  return sinks.Advise(iid, sink, cookie);
}

STDMETHODIMP Context::UnadviseSink(DWORD cookie) { return sinks.Unadvise(cookie); }

STDMETHODIMP Context::StartComposition(TfEditCookie ec, ITfRange* range, ITfCompositionSink* sink,
                                       ITfComposition** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!CanWrite(ec)) return TF_E_NOLOCK;
  Range* ours = Range::From(range);
  if (!ours || ours->context != this) return E_INVALIDARG;
  // The composition gets a range of its own, so the caller may go on shifting the one it passed.
  auto* covered = new Range(this, ours->start, ours->end);
  CLSID owner = GUID_NULL;
  threadMgr->GetForeground(&owner);
  auto* composition = new Composition(this, covered, sink, owner);
  // Two references are needed: the list's, given up in Forget, and the caller's.
  composition->AddRef();
  compositions_.push_back(composition);
  *out = composition;
  return S_OK;
}

STDMETHODIMP Context::TerminateComposition(ITfCompositionView* view) {
  // The application ends a composition: its owner hears of it under a write lock first.
  Composition* composition = nullptr;
  for (Composition* open : compositions_) {
    // A null view matches every open composition, so the last one started is chosen.
    if (!view || static_cast<ITfCompositionView*>(open) == view) composition = open;
  }
  if (!composition) return E_INVALIDARG;
  // The termination needs a lock of its own and cannot nest inside a session.
  if (lockCookie_ != 0) return TF_E_LOCKED;
  // Finish drops the list's reference, so this one keeps the object usable until the end.
  composition->AddRef();
  static TfEditCookie next = 0x4000;
  lockCookie_ = ++next;
  lockWrite_ = true;
  if (composition->sink) {
    // The sink may end the composition during the call, which clears the member; the local copy
    // and its reference outlast that.
    ITfCompositionSink* sink = composition->sink;
    sink->AddRef();
    sink->OnCompositionTerminated(lockCookie_, composition);
    sink->Release();
  }
  // Does nothing if the sink has already ended the composition.
  composition->Finish();
  lockCookie_ = 0;
  lockWrite_ = false;
  composition->Release();
  // Edits the sink made under the write lock are reported now, and then the sessions queued
  // meanwhile run.
  Notify();
  Pump();
  return S_OK;
}

HRESULT Context::AppTerminate() {
  Composition* open = OpenComposition();
  if (!open) return S_FALSE;
  return TerminateComposition(open);
}

STDMETHODIMP Context::InsertTextAtSelection(TfEditCookie ec, DWORD flags, const WCHAR* text,
                                            LONG count, ITfRange** out) {
  if (out) *out = nullptr;
  // Only asks where text would go, so a read lock is enough and nothing changes.
  if (flags & TF_IAS_QUERYONLY) {
    if (!CanRead(ec)) return TF_E_NOLOCK;
    if (!out) return E_INVALIDARG;
    *out = new Range(this, selectionStart_, selectionEnd_);
    return S_OK;
  }
  if (!CanWrite(ec)) return TF_E_NOLOCK;
  if (count < 0) count = text ? static_cast<LONG>(wcslen(text)) : 0;
  if (count > 0 && !text) return E_INVALIDARG;
  // Saved because Replace adjusts the selection too. With 2..4 selected and three characters
  // inserted, the caret must end at 2 + 3 = 5.
  const LONG from = selectionStart_;
  Replace(selectionStart_, selectionEnd_,
          std::wstring(text ? text : L"", static_cast<size_t>(count)));
  selectionStart_ = selectionEnd_ = from + count;
  selectionChanged_ = true;
  // With TF_IAS_NOQUERY out stays null, as set at the top.
  if (out && !(flags & TF_IAS_NOQUERY)) *out = new Range(this, from, from + count);
  return S_OK;
}

STDMETHODIMP Context::GetCompartment(REFGUID guid, ITfCompartment** out) {
  if (!out) return E_INVALIDARG;
  // The context has its own set of compartments, apart from the thread manager's.
  Compartment* compartment = compartments.Get(guid);
  compartment->AddRef();
  *out = compartment;
  return S_OK;
}

// The application moves the selection without an edit session. The end is held at or after the
// start: in a text of 5, a request for 4..2 becomes 4..4.
void Context::AppSelect(LONG start, LONG end) {
  const LONG size = static_cast<LONG>(text_.size());
  selectionStart_ = std::clamp(start, 0L, size);
  selectionEnd_ = std::clamp(end, selectionStart_, size);
  selectionChanged_ = true;
  Notify();
  Pump();
}

// Typing replaces the selection and puts the caret behind the new text. Sinks are told first, then
// waiting sessions run.
void Context::AppType(const std::wstring& typed) {
  const LONG from = selectionStart_;
  Replace(selectionStart_, selectionEnd_, typed);
  selectionStart_ = selectionEnd_ = from + static_cast<LONG>(typed.size());
  selectionChanged_ = true;
  Notify();
  Pump();
}

}  // namespace kal::wine_test::tsf
