// The builders of the types that dialogs may be made of, and the records
// the dialogs exchange. A library that brings dialog types adds their
// builders here; the code that runs a dialog declares its record in its
// header with a static_assert on its size and adds it to the records.
#include <charconv>
#include <string>

#include "resources/compiler.h"
#include "ui/controls/statictext.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor::res {

namespace {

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

constexpr TBuilderEntry kBuilders[] = {
    {"TView", BuildView},
    {"TGroup", BuildGroup},
    {"TWindow", BuildWindow},
    {"TStaticText", BuildStaticText},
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
  const auto it = Strings_.find(f->Values[0]);
  if (it == Strings_.end()) {
    Error(f->Line, "key " + f->Values[0] + " is not in " + std::string(Language_) + ".strings");
    return false;
  }
  Value = it->second.Text;
  return true;
}

std::span<const TBuilderEntry> StandardBuilders() { return kBuilders; }

std::span<const TRecordType> StandardRecords() { return {}; }

}  // namespace qor::res
