// What the session reports becomes document text: compositions in their five slots, the result
// text, display attributes, the candidate element and the candidate window's place.
#include <new>

#include "engine/context_resources.h"
#include "host/entry_barrier.h"
#include "host/win32/candidate_window_host.h"
#include "host/win32/key_injection.h"
#include "host/win32/module_windows.h"
#include "host/win32/status_window_host.h"
#include "host/win32/tsf/candidate_list.h"
#include "host/win32/tsf/edit_sessions.h"
#include "host/win32/tsf/text_service_impl.h"
#include "settings/settings_fields.h"

namespace kal::host::win32::tsf {

namespace {

// The length goes along with the pointer, so the view needs no terminating zero. An empty view
// passes length 0 and so deletes what the range covers, which is how EndComposition discards text.
bool SetRangeText(TfEditCookie ec, ITfRange* range, std::u16string_view text) {
  return SUCCEEDED(range->SetText(ec, 0, reinterpret_cast<const WCHAR*>(text.data()),
                                  static_cast<LONG>(text.size())));
}

// The caret `offset` units after the range's start.
void PlaceCaret(TfEditCookie ec, ITfContext* context, ITfRange* range, LONG offset) {
  // Works on a clone, because collapsing the caller's range would lose the extent it still needs.
  ComPtr<ITfRange> caret;
  if (FAILED(range->Clone(caret.Put())) || !caret) return;
  // Collapse to the start, stretch the end by the offset, then collapse to the end. With offset 3
  // in a five-unit text the range runs 0 to 0, 0 to 3, then stands at 3. Offset 0 skips the
  // stretch and stays at the start.
  caret->Collapse(ec, TF_ANCHOR_START);
  LONG moved = 0;
  if (offset > 0) caret->ShiftEnd(ec, offset, &moved, nullptr);
  caret->Collapse(ec, TF_ANCHOR_END);
  TF_SELECTION selection{};
  selection.range = caret.Get();
  selection.style.ase = TF_AE_NONE;
  selection.style.fInterimChar = FALSE;
  context->SetSelection(ec, 1, &selection);
}

// The display attribute is a property laid over the range, holding the atom as a VT_I4.
// TF_INVALID_GUIDATOM takes the property off again, so finished text keeps no composition styling.
void SetAttribute(TfEditCookie ec, ITfContext* context, ITfRange* range, TfGuidAtom atom) {
  ComPtr<ITfProperty> property;
  if (FAILED(context->GetProperty(GUID_PROP_ATTRIBUTE, property.Put())) || !property) return;
  if (atom == TF_INVALID_GUIDATOM) {
    property->Clear(ec, range);
    return;
  }
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = static_cast<LONG>(atom);
  property->SetValue(ec, range, &v);
}

// For text that goes in with no composition open. Afterwards the caret is put behind the inserted
// text, so whatever is inserted or composed next follows it.
void InsertAtSelection(TfEditCookie ec, ITfContext* context, std::u16string_view text) {
  if (text.empty()) return;
  const ComPtr<ITfInsertAtSelection> insert =
      ComPtr<ITfContext>(context).As<ITfInsertAtSelection>(IID_ITfInsertAtSelection);
  if (!insert) return;
  ComPtr<ITfRange> range;
  if (SUCCEEDED(insert->InsertTextAtSelection(ec, 0, reinterpret_cast<const WCHAR*>(text.data()),
                                              static_cast<LONG>(text.size()), range.Put())) &&
      range) {
    PlaceCaret(ec, context, range.Get(), static_cast<LONG>(text.size()));
  }
}

// Gives an empty pointer both for a null composition and for a failed GetRange, so callers have
// one test to make before touching text.
ComPtr<ITfRange> RangeOf(ITfComposition* composition) {
  ComPtr<ITfRange> range;
  if (composition && FAILED(composition->GetRange(range.Put()))) range.Reset();
  return range;
}

}  // namespace

// The pointer is borrowed: the reference belongs to the slot until EndComposition releases it, so
// callers must not release it.
ITfComposition* CTextService::CompositionOf(ITfContext* context) const {
  return context ? compositions_.Find(context) : nullptr;
}

bool CTextService::StartComposition(TfEditCookie ec, ITfContext* context) {
  // A context that is already composing counts as success, which lets ApplyNotices call this on
  // each pass. A null context gives false.
  if (!context || CompositionOf(context)) return CompositionOf(context) != nullptr;
  ComPtr<ITfInsertAtSelection> insert =
      ComPtr<ITfContext>(context).As<ITfInsertAtSelection>(IID_ITfInsertAtSelection);
  ComPtr<ITfContextComposition> compose =
      ComPtr<ITfContext>(context).As<ITfContextComposition>(IID_ITfContextComposition);
  if (!insert || !compose) return false;
  ComPtr<ITfRange> range;
  // TF_IAS_QUERYONLY inserts nothing; it only reports the range where text would go. The
  // composition therefore starts there without text, and the caller fills it.
  if (FAILED(insert->InsertTextAtSelection(ec, TF_IAS_QUERYONLY, nullptr, 0, range.Put())) ||
      !range) {
    return false;
  }
  ITfComposition* composition = nullptr;
  if (FAILED(compose->StartComposition(ec, range.Get(), CompositionSink(), &composition)) ||
      !composition) {
    return false;
  }
  if (!compositions_.Add(context, composition)) {
    // Every slot is taken: this one cannot be followed, so it ends at once.
    composition->EndComposition(ec);
    composition->Release();
    return false;
  }
  // The slot now owns two references: the composition's, from StartComposition, and this one on
  // the context. EndComposition gives both back.
  context->AddRef();
  TF_SELECTION selection{};
  selection.range = range.Get();
  selection.style.ase = TF_AE_NONE;
  context->SetSelection(ec, 1, &selection);
  return true;
}

// With discardText the composed text is erased; otherwise it stays as plain text with its
// attribute cleared. Without a composition the call still ends a matching candidate element and
// resets the association flag.
void CTextService::EndComposition(TfEditCookie ec, ITfContext* context, bool discardText) {
  ITfComposition* composition = CompositionOf(context);
  // The placeholder space is not the user's text: it goes with the composition it held.
  const bool placeholder = context && placeholderIn_ == context;
  if (placeholder) placeholderIn_ = nullptr;
  if (composition) {
    if (const ComPtr<ITfRange> range = RangeOf(composition)) {
      if (discardText || placeholder) SetRangeText(ec, range.Get(), u"");
      SetAttribute(ec, context, range.Get(), TF_INVALID_GUIDATOM);
    }
    composition->EndComposition(ec);
    // Remove hands back the context the slot was holding, so the two releases balance the
    // references taken in StartComposition.
    ITfContext* held = compositions_.Remove(composition);
    composition->Release();
    if (held) held->Release();
  }
  // A list begun for another context is left alone; one not yet begun, or begun for this context,
  // ends with the composition.
  if (!candidate_ || candidate_->Context() == nullptr || candidate_->Context() == context) {
    EndCandidateElement();
  }
  // Callers that need to know whether association text was showing must read this flag before
  // calling, as OnCompositionTerminated does.
  associationShown_ = false;
}

// Text can only be changed under an edit cookie, which this caller lacks, so the ending is handed
// to an edit session. Nothing is requested when the context has no composition.
void CTextService::RequestEndComposition(ITfContext* context) {
  if (!context || !CompositionOf(context)) return;
  auto* edit = new (std::nothrow) CEndCompositionEditSession(this, context);
  RequestEditSession(*this, context, edit, true);
}

STDMETHODIMP CTextService::OnCompositionTerminated(TfEditCookie ec, ITfComposition* composition) {
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!composition) return S_OK;
    ITfContext* context = nullptr;
    // The callback names only the composition, so its context is looked up in the slots. One that
    // is in no slot has already been dealt with here or was never followed, and is ignored.
    for (const auto& slot : compositions_.All()) {
      if (slot.composition == composition) context = slot.context;
    }
    if (!context) return S_OK;
    // Read first, because EndComposition clears the flag.
    const bool association = associationShown_;
    // The typed code is discarded; association text stays in the document.
    if (state_) state_->session.CompleteComposition();
    EndComposition(ec, context, !association);
    // EndComposition spares a list begun for another context; this call ends it whichever context
    // it belongs to.
    EndCandidateElement();
    return S_OK;
  });
}

// ---- notices -------------------------------------------------------------------------------

void CTextService::DeliverNotices(ITfContext* context) {
  // Two passes over a copy of the session's notices: the first acts at once on those that need no
  // document access, the second collects the rest for an edit session. From ConversionModeChanged,
  // Result and WindowsChanged, only Result is passed on.
  if (!state_) return;
  const std::vector<NoticeRecord> notices = CopyNotices(state_->session);
  bool document = false;
  for (const NoticeRecord& n : notices) {
    // The candidate window follows outside a document edit; inside one the edit places it.
    if (n.kind == NoticeKind::WindowsChanged) RefreshCandidateWindow(*state_);
    if (!ApplyServiceNotice(n)) document = true;
  }
  if (!document) return;
  // Without a context from the caller the advised one is used; with neither, no edit session is
  // requested.
  ITfContext* target = context ? context : advisedContext_.Get();
  if (!target) return;
  std::vector<NoticeRecord> documentNotices;
  for (const NoticeRecord& n : notices) {
    // These kinds must match the ones ApplyServiceNotice handles. They have been acted on above,
    // and ApplyNotices would hand them to ApplyServiceNotice again, injecting the same keys twice
    // for example.
    if (n.kind != NoticeKind::ConversionModeChanged && n.kind != NoticeKind::InjectKeys &&
        n.kind != NoticeKind::WindowsChanged) {
      documentNotices.push_back(n);
    }
  }
  auto* edit =
      new (std::nothrow) CKeyHandlerEditSession(this, target, nullptr, std::move(documentNotices));
  RequestEditSession(*this, target, edit, true);
}

// Returns true when the notice has been dealt with and false when it concerns the document.
// Callers must have checked state_, since the window case dereferences it.
bool CTextService::ApplyServiceNotice(const NoticeRecord& n) {
  switch (n.kind) {
    case NoticeKind::ConversionModeChanged:
      WriteConversionCompartment();
      RefreshLanguageBar();
      return true;
    case NoticeKind::InjectKeys:
      for (const platform::KeyStroke& k : n.keys) {
        // Set for a Caps Lock press, not its release, and before the keys are injected, so the
        // flag already stands when the press can arrive.
        if (k.virtualKey == vk::kCapsLock && !k.keyUp) skipNext_ = true;
      }
      InjectKeyStrokes(n.keys);
      return true;
    case NoticeKind::WindowsChanged:
      RefreshStatusWindow(*state_);
      FollowSoftKeyboard(*state_);
      return true;
    default:
      return false;
  }
}

void CTextService::ApplyNotices(TfEditCookie ec, ITfContext* context,
                                const std::vector<NoticeRecord>& notices) {
  // Works in two stages under one edit cookie: the notices are applied in order, then the
  // composition and candidate element are brought in line with the engine's current state.
  if (!state_ || !context) return;
  engine::InputContext* c = state_->session.Context();
  if (!c) return;
  // Association after the call: the commit stays in the document as composition text.
  const bool associationAfter = (c->modes & engine::kModeAssociation) != 0;
  for (const NoticeRecord& n : notices) {
    switch (n.kind) {
      case NoticeKind::Result: {
        // A commit replaces the composition, after the association text it was showing; when
        // association follows, the commit itself becomes the new composition text.
        const std::u16string prefix = associationShown_ ? associationText_ : std::u16string();
        // With "AB" showing as association text and "CD" committed, "ABCD" is written when no
        // association follows. When one does, only "AB" is finished here and "CD" becomes the next
        // association text.
        const std::u16string text = associationAfter ? prefix : prefix + n.text;
        ITfComposition* composition = CompositionOf(context);
        if (composition) {
          // Must be cleared before EndComposition, which would otherwise take the commit for the
          // placeholder and erase it.
          if (placeholderIn_ == context) placeholderIn_ = nullptr;
          if (const ComPtr<ITfRange> range = RangeOf(composition)) {
            SetRangeText(ec, range.Get(), text);
            SetAttribute(ec, context, range.Get(), TF_INVALID_GUIDATOM);
            PlaceCaret(ec, context, range.Get(), static_cast<LONG>(text.size()));
          }
          associationShown_ = false;
          EndComposition(ec, context, false);
        } else {
          // When association follows and no association text was showing, the text is empty and
          // nothing is inserted; the commit goes in through the new composition instead.
          InsertAtSelection(ec, context, text);
        }
        if (associationAfter) {
          associationText_ = n.text;
          // The new composition is still empty; its text is written further down, once the notices
          // are through. If another Result comes first, it writes this text as its prefix, so two
          // commits in one batch keep their order.
          associationShown_ = StartComposition(ec, context);
          // Without a composition the commit goes in as plain text.
          if (!associationShown_) InsertAtSelection(ec, context, n.text);
        }
        break;
      }
      default:
        ApplyServiceNotice(n);
        break;
    }
  }

  // The document follows the engine's state. Association text that is no longer offered stays
  // as plain text before anything new is composed.
  const bool association = (c->modes & engine::kModeAssociation) != 0;
  // Passing false keeps the text and frees the slot, so the block below can start a fresh
  // composition instead of overwriting it.
  if (associationShown_ && !association && CompositionOf(context)) {
    EndComposition(ec, context, false);
  }
  if (c->compositionOpen || association) {
    if (!StartComposition(ec, context)) return;
    const ComPtr<ITfRange> range = RangeOf(CompositionOf(context));
    if (!range) return;
    const uint32_t options = engine::Ime(*c).Get(settings::ime_field::kOptions);
    const bool embedded = (options & (settings::layout::options::kTsfEmbedCode |
                                      settings::layout::options::kTsfEmbedFirst)) != 0;
    // The placeholder is used only when there is no association, neither embed option is set and
    // the activation flags are zero.
    const bool placeholder = !association && !embedded && activationFlags_ == 0;
    if (placeholder) {
      placeholderIn_ = context;
    } else if (placeholderIn_ == context) {
      // The composition is about to hold real text, so EndComposition must no longer treat it as a
      // placeholder.
      placeholderIn_ = nullptr;
    }
    if (association) {
      // The text committed just before stays as composition text beside the association list.
      if (!associationShown_) {
        const std::u16string_view last = c->lastOutput.View();
        associationText_.assign(last.begin(), last.end());
        associationShown_ = true;
      }
      SetRangeText(ec, range.Get(), associationText_);
      SetAttribute(ec, context, range.Get(), convertedAtom_);
      PlaceCaret(ec, context, range.Get(), static_cast<LONG>(associationText_.size()));
    } else if (placeholder) {
      // The code shows in the candidate window; the document holds a placeholder.
      SetRangeText(ec, range.Get(), u" ");
      SetAttribute(ec, context, range.Get(), TF_INVALID_GUIDATOM);
      PlaceCaret(ec, context, range.Get(), 0);
    } else {
      const std::u16string_view text = c->composition.View();
      SetRangeText(ec, range.Get(), text);
      SetAttribute(ec, context, range.Get(), inputAtom_);
      // The engine's cursor is kept within the text: with four units, 6 becomes 4 and -1 becomes
      // 0.
      const LONG caret = std::clamp<LONG>(c->composition.cursor, 0, static_cast<LONG>(text.size()));
      PlaceCaret(ec, context, range.Get(), caret);
    }
    if (state_->session.CandidatesShown() || association) {
      ShowCandidateElement(context);
      // ShowCandidateElement only creates the element; Begin needs the edit cookie and range at
      // hand here. The null context marks one that has not begun, so it is not begun twice.
      if (candidate_ && !candidate_->Context() && candidate_->OwnUi()) {
        candidate_->Begin(ec, context, range.Get());
      }
    } else {
      EndCandidateElement();
    }
  } else if (CompositionOf(context)) {
    // A commit ends its composition in the loop above, so one still open here holds uncommitted
    // code or the placeholder, and its text is erased.
    EndComposition(ec, context, !associationShown_);
  }
}

// ---- the candidate element and window -----------------------------------------------------

void CTextService::ShowCandidateElement(ITfContext* context) {
  // The first call only creates the element and later ones update it. A failed allocation leaves
  // candidate_ null, which the caller tests.
  if (!candidate_) {
    candidate_ = new (std::nothrow) CCandidateList(this);
    if (!candidate_) return;
    // Begun by the caller inside its edit session, with the composition's range.
    return;
  }
  if (candidate_->Context() == context || !candidate_->OwnUi()) candidate_->Update();
}

void CTextService::EndCandidateElement() {
  // Ended before it is released: the framework may still hold it.
  if (CCandidateList* element = std::exchange(candidate_, nullptr)) {
    element->End();
    element->Detach();
    element->Release();
  }
}

void CTextService::NoteTextExtent(ITfContext*, HWND window, const RECT& screenText) {
  if (!state_) return;
  RECT windowRect{};
  if (window) GetWindowRect(window, &windowRect);
  POINT topLeft{screenText.left, screenText.top};
  POINT bottomRight{screenText.right, screenText.bottom};
  // The text rectangle is kept in client coordinates, so it does not change when the window is
  // dragged. Without a window it stays in screen coordinates.
  if (window) {
    ScreenToClient(window, &topLeft);
    ScreenToClient(window, &bottomRight);
  }
  const ServiceRect measured{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  const ServiceRect kept{textRect_.left, textRect_.top, textRect_.right, textRect_.bottom};
  // Since dragging leaves the client rectangle unchanged, the window's corner is compared
  // separately. Only left and top count, so a resize that keeps the corner is no move.
  const bool windowMoved = window != textWindow_ || windowRect.left != windowRect_.left ||
                           windowRect.top != windowRect_.top;
  if (haveTextRect_ && !windowMoved && !TextRectMoved(kept, measured)) return;
  textWindow_ = window;
  windowRect_ = windowRect;
  // When only the window moved, the old rectangle is kept. Differences TextRectMoved disregards
  // are thus measured against the last accepted rectangle and cannot add up unnoticed.
  if (!haveTextRect_ || TextRectMoved(kept, measured)) {
    textRect_ = RECT{measured.left, measured.top, measured.right, measured.bottom};
    haveTextRect_ = true;
  }
  PositionCandidateWindow();
}

void CTextService::PositionCandidateWindow() {
  if (!state_) return;
  // Before a text extent with a window has been noted, the focus window stands in. If that is null
  // too, the window facts below keep their defaults.
  HWND window = textWindow_ ? textWindow_ : FocusWindow();
  state_->applicationWindow = window;
  CaretFacts facts;
  facts.text = {textRect_.left, textRect_.top, textRect_.right, textRect_.bottom};
  facts.immersive = immersive_;
  if (window) {
    RECT client{};
    GetClientRect(window, &client);
    facts.client = {client.left, client.top, client.right, client.bottom};
    POINT origin{0, 0};
    // The client origin on screen goes along because the text and client rectangles are relative
    // to it.
    ClientToScreen(window, &origin);
    facts.origin = {origin.x, origin.y};
    RECT w{};
    GetWindowRect(window, &w);
    facts.windowTop = w.top;
    POINT caret{};
    // GetCaretPos reports client coordinates; when it fails, the system caret is left unset
    // instead of being passed as 0,0.
    if (GetCaretPos(&caret)) facts.systemCaret = ServicePoint{caret.x, caret.y};
  }
  const CaretPlacement place = CandidateCaret(facts);
  state_->caretPoint = POINT{place.point.x, place.point.y};
  state_->caretBox = SIZE{place.box.x, place.box.y};
  state_->caretHeight = 0;
  // The caret fields and this flag are set before the window is shown, and the OR leaves the other
  // state bits as they were.
  state_->windowState |= window_state::kCaretPositionKnown;
  ShowCandidateWindow(*state_);
}

}  // namespace kal::host::win32::tsf
