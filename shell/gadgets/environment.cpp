/*
 * Lets the user edit the program's environment as a list in a dialog and writes the differences
 * back on OK. Each variable becomes an item that remembers its listed name and value, and a list
 * box over these items joins the resource dialog. LastFocused names the item whose value the line
 * holds, and TakeValue must store the line's text there before the focus or the indexes change.
 * Nothing reaches the environment until WriteEnvironment compares the items with what was listed.
 */
#include "shell/gadgets/environment.h"

#include <algorithm>

#include "core/collect.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

enum : int32_t {
  kRenameLabelText = 437,
  kListLabelText = 546,
  kDeleteQuestionText = 547,
  kAddTitleText = 548,
  kAddLabelText = 549,
  kRenameTitleText = 550,
};

// The longest text the add and rename boxes take, and their history.
constexpr int32_t kMaxEnvText = 32767;
constexpr int32_t kEnvHistory = 141;

// The one parameter of the length's text, kept while the dialog lives.
ParamSlot gLength;

template <class T>
T* FindFirst(TGroup* G) {
  return static_cast<T*>(G->FirstThat([](TView* V) { return dynamic_cast<T*>(V) != nullptr; }));
}

// The first control inserted into G of type T (the ring runs from the
// last inserted).
template <class T>
T* FirstInserted(TGroup* G) {
  T* found = nullptr;
  G->ForEach([&](TView* V) {
    // Later matches overwrite earlier ones, so the last in ring order stays; null when G has none.
    if (auto* t = dynamic_cast<T*>(V)) found = t;
  });
  return found;
}

}  // namespace

// ---------------------------------------------------------------- items

TEnvItem::TEnvItem(std::string_view NameValue) {
  // The search starts at the second character so that a name may itself begin with "=": "=X=1"
  // gives eq 2, name "=X" and value "1". Without a match substr takes the whole text as the name
  // and Value stays empty.
  const std::size_t eq = NameValue.size() > 1 ? NameValue.find('=', 1) : std::string_view::npos;
  SetName(NameValue.substr(0, eq));
  if (eq != std::string_view::npos) Value = NameValue.substr(eq + 1);
}

void TEnvItem::Done(bool Free) {
  DisposeStr(Name);
  Name = nullptr;
  TBaseObject::Done(Free);
}

// S must not view the current Name, because that string is released before S is read; Rename
// passes a copy.
void TEnvItem::SetName(std::string_view S) {
  DisposeStr(Name);
  Name = NewStr(DelBlanks(S));
}

// ---------------------------------------------------------------- the list

TEnvItem* TEnvListBox::Item(int32_t Index) {
  return List && Index >= 0 && Index < List->Count ? static_cast<TEnvItem*>(List->At(Index)) : nullptr;
}

String TEnvListBox::GetText(int32_t Index, int32_t MaxLen) {
  TEnvItem* item = Item(Index);
  if (!item) return String();
  String s = PStrView(item->Name);
  TruncStr(s, MaxLen);
  return s;
}

void TEnvListBox::TakeValue() {
  TEnvItem* item = Item(LastFocused);
  if (item && ValueLine && item->Value != ValueLine->Data) item->Value = ValueLine->Data;
}

void TEnvListBox::ReportLength() {
  auto* d = dynamic_cast<TDialog*>(Owner);
  TView* link = d ? d->Links[0] : nullptr;
  if (!link || !ValueLine) return;
  const auto length = static_cast<int32_t>(ValueLine->Data.size());
  // The link's data size tells which form it takes, a ParamSlot or a bare 32-bit number.
  if (link->DataSize() == sizeof(ParamSlot)) {
    gLength = ParamSlot::Number(length);
    link->SetData(&gLength);
  } else if (link->DataSize() == sizeof length) {
    link->SetData(&length);
  }
  link->DrawView();
}

void TEnvListBox::FocusItem(int32_t Index) {
  TakeValue();
  TListBox::FocusItem(Index);
  TEnvItem* item = Item(Focused);
  LastFocused = item ? Focused : -1;
  if (!ValueLine) return;
  ValueLine->Data = item ? item->Value : std::string();
  // Positions left from a longer value could lie past the end of the new one.
  ValueLine->CurPos = ValueLine->FirstPos = ValueLine->SelStart = ValueLine->SelEnd = 0;
  ValueLine->DrawView();
  ReportLength();
}

void TEnvListBox::Add() {
  std::string text;
  if (InputBoxLong(LangText(kAddTitleText).view(), LangText(kAddLabelText).view(), text, kMaxEnvText, kEnvHistory) !=
      cmOK)
    return;
  // What the line holds goes to its item before the items move.
  TakeValue();
  const int32_t at = std::clamp(Focused, 0, List->Count);
  List->AtInsert(at, new TEnvItem(text));
  // The insertion shifted the indexes, so FocusItem must not write the line's text back through
  // the old one.
  LastFocused = -1;
  SetRange(List->Count);
  FocusItem(at);
  DrawView();
}

void TEnvListBox::Rename() {
  TEnvItem* item = Item(Focused);
  if (!item) return;
  String title;
  FormatStr(title, LangText(kRenameTitleText).view(), {PStrView(item->Name)});
  std::string text(PStrView(item->Name));
  if (InputBoxLong(title.view(), LangText(kRenameLabelText).view(), text, kMaxEnvText, kEnvHistory) != cmOK) return;
  item->SetName(text);
  item->Renamed = true;
  DrawView();
}

void TEnvListBox::Delete() {
  TEnvItem* item = Item(Focused);
  if (!item || MessageBoxLng(kDeleteQuestionText, {}, 0xA03) != cmYes) return;
  // The listed name is recorded, not the current one, because a renamed variable is still in the
  // environment under its old name. An item added in the dialog has no listed name to remove.
  if (item->Listed) Deleted.push_back(item->ListedName);
  // The line still shows the deleted item's value; without -1 FocusItem would store it in the item
  // that moved up to this index.
  LastFocused = -1;
  List->AtFree(Focused);
  SetRange(List->Count);
  FocusItem(Focused);
  DrawView();
}

void TEnvListBox::HandleEvent(TEvent& E) {
  TListBox::HandleEvent(E);
  const uint32_t command = E.Message.Command;
  if (E.What == evBroadcast && ValueLine && E.Message.InfoPtr == ValueLine &&
      (command == cmLineChanged || command == cmLineMoved)) {
    ReportLength();
    return;
  }
  // On OK the text still in the line is stored in its item; the event stays uncleared for the
  // dialog to act on. As a broadcast the same number means Add, below.
  if (E.What == evCommand && command == cmOK) {
    LastFocused = Item(Focused) ? Focused : -1;
    TakeValue();
    return;
  }
  // The buttons broadcast 10, 12 and 13; the same as commands of their own.
  const bool broadcast = E.What == evBroadcast, asCommand = E.What == evCommand;
  if ((asCommand && command == cmEnvAdd) || (broadcast && command == cmOK)) {
    ClearEvent(E);
    Add();
  } else if ((asCommand && command == cmEnvRename) || (broadcast && command == cmYes)) {
    ClearEvent(E);
    Rename();
  } else if ((asCommand && command == cmEnvDelete) || (broadcast && command == cmNo)) {
    ClearEvent(E);
    // The variable is deleted when the list has the focus; when the value line has it, the line
    // gets a Del key instead.
    if (GetState(sfSelected | sfFocused)) Delete();
    else if (ValueLine && ValueLine->GetState(sfSelected | sfFocused)) Message(ValueLine, evKeyDown, os::kbDel, nullptr);
  }
}

// ---------------------------------------------------------------- the dialog

TDialog* MakeEnvDialog(TCollection* Items, TEnvListBox*& Box) {
  Box = nullptr;
  TBaseObject* o = LoadResourceObject(kEnvironmentDialog);
  auto* d = dynamic_cast<TDialog*>(o);
  TButton* first = d ? FirstInserted<TButton>(d) : nullptr;
  if (!first) {
    FreeObject(o);
    return nullptr;
  }
  // The list is fitted to the left of this button: with c at 50 the bar takes column 49 and the
  // list columns 3 to 48.
  const int32_t c = first->Origin.X;
  auto* bar = new TScrollBar(TRect(c - 1, 3, c, 14));
  d->Insert(bar);
  Box = new TEnvListBox(TRect(3, 3, c - 1, 14), 1, bar);
  Box->ValueLine = FindFirst<TExtInputLine>(d);
  Box->Options |= ofPostProcess;
  d->Insert(Box);
  d->Insert(new TLabel(TRect(3, 2, 43, 3), LangText(kListLabelText).view(), Box));
  // No item owns the line's text yet, so a focus change made by NewList must not store it.
  Box->LastFocused = -1;
  Box->NewList(Items);
  Box->Select();
  return d;
}

TCollection* EnvironmentItems() {
  auto* items = new TCollection(10, 10);
  for (const auto& [name, value] : os::Environment().List()) {
    auto* item = new TEnvItem(name + "=" + value);
    item->Listed = true;
    item->ListedName = name;
    item->ListedValue = value;
    items->Insert(item);
  }
  return items;
}

void WriteEnvironment(TCollection* Items, const std::vector<std::string>& Deleted) {
  os::EnvironmentSource& env = os::Environment();
  // Deletions come first, so a variable deleted and then added again under the same name ends up
  // set.
  for (const std::string& name : Deleted) env.Unset(name);
  for (int32_t i = 0; i < Items->Count; ++i) {
    auto* item = static_cast<TEnvItem*>(Items->At(i));
    const std::string_view name = PStrView(item->Name);
    // FOO=1 renamed to BAR unsets FOO and sets BAR to 1; an item neither added, renamed nor
    // changed matches no branch and causes no write.
    if (!item->Listed || item->Renamed) {
      // Added or renamed: written under its new name, unless it has no
      // value (an empty one never removes a variable of that name).
      if (item->Listed) env.Unset(item->ListedName);
      if (!name.empty() && !item->Value.empty()) env.Set(name, item->Value);
    } else if (item->Value != item->ListedValue) {
      // Changed: a cleared value removes the variable.
      if (item->Value.empty()) env.Unset(item->ListedName);
      else env.Set(item->ListedName, item->Value);
    }
  }
}

void EditEnvironment() {
  TCollection* items = EnvironmentItems();
  TEnvListBox* box = nullptr;
  TDialog* d = MakeEnvDialog(items, box);
  if (!d) {
    FreeObject(items);
    return;
  }
  if (!UiSeams.Shell.VerifyNewView(d)) return;
  if (Framework.Desktop && Framework.Desktop->ExecView(d) == cmOK) WriteEnvironment(box->List, box->Deleted);
  FreeObject(d);
}

}  // namespace qor
