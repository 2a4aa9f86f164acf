/*
 * Keeps a list of pages in step with the subviews of a group: a page's views join the group when
 * SelectPage shows it and leave it when another page comes, so a hidden view has no Owner. Data
 * exchange, validation and item numbering walk the page list instead, and so cover hidden pages
 * too. Load and Store write a view of the shown page as its subview index and a hidden one as a
 * whole object, while a link object in Framework.PeerLinks turns references between views into
 * item numbers. Drawing lays the strip and frame down first and the subviews over them.
 */
#include "ui/dialogs/tabview.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/runerror.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/keys/keyconv.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

// Box characters of the strip.
constexpr uint8_t kVert = 0xB3, kHorz = 0xC4, kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0,
                  kBottomRight = 0xD9;

// The character takes the low byte and the attribute the high one: 0xB3 with attribute 0x1E gives
// 0x1EB3.
constexpr TDrawCell Cell(uint8_t Ch, uint8_t Attr) { return static_cast<TDrawCell>(Ch | (Attr << 8)); }

// The page-item numbers of the tab view being stored.
struct TabStore final : TPeerViewLinks {
  // The previous links are kept and put back by the destructor, so tab views stored inside one
  // another each number their own items.
  explicit TabStore(const TTabView* T) : Tab(T), Saved(Framework.PeerLinks) { Framework.PeerLinks = this; }
  ~TabStore() override { Framework.PeerLinks = Saved; }
  // A view on no page has number -1, stored as 0; no item has that number, so the reader finds
  // nothing for it.
  int32_t PeerIndex(TView* View) override { return std::max(Tab->ItemNumberOf(View), 0); }
  void AddFixup(int32_t, const TPeerFixup&) override {}

  const TTabView* Tab;
  TPeerViewLinks* Saved;
};

// The references read while the pages load: filled at once when their
// view is there already, else kept (up to kTabFixupCount) until every page
// is read.
struct TabLoad final : TPeerViewLinks {
  explicit TabLoad(const TTabView* T) : Tab(T), Saved(Framework.PeerLinks) { Framework.PeerLinks = this; }
  ~TabLoad() override { Framework.PeerLinks = Saved; }
  int32_t PeerIndex(TView*) override { return 0; }
  // Pages and items are linked in as they are read, so ViewAt already finds the earlier ones. A
  // reference to a later item waits with its slot; number 0 or one above kTabFixupCount is dropped
  // and the slot stays as it was.
  void AddFixup(int32_t Index, const TPeerFixup& F) override {
    if (TView* v = Tab->ViewAt(Index)) F.Assign(F.Slot, v);
    else if (Index >= 1 && Index <= kTabFixupCount) Pending.push_back({Index, F});
  }

  const TTabView* Tab;
  TPeerViewLinks* Saved;
  std::vector<std::pair<int32_t, TPeerFixup>> Pending;
};

bool Shows(const TView* P) {
  return (P->State & sfVisible) && !(P->State & sfDisabled) && (P->Options & ofSelectable);
}

}  // namespace

TTabView::TTabView(LoadTag) : TGroup(kLoadTag) {}

// Next is read after Action returns, so Action must not free the item it is given.
template <class F>
void TTabView::ForEachItem(F&& Action) const {
  for (TTabPage* p = Pages; p; p = p->Next)
    for (TTabItem* i = p->Items; i; i = i->Next) Action(i);
}

int32_t TTabView::CountPages() const {
  int32_t n = 0;
  for (TTabPage* p = Pages; p; p = p->Next) ++n;
  return n;
}

TTabPage* TTabView::GetPage(int32_t Index) {
  if (Index < 0) return nullptr;
  TTabPage* p = Pages;
  for (int32_t i = 0; i < Index; ++i) {
    // The test comes before each step, so the end of the list itself is still a legal answer: with
    // three pages, index 3 returns null and index 4 raises the error.
    if (!p) RunError(kReNoSuchTabPage);
    p = p->Next;
  }
  return p;
}

// Items without a view are counted too, so null can mean either that no item has the number or
// that the item is empty.
TView* TTabView::ViewAt(int32_t I) const {
  if (I < 1) return nullptr;
  int32_t n = 0;
  TView* found = nullptr;
  ForEachItem([&](TTabItem* Item) {
    if (++n == I) found = Item->View;
  });
  return found;
}

int32_t TTabView::ItemNumberOf(const TView* V) const {
  if (!V) return -1;
  int32_t n = 0, found = -1;
  ForEachItem([&](TTabItem* Item) {
    ++n;
    if (found < 0 && Item->View == V) found = n;
  });
  return found;
}

// ---------------------------------------------------------------- life

void TTabView::FreePages() {
  // Pages and items are unlinked before they are freed, so the list never leads to a node that is
  // gone.
  while (TTabPage* p = Pages) {
    Pages = p->Next;
    DisposeStr(p->Name);
    while (TTabItem* i = p->Items) {
      p->Items = i->Next;
      FreeObject(i->View);
      delete i;
    }
    delete p;
  }
}

void TTabView::Done(bool Free) {
  // The views on the pages leave the group, which frees only what else it
  // holds; they go with their pages.
  Hide();
  ForEachItem([&](TTabItem* Item) {
    if (Item->View && Item->View->Owner == this) Delete(Item->View);
  });
  Framework.PageChangeHook = nullptr;
  FreePages();
  // The references pointed at views just freed with their pages.
  std::fill(std::begin(ViewRefs), std::end(ViewRefs), nullptr);
  TGroup::Done(Free);
}

void TTabView::Load(TStream& S) {
  // This reads the subviews, among them the views of the page shown when the tab view was stored;
  // the pages below refer to those by index.
  TGroup::Load(S);
  const auto count = S.ReadNum<int32_t>();
  const auto current = S.ReadNum<int32_t>();
  // A page takes at least ten bytes: its name's length, hot key, focus
  // position and item count.
  const int64_t room = (S.GetSize() - S.GetPos()) / 10;
  if (S.Status != stOk) return;
  // The bound keeps a damaged count from making pages without end: with 50 bytes left, room is 5
  // and a count of 6 is refused.
  if (count < 1 || count > room || current < -1 || current >= count) {
    S.Error(stReadError, 0);
    return;
  }
  CurrentPage = current;
  TabLoad load(this);
  // The tail is the link to fill next. A page is linked before its contents are read, so ViewAt
  // can search it and FreePages can reach it even when the stream fails halfway.
  TTabPage** tail = &Pages;
  for (int32_t k = 0; k < count && S.Status == stOk; ++k) {
    auto* page = new TTabPage;
    *tail = page;
    tail = &page->Next;
    page->Name = S.ReadStr();
    page->HotKey = S.ReadNum<uint8_t>();
    const auto focus = S.ReadNum<int32_t>();
    const auto items = S.ReadNum<int32_t>();
    // Each item starts with a four-byte index, which bounds the count by the bytes left.
    if (S.Status == stOk && (items < 0 || items > (S.GetSize() - S.GetPos()) / 4)) S.Error(stReadError, 0);
    TTabItem** itemTail = &page->Items;
    for (int32_t i = 0; i < items && S.Status == stOk; ++i) {
      int32_t index = 0;
      // The index is looked at without being taken, because GetSubViewPtr reads it itself; a 0
      // means that the view follows as an object of its own.
      S.Peek(&index, sizeof index);
      TView* v = GetSubViewPtr(S);
      // A subview stands on one page only.
      if (v && ItemNumberOf(v) >= 0) {
        S.Error(stReadError, 0);
        break;
      }
      if (index == 0) {
        // A view that fails to load may have queued references whose slots lie inside it. Cutting
        // the list back to the mark drops them, so none is filled later.
        const std::size_t mark = load.Pending.size();
        v = S.GetAs<TView>();
        if (!v) load.Pending.resize(mark);
      }
      // A null view gets an item as well, which keeps the item numbers equal to those used when
      // storing.
      auto* item = new TTabItem;
      item->View = v;
      *itemTail = item;
      itemTail = &item->Next;
      if (i == focus) page->FocusView = v;
    }
  }
  // The numbered references follow as a number byte and a reference each, ended by a 0 byte. For a
  // number above kRefCount the four bytes are read and ignored.
  while (S.Status == stOk) {
    const auto k = S.ReadNum<uint8_t>();
    if (k == 0 || S.Status != stOk) break;
    if (k >= 1 && k <= kRefCount) GetPeerViewPtr(S, ViewRefs[k - 1]);
    else S.ReadNum<int32_t>();
  }
  if (S.Status != stOk) return;
  // A loaded tab view opens on its first page, whichever page was stored as shown.
  SelectPage(0);
  for (const auto& [index, f] : load.Pending) f.Assign(f.Slot, ViewAt(index));
}

void TTabView::Store(TStream& S) {
  TGroup::Store(S);
  S.WriteNum(CountPages());
  S.WriteNum(CurrentPage);
  // Made only after the group has stored its subviews, and alive to the end of the method, so the
  // pages and ViewRefs are both written with item numbers.
  TabStore store(this);
  for (TTabPage* p = Pages; p; p = p->Next) {
    S.WriteStr(p->Name);
    S.WriteNum(p->HotKey);
    int32_t focus = -1, n = 0, items = 0;
    for (TTabItem* i = p->Items; i; i = i->Next, ++n) {
      if (focus < 0 && p->FocusView && i->View == p->FocusView) focus = n;
      ++items;
    }
    S.WriteNum(focus);
    S.WriteNum(items);
    for (TTabItem* i = p->Items; i; i = i->Next) {
      // A hidden view is no subview and gets 0, so the object itself follows. A shown view has
      // been written by TGroup::Store, and its index is enough.
      const int32_t index = i->View ? std::max(IndexOf(i->View), 0) : 0;
      S.WriteNum(index);
      if (index == 0) S.Put(i->View);
    }
  }
  for (int k = 1; k <= kRefCount; ++k) {
    if (!ViewRefs[k - 1]) continue;
    // Numbers start at 1 so that the 0 byte can end the list.
    S.WriteNum(static_cast<uint8_t>(k));
    PutPeerViewPtr(S, ViewRefs[k - 1]);
  }
  S.WriteNum(uint8_t{0});
}

// ---------------------------------------------------------------- pages

void TTabView::SelectPage(int32_t Index) {
  if (Index == CurrentPage) return;
  TGroup* owner = Owner;
  // Both groups stay locked while the views change places, so no half-changed page is drawn;
  // DrawView at the end shows the result.
  if (owner) owner->Lock();
  Lock();
  if (TWindow* d = OwnerDialog(this)) d->SetCounterInfo("");
  PageCount = CountPages();
  if (CurrentPage != -1)
    if (TTabPage* old = GetPage(CurrentPage))
      for (TTabItem* i = old->Items; i; i = i->Next)
        if (i->View && i->View->Owner == this) Delete(i->View);
  CurrentPage = Index;
  TTabPage* page = GetPage(Index);
  // A view that already has an owner is left alone, so none is inserted twice. Index -1 has no
  // page and leaves the old one's views out.
  if (page)
    for (TTabItem* i = page->Items; i; i = i->Next)
      if (i->View && !i->View->Owner) Insert(i->View);
  // The hook finds the new views inserted and CurrentPage set, but runs before the focus view is
  // selected.
  if (Framework.PageChangeHook) Framework.PageChangeHook(this);
  if (page && page->FocusView && page->FocusView->Owner == this) page->FocusView->Select();
  Redraw();
  Unlock();
  if (owner) owner->Unlock();
  DrawView();
}

int32_t TTabView::PageOfHotKey(uint32_t KeyCode) const {
  const char alt = UpCaseChar(AltCodeToChar(KeyCode));
  int32_t n = 0;
  // A key without an Alt character gives 0, so pages whose HotKey is 0 must be passed over or they
  // would match it.
  for (TTabPage* p = Pages; p; p = p->Next, ++n)
    if (p->HotKey != 0 && static_cast<char>(p->HotKey) == alt) return n;
  return -1;
}

// ---------------------------------------------------------------- data

uint32_t TTabView::DataSize() {
  // Hidden pages count too, so the record has the same layout whichever page is shown.
  uint32_t n = 0;
  ForEachItem([&](TTabItem* Item) {
    if (Item->View) n += Item->View->DataSize();
  });
  return n;
}

// Each view writes at the running offset and moves it on by its own DataSize, so Rec must have
// room for the sum that DataSize returns. SetData follows the same order.
void TTabView::GetData(void* Rec) {
  auto* at = static_cast<uint8_t*>(Rec);
  ForEachItem([&](TTabItem* Item) {
    if (!Item->View) return;
    Item->View->GetData(at);
    at += Item->View->DataSize();
  });
}

void TTabView::SetData(const void* Rec) {
  const auto* at = static_cast<const uint8_t*>(Rec);
  ForEachItem([&](TTabItem* Item) {
    if (!Item->View) return;
    Item->View->SetData(at);
    at += Item->View->DataSize();
  });
}

// Hidden pages are asked as well, and the first refusal ends the walk.
bool TTabView::Valid(uint32_t Command) {
  for (TTabPage* p = Pages; p; p = p->Next)
    for (TTabItem* i = p->Items; i; i = i->Next)
      if (i->View && !i->View->Valid(Command)) return false;
  return true;
}

// ---------------------------------------------------------------- state and geometry

void TTabView::SetState(uint32_t AState, bool Enable) {
  TGroup::SetState(AState, Enable);
  if (!(AState & sfSelected) || !Last) return;
  // The first selectable view in Tab order: from the back of the ring.
  TView* p = Last;
  do {
    if (Shows(p)) {
      p->Select();
      return;
    }
    p = p->Prev();
  } while (p != Last);
}

void TTabView::ChangeBounds(const TRect& Bounds) {
  // Taken first, because the group call replaces Size.
  const TPoint delta = (Bounds.B - Bounds.A) - Size;
  TGroup::ChangeBounds(Bounds);
  int32_t n = 0;
  for (TTabPage* p = Pages; p; p = p->Next, ++n) {
    if (n == CurrentPage) continue;
    for (TTabItem* i = p->Items; i; i = i->Next) {
      if (!i->View || !i->View->Owner) continue;
      TRect r;
      i->View->CalcBounds(r, delta);
      i->View->ChangeBounds(r);
    }
  }
}

TPalette TTabView::GetPalette() { return {}; }

// ---------------------------------------------------------------- drawing

void TTabView::TabColumns(std::vector<int32_t>& X, std::vector<int32_t>& W) const {
  // A tab takes its name, a blank on each side and a separator. Names showing 7 and 4 characters
  // start at columns 1 and 11, with separators at 10 and 17.
  int32_t x = 1;
  for (TTabPage* p = Pages; p; p = p->Next) {
    const int32_t w = HotKeyTextLength(PStrView(p->Name));
    X.push_back(x);
    W.push_back(w);
    x = Saturate32(int64_t{x} + w + 3);
  }
}

void TTabView::BuildRows(std::vector<std::vector<TDrawCell>>& Rows) {
  const int32_t width = Size.X, height = Size.Y;
  const auto line = MapColor(1);
  // Keeps the background of colour 7 and sets the foreground to 8, so 0x70 becomes 0x78.
  const auto normal = static_cast<uint8_t>((MapColor(7) & 0xF0) | 0x08);
  const auto hot = MapColor(9);
  const auto selected = MapColor(8);
  std::vector<int32_t> x, w;
  TabColumns(x, w);
  const auto pages = static_cast<int32_t>(x.size());
  int64_t sum = 0;
  for (int32_t v : w) sum += v + 3;
  // e + 1 is the column of the last separator, held to the right edge. Widths 7 and 4 give a sum
  // of 17 and e = 16, unless the view is narrower than 18 columns.
  const auto e = static_cast<int32_t>(std::min<int64_t>(sum - 1, width - 2));
  const int32_t c = CurrentPage;
  const bool hasCurrent = c >= 0 && c < pages;
  // The separators left and right of the current tab; for the first tab lc is 0, the frame's own
  // side.
  const int32_t lc = hasCurrent ? x[static_cast<std::size_t>(c)] - 1 : -1;
  const int32_t rc = hasCurrent ? x[static_cast<std::size_t>(c)] + w[static_cast<std::size_t>(c)] + 2 : -1;
  auto separator = [&](int32_t I) { return x[static_cast<std::size_t>(I)] + w[static_cast<std::size_t>(I)] + 2; };

  Rows.assign(static_cast<std::size_t>(std::max(height, 0)),
              std::vector<TDrawCell>(static_cast<std::size_t>(std::max(width, 0)), Cell(' ', line)));
  // Cells outside the view are dropped here, so the code below may compute columns past the edge
  // when the tabs are wider than the view.
  auto put = [&](int32_t Row, int32_t Col, uint8_t Ch, uint8_t Attr) {
    if (Row >= 0 && Row < height && Col >= 0 && Col < width)
      Rows[static_cast<std::size_t>(Row)][static_cast<std::size_t>(Col)] = Cell(Ch, Attr);
  };
  auto run = [&](int32_t Row, int32_t From, int32_t To, uint8_t Ch) {
    for (int32_t col = std::max(From, 0); col <= To && col < width; ++col) put(Row, col, Ch, line);
  };

  // Row 1: the tab texts between their separators.
  put(1, 0, kVert, line);
  put(1, e + 1, kVert, line);
  int32_t i = 0;
  for (TTabPage* p = Pages; p; p = p->Next, ++i) {
    // The low byte colours plain text and the high byte the marked letter. The focused current tab
    // uses one colour for both.
    const bool current = i == c && (State & sfFocused);
    const uint16_t attrs = current ? static_cast<uint16_t>(selected | (selected << 8))
                                   : static_cast<uint16_t>(normal | (hot << 8));
    const std::string text = " " + std::string(PStrView(p->Name)) + " ";
    std::vector<TDrawCell> cells(static_cast<std::size_t>(CStrLen(text)));
    MoveCStr(cells.data(), text, attrs);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const int32_t col = x[static_cast<std::size_t>(i)] + static_cast<int32_t>(k);
      if (col >= 0 && col < width && height > 1) Rows[1][static_cast<std::size_t>(col)] = cells[k];
    }
    put(1, separator(i), kVert, line);
  }
  // Row 0: the tops of the tabs.
  put(0, 0, kTopLeft, line);
  for (i = 0; i < pages; ++i) {
    const bool last = i == pages - 1;
    // The last run goes on through its separator; the corner put at e + 1 then closes it.
    run(0, x[static_cast<std::size_t>(i)], separator(i) - (last ? 0 : 1), kHorz);
    if (!last) put(0, separator(i), i < c ? kTopLeft : kTopRight, line);
  }
  put(0, e + 1, kTopRight, line);
  if (hasCurrent) {
    put(0, lc, kTopLeft, line);
    put(0, rc, kTopRight, line);
  }
  // Row 2: the line under the tabs, open under the current one.
  if (height > 2) {
    Rows[2] = Rows[0];
    run(2, 1, width - 2, kHorz);
    if (hasCurrent) put(2, lc, kBottomRight, line);
    // For the first page lc is 0 too, so this must follow the put at lc to turn that corner into a
    // straight side.
    put(2, 0, c == 0 ? kVert : kTopLeft, line);
    if (hasCurrent) {
      run(2, lc + 1, rc - 1, ' ');
      put(2, rc, kBottomLeft, line);
    }
    put(2, width - 1, e + 1 == width - 1 && c == pages - 1 ? kVert : kTopRight, line);
  }
  // The sides, and the bottom.
  for (int32_t row = 3; row < height - 1; ++row) {
    put(row, 0, kVert, line);
    put(row, width - 1, kVert, line);
  }
  if (height > 3) {
    run(height - 1, 1, width - 2, kHorz);
    put(height - 1, 0, kBottomLeft, line);
    put(height - 1, width - 1, kBottomRight, line);
  }
}

void TTabView::Draw() {
  // Redrawing the subviews can lead back here; the flag ends such a nested call.
  if (Drawing) return;
  Drawing = 1;
  std::vector<std::vector<TDrawCell>> rows;
  BuildRows(rows);
  if (!Buffer) GetBuffer();
  TPoint dims;
  if (TDrawCell* buf = CellBuffer(dims)) {
    for (int32_t y = 0; y < std::min<int32_t>(dims.Y, static_cast<int32_t>(rows.size())); ++y)
      std::copy_n(rows[static_cast<std::size_t>(y)].begin(), std::min<int32_t>(dims.X, Size.X),
                  buf + static_cast<std::ptrdiff_t>(y) * dims.X);
    // With the lock raised the subviews draw into the buffer over the frame, and one WriteBuf then
    // brings out both together.
    ++LockFlag;
    Redraw();
    --LockFlag;
    WriteBuf(0, 0, dims.X, dims.Y, buf);
  } else {
    for (int32_t y = 0; y < static_cast<int32_t>(rows.size()); ++y)
      WriteLine(0, y, Size.X, 1, rows[static_cast<std::size_t>(y)].data());
    // Without a buffer the frame goes out line by line, and the subviews are drawn over it within
    // the clip rectangle, which is then reset to the whole view.
    GetClipRect(Clip);
    Redraw();
    Clip = GetExtent();
  }
  Drawing = 0;
}

// ---------------------------------------------------------------- events

bool TTabView::HandleTabKey(TEvent& E) {
  // A current view means that the ring is not empty, so Last can be followed below.
  if (!(State & sfSelected) || !Current) return false;
  const bool back = E.Key.KeyCode == os::kbShiftTab;
  // The ends of the Tab order: the back of the ring first, the front last.
  TView* first = nullptr;
  TView* last = nullptr;
  for (TView* p = Last;; p = p->Prev()) {
    if (Shows(p)) {
      if (!first) first = p;
      last = p;
    }
    if (p->Prev() == Last) break;
  }
  // At either end the key leaves for the owner's next view. With a single tab stop, first and last
  // are the same view and both keys leave.
  if (back && Current == first && Owner) {
    Owner->SelectNext(true);
  } else if (!back && Current == last && Owner) {
    Lock();
    Owner->SelectNext(false);
    Unlock();
  } else {
    SelectNext(back);
  }
  ClearEvent(E);
  return true;
}

void TTabView::HandleEvent(TEvent& E) {
  if (E.What == evMouseDown) {
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    if (p.Y < 3) {
      std::vector<int32_t> x, w;
      TabColumns(x, w);
      // A tab answers to its name and both blanks but not to the separator: width 7 at column 1
      // takes columns 1 to 9.
      for (std::size_t i = 0; i < x.size(); ++i)
        if (p.X >= x[i] && p.X <= x[i] + w[i] + 1) {
          SelectPage(static_cast<int32_t>(i));
          break;
        }
    }
  } else if (E.What == evKeyDown) {
    const uint32_t code = E.Key.KeyCode;
    const int32_t count = CountPages();
    int32_t target = -1;
    if (code == os::kbCtrlRight || code == os::kbCtrlShiftRight) {
      // The remainder wraps from the last page to the first, and a CurrentPage of -1 goes to page
      // 0.
      target = count > 0 ? (CurrentPage + 1) % count : -1;
      ClearEvent(E);
    } else if (code == os::kbCtrlLeft || code == os::kbCtrlShiftLeft) {
      target = count > 0 ? (CurrentPage <= 0 ? count - 1 : CurrentPage - 1) : -1;
      ClearEvent(E);
    } else if (code == os::kbTab || code == os::kbShiftTab) {
      HandleTabKey(E);
    } else if (code != os::kbEsc) {
      target = PageOfHotKey(code);
      if (target >= 0) ClearEvent(E);
    }
    if (target >= 0) {
      Select();
      // Returns at once when the page is already shown; the focus still moves to its FocusView
      // below.
      SelectPage(target);
      if (TTabPage* page = GetPage(target); page && page->FocusView) page->FocusView->Focus();
    }
  }
  // An unfocused tab view passes keys to its subviews only in the owner's post-process phase and
  // only for Alt characters, so shortcuts on the shown page still work from elsewhere in the
  // dialog.
  if (E.What == evKeyDown && !(State & sfFocused) &&
      !(Owner && Owner->Phase == phPostProcess && AltCodeToChar(E.Key.KeyCode) != 0))
    return;
  TGroup::HandleEvent(E);
}

}  // namespace qor
