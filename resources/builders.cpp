// The builders of the types that dialogs may be made of, and the records
// the dialogs exchange. A library that brings dialog types adds their
// builders here; the code that runs a dialog declares its record in its
// header with a static_assert on its size and adds it to the records.
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "resources/compiler.h"
#include "ui/controls/statictext.h"
#include "ui/menus/menuboxes.h"
#include "ui/status/statusline.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor::res {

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
  if (S.empty()) return false;
  const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), V, base);
  if (ec != std::errc() || end != S.data() + S.size()) return false;
  if (negative) V = -V;
  return true;
}

namespace {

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
  int64_t number = wnNoNumber, flags = -1, palette = -1;
  if (!C.Bounds(N, r) || !C.Text(N, "title", title) || !C.Number(N, "number", 0, wnNoNumber, number) ||
      !C.Number(N, "flags", 0, 0xFF, flags) || !C.Number(N, "palette", 0, 0x7FFFFFFF, palette))
    return nullptr;
  auto* w = new TWindow(r, title, wnNoNumber);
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

// The items of a menu from its lines, from At up to the end that closes
// the submenu at Depth (the node's end at depth 0); false after an error.
bool BuildMenuList(std::vector<TField>& Lines, std::size_t& At, int Depth, TBuildContext& C, TMenuItem*& First) {
  std::vector<TMenuItem*> items;
  bool ok = true, closed = false;
  const int opened = At > 0 ? Lines[At - 1].Line : 0;
  while (At < Lines.size() && !closed) {
    TField& f = Lines[At++];
    f.Used = true;
    if (f.Name == "end") {
      if (Depth == 0) {
        C.Error(f.Line, "end without its submenu");
        ok = false;
      }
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
    const std::size_t fixed = sub ? 1 : 2;
    String name, param;
    int64_t command = 0, key = 0, help = 0, hint = 0;
    bool check = false, checked = false, disabled = false, choice = false, split = false;
    bool good = f.Values.size() >= fixed && C.KeyText(f.Values[0], f.Line, name) && !name.empty();
    if (good && !sub) good = ParseNumber(f.Values[1], command) && command > 0 && command <= 0xFFFFFFFF;
    for (std::size_t i = fixed; good && i < f.Values.size(); ++i) {
      const std::string& w = f.Values[i];
      const bool more = i + 1 < f.Values.size();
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
      else good = false;
    }
    TMenuItem* inner = nullptr;
    if (sub) ok &= BuildMenuList(Lines, At, Depth + 1, C, inner);
    if (!good) {
      C.Error(f.Line, sub ? "expected: submenu <text> [helpctx N] [hintctx N] [choice] [split]"
                          : "expected: item <text> <command> [key N] [param <text>] [helpctx N] [hintctx N] "
                            "[check | checked] [disabled]");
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
    } else {
      p = NewItem(name, param, static_cast<uint32_t>(key), static_cast<uint32_t>(command), static_cast<uint16_t>(help),
                  nullptr);
      // What the program enables decides at run time, not the compiler's
      // command set.
      p->Flags = mfCommand;
      if (disabled) p->Flags |= mfDisabled;
      if (check || checked) p->Flags |= mfCheckable;
      if (checked) p->Flags |= mfChecked;
      if ((check || checked) && !p->Param) SetItemParam(p, C.LangText(checked ? 950 : 951));
    }
    p->HintCtx = static_cast<uint16_t>(hint);
    items.push_back(p);
  }
  if (Depth > 0 && !closed) {
    C.Error(opened, "submenu without its end");
    ok = false;
  }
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
    if (f.Name != "def" && f.Name != "key") continue;
    f.Used = true;
    int64_t a = 0, b = 0, command = 0;
    if (f.Name == "def") {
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
    const bool good = f.Values.size() == 3 && (f.Values[0] == "none" || C.KeyText(f.Values[0], f.Line, text)) &&
                      ParseNumber(f.Values[1], a) && a >= 0 && a <= 0xFFFFFFFF && ParseNumber(f.Values[2], command) &&
                      command >= 0 && command <= 0xFFFFFFFF;
    if (!good || defs.empty()) {
      C.Error(f.Line, defs.empty() ? "a key before any def" : "expected: key <text | none> <key code> <command>");
      ok = false;
      continue;
    }
    defs.back().second.push_back(NewStatusKey(text, static_cast<uint32_t>(a), static_cast<uint32_t>(command), nullptr));
  }
  TStatusDef* first = nullptr;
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
  DisposeStatusDefs(first);
  return nullptr;
}

constexpr TBuilderEntry kBuilders[] = {
    {"TView", BuildView},
    {"TGroup", BuildGroup},
    {"TWindow", BuildWindow},
    {"TStaticText", BuildStaticText},
    {"TMenuBar", BuildMenuBar},
    {"TCheckMenuBar", BuildCheckMenuBar},
    {"TMenuBox", BuildMenuBox},
    {"TMenuPopup", BuildMenuPopup},
    {"TStatusLine", BuildStatusLine},
};

}  // namespace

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

bool TBuildContext::Bounds(TLayoutNode& Node, TRect& R) {
  TField* f = Find(Node, "bounds");
  int64_t v[4] = {};
  bool ok = f && f->Values.size() == 4;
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

bool TBuildContext::Text(TLayoutNode& Node, std::string_view Name, String& Value) {
  TField* f = Find(Node, Name);
  if (!f) return true;
  if (f->Values.size() != 1) {
    Error(f->Line, std::string(Name) + " takes one key of the strings files");
    return false;
  }
  return KeyText(f->Values[0], f->Line, Value);
}

bool TBuildContext::KeyText(std::string_view Key, int Line, String& Value) {
  const auto it = Strings_.find(Key);
  if (it == Strings_.end()) {
    Error(Line, "key " + std::string(Key) + " is not in " + std::string(Language_) + ".strings");
    return false;
  }
  Value = it->second.Text;
  return true;
}

String TBuildContext::LangText(int32_t Number) const {
  if (!Texts_) return {};
  const auto it = Texts_->find(Number);
  return it == Texts_->end() ? String() : it->second.Text;
}

std::span<const TBuilderEntry> StandardBuilders() { return kBuilders; }

std::span<const TRecordType> StandardRecords() { return {}; }

}  // namespace qor::res
