/*
 * Keeps a row of key items that follows the help context and turns clicks and typed keys into
 * events. Defs owns a linked list of definitions, each with its own list of items, and FindItems
 * points Items into it; drawing, clicking and typing walk that one list. Update compares the modal
 * view's contexts, the shift state and the hint with those of the last redraw, then chooses the
 * items anew and draws. DrawSelect and ItemAt both go by Shown and Visible, so the columns drawn
 * and the columns clicked agree.
 */
#include "ui/status/statusline.h"

#include "core/streams.h"
#include "core/strings.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// Colours 1-6 lead to the owner's entries 2-7, as the menus' do.
constexpr std::string_view kStatusPalette{"\x02\x03\x04\x05\x06\x07", 6};
// Must hold each character PrefixOf can return: one missing here would be drawn as text, and its
// item would appear in the plain set.
constexpr std::string_view kPrefixes = "!^#%-+:";
constexpr char kBar = '\xB3';
// The help context whose hint is language text 952 (the About box with
// its credits).
constexpr uint16_t kCreditsHelpCtx = 48083;

// The prefix of the items shown for the shift keys held: 0 for the plain set.
char PrefixOf(uint8_t Shift) {
  // The tests below run from three keys down to one, because a wider combination also satisfies
  // the narrower tests: Ctrl+Alt has to give '^' before the test for Alt alone could answer '-'.
  const bool s = Shift & (kbLeftShift | kbRightShift), c = Shift & kbCtrlShift, a = Shift & kbAltShift;
  if (s && c && a) return '!';
  if (c && a) return '^';
  if (s && a) return '#';
  if (s && c) return '%';
  if (a) return '-';
  if (c) return '+';
  if (s) return ':';
  return 0;
}

bool Prefixed(std::string_view T) { return !T.empty() && kPrefixes.find(T[0]) != std::string_view::npos; }

// The text as drawn: without its prefix.
std::string_view Visible(const TStatusItem* P) {
  std::string_view t = PStrView(P->Text);
  if (Prefixed(t)) t.remove_prefix(1);
  return t;
}

// A letter item's hot letter: after the first '~' of its first 20
// characters, else its first character.
char HotLetter(std::string_view T) {
  // "~F1~ Help" gives 'F'. A '~' that ends the text has no letter after it, so the first character
  // is taken instead.
  const std::size_t mark = T.substr(0, 20).find('~');
  if (mark != std::string_view::npos && mark + 1 < T.size()) return T[mark + 1];
  return T.empty() ? '\0' : T[0];
}

}  // namespace

// Links the lists without copying them. DisposeStatusDefs later frees AItems along with the
// definition, so two definitions must not share one item list.
TStatusDef* NewStatusDef(int32_t AMin, int32_t AMax, TStatusItem* AItems, TStatusDef* ANext) {
  auto* d = new TStatusDef;
  d->Next = ANext;
  d->Min = AMin;
  d->Max = AMax;
  d->Items = AItems;
  return d;
}

TStatusItem* NewStatusKey(std::string_view AText, uint32_t AKeyCode, uint32_t ACommand, TStatusItem* ANext) {
  auto* p = new TStatusItem;
  p->Next = ANext;
  p->Text = NewStr(AText);
  p->KeyCode = AKeyCode;
  p->Command = ACommand;
  return p;
}

void DisposeStatusDefs(TStatusDef* Defs) {
  while (Defs) {
    // Next is read before the node is deleted, here and for the items below; a null Defs simply
    // does nothing.
    TStatusDef* next = Defs->Next;
    for (TStatusItem* p = Defs->Items; p;) {
      TStatusItem* n = p->Next;
      DisposeStr(p->Text);
      delete p;
      p = n;
    }
    delete Defs;
    Defs = next;
  }
}

TStatusLine::TStatusLine(const TRect& Bounds, TStatusDef* ADefs) : TView(Bounds) {
  Options |= ofPreProcess;
  // Needed for cmCommandSetChanged, on which HandleEvent redraws the items in their enabled or
  // disabled colours.
  EventMask |= evBroadcast;
  GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  Defs = ADefs;
  FindItems();
}

TStatusLine::TStatusLine(LoadTag) : TView(kLoadTag) {}

void TStatusLine::Done(bool Free) {
  if (Framework.StatusLine == this) Framework.StatusLine = nullptr;
  DisposeStatusDefs(Defs);
  Defs = nullptr;
  // Items points into the lists just freed and would dangle.
  Items = nullptr;
  TView::Done(Free);
}

void TStatusLine::Load(TStream& S) {
  TView::Load(S);
  // Every definition takes at least its three numbers, every item its
  // length byte and two numbers: counts beyond what is left are damage.
  auto count = [&S](int64_t Least) {
    // The test divides the bytes left by the least size of an entry: with 100 left and 12 for a
    // definition, 8 is accepted and 9 is an error. A failed count returns 0, so its loop does not
    // start.
    const auto n = S.ReadNum<int32_t>();
    if (S.Status == stOk && (n < 0 || n > (S.GetSize() - S.GetPos()) / Least)) S.Error(stReadError, 0);
    return S.Status == stOk ? n : 0;
  };
  TStatusDef** defTail = &Defs;
  for (int32_t i = count(12); i > 0 && S.Status == stOk; --i) {
    // Each node is linked in before its fields are read, so when a read fails midway it is still
    // reachable from Defs and Done frees it.
    auto* d = new TStatusDef;
    *defTail = d;
    defTail = &d->Next;
    d->Min = S.ReadNum<int32_t>();
    d->Max = S.ReadNum<int32_t>();
    TStatusItem** itemTail = &d->Items;
    for (int32_t k = count(9); k > 0 && S.Status == stOk; --k) {
      auto* p = new TStatusItem;
      *itemTail = p;
      itemTail = &p->Next;
      p->Text = S.ReadStr();
      p->KeyCode = S.ReadNum<uint32_t>();
      p->Command = S.ReadNum<uint32_t>();
    }
  }
  FindItems();
}

void TStatusLine::Store(TStream& S) {
  TView::Store(S);
  int32_t defs = 0;
  for (TStatusDef* d = Defs; d; d = d->Next) ++defs;
  // The count goes ahead of the entries because Load reads it first to know how many follow; the
  // list is therefore walked twice.
  S.WriteNum(defs);
  for (TStatusDef* d = Defs; d; d = d->Next) {
    S.WriteNum(d->Min);
    S.WriteNum(d->Max);
    int32_t items = 0;
    for (TStatusItem* p = d->Items; p; p = p->Next) ++items;
    S.WriteNum(items);
    for (TStatusItem* p = d->Items; p; p = p->Next) {
      S.WriteStr(p->Text);
      S.WriteNum(p->KeyCode);
      S.WriteNum(p->Command);
    }
  }
}

TPalette TStatusLine::GetPalette() { return kStatusPalette; }

// The first match wins, so where ranges overlap the narrower definition has to come earlier in the
// list. With no match Items stays null, and the line then has nothing to draw, click or match a
// key with.
void TStatusLine::FindItems() {
  Items = nullptr;
  for (TStatusDef* d = Defs; d; d = d->Next)
    if (d->Min <= HelpCtx && HelpCtx <= d->Max) {
      Items = d->Items;
      return;
    }
}

void TStatusLine::SetHintText(std::string_view S) { HintText = S; }

String TStatusLine::Hint(uint16_t AHelpCtx) { return AHelpCtx == kCreditsHelpCtx ? GetString(952) : String(); }

// An item without text is neither drawn nor found by ItemAt, yet its key still works, since the
// key loop in HandleEvent does not ask Shown.
bool TStatusLine::Shown(const TStatusItem* Item) const {
  if (!Item->Text) return false;
  const std::string_view t = Item->Text->view();
  const char prefix = PrefixOf(StatusShift);
  return prefix ? t[0] == prefix : !Prefixed(t);
}

void TStatusLine::DrawSelect(TStatusItem* Selected) {
  TDrawBuffer b(Size.X);
  // The low byte is the colour of plain text, the high byte that of the parts between '~' marks:
  // colours 1 and 3 here, which the palette leads to the owner's entries 2 and 4.
  const uint16_t normal = GetColor(0x0301);
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(normal), Size.X);
  int32_t x = 0;
  for (TStatusItem* p = Items; p; p = p->Next) {
    if (!Shown(p)) continue;
    const std::string_view t = Visible(p);
    const int32_t l = CStrLen(t);
    if (x + l <= Size.X) {
      const bool sel = p == Selected;
      const uint16_t pair = CommandEnabled(p->Command) ? (sel ? 0x0604 : 0x0301) : (sel ? 0x0505 : 0x0202);
      MoveCStr(&b[x], t, GetColor(pair));
    }
    // Advances even when the item did not fit. That puts x past the right edge, so no later item
    // with text is drawn and the hint is left out too.
    x += l;
  }
  if (x < Size.X - 2) {
    const String hint = Hint(HelpCtx);
    if (!hint.empty()) {
      b[x] = static_cast<TDrawCell>(static_cast<uint8_t>(kBar) | ((normal & 0xFF) << 8));
      // One cell for the bar and one blank; the test above leaves at least one column for the
      // hint.
      x += 2;
      MoveStr(&b[x], hint.view().substr(0, static_cast<std::size_t>(Size.X - x)), static_cast<uint8_t>(normal));
    }
  }
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void TStatusLine::Draw() {
  DrawSelect(nullptr);
  std::string_view hint = HintText.view();
  // Keeps the last column blank: a 10-character hint on 80 columns starts at 69 and ends at 78. If
  // it is too long its beginning is cut: 12 characters on 10 columns give x = -3, so three are
  // dropped and nine drawn from column 0.
  int32_t x = Size.X - 1 - static_cast<int32_t>(hint.size());
  if (x < 0) {
    hint.remove_prefix(static_cast<std::size_t>(std::min<int64_t>(-int64_t{x}, static_cast<int64_t>(hint.size()))));
    x = 0;
  }
  if (!hint.empty()) WriteStr(x, 0, hint, 1);
  if (TView* title = UiSeams.Shell.TitleLine()) title->DrawView();
}

// Adds up the same widths as DrawSelect, without the '~' marks and the prefix: after an item of 5
// columns, one of 7 answers for X from 5 to 11.
TStatusItem* TStatusLine::ItemAt(int32_t X) {
  int32_t x = 0;
  for (TStatusItem* p = Items; p; p = p->Next) {
    if (!Shown(p)) continue;
    const int32_t l = CStrLen(Visible(p));
    if (X >= x && X < x + l) return p;
    x += l;
  }
  return nullptr;
}

void TStatusLine::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  switch (Event.What) {
    case evMouseDown: {
      TStatusItem* t = nullptr;
      // Makes the first pass draw even when the press is on no item, where under and t are both
      // null.
      bool first = true;
      do {
        TPoint p;
        MakeLocal(Event.Mouse.Where, p);
        TStatusItem* under = p.Y == 0 ? ItemAt(p.X) : nullptr;
        if (under != t || first) {
          t = under;
          DrawSelect(t);
          first = false;
        }
      } while (MouseEvent(Event, evMouseMove));
      // t is the item under the last position tracked; dragging off the items before letting go
      // leaves it null and nothing is put.
      if (t) {
        TEvent e;
        if (t->Command == kStatusKeyItem && t->KeyCode) {
          e.What = evKeyDown;
          e.Key = TKeyEventData{};
          e.Key.KeyCode = t->KeyCode;
        } else if (t->KeyCode == kStatusIndirectKey) {
          e.What = evKeyDown;
          e.Key = TKeyEventData{};
          e.Key.KeyCode = t->Command;
          // Bits 16 to 23 of the stored key are its shift byte: 0x00021234 gives 2.
          e.Key.ShiftByte = static_cast<uint8_t>(t->Command >> 16);
        } else if (CommandEnabled(t->Command)) {
          e.What = evCommand;
          e.Message.Command = t->Command;
        }
        // For a disabled command e is still as constructed, an empty event.
        PutEvent(e);
      }
      ClearEvent(Event);
      // DrawSelect has overwritten the whole row, so this removes the highlight and brings
      // HintText back.
      DrawView();
      break;
    }
    case evKeyDown: {
      const auto typed = static_cast<char>(Event.Key.CharCode());
      for (TStatusItem* p = Items; p; p = p->Next) {
        // Letter items too send only an enabled command: a disabled one is
        // never sent.
        const bool key = p->Command != kStatusKeyItem && p->KeyCode == Event.Key.KeyCode;
        const bool letter = p->KeyCode == kStatusLetterItem && typed != 0 &&
                            UpCaseChar(HotLetter(PStrView(p->Text))) == UpCaseChar(typed);
        if ((key || letter) && CommandEnabled(p->Command)) {
          // The event is rewritten rather than cleared, so it goes on from here as a command. The
          // search must stop, as Event no longer holds a key to compare.
          Event.What = evCommand;
          Event.Message.Command = p->Command;
          Event.Message.InfoPtr = nullptr;
          break;
        }
      }
      break;
    }
    case evBroadcast:
      if (Event.Message.Command == cmCommandSetChanged) DrawView();
      break;
    default:
      break;
  }
}

void TStatusLine::Update() {
  TView* t = TopView();
  const uint16_t context = t ? (t->IsPagedDialog() ? hcPagedDialog : t->GetHelpCtx()) : 0;
  const uint16_t hintCtx = t ? t->GetHintCtx() : 0;
  // Starts from the old value, so that data differs from HintData only when GetHintRef below
  // changes it.
  int32_t data = HintData;
  // Without a modal view the context is 0, so t is not null in the else branch.
  if (context < 0xFFFF) HintRef = -1;
  else HintRef = t->GetHintRef(&data);
  // Without a live shift state the modifier bits only echo the last key:
  // the plain set stays.
  const uint8_t shift = ShiftStateLive() ? ShiftState : static_cast<uint8_t>(ShiftState & ~0x0F);
  if (context != HelpCtx || shift != StatusShift || HintText != LastHint || hintCtx != HintCtx || data != HintData) {
    LastHint = HintText;
    StatusShift = shift;
    HelpCtx = context;
    HintData = data;
    // Has to follow the assignment to HelpCtx, by which it chooses, and precede the redraw.
    FindItems();
    HintCtx = hintCtx;
    DrawView();
  }
}

}  // namespace qor
