/*
 * Small helpers that many windows share: finding command-line switches, stopping the program,
 * keeping the log, handling bit arrays and drawing progress bars as text. The log has state:
 * OpenLog decides through LogOpen whether LogWrite does anything, and LogWriteClass sets gLogClass
 * for the length of one line. Each write opens, appends to and closes the file in WriteLog. The
 * bar functions turn amounts into cell counts and leave clamping, cutting and filling to Bar.
 */
#include "core/progutil.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "platform/args.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "platform/stdcon.h"
#include "platform/sysinfo.h"

namespace qor {
namespace {

// The parameter is upper-cased but Switch is not, so a Switch with lower-case letters finds
// nothing. A prefix is enough: "/C" also finds "/C1".
int32_t FindSwitch(std::string_view Switch) {
  for (int i = 1; i <= os::ParamCount(); ++i)
    if (UpStr(os::ParamStr(i)).view().starts_with(Switch)) return i;
  return 0;
}

// Index 10 lies in byte 1 (10 >> 3) under mask 0x04 (1 << 2). Nothing here knows the array's
// length, so Index must lie within it.
uint8_t& ByteOf(void* Bits, uint32_t Index) { return static_cast<uint8_t*>(Bits)[Index >> 3]; }

uint8_t MaskOf(uint32_t Index) { return static_cast<uint8_t>(1u << (Index & 7)); }

// Width x Part / Total rounded, kept within 0 .. Width.
int32_t Cells(int64_t Total, int64_t Part, int32_t Width) {
  if (Total == 0) return Width;
  // Half a cell rounds away from zero: Width 10, Part 1 and Total 4 give 2.5 and so 3 cells.
  const auto c = std::llround(static_cast<long double>(Width) * static_cast<long double>(Part) /
                              static_cast<long double>(Total));
  return static_cast<int32_t>(std::clamp<long long>(c, 0, Width));
}

// Width cells: the runs in order, then Fill, cut to Width.
String Bar(int32_t Width, std::initializer_list<std::pair<int32_t, char>> Runs, char Fill) {
  String s;
  // Clamping turns a negative count into no cells; cast as it is, it would become a huge length.
  for (auto [count, c] : Runs) s.append(static_cast<std::size_t>(std::clamp(count, 0, Width)), c);
  TruncStr(s, Width);
  PadRightChVar(s, Width, Fill);
  return s;
}

uint16_t gLogClass = 0x80;

char LogMarker(uint16_t Class) {
  switch (Class) {
    case 1: return '>';
    case 2: return '!';
    case 4: return '#';
    case 8: return '?';
    case 16: return '^';
    case 32: return '\x7F';
    case 64: return '$';
    default: return ' ';
  }
}

// Appends Text to the existing log, or writes it into a new one (owner
// only); false when that failed.
bool WriteLog(std::string_view Text, bool Create) {
  const String name = LogFileName();
  os::FileHandle h = os::kNoHandle;
  if (Create ? os::CreateNewFile(name, h) : os::OpenFile(name, os::kModeOpenWrite, h)) return false;
  int64_t size = 0;
  // The seek to the end makes this an append; a new file is empty and needs none.
  bool ok = Create || (os::FileSize(h, size) == 0 && os::SeekFile(h, size) == 0);
  std::size_t done = 0;
  ok = ok && os::WriteFile(h, Text.data(), Text.size(), done) == 0 && done == Text.size();
  // CloseFile stands first so that the handle is closed even when the write failed.
  return os::CloseFile(h) == 0 && ok;
}

}  // namespace

bool LogOpen = false;

int32_t SwitchPos(std::string_view Switch) {
  int32_t i = FindSwitch(Switch);
  if (i == 0 && !Switch.empty() && Switch[0] == '/') {
    std::string dash(Switch);
    dash[0] = '-';
    i = FindSwitch(dash);
  }
  return i;
}

String OsVersionStr() {
  const os::OsVersion v = os::QueryOsVersion();
  return String(std::to_string(v.Major) + "." + std::to_string(v.Minor) + " rev. " +
                std::to_string(v.Revision));
}


void FatalHalt(std::string_view Msg) {
  IOResult();
  os::EmergencyConsoleRestore();  // on the program's screen the message would vanish
  os::StdErrLine(Msg);
  std::exit(1);
}

String LogFileName() {
  std::string dir;
  if (os::HomeDirectory(dir)) return {};
  return JoinPath(dir, "qor.log");
}

void OpenLog() {
  LogOpen = false;
  if (!(LogEnable & 1)) return;
  os::FileStatus st;
  const bool append = os::QueryPathInfo(LogFileName(), st) == 0 && !(st.Attr & os::FILE_DIRECTORY);
  const os::LocalDateTime now = os::Clock().Now();
  String date, time;
  FormatDateStr(now.Day, now.Month, now.Year, date);
  FormatTimeStr(false, now.Hour, now.Minute, now.Second, time);
  std::string text = append ? "\r\n" : "";
  text += "----------  " + date.str() + ", " + time.str() + "\r\n";
  LogOpen = WriteLog(text, !append);
}

void LogWrite(std::string_view Text) {
  if (!LogOpen || !(LogEnable & 1) || !(LogClases & gLogClass)) return;
  const os::LocalDateTime now = os::Clock().Now();
  String time;
  FormatTimeStr(false, now.Hour, now.Minute, now.Second, time);
  std::string line(1, LogMarker(gLogClass));
  line += ' ';
  line += time.view();
  line += ' ';
  line += Text;
  line += "\r\n";
  // When the append fails, for instance because the file was deleted, OpenLog sets the log up
  // again with a header and the line is tried once more. If OpenLog fails too, LogOpen stays false
  // and later lines are skipped until it is called again.
  if (!WriteLog(line, false)) {
    OpenLog();
    if (LogOpen) WriteLog(line, false);
  }
}

void LogWriteClass(std::string_view Text, uint16_t Class) {
  if (!(LogEnable & 1)) return;
  gLogClass = Class;
  LogWrite(Text);
  // Back to the default class, not to the previous one.
  gLogClass = 0x80;
}

bool BitTest(const void* Bits, uint32_t Index) {
  return (static_cast<const uint8_t*>(Bits)[Index >> 3] & MaskOf(Index)) != 0;
}

bool BitSet(void* Bits, uint32_t Index) {
  const bool old = BitTest(Bits, Index);
  ByteOf(Bits, Index) |= MaskOf(Index);
  return old;
}

bool BitClear(void* Bits, uint32_t Index) {
  const bool old = BitTest(Bits, Index);
  ByteOf(Bits, Index) &= static_cast<uint8_t>(~MaskOf(Index));
  return old;
}

int32_t LowestBit(uint32_t X) { return X == 0 ? 0 : std::countr_zero(X); }

bool SingleBit(uint32_t X) { return X == 0 || std::has_single_bit(X); }

uint32_t ExtractBits(uint32_t Value, uint32_t Shift, uint32_t Count) {
  // Shifting a 32-bit value by 32 or more is undefined, so such counts are answered apart.
  // ExtractBits(0xABCD, 4, 8) gives 0xBC.
  const uint32_t v = Shift >= 32 ? 0 : Value >> Shift;
  return Count >= 32 ? v : v & ((1u << Count) - 1);
}

uint32_t PackOptionBits(uint32_t Opts) {
  return (Opts & 0x3F) | ((Opts >> 1) & 0x1FFC0) | ((Opts >> 2) & 0x60000);
}

uint32_t UnpackOptionBits(uint32_t Boxes) {
  return (Boxes & 0x3F) | ((Boxes & 0x1FFC0) << 1) | ((Boxes & 0x60000) << 2);
}

void FillLongs(int32_t* Dest, std::size_t Count, int32_t V) { std::fill_n(Dest, Count, V); }

String ProgressBarStr(int64_t Total, int64_t Part, int32_t Width) {
  ScaleDownPair(Total, Part);
  return Bar(Width, {{Cells(Total, Part, Width), kBarFull}}, kBarMedium);
}

String TwoLevelBarStr(int32_t Width, int32_t Pct1, int32_t Pct2) {
  // Width 20, Pct1 25 and Pct2 60 give b = 5 and a = 12: 5 full, 7 dark and 8 medium cells. With
  // Pct2 below Pct1, a - b is negative and Bar draws no dark cells.
  const int32_t a = static_cast<int32_t>(int64_t{Pct2} * Width / 100);
  const int32_t b = static_cast<int32_t>(int64_t{Pct1} * Width / 100);
  return Bar(Width, {{b, kBarFull}, {a - b, kBarDark}}, kBarMedium);
}

String TwoLevelBarStrOf(int64_t Total, int64_t Part1, int64_t Part2, int32_t Width) {
  const int32_t a = Cells(Total, Part1, Width);
  const int32_t b = Cells(Total, Part2, Width);
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  return Bar(Width, {{lo, kBarDark}, {hi - lo, a > b ? kBarMedium : kBarFull}}, kBarLight);
}

}  // namespace qor
