// The builders of the types that dialogs may be made of, and the records
// the dialogs exchange. A library that brings dialog types adds their
// builders here; the code that runs a dialog declares its record in its
// header with a static_assert on its size and adds it to the records.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/collect.h"
#include "editor/banner.h"
#include "editor/blockcmds.h"
#include "editor/moves.h"
#include "editor/paragraph.h"
#include "editor/search.h"
#include "editor/commands.h"
#include "fileops/copyengine.h"
#include "games/action/game2048.h"
#include "games/action/maze.h"
#include "games/arcade/blocks.h"
#include "games/arcade/piton.h"
#include "games/board/maxit.h"
#include "games/common/fame.h"
#include "help/topicview.h"
#include "panels/selection.h"
#include "panels/sizefmt.h"
#include "resources/compiler.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "shell/gadgets/environment.h"
#include "shell/host/drivemap.h"
#include "shell/setup/setuprecords.h"
#include "tools/calculator/calcwindow.h"
#include "ui/choices/popupchoice.h"
#include "ui/colours/colordialog.h"
#include "ui/colours/colorviews.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/dropdownlist.h"
#include "ui/controls/framed.h"
#include "ui/controls/hexecho.h"
#include "ui/controls/histories.h"
#include "ui/controls/inputline.h"
#include "ui/controls/kbdbutton.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/controls/masklines.h"
#include "ui/controls/scrollclusters.h"
#include "ui/controls/sitems.h"
#include "ui/controls/statictext.h"
#include "ui/controls/textlines.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/animated.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/framing.h"
#include "ui/dialogs/scrolldialogs.h"
#include "ui/dialogs/setupdialogs.h"
#include "ui/lists/scrollbars.h"
#include "ui/menus/menuboxes.h"
#include "ui/status/statusline.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"
#include "viewers/converter/converter.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/html/htmlview.h"
#include "viewers/hex/hexdialogs.h"
#include "viewers/table/tableview.h"
#include "viewers/text/viewerdialogs.h"

namespace qor::res {

// Reads a whole word as a number, decimal by default or hexadecimal after 0x or 0X. The minus sign
// is taken off before the digits are read and applied at the end, and only for decimal: "-12"
// gives 12 and then -12. The word must be used up entirely, so "12a" fails. On false V may already
// hold a partial value (12 in that case), so a caller must not use V then.
bool ParseNumber(std::string_view S, int64_t& V) {
  int base = 10;
  if (S.starts_with("0x") || S.starts_with("0X")) {
    S.remove_prefix(2);
    base = 16;
  }
  bool negative = false;
  if (base == 10 && S.starts_with('-')) {
    negative = true;
    S.remove_prefix(1);
  }
  // Catches an empty word, and a prefix or a minus sign with nothing after it.
  if (S.empty()) return false;
  // from_chars takes no leading blanks and no plus sign and ignores the locale. A value too large
  // for 64 bits comes back as an error code, not as a wrapped number.
  const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), V, base);
  if (ec != std::errc() || end != S.data() + S.size()) return false;
  if (negative) V = -V;
  return true;
}

namespace {

// The simplest builder and the pattern for the others: the fields are read through the context,
// which reports what is wrong, and nullptr tells the caller that no view was made.
TView* BuildView(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  return C.Bounds(N, r) ? new TView(r) : nullptr;
}

TView* BuildGroup(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  return C.Bounds(N, r) ? new TGroup(r) : nullptr;
}

TView* BuildWindow(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String title;
  // The ranges below start at 0, so -1 can't come from the layout: for flags and palette it means
  // that the field was absent and the constructor's setting stays.
  int64_t number = wnNoNumber, flags = -1, palette = -1;
  if (!C.Bounds(N, r) || !C.Text(N, "title", title) || !C.Number(N, "number", 0, wnNoNumber, number) ||
      !C.Number(N, "flags", 0, 0xFF, flags) || !C.Number(N, "palette", 0, 0x7FFFFFFF, palette))
    return nullptr;
  // The fields have all been read by now, so an error in one of them leaves no window to free.
  auto* w = new TWindow(r, title, wnNoNumber);
  // The constructor gets wnNoNumber, and the field is then set by hand: a layout without a number,
  // or with wnNoNumber itself, ends with 0, while number 3 ends with 3.
  w->Number = static_cast<int16_t>(number == wnNoNumber ? 0 : number);
  if (flags >= 0) w->Flags = static_cast<uint8_t>(flags);
  if (palette >= 0) w->Palette = static_cast<int32_t>(palette);
  return w;
}

TView* BuildStaticText(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String text;
  if (!C.Bounds(N, r) || !C.Text(N, "text", text)) return nullptr;
  return new TStaticText(r, text);
}

// The fields every dialog type takes: bounds, title, flags, palette, link.
template <class T>
T* NewDialog(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String title;
  int64_t flags = -1, palette = -1;
  if (!C.Bounds(N, r) || !C.Text(N, "title", title) || !C.Number(N, "flags", 0, 0xFF, flags) ||
      !C.Number(N, "palette", 0, 0x7FFFFFFF, palette))
    return nullptr;
  auto* d = new T(r, title);
  if (flags >= 0) d->Flags = static_cast<uint8_t>(flags);
  if (palette >= 0) d->Palette = static_cast<int32_t>(palette);
  // Link 1: a control of the dialog that its code reaches by it.
  if (!C.Refer(N, "link", [d](TView* V) { d->Links[0] = V; })) {
    FreeObject(d);
    return nullptr;
  }
  return d;
}

TView* BuildDialog(TLayoutNode& N, TBuildContext& C) { return NewDialog<TDialog>(N, C); }

// A scrolling dialog with its vertical bar; its code fills the scrolling
// area.
TView* BuildScrollDialog(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String title;
  if (!C.Bounds(N, r) || !C.Text(N, "title", title)) return nullptr;
  return new TScrollDialog(r, title, ofVScrollBar, false);
}
TView* BuildFramingDialog(TLayoutNode& N, TBuildContext& C) { return NewDialog<TFramingDialog>(N, C); }
TView* BuildFixedDialog(TLayoutNode& N, TBuildContext& C) { return NewDialog<TFixedDialog>(N, C); }

// An animated dialog also takes stepdelay (ms a zoom step).
template <class T>
T* NewAnimatedDialog(TLayoutNode& N, TBuildContext& C) {
  int64_t delay = -1;
  if (!C.Number(N, "stepdelay", 0, 0xFF, delay)) return nullptr;
  T* d = NewDialog<T>(N, C);
  if (d && delay >= 0) d->StepDelay = static_cast<uint8_t>(delay);
  return d;
}

TView* BuildAnimatedDialog(TLayoutNode& N, TBuildContext& C) { return NewAnimatedDialog<TAnimatedDialog>(N, C); }

// A paged dialog: firstcommand (its page commands), selector (the control
// that chooses the page); its controls after each page line lie on that
// page.
TView* BuildPagedDialog(TLayoutNode& N, TBuildContext& C) {
  int64_t first = 0;
  if (!C.Number(N, "firstcommand", 0, 0xFFFF, first)) return nullptr;
  TPagedDialog* d = NewAnimatedDialog<TPagedDialog>(N, C);
  if (!d) return nullptr;
  d->FirstPageCommand = static_cast<int32_t>(first);
  if (!C.Refer(N, "selector", [d](TView* V) { d->Selector = V; })) {
    FreeObject(d);
    return nullptr;
  }
  return d;
}

// Returns the page with the zero-based Index and adds pages until it exists: with one page
// present, Index 2 adds two. The cast is unchecked, so Dialog must be a TPagedDialog; in the
// builder table this function stands beside that type alone.
TGroup* PageOfPagedDialog(TView* Dialog, int32_t Index) {
  auto* d = static_cast<TPagedDialog*>(Dialog);
  while (d->PageCount() <= Index) d->NewPage();
  return d->Page(Index);
}

// bounds, title, command, flags (bf...).
template <class T>
TView* BuildAnyButton(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String title;
  int64_t command = 0, flags = 0;
  if (!C.Bounds(N, r) || !C.Text(N, "title", title) || !C.Number(N, "command", 0, 0xFFFFFFFF, command) ||
      !C.Number(N, "flags", 0, 0xFF, flags))
    return nullptr;
  return new T(r, title, static_cast<uint32_t>(command), static_cast<uint8_t>(flags));
}

// bounds, maxlen (required), and a validator: range MIN MAX (a signed
// 32-bit range, exchanged as a 4-byte integer unless transfer 0) or filter
// CHARS (the characters allowed, escapes as in the texts).
TView* BuildInputLine(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  int64_t maxLen = -1, transfer = 1;
  String chars;
  if (!C.Bounds(N, r) || !C.Number(N, "maxlen", 0, 255, maxLen) || !C.Number(N, "transfer", 0, 1, transfer) ||
      !C.Chars(N, "filter", chars))
    return nullptr;
  // maxlen may be 0, so -1 marks the absent field and makes a required field out of one that
  // Number treats as optional.
  if (maxLen < 0) {
    C.Error(N.Line, "TInputLine needs maxlen N");
    return nullptr;
  }
  TValidator* validator = nullptr;
  if (TField* range = C.Find(N, "range")) {
    int64_t lo = 0, hi = 0;
    // Testing lo against the lower limit, hi against the upper and lo against hi bounds both
    // numbers on both sides, so the casts to 32 bits lose nothing. "range 1 10" passes; "range 10
    // 1" fails on the last test.
    if (range->Values.size() != 2 || !ParseNumber(range->Values[0], lo) || !ParseNumber(range->Values[1], hi) ||
        lo < INT32_MIN || hi > INT32_MAX || lo > hi) {
      C.Error(range->Line, "range takes two numbers MIN MAX within the 32-bit range, MIN not above MAX");
      return nullptr;
    }
    validator = new TRangeValidator(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  }
  // The characters were decoded above, but an empty chars doesn't tell an absent filter from one
  // that decodes to nothing, so the field itself is looked up. A filter that is present and empty
  // gives a validator with an empty set.
  if (TField* filter = C.Find(N, "filter")) {
    if (validator) {
      C.Error(filter->Line, "an input line has one validator: range or filter");
      FreeObject(validator);
      return nullptr;
    }
    TCharSet set;
    // The cast keeps characters above 127 positive where char is signed; without it they would be
    // negative before reaching the set.
    for (char c : chars) set.Add(static_cast<uint8_t>(c));
    validator = new TFilterValidator(set);
  }
  // Clearing voTransfer leaves the validator's checking in place and changes only how the value is
  // exchanged with the dialog's record. Without a validator the transfer field has no effect.
  if (validator && transfer == 0) validator->Options &= ~voTransfer;
  auto* line = new TInputLine(r, static_cast<int32_t>(maxLen));
  line->SetValidator(validator);
  return line;
}

// bounds, text, link (the control it labels).
TView* BuildLabel(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String text;
  if (!C.Bounds(N, r) || !C.Text(N, "text", text)) return nullptr;
  auto* label = new TLabel(r, text, nullptr);
  if (!C.Refer(N, "link", [label](TView* V) { label->Link = V; })) {
    FreeObject(label);
    return nullptr;
  }
  return label;
}

// bounds, text, params (how many 8-byte parameters it reads).
TView* BuildParamText(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String text;
  int64_t params = 0;
  if (!C.Bounds(N, r) || !C.Text(N, "text", text) || !C.Number(N, "params", 0, TParamText::kMaxParams, params))
    return nullptr;
  return new TParamText(r, text, static_cast<int32_t>(params));
}

// bounds, columns, scrollbar (a scroll bar before it in the layout).
template <class T = TListBox>
TView* BuildListBox(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  int64_t columns = 1;
  TView* bar = nullptr;
  if (!C.Bounds(N, r) || !C.Number(N, "columns", 1, kMaxViewWidth, columns) || !C.Earlier(N, "scrollbar", bar))
    return nullptr;
  auto* scrollBar = dynamic_cast<TScrollBar*>(bar);
  // A null bar means that the field was absent, which is allowed. A bar that is set while the cast
  // gives null is a control of another type, and that is the error.
  if (bar && !scrollBar) {
    C.Error(N.Line, "the scrollbar of a TListBox is a TScrollBar");
    return nullptr;
  }
  return new T(r, static_cast<int32_t>(columns), scrollBar);
}

TView* BuildScrollBar(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  return C.Bounds(N, r) ? new TScrollBar(r) : nullptr;
}

// items KEY ...: the texts of the keys, in order, as an item chain; false
// after an error. Read last, so that no other field's error leaves it.
bool ItemChain(TLayoutNode& N, TBuildContext& C, TSItem*& Chain) {
  Chain = nullptr;
  TField* f = C.Find(N, "items");
  if (!f) return true;
  std::vector<String> texts;
  for (const std::string& key : f->Values) {
    String t;
    if (!C.KeyText(key, f->Line, t)) return false;
    texts.push_back(t);
  }
  // NewSItem takes the item that follows, so the chain grows from its end: for the keys a b c it
  // makes c, then b before c, then a before b, and Chain points at a.
  for (std::size_t i = texts.size(); i-- > 0;) Chain = NewSItem(texts[i], Chain);
  return true;
}

// scrollbar N: a TScrollBar built before the control; false after an error.
bool EarlierBar(TLayoutNode& N, TBuildContext& C, TScrollBar*& Bar) {
  TView* v = nullptr;
  if (!C.Earlier(N, "scrollbar", v)) return false;
  Bar = dynamic_cast<TScrollBar*>(v);
  if (v && !Bar) {
    C.Error(N.Line, "the scrollbar of a " + N.Type + " is a TScrollBar");
    return false;
  }
  return true;
}

// bounds, items: radio buttons, check boxes and the choice line.
template <class T>
TView* BuildCluster(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  TSItem* items = nullptr;
  if (!C.Bounds(N, r) || !ItemChain(N, C, items)) return nullptr;
  return new T(r, items);
}

// bounds, items, selrange (the states), flags (the state's mask, and the
// bits per item in the second byte), states (a key: the marks of the states).
TView* BuildMultiCheckBoxes(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String states;
  int64_t range = 2, flags = 0x0101;
  TSItem* items = nullptr;
  if (!C.Bounds(N, r) || !C.Number(N, "selrange", 0, 0xFF, range) || !C.Number(N, "flags", 0, 0xFFFFFFFF, flags) ||
      !C.Text(N, "states", states) || !ItemChain(N, C, items))
    return nullptr;
  return new TMultiCheckBoxes(r, items, static_cast<uint8_t>(range), static_cast<uint32_t>(flags), states);
}

// bounds, items, scrollbar.
template <class T>
TView* BuildScrollCluster(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  TScrollBar* bar = nullptr;
  TSItem* items = nullptr;
  if (!C.Bounds(N, r) || !EarlierBar(N, C, bar) || !ItemChain(N, C, items)) return nullptr;
  return new T(r, items, bar);
}

// bounds (closed), items, scrollbar, caption (a key), expanded (rows open).
TView* BuildDropDownCheckBoxes(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  TScrollBar* bar = nullptr;
  String caption;
  int64_t expanded = 1;
  TSItem* items = nullptr;
  if (!C.Bounds(N, r) || !EarlierBar(N, C, bar) || !C.Text(N, "caption", caption) ||
      !C.Number(N, "expanded", 1, kMaxViewHeight, expanded) || !ItemChain(N, C, items))
    return nullptr;
  return new TDropDownCheckBoxes(r, items, bar, caption, static_cast<int32_t>(expanded));
}

// bounds, maxlen (required).
TView* BuildExtInputLine(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  int64_t maxLen = -1;
  if (!C.Bounds(N, r) || !C.Number(N, "maxlen", 0, 0x7FFFFFFF, maxLen)) return nullptr;
  if (maxLen < 0) {
    C.Error(N.Line, "TExtInputLine needs maxlen N");
    return nullptr;
  }
  return new TExtInputLine(r, static_cast<int32_t>(maxLen));
}

// bounds, history N, link (the line). A history keeps what its line held,
// so a masked line (a password) may have none.
template <class T>
TView* BuildHistoryButton(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  int64_t id = 0;
  if (!C.Bounds(N, r) || !C.Number(N, "history", 0, 0xFFFFFFFF, id)) return nullptr;
  const TField* link = C.Find(N, "link");
  // The line number is copied now for a message given later; without a link field the node's own
  // line is used.
  const int line = link ? link->Line : N.Line;
  auto* button = new T(r, nullptr, static_cast<uint32_t>(id));
  const bool ok = C.Refer(N, "link", [button, &C, line](TView* V) {
    auto* l = dynamic_cast<TLineView*>(V);
    if (!l) {
      C.Error(line, "the link of a history button is an input line");
      return;
    }
    if (l->Options & ofMasked) {
      C.Error(line, "a masked input line has no history: it would keep its text in the history file");
      return;
    }
    button->Link = l;
    // Awaken comes after Link is stored, so that the button finds its line when it runs.
    button->Awaken();
  });
  if (!ok) {
    FreeObject(button);
    return nullptr;
  }
  return button;
}

// bounds, link (the input line).
TView* BuildHexEcho(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  if (!C.Bounds(N, r)) return nullptr;
  auto* echo = new THexEchoView(r, nullptr);
  // The cast gives null for a control that is not a TInputLine, and Line then stays null, as it
  // was after the constructor.
  if (!C.Refer(N, "link", [echo](TView* V) { echo->Line = dynamic_cast<TInputLine*>(V); })) {
    FreeObject(echo);
    return nullptr;
  }
  return echo;
}

// The items as a string collection; empty without them.
TStringCollection* ItemCollection(TSItem* Items) {
  auto* list = new TStringCollection(SItemCount(Items), 4);
  SItemsToCollection(list, Items);
  return list;
}

// bounds (of a drop-down list: the closed line), items, scrollbar, style.
template <class List>
TView* BuildItemList(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  TScrollBar* bar = nullptr;
  int64_t style = 0;
  TSItem* items = nullptr;
  if (!C.Bounds(N, r) || !EarlierBar(N, C, bar) || !C.Number(N, "style", 0, 0xFF, style) || !ItemChain(N, C, items))
    return nullptr;
  return List::New(r, ItemCollection(items), nullptr, static_cast<uint8_t>(style), bar);
}

// bounds (of the control it surrounds).
TView* BuildControlFrame(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  return C.Bounds(N, r) ? new TControlFrame(r) : nullptr;
}

// bounds, items, scrollbar.
TView* BuildTextLines(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  TScrollBar* bar = nullptr;
  TSItem* items = nullptr;
  if (!C.Bounds(N, r) || !EarlierBar(N, C, bar) || !ItemChain(N, C, items)) return nullptr;
  return new TTextLineList(r, items, bar);
}

// ---------------------------------------------------------------- masked lines

// The fields every masked line takes: bounds, maxlen and mask (required;
// the mask's characters as written), padchar (one character, a blank
// without it), maskoptions, tag, link (its label).
struct TMaskFields {
  TRect Bounds;
  int64_t MaxLen = -1;
  String Mask;
  String Pad;
  int64_t Options = 0;
  int64_t Tag = 0;
};

// Fills F and checks what the single readers can't: that the required fields are there and that
// padchar is one character at most. On false the message has been given and F may be half filled.
// No object is made here, so a caller has nothing to free.
bool MaskFields(TLayoutNode& N, TBuildContext& C, TMaskFields& F) {
  if (!C.Bounds(N, F.Bounds) || !C.Number(N, "maxlen", 0, 255, F.MaxLen) || !C.Chars(N, "mask", F.Mask) ||
      !C.Chars(N, "padchar", F.Pad) || !C.Number(N, "maskoptions", 0, 0x3F, F.Options) ||
      !C.Number(N, "tag", 0, 255, F.Tag))
    return false;
  // The mask is looked up as a field, not tested for being empty, so an empty mask counts when it
  // is written out. MaxLen shows its absence by the -1.
  if (F.MaxLen < 0 || !C.Find(N, "mask")) {
    C.Error(N.Line, N.Type + " needs maxlen N and mask CHARS");
    return false;
  }
  if (F.Pad.size() > 1) {
    // The lookup can't give null here: Pad has more than one character only if the field was there
    // to be decoded.
    C.Error(C.Find(N, "padchar")->Line, "padchar takes one character");
    return false;
  }
  return true;
}

// The line with its fields; nil (the line freed) after an error.
template <class T>
T* WithMaskFields(TLayoutNode& N, TBuildContext& C, const TMaskFields& F, T* Line) {
  // An absent or empty padchar gives a blank; the size test has to come first, as an empty string
  // has no character 0.
  Line->PadChar = F.Pad.empty() ? ' ' : F.Pad[0];
  Line->SetMaskOption(true, static_cast<uint32_t>(F.Options));
  Line->Tag = static_cast<int32_t>(F.Tag);
  if (!C.Refer(N, "link", [Line](TView* V) { Line->Link = V; })) {
    FreeObject(Line);
    return nullptr;
  }
  return Line;
}

TView* BuildMaskLine(TLayoutNode& N, TBuildContext& C) {
  TMaskFields f;
  if (!MaskFields(N, C, f)) return nullptr;
  return WithMaskFields(N, C, f, new TMaskInputLine(f.Bounds, static_cast<int32_t>(f.MaxLen), f.Mask));
}

// range MIN MAX: two numbers within Lo..Hi, MIN not above MAX; 0 0 without.
bool IntRange(TLayoutNode& N, TBuildContext& C, int64_t Lo, int64_t Hi, int64_t& Min, int64_t& Max) {
  TField* range = C.Find(N, "range");
  Min = Max = 0;
  if (!range) return true;
  if (range->Values.size() != 2 || !ParseNumber(range->Values[0], Min) || !ParseNumber(range->Values[1], Max) ||
      Min < Lo || Max > Hi || Min > Max) {
    C.Error(range->Line, "range takes two numbers MIN MAX within " + std::to_string(Lo) + ".." +
                             std::to_string(Hi) + ", MIN not above MAX");
    return false;
  }
  return true;
}

// The mask fields and range MIN MAX; the spin line also spin (its button).
template <class T>
TView* BuildNumberLine(TLayoutNode& N, TBuildContext& C) {
  TMaskFields f;
  int64_t lo = 0, hi = 0;
  if (!MaskFields(N, C, f) || !IntRange(N, C, INT32_MIN, INT32_MAX, lo, hi)) return nullptr;
  T* line = WithMaskFields(N, C, f, new T(f.Bounds, static_cast<int32_t>(f.MaxLen), f.Mask, static_cast<int32_t>(lo),
                                          static_cast<int32_t>(hi)));
  // Decided when the template is instantiated: the types without a Spin member never compile this
  // block.
  if constexpr (std::is_same_v<T, TSpinInputLine>) {
    const TField* spin = C.Find(N, "spin");
    const int at = spin ? spin->Line : N.Line;
    // The test of line comes first because WithMaskFields may have returned nullptr. A spin line
    // and its button can name each other, and one of the two is always built first, so both sides
    // use Refer instead of Earlier.
    if (line && !C.Refer(N, "spin", [line, &C, at](TView* V) {
          line->Spin = dynamic_cast<TSpinButton*>(V);
          if (!line->Spin) C.Error(at, "the spin of a TSpinInputLine is a TSpinButton");
        })) {
      FreeObject(line);
      return nullptr;
    }
  }
  return line;
}

// Like ParseNumber, takes the whole word or fails: "1.5" passes, "1.5x" does not. from_chars also
// accepts inf and nan, so isfinite is needed; a nan would otherwise slip through the test of lo
// against hi, since comparisons with it are false.
bool ParseReal(std::string_view S, double& V) {
  const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), V);
  return ec == std::errc() && end == S.data() + S.size() && std::isfinite(V);
}

// The mask fields, decimals N, range MIN MAX (real numbers).
TView* BuildRealLine(TLayoutNode& N, TBuildContext& C) {
  TMaskFields f;
  int64_t decimals = 0;
  if (!MaskFields(N, C, f) || !C.Number(N, "decimals", 0, 255, decimals)) return nullptr;
  double lo = 0, hi = 0;
  if (TField* range = C.Find(N, "range")) {
    if (range->Values.size() != 2 || !ParseReal(range->Values[0], lo) || !ParseReal(range->Values[1], hi) || lo > hi) {
      C.Error(range->Line, "range takes two real numbers MIN MAX, MIN not above MAX");
      return nullptr;
    }
  }
  return WithMaskFields(N, C, f,
                        new TRealInputLine(f.Bounds, static_cast<int32_t>(f.MaxLen), f.Mask,
                                           static_cast<uint8_t>(decimals), lo, hi));
}

// bounds, range MIN MAX, step N (the arrows' step); the value starts at MIN.
template <class T, class... TArgs>
T* NewValueBar(TLayoutNode& N, TBuildContext& C, TArgs... Args) {
  TRect r;
  int64_t lo = 0, hi = 0, step = 1;
  if (!C.Bounds(N, r) || !IntRange(N, C, INT32_MIN, INT32_MAX, lo, hi) || !C.Number(N, "step", 1, INT32_MAX, step))
    return nullptr;
  auto* bar = new T(r, Args...);
  // The order is value, minimum, maximum, page step, arrow step. "range 0 100" with step 5 gives
  // 0, 0, 100, 1, 5: the value starts at the minimum, and the page step is fixed at 1.
  bar->SetParams(static_cast<int32_t>(lo), static_cast<int32_t>(lo), static_cast<int32_t>(hi), 1,
                 static_cast<int32_t>(step));
  return bar;
}

// Those of the bar and link (its number line).
TView* BuildSpinButton(TLayoutNode& N, TBuildContext& C) {
  auto* button = NewValueBar<TSpinButton>(N, C, static_cast<TLongInputLine*>(nullptr));
  if (!button) return nullptr;
  const TField* link = C.Find(N, "link");
  const int at = link ? link->Line : N.Line;
  if (!C.Refer(N, "link", [button, &C, at](TView* V) {
        button->Link = dynamic_cast<TLongInputLine*>(V);
        if (!button->Link) C.Error(at, "the link of a TSpinButton is an integer number line");
      })) {
    FreeObject(button);
    return nullptr;
  }
  return button;
}

TView* BuildValueScrollBar(TLayoutNode& N, TBuildContext& C) { return NewValueBar<TValueScrollBar>(N, C); }

TView* BuildKeyboardButton(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  return C.Bounds(N, r) ? new TKeyboardButton(r) : nullptr;
}

TView* BuildCaseTableEditor(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  if (!C.Bounds(N, r)) return nullptr;
  // The width is the difference of the corners, as the right edge lies outside the view. The
  // editor has kCells cells to show, so a wider view has no cell for its last columns.
  if (r.B.X - r.A.X > TCaseTableEditor::kCells) {
    C.Error(N.Line, "a TCaseTableEditor is at most 128 columns wide");
    return nullptr;
  }
  return new TCaseTableEditor(r);
}

TView* BuildSystemSetupDialog(TLayoutNode& N, TBuildContext& C) { return NewDialog<TSystemSetupDialog>(N, C); }
TView* BuildSaverSetupDialog(TLayoutNode& N, TBuildContext& C) { return NewDialog<TSaverSetupDialog>(N, C); }

// The items of a menu from its lines, from At up to the end that closes
// the submenu at Depth (the node's end at depth 0); false after an error.
bool BuildMenuList(std::vector<TField>& Lines, std::size_t& At, int Depth, TBuildContext& C, TMenuItem*& First) {
  std::vector<TMenuItem*> items;
  bool ok = true, closed = false;
  // In a nested call the line just before At is the submenu line itself; its number is kept for
  // the message about a missing end. At depth 0 nothing was opened, and the value isn't used.
  const int opened = At > 0 ? Lines[At - 1].Line : 0;
  while (At < Lines.size() && !closed) {
    TField& f = Lines[At++];
    f.Used = true;
    if (f.Name == "end") {
      if (Depth == 0) {
        C.Error(f.Line, "end without its submenu");
        ok = false;
      }
      // At depth 0 a stray end also stops the loop, so the lines after it are not read; ok is
      // already false by then.
      closed = true;
      continue;
    }
    if (f.Name == "line") {
      if (!f.Values.empty()) {
        C.Error(f.Line, "a line takes nothing");
        ok = false;
      }
      items.push_back(NewMenuLine(nullptr));
      continue;
    }
    const bool sub = f.Name == "submenu";
    // The values that must come first: the text for a submenu, the text and the command for an
    // item. The options start at this index.
    const std::size_t fixed = sub ? 1 : 2;
    String name, param;
    int64_t command = 0, key = 0, help = 0, hint = 0;
    bool check = false, checked = false, disabled = false, choice = false, split = false;
    // The size test stands first and guards the accesses to Values[0] and Values[1]. An item needs
    // a command above 0; a submenu may do without and then keeps 0.
    bool good = f.Values.size() >= fixed && C.KeyText(f.Values[0], f.Line, name) && !name.empty();
    if (good && !sub) good = ParseNumber(f.Values[1], command) && command > 0 && command <= 0xFFFFFFFF;
    // Reads options until one fails. Those with a value move i onto it, and the loop's own step
    // then passes it: for the values text, 100, helpctx, 12 the loop starts at 2, the number is
    // read at 3, and the loop ends at 4.
    for (std::size_t i = fixed; good && i < f.Values.size(); ++i) {
      const std::string& w = f.Values[i];
      const bool more = i + 1 < f.Values.size();
      // more is tested before ++i, so an option at the end of the line fails instead of reading
      // past the values. The upper limits given by the calls match the types these numbers are
      // cast to below.
      auto number = [&](int64_t& V, int64_t Max) { return more && ParseNumber(f.Values[++i], V) && V >= 0 && V <= Max; };
      if (w == "helpctx") good = number(help, 0xFFFF);
      else if (w == "hintctx") good = number(hint, 0xFFFF);
      else if (w == "key" && !sub) good = number(key, 0xFFFFFFFF);
      else if (w == "param" && !sub) good = more && C.KeyText(f.Values[++i], f.Line, param);
      else if (w == "check" && !sub) check = true;
      else if (w == "checked" && !sub) checked = true;
      else if (w == "disabled" && !sub) disabled = true;
      else if (w == "choice" && sub) choice = true;
      else if (w == "split" && sub) split = true;
      else if (w == "command" && sub) good = number(command, 0xFFFFFFFF);
      else good = false;
    }
    TMenuItem* inner = nullptr;
    // The nested lines are read even when the submenu line itself is bad. Otherwise its items
    // would be taken as items of this menu, and its end would close the wrong level.
    if (sub) ok &= BuildMenuList(Lines, At, Depth + 1, C, inner);
    if (!good) {
      C.Error(f.Line, sub ? "expected: submenu <text> [helpctx N] [hintctx N] [choice] [split] [command N]"
                          : "expected: item <text> <command> [key N] [param <text>] [helpctx N] [hintctx N] "
                            "[check | checked] [disabled]");
      // A bad submenu line may already have a list of inner items. Wrapping it in a menu lets
      // DisposeMenu free the whole chain; for a plain item inner is null.
      TMenu* lost = NewMenu(inner);
      DisposeMenu(lost);
      ok = false;
      continue;
    }
    TMenuItem* p = nullptr;
    if (sub) {
      p = NewSubMenu(name, static_cast<uint16_t>(help), NewMenu(inner), nullptr);
      if (choice) p->Flags |= mfChoice;
      if (split) p->Flags |= mfSplit;
      // A submenu the program finds by its number.
      p->Command = static_cast<uint32_t>(command);
    } else {
      p = NewItem(name, param, static_cast<uint32_t>(key), static_cast<uint32_t>(command), static_cast<uint16_t>(help),
                  nullptr);
      // What the program enables decides at run time, not the compiler's
      // command set.
      p->Flags = mfCommand;
      // These bits are added to the flags just set; placed before that assignment they would be
      // lost. checked implies checkable, so an item may say checked without check.
      if (disabled) p->Flags |= mfDisabled;
      if (check || checked) p->Flags |= mfCheckable;
      if (checked) p->Flags |= mfChecked;
      // A param text from the layout wins. Otherwise the item gets text 950 of the language when
      // checked and 951 when not, which is empty if LangText doesn't find it.
      if ((check || checked) && !p->Param) SetItemParam(p, C.LangText(checked ? 950 : 951));
    }
    p->HintCtx = static_cast<uint16_t>(hint);
    items.push_back(p);
  }
  // The lines ran out inside a submenu. The items read so far are still linked below, so that the
  // caller can free them.
  if (Depth > 0 && !closed) {
    C.Error(opened, "submenu without its end");
    ok = false;
  }
  // Linking from the last item to the first keeps the layout's order: for a b c, c gets the null
  // First, b points to c, a to b, and First ends at a.
  for (std::size_t i = items.size(); i-- > 0;) {
    items[i]->Next = First;
    First = items[i];
  }
  return ok;
}

// The node's menu; nil after an error.
TMenu* BuildMenu(TLayoutNode& N, TBuildContext& C) {
  std::size_t at = 0;
  TMenuItem* first = nullptr;
  bool ok = BuildMenuList(N.Menu, at, 0, C, first);
  TMenu* m = NewMenu(first);
  if (ok) return m;
  DisposeMenu(m);
  return nullptr;
}

TView* BuildMenuBar(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  // Bounds are tested before the menu is built, so a failure here has no menu to dispose of. The
  // other menu builders keep the same order.
  if (!C.Bounds(N, r)) return nullptr;
  TMenu* m = BuildMenu(N, C);
  return m ? new TMenuBar(r, m) : nullptr;
}

TView* BuildCheckMenuBar(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  if (!C.Bounds(N, r)) return nullptr;
  TMenu* m = BuildMenu(N, C);
  return m ? new TCheckMenuBar(r, m) : nullptr;
}

// A box made here owns its menu, as one read from the dialogs file does.
TView* BuildMenuBox(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String title;
  if (!C.Bounds(N, r) || !C.Text(N, "title", title)) return nullptr;
  TMenu* m = BuildMenu(N, C);
  if (!m) return nullptr;
  auto* box = new TMenuBox(r, m, nullptr, title);
  box->OwnsMenu = true;
  return box;
}

TView* BuildMenuPopup(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  if (!C.Bounds(N, r)) return nullptr;
  TMenu* m = BuildMenu(N, C);
  if (!m) return nullptr;
  auto* box = new TMenuPopup(r, m);
  // Set as in BuildMenuBox, and for the same reason: the menu was made for this box alone.
  box->OwnsMenu = true;
  return box;
}

// The definitions of a status line, as fields in their order:
//   def <min> <max>                        the help contexts it serves
//   key <text | none> <key code> <command> an item of the last def
// A def without items and an item before any def are errors.
TView* BuildStatusLine(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  if (!C.Bounds(N, r)) return nullptr;
  std::vector<std::pair<TStatusDef*, std::vector<TStatusItem*>>> defs;
  bool ok = true;
  for (TField& f : N.Fields) {
    // bounds and other fields stand in the same list and are left to their own readers. def and
    // key may repeat, so Find, which takes a second one as an error, can't be used for them.
    if (f.Name != "def" && f.Name != "key") continue;
    f.Used = true;
    int64_t a = 0, b = 0, command = 0;
    if (f.Name == "def") {
      // With a at least 0, b not below a and b at most 0xFFFF, both numbers lie within 0..65535.
      // "def 5 5" is valid and serves one context.
      if (f.Values.size() != 2 || !ParseNumber(f.Values[0], a) || !ParseNumber(f.Values[1], b) || a < 0 || b < a ||
          b > 0xFFFF) {
        C.Error(f.Line, "expected: def <min> <max> (help contexts 0..65535, min <= max)");
        ok = false;
        continue;
      }
      defs.push_back({NewStatusDef(static_cast<int32_t>(a), static_cast<int32_t>(b), nullptr, nullptr), {}});
      continue;
    }
    String text;
    // none leaves the text empty and skips the lookup, so a strings key called none can't be
    // reached from here. Key code and command may be 0, unlike the command of a menu item.
    const bool good = f.Values.size() == 3 && (f.Values[0] == "none" || C.KeyText(f.Values[0], f.Line, text)) &&
                      ParseNumber(f.Values[1], a) && a >= 0 && a <= 0xFFFFFFFF && ParseNumber(f.Values[2], command) &&
                      command >= 0 && command <= 0xFFFFFFFF;
    if (!good || defs.empty()) {
      C.Error(f.Line, defs.empty() ? "a key before any def" : "expected: key <text | none> <key code> <command>");
      ok = false;
      continue;
    }
    // The item goes to the latest def that was accepted. After a rejected def that is an earlier
    // one, but ok is false then and the whole chain is dropped.
    defs.back().second.push_back(NewStatusKey(text, static_cast<uint32_t>(a), static_cast<uint32_t>(command), nullptr));
  }
  TStatusDef* first = nullptr;
  // Both loops run backwards because each object is put in front of its chain: with defs 1 and 2,
  // def 2 is linked first, then def 1 before it, and first is def 1. The same holds for the items
  // within a def.
  for (std::size_t i = defs.size(); i-- > 0;) {
    TStatusDef* d = defs[i].first;
    auto& items = defs[i].second;
    if (items.empty()) {
      C.Error(N.Line, "a def without keys");
      ok = false;
    }
    for (std::size_t k = items.size(); k-- > 0;) {
      items[k]->Next = d->Items;
      d->Items = items[k];
    }
    d->Next = first;
    first = d;
  }
  if (!first) {
    C.Error(N.Line, "a status line needs a def");
    ok = false;
  }
  if (ok) return new TStatusLine(r, first);
  // The linking above has put the definitions and their items into one chain, so this one call
  // covers what was made before the error.
  DisposeStatusDefs(first);
  return nullptr;
}

// The colour dialog: the fields of a dialog, and its controls by number:
// display, groups, items, forlabel, forsel, baklabel, baksel, monolabel,
// monosel, defaults, blink.
TView* BuildColorDialog(TLayoutNode& N, TBuildContext& C) {
  TColorDialog* d = NewDialog<TColorDialog>(N, C);
  if (!d) return nullptr;
  // The fields are taken in turn, and the chain of && stops at the first malformed one. An absent
  // field counts as fine and leaves its member alone. The setters run when the references are
  // resolved; a control of another type than the member's gives null there.
  bool ok = C.Refer(N, "display", [d](TView* V) { d->Display = dynamic_cast<TColorDisplay*>(V); }) &&
            C.Refer(N, "groups", [d](TView* V) { d->Groups = dynamic_cast<TColorGroupList*>(V); }) &&
            C.Refer(N, "items", [d](TView* V) { d->Items = dynamic_cast<TColorItemList*>(V); }) &&
            C.Refer(N, "forlabel", [d](TView* V) { d->ForLabel = dynamic_cast<TLabel*>(V); }) &&
            C.Refer(N, "forsel", [d](TView* V) { d->ForSel = dynamic_cast<TColorSelector*>(V); }) &&
            C.Refer(N, "baklabel", [d](TView* V) { d->BakLabel = dynamic_cast<TLabel*>(V); }) &&
            C.Refer(N, "baksel", [d](TView* V) { d->BakSel = dynamic_cast<TColorSelector*>(V); }) &&
            C.Refer(N, "monolabel", [d](TView* V) { d->MonoLabel = dynamic_cast<TLabel*>(V); }) &&
            C.Refer(N, "monosel", [d](TView* V) { d->MonoSel = dynamic_cast<TMonoSelector*>(V); }) &&
            C.Refer(N, "defaults", [d](TView* V) { d->DefaultsBox = dynamic_cast<TCheckBoxes*>(V); }) &&
            C.Refer(N, "blink", [d](TView* V) { d->BlinkBox = dynamic_cast<TCheckBoxes*>(V); });
  if (ok) return d;
  FreeObject(d);
  return nullptr;
}

// bounds, seltype (1 the foreground, 0 the background).
TView* BuildColorSelector(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  // Without seltype the selector is one for the foreground.
  int64_t type = csForeground;
  if (!C.Bounds(N, r) || !C.Number(N, "seltype", 0, 1, type)) return nullptr;
  return new TColorSelector(r, static_cast<uint8_t>(type));
}

// bounds, indextext, valuetext, sample.
TView* BuildColorDisplay(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  String index, value, sample;
  if (!C.Bounds(N, r) || !C.Text(N, "indextext", index) || !C.Text(N, "valuetext", value) ||
      !C.Text(N, "sample", sample))
    return nullptr;
  return new TColorDisplay(r, index, value, sample);
}

// bounds, scrollbar, and the groups as fields in their order:
//   group <text>              a group
//   entry <text> <index>      an item of the last group: a palette index,
//                             1-253 or 257 on for the extended palette
TView* BuildColorGroupList(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  TScrollBar* bar = nullptr;
  if (!C.Bounds(N, r) || !EarlierBar(N, C, bar)) return nullptr;
  // A group while it is being read: its name and its items as pairs of text and palette index, in
  // the layout's order.
  struct Group {
    String Name;
    std::vector<std::pair<String, int32_t>> Items;
  };
  std::vector<Group> groups;
  bool ok = true;
  for (TField& f : N.Fields) {
    if (f.Name != "group" && f.Name != "entry") continue;
    f.Used = true;
    String text;
    if (f.Name == "group") {
      if (f.Values.size() != 1 || !C.KeyText(f.Values[0], f.Line, text)) {
        // A wrong number of values is reported here; a key that isn't found has already been
        // reported by KeyText, and a second message would repeat it.
        if (f.Values.size() != 1) C.Error(f.Line, "expected: group <text>");
        ok = false;
        continue;
      }
      groups.push_back({text, {}});
      continue;
    }
    int64_t index = 0;
    // An index must fall into one of two ranges: 1 to kMainPaletteSize, or the kExtPaletteSize
    // numbers that follow kExtPaletteBase. The base itself is excluded, as are the numbers between
    // the main palette and the base.
    const bool good = f.Values.size() == 2 && ParseNumber(f.Values[1], index) &&
                      ((index >= 1 && index <= static_cast<int64_t>(kMainPaletteSize)) ||
                       (index > kExtPaletteBase && index <= kExtPaletteBase + static_cast<int64_t>(kExtPaletteSize)));
    if (!good || groups.empty()) {
      C.Error(f.Line, groups.empty() ? "an entry before any group" : "expected: entry <text> <palette index>");
      ok = false;
      continue;
    }
    if (!C.KeyText(f.Values[0], f.Line, text)) {
      ok = false;
      continue;
    }
    groups.back().Items.push_back({text, static_cast<int32_t>(index)});
  }
  if (!ok) return nullptr;
  TColorGroup* first = nullptr;
  // Built from the last group to the first, and within each group from the last item, since the
  // constructors take the object that follows. A group without entries gets a null item list.
  for (std::size_t g = groups.size(); g-- > 0;) {
    TColorItem* items = nullptr;
    for (std::size_t i = groups[g].Items.size(); i-- > 0;)
      items = NewColorItem(groups[g].Items[i].first, groups[g].Items[i].second, items);
    first = NewColorGroup(groups[g].Name, items, first);
  }
  return new TColorGroupList(r, bar, first);
}

// bounds, scrollbar.
TView* BuildColorItemList(TLayoutNode& N, TBuildContext& C) {
  TRect r;
  TScrollBar* bar = nullptr;
  if (!C.Bounds(N, r) || !EarlierBar(N, C, bar)) return nullptr;
  // The list starts with null items: its layout gives only bounds and bar, and the groups with
  // their items belong to the group list.
  return new TColorItemList(r, bar, nullptr);
}

// Ties the type names of the layouts to their builders. A template serves several names where the
// constructors agree, such as BuildCluster for radio buttons, check boxes and the popup choice.
// TPagedDialog alone has a third member, the function that finds or adds its pages. A new type
// needs its line here besides its builder.
constexpr TBuilderEntry kBuilders[] = {
    {"TView", BuildView},
    {"TGroup", BuildGroup},
    {"TWindow", BuildWindow},
    {"TStaticText", BuildStaticText},
    {"TDialog", BuildDialog},
    {"TScrollDialog", BuildScrollDialog},
    {"TAnimatedDialog", BuildAnimatedDialog},
    {"TPagedDialog", BuildPagedDialog, PageOfPagedDialog},
    {"TButton", BuildAnyButton<TButton>},
    {"TFramedButton", BuildAnyButton<TFramedButton>},
    {"TPlainFramedButton", BuildAnyButton<TPlainFramedButton>},
    {"TInputLine", BuildInputLine},
    {"TLabel", BuildLabel},
    {"TParamText", BuildParamText},
    {"TListBox", BuildListBox<>},
    {"TScrollBar", BuildScrollBar},
    {"TMenuBar", BuildMenuBar},
    {"TCheckMenuBar", BuildCheckMenuBar},
    {"TMenuBox", BuildMenuBox},
    {"TMenuPopup", BuildMenuPopup},
    {"TFramingDialog", BuildFramingDialog},
    {"TFixedDialog", BuildFixedDialog},
    {"TRadioButtons", BuildCluster<TRadioButtons>},
    {"TCheckBoxes", BuildCluster<TCheckBoxes>},
    {"TMultiCheckBoxes", BuildMultiCheckBoxes},
    {"TScrollRadioButtons", BuildScrollCluster<TScrollRadioButtons>},
    {"TScrollCheckBoxes", BuildScrollCluster<TScrollCheckBoxes>},
    {"TDropDownCheckBoxes", BuildDropDownCheckBoxes},
    {"TExtInputLine", BuildExtInputLine},
    {"THistoryButton", BuildHistoryButton<THistoryButton>},
    {"TExtHistoryButton", BuildHistoryButton<TExtHistoryButton>},
    {"TFramedHistoryButton", BuildHistoryButton<TFramedHistoryButton>},
    {"TPopupChoice", BuildCluster<TPopupChoice>},
    {"THexEchoView", BuildHexEcho},
    {"TDropDownListBox", BuildItemList<TDropDownListBox>},
    {"TStringListBox", BuildItemList<TStringListBox>},
    {"TControlFrame", BuildControlFrame},
    {"TTextLineList", BuildTextLines},
    {"TStatusLine", BuildStatusLine},
    {"TMaskInputLine", BuildMaskLine},
    {"TLongInputLine", BuildNumberLine<TLongInputLine>},
    {"TWordInputLine", BuildNumberLine<TWordInputLine>},
    {"TByteInputLine", BuildNumberLine<TByteInputLine>},
    {"THexInputLine", BuildNumberLine<THexInputLine>},
    {"TSpinInputLine", BuildNumberLine<TSpinInputLine>},
    {"TRealInputLine", BuildRealLine},
    {"TSpinButton", BuildSpinButton},
    {"TKeyboardButton", BuildKeyboardButton},
    {"TSystemSetupDialog", BuildSystemSetupDialog},
    {"TDriveFlagsBoxes", BuildCluster<TDriveFlagsBoxes>},
    {"TValueScrollBar", BuildValueScrollBar},
    {"TSaverSetupDialog", BuildSaverSetupDialog},
    {"TSaverListBox", BuildListBox<TSaverListBox>},
    {"TSaverNamesBox", BuildListBox<TSaverNamesBox>},
    {"TCaseTableEditor", BuildCaseTableEditor},
    {"TColorDialog", BuildColorDialog},
    {"TColorSelector", BuildColorSelector},
    {"TMonoSelector", BuildCluster<TMonoSelector>},
    {"TColorDisplay", BuildColorDisplay},
    {"TColorGroupList", BuildColorGroupList},
    {"TColorItemList", BuildColorItemList},
};

// Gives the size of each record by name. sizeof follows the struct when it changes, so no number
// is kept by hand, but a renamed struct needs its string changed too. The strings carry no
// namespace, even for the records of viewers and tools, so two records of one name in different
// namespaces could not be told apart.
constexpr TRecordType kRecords[] = {
    {"TVolumeLabelData", sizeof(TVolumeLabelData)},
    {"TDriveLetterData", sizeof(TDriveLetterData)},
    {"TAssemblerRec", sizeof(TAssemblerRec)},
    {"TEnvDialogRec", sizeof(TEnvDialogRec)},
    {"TSystemSetupData", sizeof(TSystemSetupData)},
    {"TSaverSetupRec", sizeof(TSaverSetupRec)},
    {"TColorDialogRec", sizeof(TColorDialogRec)},
    // The viewers' (viewers/).
    {"TConverterRec", sizeof(TConverterRec)},
    // The file viewer's (viewers/text/viewerdialogs.h).
    {"TViewerGotoRec", sizeof(TViewerGotoRec)},
    {"TViewerInsertRec", sizeof(TViewerInsertRec)},
    {"TViewerDeleteRec", sizeof(TViewerDeleteRec)},
    {"TViewerFillRec", sizeof(TViewerFillRec)},
    {"TViewerSizeRec", sizeof(TViewerSizeRec)},
    // The hex viewer's (viewers/hex/hexdialogs.h).
    {"THexGroupingRec", sizeof(THexGroupingRec)},
    {"THexTextLayoutRec", sizeof(THexTextLayoutRec)},
    {"THexGoToRec", sizeof(THexGoToRec)},
    {"THexScreenFileRec", sizeof(THexScreenFileRec)},
    {"THexValueRec", sizeof(THexValueRec)},
    {"THexOperandRec", sizeof(THexOperandRec)},
    {"THexAddressBaseRec", sizeof(THexAddressBaseRec)},
    {"THexFindRec", sizeof(THexFindRec)},
    {"THexReplaceRec", sizeof(THexReplaceRec)},
    {"THexBlockRec", sizeof(THexBlockRec)},
    {"THexFillRec", sizeof(THexFillRec)},
    {"THexBlockFileRec", sizeof(THexBlockFileRec)},
    {"THexInsertFileRec", sizeof(THexInsertFileRec)},
    {"THexCountFillRec", sizeof(THexCountFillRec)},
    {"THexDeleteCountRec", sizeof(THexDeleteCountRec)},
    // The table viewer's (viewers/table/tableview.h).
    {"TTableFindData", sizeof(TTableFindData)},
    // The copy dialog's and the overwrite question's (fileops/copyengine.h).
    {"TCopyDialogRec", sizeof(TCopyDialogRec)},
    {"TOverwriteQuestionRec", sizeof(TOverwriteQuestionRec)},
    // The games' (games/).
    {"TFameNameRec", sizeof(TFameNameRec)},
    {"TMaxitSetupRec", sizeof(TMaxitSetupRec)},
    {"T2048OptionsRec", sizeof(T2048OptionsRec)},
    {"TPacSetupRec", sizeof(TPacSetupRec)},
    {"TBlocksOptionsRec", sizeof(TBlocksOptionsRec)},
    {"TPitonOptionsRec", sizeof(TPitonOptionsRec)},
    {"TChooseHighlightRec", sizeof(TChooseHighlightRec)},
    {"TPasswordRec", sizeof(TPasswordRec)},
    {"TEditorNameRec", sizeof(TEditorNameRec)},
    // The panels' (panels/selection.h).
    {"TFileMaskRec", sizeof(TFileMaskRec)},
    {"TCompareOptions", sizeof(TCompareOptions)},
    // The setup dialogs' (shell/setup/setuprecords.h).
    {"TConfirmSetupRec", sizeof(TConfirmSetupRec)},
    {"TCommandLineSetup", sizeof(TCommandLineSetup)},
    {"TConfigNamesRec", sizeof(TConfigNamesRec)},
    {"TLongNamesRec", sizeof(TLongNamesRec)},
    {"TMiscOptionsRec", sizeof(TMiscOptionsRec)},
    {"TStartupDefaults", sizeof(TStartupDefaults)},
    {"TMouseSetup", sizeof(TMouseSetup)},
    {"TCountrySetupRec", sizeof(TCountrySetupRec)},
    {"TPanelDefaultsRec", sizeof(TPanelDefaultsRec)},
    {"TNetworkSetupRec", sizeof(TNetworkSetupRec)},
    {"TFileManagerSetup", sizeof(TFileManagerSetup)},
    {"TInfoPanelRec", sizeof(TInfoPanelRec)},
    {"TEditorSetupRec", sizeof(TEditorSetupRec)},
    {"TViewerSetupRec", sizeof(TViewerSetupRec)},
    {"TTableViewerRec", sizeof(TTableViewerRec)},
    {"TDisassemblerSetup", sizeof(TDisassemblerSetup)},
    {"TAttrTagsRec", sizeof(TAttrTagsRec)},
    {"TArchiveSetupRec", sizeof(TArchiveSetupRec)},
    {"TColumnDefaults", sizeof(TColumnDefaults)},
    {"TInterfaceSetupRec", sizeof(TInterfaceSetupRec)},
    {"TVideoModeEditRec", sizeof(TVideoModeEditRec)},
    {"TColumnLayoutRec", sizeof(TColumnLayoutRec)},
    // The panels' File Size Format dialog (panels/sizefmt.h).
    {"TSizeFormatDialogRec", sizeof(TSizeFormatDialogRec)},
    // The help window's search and go-to dialogs (help/topicview.h).
    {"THelpSearchRec", sizeof(THelpSearchRec)},
    {"THelpGoToRec", sizeof(THelpGoToRec)},
    // The editor's find, replace and go-to dialogs (editor/search.h, editor/moves.h).
    {"TEditorFindRec", sizeof(TEditorFindRec)},
    {"TEditorReplaceRec", sizeof(TEditorReplaceRec)},
    {"TEditorGotoRec", sizeof(TEditorGotoRec)},
    // The editor's line filter (editor/blockcmds.h).
    {"TLineFilterRec", sizeof(TLineFilterRec)},
    // The editor's margins (editor/paragraph.h).
    {"TMarginsRec", sizeof(TMarginsRec)},
    // The editor's banner texts (editor/banner.h).
    {"TBannerSettings", sizeof(TBannerSettings)},
    {"TArtBannerRec", sizeof(TArtBannerRec)},
    // The executable header report's (viewers/exe/exeinfo.h) and its lists'.
    {"TMzDialogRec", sizeof(viewers::TMzDialogRec)},
    {"TNeDialogRec", sizeof(viewers::TNeDialogRec)},
    {"TPeDialogRec", sizeof(viewers::TPeDialogRec)},
    {"TPePlusDialogRec", sizeof(viewers::TPePlusDialogRec)},
    {"TLeDialogRec", sizeof(viewers::TLeDialogRec)},
    {"TElfDialogRec", sizeof(viewers::TElfDialogRec)},
    {"T3PDialogRec", sizeof(viewers::T3PDialogRec)},
    {"TExtenderDialogRec", sizeof(viewers::TExtenderDialogRec)},
    {"TListBoxRec", sizeof(TListBoxRec)},
    // The HTML viewer's search and line-number dialogs (viewers/html/htmlview.h).
    {"THtmlSearchRec", sizeof(THtmlSearchRec)},
    // The calculator's dialogs (tools/calculator/calcwindow.h).
    {"TCalculatorRec", sizeof(tools::TCalculatorRec)},
};

}  // namespace

// Goes through all fields even after a match, to report a repeated one and to mark each match as
// used. With duplicates the last one is returned, so the builder can go on and find further
// errors. nullptr means absent and is not reported; whether that is an error is up to the caller.
// The pointer leads into Node.Fields and lasts only while that vector isn't changed.
TField* TBuildContext::Find(TLayoutNode& Node, std::string_view Name) {
  TField* found = nullptr;
  for (TField& f : Node.Fields) {
    if (f.Name != Name) continue;
    if (found) Error(f.Line, "field " + std::string(Name) + " given twice");
    f.Used = true;
    found = &f;
  }
  return found;
}

// An absent field is no error: the result is true and Value keeps what the caller put there, which
// is how the builders set their defaults. The number is parsed into a local, so Value is also
// untouched on failure. Min and Max are both allowed: for 0..255, 255 passes and 256 is reported.
bool TBuildContext::Number(TLayoutNode& Node, std::string_view Name, int64_t Min, int64_t Max, int64_t& Value) {
  TField* f = Find(Node, Name);
  if (!f) return true;
  int64_t v = 0;
  if (f->Values.size() != 1 || !ParseNumber(f->Values[0], v) || v < Min || v > Max) {
    Error(f->Line, std::string(Name) + " takes one number within " + std::to_string(Min) + ".." + std::to_string(Max));
    return false;
  }
  Value = v;
  return true;
}

// The one reader here whose field is required: a missing one fails like a malformed one, reported
// at the node's line as there is no field line. Each of the four numbers must fit 16 signed bits,
// -32768 to 32767. R is written only when all four are good.
bool TBuildContext::Bounds(TLayoutNode& Node, TRect& R) {
  TField* f = Find(Node, "bounds");
  int64_t v[4] = {};
  bool ok = f && f->Values.size() == 4;
  // The loop stops at the first bad number. ok starts false when the field is missing or has
  // another count, so f is not touched then.
  for (std::size_t i = 0; ok && i < 4; ++i)
    ok = ParseNumber(f->Values[i], v[i]) && v[i] >= -0x8000 && v[i] <= 0x7FFF;
  if (!ok) {
    Error(f ? f->Line : Node.Line, Node.Type + " needs bounds AX AY BX BY");
    return false;
  }
  R = TRect(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
            static_cast<int32_t>(v[3]));
  return true;
}

// The field holds a key, not the text itself, and the text is fetched from the strings of the
// language being built. Absent, it gives true and leaves Value alone, so for most builders a title
// or text is optional and stays empty.
bool TBuildContext::Text(TLayoutNode& Node, std::string_view Name, String& Value) {
  TField* f = Find(Node, Name);
  if (!f) return true;
  if (f->Values.size() != 1) {
    Error(f->Line, std::string(Name) + " takes one key of the strings files");
    return false;
  }
  return KeyText(f->Values[0], f->Line, Value);
}

// Looks a key up directly, for callers that have a key but no field of one value, such as the
// items of a list or the lines of a menu. A missing key is an error at the given line and leaves
// Value unchanged.
bool TBuildContext::KeyText(std::string_view Key, int Line, String& Value) {
  const auto it = Strings_.find(Key);
  if (it == Strings_.end()) {
    Error(Line, "key " + std::string(Key) + " is not in " + std::string(Language_) + ".strings");
    return false;
  }
  Value = it->second.Text;
  return true;
}

// For characters written in the layout itself, such as a mask or a filter, and so the same in each
// language. The word passes through DecodeText, which resolves the escapes.
bool TBuildContext::Chars(TLayoutNode& Node, std::string_view Name, String& Value) {
  TField* f = Find(Node, Name);
  if (!f) return true;
  std::string message;
  // The message doubles as the error flag. The field's name is put in front of it on each failure,
  // so it can't be empty then, even if DecodeText left no text.
  if (f->Values.size() != 1) message = std::string(Name) + " takes one word of characters";
  else if (!DecodeText(f->Values[0], Value, message)) message = std::string(Name) + ": " + message;
  if (message.empty()) return true;
  Error(f->Line, message);
  return false;
}

namespace {
// The control number of a control field; false (with an error) when it
// is not one.
bool ControlNumber(TBuildContext& C, TField& F, int64_t& N) {
  if (F.Values.size() == 1 && ParseNumber(F.Values[0], N) && N >= 1) return true;
  C.Error(F.Line, F.Name + " takes the number of a control (1 = the first)");
  return false;
}
}  // namespace

// Finds a control by its number and checks that it lies in the given group. Index must be at least
// 1, which ControlNumber ensures; control 3 is Controls_[2]. Before changes only the wording of
// the message: Earlier asks while the layout is being built, ResolveReferences afterwards. nullptr
// means failure.
TView* TBuildContext::ControlIn(int64_t Index, int Line, TGroup* Group, bool Before) {
  if (Index > static_cast<int64_t>(Controls_.size())) {
    Error(Line, "control " + std::to_string(Index) + (Before ? " is no control before this one" : " is not in the layout"));
    return nullptr;
  }
  const TBuilt& b = Controls_[static_cast<std::size_t>(Index - 1)];
  if (!b.Control) return nullptr;  // its own error is reported
  // A control may refer only to one in its own group. Without this test a reference could join
  // controls of two different pages.
  if (b.Group != Group) {
    Error(Line, "control " + std::to_string(Index) + " lies on another page");
    return nullptr;
  }
  return b.Control;
}

// For a control that is needed at once, as a constructor's argument, and so must stand earlier in
// the layout. Absent, it gives true with Control unchanged, so callers start it at nullptr. On
// failure Control is set to nullptr.
bool TBuildContext::Earlier(TLayoutNode& Node, std::string_view Name, TView*& Control) {
  TField* f = Find(Node, Name);
  if (!f) return true;
  int64_t n = 0;
  if (!ControlNumber(*this, *f, n)) return false;
  Control = ControlIn(n, f->Line, Group_, true);
  return Control != nullptr;
}

// Checks now that the field holds a control number, but looks the control up later, so a reference
// may point forwards. Set runs from ResolveReferences, so what it captures must live until then.
// True means only that the reference was noted or that the field is absent.
bool TBuildContext::Refer(TLayoutNode& Node, std::string_view Name, std::function<void(TView*)> Set) {
  TField* f = Find(Node, Name);
  if (!f) return true;
  int64_t n = 0;
  if (!ControlNumber(*this, *f, n)) return false;
  // The current group is stored with the reference, because Group_ may have changed to another
  // page by the time it is resolved.
  References_.push_back({n, f->Line, Group_, std::move(Set)});
  return true;
}

// To be called once the controls are built. It goes on after a failure, so each bad reference is
// reported in one run, and Set is called only with a control that was found. A setter that rejects
// the control's type reports it through Error; this result doesn't show that. The list is emptied
// in both cases, so no setter runs twice.
bool TBuildContext::ResolveReferences() {
  bool ok = true;
  for (const TReference& r : References_) {
    TView* v = ControlIn(r.Index, r.Line, r.Group, false);
    if (v) r.Set(v);
    else ok = false;
  }
  References_.clear();
  return ok;
}

// Fetches a text by its number instead of a key. Missing texts are no error here: without a table,
// or without the number, the result is an empty string, and the caller has to cope with that.
String TBuildContext::LangText(int32_t Number) const {
  if (!Texts_) return {};
  const auto it = Texts_->find(Number);
  return it == Texts_->end() ? String() : it->second.Text;
}

// The span refers to the constant table, which lives as long as the program, so a caller may keep
// it without copying.
std::span<const TBuilderEntry> StandardBuilders() { return kBuilders; }

std::span<const TRecordType> StandardRecords() { return kRecords; }

}  // namespace qor::res
