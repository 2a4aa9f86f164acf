/*
 * Keeps one value of eight bytes and shows it at once as numbers, as characters and as x86
 * instructions. An edit in one field arrives as a broadcast; the text is read into ConverterValue,
 * and the other fields are written again from there. That array, lowest byte first, is the only
 * link between the fields. Loading takes a plain dialog, swaps its input lines for converter
 * fields and then records them, in that order.
 */
#include "viewers/converter/converter.h"

#include <cmath>
#include <cstring>
#include <string>

#include "calc/numread.h"
#include "core/objects.h"
#include "core/streams.h"
#include "core/strings.h"
#include "ui/controls/labels.h"
#include "ui/resources/resources.h"
#include "x86/assemble.h"
#include "x86/disasm.h"

namespace qor {
namespace {

// Both powers of two are exact in floating point, and each is the first value beyond its range,
// hence the >= in the tests.
constexpr long double kTwo63 = 9223372036854775808.0L;
constexpr long double kTwo64 = 18446744073709551616.0L;
// How much of the disassembled line a code field shows.
constexpr std::size_t kCodeTextLength = 96;

// Byte 0 is the lowest: the bytes 41 42 followed by zeros give 0x4241.
uint64_t ValueBits() {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | ConverterValue[i];
  return v;
}

void SetValueBits(uint64_t V) {
  for (uint8_t& b : ConverterValue) {
    b = static_cast<uint8_t>(V);
    V >>= 8;
  }
}

uint8_t CodeMode(TConverterField Field) {
  switch (Field) {
    case TConverterField::Code16: return 16;
    case TConverterField::Code32: return 32;
    default: return 64;
  }
}

// Text read by the calculator's reader and cut toward zero. A digit
// pattern (hexadecimal, octal, binary) may fill all 64 bits; a decimal
// must lie in the signed range.
bool ReadNumberText(std::string_view Text, bool Pattern) {
  long double v = 0;
  if (!CalcReadNumber(Text, v, nullptr) || !std::isfinite(v)) return false;
  v = std::trunc(v);
  if (v < -kTwo63 || v >= (Pattern ? kTwo64 : kTwo63)) return false;
  // A value from 2^63 up fits only the unsigned type. The rest go through int64_t, because casting
  // a negative floating value straight to unsigned is undefined; -1 thus becomes all one bits.
  if (v >= kTwo63) SetValueBits(static_cast<uint64_t>(v));
  else SetValueBits(static_cast<uint64_t>(static_cast<int64_t>(v)));
  return true;
}

std::string Digits(uint64_t V, unsigned Shift) {
  const unsigned mask = (1u << Shift) - 1;
  std::string out;
  // The loop runs at least once, so zero gives "0". Ten with Shift 3 yields 2, then puts 1 in
  // front: "12".
  do {
    out.insert(out.begin(), "0123456789ABCDEF"[V & mask]);
    V >>= Shift;
  } while (V);
  return out;
}

// The character field's count of characters: the 8 bytes less their
// trailing zero bytes, at least one.
std::size_t CharCount() {
  // 41 00 42 followed by zeros counts as 3, since a zero between characters is kept.
  std::size_t n = 8;
  while (n > 1 && ConverterValue[n - 1] == 0) --n;
  return n;
}

String CodeText(TConverterField Field) {
  // Returns the instruction's length and leaves its text in DisasmLine. The start column is capped
  // at the line's size because substr throws beyond it.
  const uint32_t length = DisassembleOne(0, 8, CodeMode(Field), ConverterValue, 1, 0);
  std::string text(DisasmLine.view().substr(std::min<std::size_t>(kDisasmTextColumn, DisasmLine.size())));
  if (text.size() > kCodeTextLength) text.resize(kCodeTextLength);
  // Each pass takes one blank out of a pair until only single blanks remain.
  for (std::size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
  const std::size_t chars = CharCount();
  // Compares the instruction with the bytes that count: 90 90 holds two, but nop takes one, so "
  // extra bytes" is added.
  if (length > chars) text += " incomplete";
  else if (length < chars) text += " extra bytes";
  return String(text);
}

// Dialog Index as loaded (a dialog of its own type), each of its plain
// input lines made anew as a converter field: stored and read back, put
// in its place, and every reference to it (the labels', the dialog's
// links, the current view) moved to the new one.
void RemakeFields(TConverterDialog& D) {
  int32_t left = kConverterFields;
  TView* current = nullptr;
  // Controls returns a list of its own, so views can be inserted and deleted during the loop.
  for (TView* v : D.Controls()) {
    if (left == 0) break;
    auto* old = dynamic_cast<TInputLine*>(v);
    if (old && !dynamic_cast<TConverterInputLine*>(v)) {
      Owned<TMemoryStream> s(new TMemoryStream);
      old->Store(*s);
      s->Seek(0);
      auto* line = new TConverterInputLine(kLoadTag);
      line->Load(*s);
      if (s->Status != stOk) {
        // A failed copy ends the work here; this line and those after it stay plain input lines.
        FreeObject(line);
        return;
      }
      // Its selection is the dialog's to give.
      line->State &= ~(sfSelected | sfFocused);
      if (D.Current == old) current = line;
      // The new line goes in while the old one still marks the place; the old one is freed only
      // after the references have moved.
      D.InsertBefore(line, old);
      for (TView* w = D.First(); w; w = w->NextView()) {
        if (auto* label = dynamic_cast<TLabel*>(w); label && label->Link == old) label->Link = line;
      }
      for (TView*& link : D.Links)
        if (link == old) link = line;
      D.Delete(old);
      FreeObject(old);
      --left;
    } else if (old) {
      --left;
    }
  }
  // Selecting waits until all lines are in place.
  if (current) current->Select();
}

}  // namespace

bool ReadConverterField(TConverterField Field, std::string_view Text) {
  std::string t;
  switch (Field) {
    case TConverterField::Hex:
      // "ff" becomes "0FFH": the leading zero makes text that starts with a letter read as a
      // number.
      t = "0";
      for (char c : Text) t += UpCaseChar(c);
      return ReadNumberText(t + "H", true);
    case TConverterField::Decimal: return ReadNumberText(Text, false);
    case TConverterField::Octal: return ReadNumberText(std::string(Text) + "O", true);
    case TConverterField::Binary: return ReadNumberText(std::string(Text) + "B", true);
    case TConverterField::Chars:
      // Clearing first leaves zeros after a short text; characters past the eighth are dropped.
      std::memset(ConverterValue, 0, sizeof ConverterValue);
      std::memcpy(ConverterValue, Text.data(), std::min<std::size_t>(Text.size(), 8));
      return true;
    default: break;
  }
  // Text that does not assemble returns before ConverterValue is written. Code longer than eight
  // bytes is cut.
  if (!AssembleLine(CodeMode(Field), 0, Text)) return false;
  std::memset(ConverterValue, 0, sizeof ConverterValue);
  std::memcpy(ConverterValue, AsmCode, std::min<uint32_t>(AsmCount, 8));
  return true;
}

String ConverterFieldText(TConverterField Field) {
  const uint64_t v = ValueBits();
  switch (Field) {
    case TConverterField::Hex: return String(Digits(v, 4));
    case TConverterField::Decimal: return String(std::to_string(static_cast<int64_t>(v)));
    case TConverterField::Octal: return String(Digits(v, 3));
    case TConverterField::Binary: return String(Digits(v, 1));
    case TConverterField::Chars:
      return String(std::string_view(reinterpret_cast<const char*>(ConverterValue), CharCount()));
    default: return CodeText(Field);
  }
}

void TConverterInputLine::HandleEvent(TEvent& E) { TInputLine::HandleEvent(E); }

// A line's position becomes its TConverterField, so the dialog's input lines must stand in the
// order of that enumeration. Must run after RemakeFields, which frees the lines it replaces.
void TConverterDialog::FindFields() {
  int32_t n = 0;
  for (TView* v : Controls())
    if (auto* line = dynamic_cast<TInputLine*>(v); line && n < kConverterFields) Fields[n++] = line;
}

std::vector<TView*> TConverterDialog::Controls() const {
  std::vector<TView*> out;
  // Inserting at the front reverses the chain of views.
  for (TView* v = First(); v; v = v->NextView()) out.insert(out.begin(), v);
  return out;
}

void TConverterDialog::HandleEvent(TEvent& E) {
  TDialog::HandleEvent(E);
  if (E.What != evBroadcast || E.Message.Command != cmLineChanged || !E.Message.InfoPtr) return;
  // Stays -1 when the sender is no converter field; all fields are then written from the present
  // value.
  int32_t from = -1;
  for (int32_t i = 0; i < kConverterFields; ++i)
    if (Fields[i] && Fields[i] == E.Message.InfoPtr) from = i;
  bool error = false;
  if (from >= 0) error = !ReadConverterField(static_cast<TConverterField>(from), Fields[from]->Data.view());
  for (int32_t i = 0; i < kConverterFields; ++i) {
    // The edited field is skipped, so the user's text is not rewritten while typing. If it cannot
    // be read, the others show "?".
    if (i == from || !Fields[i]) continue;
    const String text = error ? String("?") : ConverterFieldText(static_cast<TConverterField>(i));
    Fields[i]->SetData(&text);
  }
}

TView* LoadConverterDialog(int32_t Index) {
  // The resource is stored as a TDialog but read by the loader of TConverterDialog, which gives it
  // the converter's event handling.
  TBaseObject* loaded = LoadResourceObjectAs(Index, TDialog::TypeNumber, &LoadNew<TConverterDialog>);
  auto* d = dynamic_cast<TConverterDialog*>(loaded);
  if (!d) {
    FreeObject(loaded);
    return nullptr;
  }
  RemakeFields(*d);
  d->FindFields();
  return d;
}

}  // namespace qor
