#include "panels/sizefmt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/numfmt.h"
#include "core/strings.h"
#include "shell/config/config.h"

namespace qor {

namespace {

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
  if (e.Kind == kSizeFitKind || e.Kind < 0 || e.Kind > kSizeFitKind) return FormatSizeFit(Value, Width);
  String s = FormatSizeUnit(e.Digits, e.Kind, Value);
  if (static_cast<int32_t>(s.size()) > Width) {
    s.resize(static_cast<std::size_t>(std::max(Width - 3, 0)));
    s += "...";
  }
  return s;
}

void InitSizeFormat() {
  SizeFormat = TSizeFormat();
  static constexpr const char* kShort[7] = {"", "", "K", "M", "G", "T", ""};
  for (int i = 0; i < 7; ++i) UnitNames[i] = kShort[i];
  ApplyUnitNames(SizeFormat);
}

void ApplyUnitNames(const TSizeFormat& Rec) {
  const String bytes = TrimAnsi(Rec.Byte);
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
  ApplyUnitNames(r);
}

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

// ---------------------------------------------------------------- natural order

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsSep(char C) { return C == ',' || C == '.'; }

}  // namespace

int32_t CompareNatural(std::string_view A, std::string_view B) {
  if (const std::size_t z = A.find('\0'); z != std::string_view::npos) A = A.substr(0, z);
  if (const std::size_t z = B.find('\0'); z != std::string_view::npos) B = B.substr(0, z);
  std::size_t i = 0, j = 0;
  const auto at = [](std::string_view S, std::size_t k) { return k < S.size() ? S[k] : '\0'; };
  for (;;) {
    if (i >= A.size()) return j >= B.size() ? 0 : -1;
    if (j >= B.size()) return 1;
    if (!IsDigit(A[i]) || !IsDigit(B[j])) {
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
    if (lenA != lenB) return lenA - lenB;
    if (diff != 0) return diff;
    if (IsSep(at(A, i)) || IsSep(at(B, j))) {
      if (IsSep(at(A, i))) ++i;
      if (IsSep(at(B, j))) ++j;
      for (;;) {
        const bool da = IsDigit(at(A, i)), db = IsDigit(at(B, j));
        if (da && db) {
          if (A[i] != B[j]) return A[i] < B[j] ? -1 : 1;
          ++i, ++j;
          continue;
        }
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
  for (int32_t i = 0; i < Len && i < 255; ++i) AddChar(s, static_cast<char>(t[static_cast<uint8_t>(Buffer[i])]));
  return s;
}

}  // namespace qor
