#include "shell/gadgets/windowlist.h"

#include <algorithm>

#include "core/collect.h"
#include "core/langtext.h"
#include "core/objects.h"
#include "core/streams.h"
#include "core/strings.h"
#include "shell/gadgets/trashcan.h"
#include "ui/controls/labels.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/iconlines.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

enum : int32_t {
  kListLabelText = 317,
  kEditorTitleText = 374,  // the editor's and the viewer's titles begin so
  kViewerTitleText = 396,
  kNoTitleText = 423,
};

// The validity check of a window that goes to the front.
constexpr uint32_t cmWindowToFront = 3062;
// The options the list and its bar get.
constexpr uint32_t kListOptions = ofPostProcess | 0x800;

// The desktop's windows; the desktop owns them.
class TWindowCollection : public TCollection {
 public:
  using TCollection::TCollection;
  void FreeItem(void*) override {}
};

TWindow* WindowAt(TCollection* List, int32_t Index) {
  return List && Index >= 0 && Index < List->Count ? static_cast<TWindow*>(List->At(Index)) : nullptr;
}

// The window's icon line takes it back from its minimised state.
void Restore(TWindow* W) {
  if (W->Minimized() && W->IconLine) Message(W->IconLine, evCommand, cmCompanion, nullptr);
}

// The entry to start on: a later one of the first's kind (an editor or a
// viewer), else the window behind the current one.
int32_t FirstFocus(TWindowListBox* Box) {
  const int32_t n = Box->Range;
  const String first = Box->GetText(0, 255);
  for (int32_t text : {kEditorTitleText, kViewerTitleText}) {
    const String kind = LangText(text);
    if (kind.empty() || first.view().find(kind.view()) == std::string_view::npos) continue;
    for (int32_t i = 1; i < n; ++i)
      if (Box->GetText(i, 255).view().find(kind.view()) != std::string_view::npos) return i;
    break;
  }
  return n >= 2 ? 1 : 0;
}

}  // namespace

void TWindowListDialog::HandleEvent(TEvent& E) {
  TDialog::HandleEvent(E);
  if (E.What == evCommand && E.Message.Command == cmWindowMinimize && (State & sfModal)) {
    EndModal(cmWindowMinimize);
    ClearEvent(E);
  }
}

String TWindowListBox::GetText(int32_t Item, int32_t MaxLen) {
  TWindow* w = WindowAt(List, Item);
  if (!w) return String();
  String title = LangText(kNoTitleText);
  Message(w, evCommand, cmGetTitle, &title);
  // Two columns before the title: the number, and the mark of a hidden
  // window.
  String s = "  " + title.str();
  if (w->Number >= 1 && w->Number <= 9) s[0] = static_cast<char>('0' + w->Number);
  if (!(w->State & sfVisible)) s[1] = '\xB0';
  TruncStr(s, MaxLen);
  return s;
}

void TWindowListBox::HandleEvent(TEvent& E) {
  if (E.What == evMouseDown && E.Mouse.Double) {
    E.What = evCommand;
    E.Message.Command = cmWindowGoTo;
    E.Message.InfoPtr = nullptr;
  }
  TListBox::HandleEvent(E);
}

void CollectWindows(TCollection* List, TView* Skip) {
  TGroup* desk = Framework.Desktop;
  if (!desk || !List) return;
  TView* first = desk->First();
  if (!first) return;
  TView* v = first;
  do {
    if (v != Skip) {
      String title;
      Message(v, evCommand, cmGetTitle, &title);
      if (!title.empty()) List->Insert(v);
    }
    v = v->Next;
  } while (v != first);
}

void WindowList() {
  TGroup* desk = Framework.Desktop;
  if (!desk) return;
  const uint16_t delay = UiSettings.WinExplodeDelay, explode = UiSettings.ExtExplodeValue;
  auto* windows = new TWindowCollection(10, 10);
  CollectWindows(windows, nullptr);
  TBaseObject* loaded = windows->Count ? LoadResourceObjectAs(kWindowListDialog, TDialog::TypeNumber,
                                                              &LoadNew<TWindowListDialog>)
                                       : nullptr;
  auto* dialog = dynamic_cast<TWindowListDialog*>(loaded);
  if (!dialog) {
    FreeObject(loaded);
    FreeObject(windows);
    return;
  }
  const TPoint size = dialog->Size;
  // Left of the buttons' column (12 wide at the right edge).
  auto* bar = new TScrollBar(TRect(size.X - 14, 3, size.X - 13, size.Y - 2));
  auto* box = new TWindowListBox(TRect(2, 3, size.X - 14, size.Y - 2), 1, bar);
  bar->Options |= kListOptions;
  box->Options |= kListOptions;
  dialog->Insert(bar);
  dialog->Insert(box);
  box->NewList(windows);
  box->FocusItem(FirstFocus(box));
  dialog->Insert(new TLabel(TRect(3, 2, 45, 3), LangText(kListLabelText).view(), box));
  box->Select();

  // No window animation while the list is open, from its own opening on.
  UiSettings.WinExplodeDelay = 0;
  UiSettings.ExtExplodeValue = 0;
  for (bool more = true; more;) {
    const uint32_t command = desk->ExecView(dialog);
    TListBoxRec rec;
    box->GetData(&rec);
    TWindow* w = WindowAt(rec.List, rec.Focused);
    if (!w) break;
    switch (command) {
      case cmWindowGoTo:
        Restore(w);
        w->Show();
        w->Select();
        if (!w->Valid(cmWindowToFront)) BringTrashToFront();
        more = false;
        break;
      case cmWindowClose: {
        if (!w->Valid(cmClose)) break;
        w->NotifyClose();
        FreeObject(w);
        auto* fresh = new TWindowCollection(10, 10);
        CollectWindows(fresh, dialog);
        if (!fresh->Count) {
          FreeObject(fresh);
          more = false;
          break;
        }
        box->NewList(fresh);
        box->FocusItem(rec.Focused >= fresh->Count && rec.Focused > 0 ? rec.Focused - 1 : rec.Focused);
        break;
      }
      case cmWindowShow:
        Restore(w);
        w->Show();
        break;
      case cmWindowHide:
        w->Hide();
        break;
      case cmWindowMinimize:
        if (!(w->Flags & wfMinimize)) break;
        if (w->Minimized()) Restore(w);
        else Message(w, evCommand, cmMinimize, w->Owner);
        break;
      default:
        more = false;
        break;
    }
    box->DrawView();
  }
  FreeObject(dialog);
  UiSettings.WinExplodeDelay = delay;
  UiSettings.ExtExplodeValue = explode;
}

}  // namespace qor
