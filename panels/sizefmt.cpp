/*
 * Turns byte counts into text and keeps the format that governs this, together with a name
 * comparison that orders numbers by value. FormatSizeField picks an entry of the format and goes
 * through FormatSizeUnit to FormatNumber, or leaves the work to FormatSizeFit. The unit texts come
 * from the shared table UnitNames, not from the format passed in, so ApplyUnitNames must run
 * whenever the names change. The dialog uses the same path for its preview: it puts trial names
 * into the table and takes them out again.
 */
#include "panels/sizefmt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/numfmt.h"
#include "core/strings.h"
#include "shell/config/config.h"
#include "ui/controls/statictext.h"
#include "ui/resources/resources.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// Indexed by mode, in step with UnitNames: 1 to 5 use the short units, 7 to 11 the configurable
// ones after a space. 0 and 6 stand for a unit chosen by size and are replaced before the
// division.
constexpr int64_t kDivisors[12] = {1, 1, 1024, 1048576, 1073741824, 1099511627776,
                                   1, 1, 1024, 1048576, 1073741824, 1099511627776};
ShortStr<9> UnitNames[12] = {"", "", "K", "M", "G", "T", "", " B", " KB", " MB", " GB", " TB"};

const TSizeFormatEntry& EntryOf(const TSizeFormat& T, int32_t Index) {
  switch (Index) {
    case kSizeHeader:
      return T.Header;
    case kSizeOperation:
      return T.Operation;
    default:
      return T.Panel;
  }
}

// Q rounded to 15 significant digits, then to Digits decimals, with the
// thousands separator in its whole part and the decimal separator before
// the decimals.
String FormatNumber(double Q, int32_t Digits) {
  // The largest double has 309 digits before the point, so sign, point and three decimals fit in
  // the buffer.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.15g", Q);
  const double rounded = std::strtod(buf, nullptr);
  std::snprintf(buf, sizeof buf, "%.*f", Digits, rounded);
  std::string_view text(buf);
  String out;
  if (!text.empty() && text.front() == '-') {
    AddChar(out, '-');
    text.remove_prefix(1);
  }
  // Only the part before the point is grouped: "1234.50" is split into "1234" and "50", and DecSep
  // goes between them. With 0 digits there is no point and the whole text is grouped.
  const std::size_t dot = text.find('.');
  out += GroupThousands(text.substr(0, dot));
  if (dot != std::string_view::npos) {
    out += CountrySetup.DecSep;
    out += text.substr(dot + 1);
  }
  return out;
}

}  // namespace

String FormatSizeUnit(int32_t Digits, int32_t Mode, int64_t Value) {
  if (Mode == 0 || Mode == 6) {
    const int32_t top = Mode == 0 ? 5 : 11;
    Mode = top - 4;
    // Takes the largest unit that goes into Value at least once, else plain bytes. For 1536 in
    // mode 0 the first hit is m = 2 (1536 / 1024 = 1), which with one digit gives 1.5 and "K";
    // 1023 stays in bytes, and so does a negative value.
    for (int32_t m = top; m > top - 4; --m)
      if (Value / kDivisors[m] > 0) {
        Mode = m;
        break;
      }
  }
  if (Mode < 0 || Mode > 11) Mode = 1;
  Digits = std::clamp(Digits, 0, 3);
  String s;
  if (Mode == 1 || Mode == 7)
    s = FormatNumber(static_cast<double>(Value), 0);
  else
    s = FormatNumber(static_cast<double>(Value) / static_cast<double>(kDivisors[Mode]), Digits);
  s += UnitNames[Mode];
  return s;
}

String FormatSizeField(int64_t Value, int32_t Width, const TSizeFormat* Table, int32_t Index) {
  const TSizeFormatEntry& e = EntryOf(Table ? *Table : SizeFormat, Index);
  // A kind outside the known range is treated like kSizeFitKind, so a damaged setting still gives
  // a readable size.
  if (e.Kind == kSizeFitKind || e.Kind < 0 || e.Kind > kSizeFitKind) return FormatSizeFit(Value, Width);
  String s = FormatSizeUnit(e.Digits, e.Kind, Value);
  if (static_cast<int32_t>(s.size()) > Width) {
    // The dots count towards Width: at width 8, "1,234,567 B" keeps five characters and becomes
    // "1,234...".
    s.resize(static_cast<std::size_t>(std::max(Width - 3, 0)));
    s += "...";
  }
  return s;
}

void InitSizeFormat() {
  SizeFormat = TSizeFormat();
  static constexpr const char* kShort[7] = {"", "", "K", "M", "G", "T", ""};
  // These short names are written nowhere else; the names a user can change start at index 7,
  // which ApplyUnitNames fills.
  for (int i = 0; i < 7; ++i) UnitNames[i] = kShort[i];
  ApplyUnitNames(SizeFormat);
}

void ApplyUnitNames(const TSizeFormat& Rec) {
  const String bytes = TrimAnsi(Rec.Byte);
  // An empty byte name gives no text at all, so no lone space trails the number. The leading space
  // plus a name of up to 8 characters just fills the 9 of UnitNames.
  UnitNames[7] = bytes.empty() ? String() : String(" ") + bytes;
  const ShortStr<8>* longNames[4] = {&Rec.Kilo, &Rec.Mega, &Rec.Giga, &Rec.Tera};
  for (int i = 0; i < 4; ++i) UnitNames[8 + i] = String(" ") + String(TrimAnsi(*longNames[i]));
}

void ApplySizeFormat() {
  const TFileSizeFormat& f = FileSizeFormat;
  TSizeFormat& r = SizeFormat;
  r.Byte = f.Byte;
  r.Kilo = f.Kilo;
  r.Mega = f.Mega;
  r.Giga = f.Giga;
  r.Tera = f.Tera;
  r.Panel.Kind = f.PanelKind;
  r.Header.Kind = f.HeaderKind;
  r.Operation.Kind = f.OperationKind;
  r.Panel.Digits = f.HeaderSize;
  r.Header.Digits = f.PanelSize;
  r.Operation.Digits = f.OperationSize;
  // Needed last: until then FormatSizeUnit would go on printing the old unit names.
  ApplyUnitNames(r);
}

// The reverse of ApplySizeFormat. It fills the configuration's record only; SizeFormatSetup sets
// ConfigChanged itself.
void StoreSizeFormat() {
  TFileSizeFormat& f = FileSizeFormat;
  const TSizeFormat& r = SizeFormat;
  f.Byte = r.Byte;
  f.Kilo = r.Kilo;
  f.Mega = r.Mega;
  f.Giga = r.Giga;
  f.Tera = r.Tera;
  f.PanelKind = r.Panel.Kind;
  f.HeaderKind = r.Header.Kind;
  f.OperationKind = r.Operation.Kind;
  f.HeaderSize = r.Panel.Digits;
  f.PanelSize = r.Header.Digits;
  f.OperationSize = r.Operation.Digits;
}

// ---------------------------------------------------------------- the dialog

namespace {

constexpr int32_t kSizeFormatDialog = 156;
constexpr uint32_t kCmDefaults = 14;
constexpr int64_t kPreviewValue = 1335875825;
constexpr int32_t kPreviewWidth = 18;

}  // namespace

TSizeFormatDialogRec SizeFormatDialogData(const TSizeFormat& T) {
  // The values are matched by position, so their order must follow the fields of
  // TSizeFormatDialogRec.
  return {T.Panel.Kind, T.Panel.Digits, T.Header.Kind, T.Header.Digits, T.Operation.Kind, T.Operation.Digits,
          T.Byte,       T.Kilo,         T.Mega,        T.Giga,          T.Tera};
}

void TakeSizeFormatDialogData(const TSizeFormatDialogRec& D, TSizeFormat& T) {
  T.Panel.Kind = D.PanelKind;
  T.Panel.Digits = D.PanelDigits;
  T.Header.Kind = D.HeaderKind;
  T.Header.Digits = D.HeaderDigits;
  T.Operation.Kind = D.OperationKind;
  T.Operation.Digits = D.OperationDigits;
  T.Byte = D.Byte;
  T.Kilo = D.Kilo;
  T.Mega = D.Mega;
  T.Giga = D.Giga;
  T.Tera = D.Tera;
}

void UpdateSizeFormatPreview(TView* Dialog) {
  auto* g = dynamic_cast<TGroup*>(Dialog);
  if (!g) return;
  // The previews are the dialog's first three plain texts.
  TStaticText* previews[3] = {};
  int32_t found = 0;
  // Types derived from TStaticText do not count, so the order of the plain texts in the dialog
  // resource decides which preview is which.
  for (TView* v : BackToFront(*g))
    if (found < 3 && IsExactly<TStaticText>(v)) previews[found++] = static_cast<TStaticText*>(v);
  if (found < 3) return;
  // GetData writes as many bytes as the dialog's controls hold, so a dialog of another layout must
  // not get as far as this record.
  if (g->DataSize() != sizeof(TSizeFormatDialogRec)) return;
  TSizeFormatDialogRec data;
  g->GetData(&data);
  TSizeFormat scratch;
  TakeSizeFormatDialogData(data, scratch);
  ApplyUnitNames(scratch);
  const TSizeFormatEntry* entries[3] = {&scratch.Panel, &scratch.Header, &scratch.Operation};
  // e is also the Index given to FormatSizeField, so the order of entries must agree with the
  // kSize constants in EntryOf. With kind 0 and two digits the preview value 1335875825 is divided
  // by 1073741824 and shows 1.24 and "G".
  for (int32_t e = 0; e < 3; ++e) {
    const TSizeFormatEntry& x = *entries[e];
    // A value out of range, as while a number is being typed, leaves the last preview standing.
    if (x.Digits < 0 || x.Digits > 3 || x.Kind < 0 || x.Kind > kSizeFitKind) continue;
    const String text = FormatSizeField(kPreviewValue, kPreviewWidth, &scratch, e);
    if (PStrView(previews[e]->Text) != std::string_view(text)) {
      previews[e]->SetText(text);
      previews[e]->DrawView();
    }
  }
  // The dialog's own unit names stay those of the record in use.
  ApplyUnitNames(SizeFormat);
}

namespace {

// Each event the dialog handles is followed by the preview.
bool PreviewAfterEvent(TView* View, TEvent& E) {
  // Taken off while HandleEvent runs, so that the same event does not enter this hook again.
  View->EventHook = nullptr;
  View->HandleEvent(E);
  View->EventHook = PreviewAfterEvent;
  UpdateSizeFormatPreview(View);
  return true;
}

void PreparePreview(TView* Dialog) {
  Dialog->EventHook = PreviewAfterEvent;
  // Fills the previews once at the start, before any event has arrived.
  UpdateSizeFormatPreview(Dialog);
}

}  // namespace

void SizeFormatSetup() {
  // Taken once before the loop, so a cancel after the defaults button still brings back the format
  // from before the dialog, not the defaults.
  const TSizeFormat saved = SizeFormat;
  for (;;) {
    TSizeFormatDialogRec data = SizeFormatDialogData(SizeFormat);
    SetDialogSetupHook(PreparePreview);
    const uint32_t command = ExecResourceDialog(kSizeFormatDialog, &data);
    if (command == 10) {
      TakeSizeFormatDialogData(data, SizeFormat);
      ApplyUnitNames(SizeFormat);
      StoreSizeFormat();
      ConfigChanged = 1;
      return;
    }
    if (command == kCmDefaults) {
      // Drops what was typed and opens the dialog again on the default values; nothing reaches the
      // configuration until the dialog is confirmed.
      InitSizeFormat();
      continue;
    }
    SizeFormat = saved;
    ApplyUnitNames(saved);
    return;
  }
}

// ---------------------------------------------------------------- natural order

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsSep(char C) { return C == ',' || C == '.'; }

}  // namespace

// Returns below, at or above zero; only the sign counts. Zero does not mean identical text: "007"
// equals "7", and "1.50" equals "1.5". Callers that need distinct names kept apart must compare
// further.
int32_t CompareNatural(std::string_view A, std::string_view B) {
  if (const std::size_t z = A.find('\0'); z != std::string_view::npos) A = A.substr(0, z);
  if (const std::size_t z = B.find('\0'); z != std::string_view::npos) B = B.substr(0, z);
  std::size_t i = 0, j = 0;
  const auto at = [](std::string_view S, std::size_t k) { return k < S.size() ? S[k] : '\0'; };
  for (;;) {
    if (i >= A.size()) return j >= B.size() ? 0 : -1;
    if (j >= B.size()) return 1;
    if (!IsDigit(A[i]) || !IsDigit(B[j])) {
      // Bytes are compared unsigned, so characters above 127 sort after the ASCII ones.
      const int32_t d = static_cast<uint8_t>(A[i]) - static_cast<uint8_t>(B[j]);
      if (d != 0) return d;
      ++i;
      ++j;
      continue;
    }
    while (at(A, i) == '0') ++i;
    while (at(B, j) == '0') ++j;
    int32_t diff = 0, lenA = 0, lenB = 0;
    while (IsDigit(at(A, i)) && IsDigit(at(B, j))) {
      if (diff == 0 && A[i] != B[j]) diff = A[i] < B[j] ? -1 : 1;
      ++i, ++j, ++lenA, ++lenB;
    }
    while (IsDigit(at(A, i))) ++i, ++lenA;
    while (IsDigit(at(B, j))) ++j, ++lenB;
    // With leading zeros gone, the number with more digits is the larger: "file2" against "file10"
    // gives 1 - 2 = -1. Only at equal length does the first differing digit decide.
    if (lenA != lenB) return lenA - lenB;
    if (diff != 0) return diff;
    if (IsSep(at(A, i)) || IsSep(at(B, j))) {
      if (IsSep(at(A, i))) ++i;
      if (IsSep(at(B, j))) ++j;
      for (;;) {
        const bool da = IsDigit(at(A, i)), db = IsDigit(at(B, j));
        if (da && db) {
          // Digits after a separator are compared from the left like decimals, not by length, so
          // "1.5" comes after "1.25" (5 against 2).
          if (A[i] != B[j]) return A[i] < B[j] ? -1 : 1;
          ++i, ++j;
          continue;
        }
        // One side has digits left over: zeros add nothing, any other digit makes that side the
        // larger.
        if (da) {
          while (at(A, i) == '0') ++i;
          if (IsDigit(at(A, i))) return 1;
        } else if (db) {
          while (at(B, j) == '0') ++j;
          if (IsDigit(at(B, j))) return -1;
        }
        break;
      }
    }
  }
}

String CaseFoldCopy(bool Upper, int32_t Len, const char* Buffer) {
  String s;
  const TCaseTable& t = Upper ? UpCaseTable : LoCaseTable;
  // Stops at 255 characters even if Len is greater. The cast keeps bytes above 127 from becoming
  // negative indexes into the table.
  for (int32_t i = 0; i < Len && i < 255; ++i) AddChar(s, static_cast<char>(t[static_cast<uint8_t>(Buffer[i])]));
  return s;
}

}  // namespace qor
