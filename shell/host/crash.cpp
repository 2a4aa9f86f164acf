/*
 * Turns a run error, a fatal fault or an uncaught exception into a log entry, a box on the screen
 * and the end of the process. PrepareCrashReport works out the file and system names beforehand,
 * so it must run before a handler can fire. The three handlers meet in EndThroughCrashReport,
 * which puts code and address into CrashState; WriteCrashReport and StackDump read them from
 * there. The box is drawn last, after the log is written.
 */
#include "shell/host/crash.h"

#include <csignal>
#include <exception>

#include "core/boxhooks.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/runerror.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/emergency.h"
#include "platform/fs.h"
#include "platform/sysinfo.h"
#include "shell/base/seams.h"
#include "ui/screen/screen.h"

namespace qor {

TCrashState CrashState;

namespace {

// Prepared at start-up, read after the fault.
os::EmergencyFile gLog;
String gLogName;  // the crash log as the program names it
String gExeName;
String gSystem;   // the host's name, as the banner gives it

// Both are volatile because a fault can interrupt the report at any point and enter
// EndThroughCrashReport again, which then reads them.
volatile std::sig_atomic_t gCrashing = 0;
volatile int32_t gCrashCode = 0;

// The box: 42 cells wide on a 32-bit system; the address's 16 digits need
// four more.
constexpr int kBoxWidth = 46;
// Also the number of text lines in ShowBox, the first and last of which lie on the border.
constexpr int kBoxHeight = 12;
constexpr uint8_t kBoxAttr = 0x4F, kMonoBoxAttr = 0x70, kShadowAttr = 0x08;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the highest digit first, with leading zeros, and drops what lies above Digits: 216 with
// two digits gives D8.
void AddHex(String& S, uint64_t V, int Digits) {
  for (int i = Digits - 1; i >= 0; --i) S += kHexDigits[(V >> (4 * i)) & 15];
}

// Collects the digits from the last to the first, then appends them in reverse. MinDigits pads
// with zeros: 7 with two gives 07. Negating in unsigned arithmetic keeps the lowest int64_t value
// from overflowing.
void AddDec(String& S, int64_t V, int MinDigits = 1) {
  char d[24];
  int n = 0;
  const bool negative = V < 0;
  uint64_t u = negative ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V);
  do d[n++] = static_cast<char>('0' + u % 10);
  while ((u /= 10) > 0 || n < MinDigits);
  if (negative) S += '-';
  while (n > 0) S += d[--n];
}

void AddAddress(String& S, uint64_t V) { AddHex(S, V, 16); }

// The text block of the report, written in one piece.
struct Block {
  // A fixed buffer, so that collecting the report needs no heap, which may be damaged by then;
  // text beyond its size is dropped.
  char Data[4096];
  std::size_t Len = 0;
  void Add(std::string_view S) {
    for (char c : S)
      if (Len < sizeof Data) Data[Len++] = c;
  }
  void Line(std::string_view S) {
    Add(S);
    Add("\r\n");
  }
};

// A message already set in ErrorMessageText takes precedence over the table's text for the code.
String ExitText(int32_t Code) { return ErrorMessageText.empty() ? RunErrorText(Code) : ErrorMessageText; }

// The date and time in the country formats.
String DateAndTime() {
  const os::LocalDateTime t = os::EmergencyLocalTime();
  String s;
  int32_t parts[3];
  int yearIndex = 0;
  // Puts day, month and year in the country's order and tells where the year landed, so that only
  // that part gets four digits.
  DateParts(t.Day, t.Month, t.Year, parts, yearIndex);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) s += DateSep.empty() ? ' ' : DateSep[0];
    AddDec(s, parts[i], i == yearIndex ? 4 : 2);
  }
  s += ' ';
  char amPm = 0;
  const int32_t hour = TimeFmt == 0 ? TwelveHourClock(t.Hour, true, amPm) : t.Hour;
  const char sep = TimeSep.empty() ? ' ' : TimeSep[0];
  AddDec(s, hour, 2);
  s += sep;
  AddDec(s, t.Minute, 2);
  s += sep;
  AddDec(s, t.Second, 2);
  // On a 24-hour clock amPm stays 0, and a blank takes its place so that the text keeps its width.
  s += amPm ? amPm : ' ';
  return s;
}

String Dashes(std::string_view Head, int Width) {
  String s = Head;
  while (static_cast<int>(s.size()) < Width) s += '-';
  return s;
}

void AppendLine(int Fd, std::string_view S) {
  os::EmergencyWrite(Fd, S.data(), S.size());
  os::EmergencyWrite(Fd, "\r\n", 2);
}

// The screen's rows as their characters, line ends shown as '.'.
void AppendScreen(int Fd) {
  // A row wider than the buffer goes out in several writes, each time the buffer fills; the rest
  // follows after the loop.
  char row[516];
  for (int y = 0; y < ScreenHeight; ++y) {
    std::size_t n = 0;
    for (int x = 0; x < ScreenWidth; ++x) {
      const auto c = static_cast<char>(ScreenBuffer[y * ScreenWidth + x] & 0xFF);
      row[n++] = c == '\n' || c == '\r' ? '.' : c;
      if (n == sizeof row) {
        os::EmergencyWrite(Fd, row, n);
        n = 0;
      }
    }
    os::EmergencyWrite(Fd, row, n);
    os::EmergencyWrite(Fd, "\r\n", 2);
  }
}

// The box over the screen, drawn into the screen buffer and shown.
void ShowBox(int32_t Code, uintptr_t Address) {
  const int cols = ScreenWidth, rows = ScreenHeight;
  // On 80 by 25 the box starts at row 7, column 18, and covers rows 7 to 18 and columns 18 to 63.
  // The shadow adds columns 64 and 65 and row 19.
  const int top = (rows - 10) / 2, left = (cols - (kBoxWidth - 2)) / 2;
  const uint8_t attr = ScreenMode == smMono ? kMonoBoxAttr : kBoxAttr;
  // Cells outside the screen are skipped, so a screen smaller than the box is not overrun. The
  // cast of C to uint8_t matters: a frame character such as 0xCD could otherwise be sign-extended
  // into the attribute byte.
  const auto put = [&](int X, int Y, char C, uint8_t A) {
    if (X < 0 || Y < 0 || X >= cols || Y >= rows) return;
    ScreenBuffer[Y * cols + X] = static_cast<TDrawCell>(static_cast<uint8_t>(C) | A << 8);
  };
  // Changes only the attribute, so the text under the shadow stays readable.
  const auto shade = [&](int X, int Y) {
    if (X < 0 || Y < 0 || X >= cols || Y >= rows) return;
    TDrawCell& c = ScreenBuffer[Y * cols + X];
    c = static_cast<TDrawCell>((c & 0xFF) | kShadowAttr << 8);
  };
  String texts[kBoxHeight];
  texts[0] = " Fatal Error ";
  texts[2] = "Exception 0";
  AddHex(texts[2], static_cast<uint8_t>(Code), 2);
  texts[2] += "h at address ";
  // With 16 address digits this line has 42 characters, which fit into the 44 cells between the
  // borders.
  AddAddress(texts[2], Address);
  texts[3] = "in ?";  // the file and line need line information the handler has not
  texts[4] = "Line 0";
  texts[5] = ExitText(Code).view().substr(0, 30);
  const std::string_view log = gLogName.view();
  texts[6] = "log: ";
  // Keeps the end of a long path, where the file name is; with the label that makes at most 38
  // characters.
  texts[6] += log.substr(log.size() > 33 ? log.size() - 33 : 0);
  texts[7] = "Please report to:";
  texts[11] = "[ Press any key to exit ]";
  for (int line = 0; line < kBoxHeight; ++line) {
    const int y = top + line;
    const bool border = line == 0 || line == kBoxHeight - 1;
    for (int i = 0; i < kBoxWidth; ++i) {
      char c = border ? '\xCD' : ' ';
      if (i == 0) c = line == 0 ? '\xC9' : border ? '\xC8' : '\xBA';
      if (i == kBoxWidth - 1) c = line == 0 ? '\xBB' : border ? '\xBC' : '\xBA';
      put(left + i, y, c, attr);
    }
    const String& t = texts[line];
    const int start = (kBoxWidth - static_cast<int>(t.size())) / 2;
    for (std::size_t i = 0; i < t.size(); ++i) put(left + start + static_cast<int>(i), y, t[i], attr);
    // The shadow begins one row below the top edge, and its bottom row two columns in from the
    // left, as if the box stood above the screen.
    if (line >= 1) {
      shade(left + kBoxWidth, y);
      shade(left + kBoxWidth + 1, y);
    }
  }
  for (int i = 0; i < kBoxWidth; ++i) shade(left + 2 + i, top + kBoxHeight);
  // One row and two columns more than the box, to take in the shadow.
  os::EmergencyShowRect(top, left, kBoxHeight + 1, kBoxWidth + 2);
}

int32_t CodeOf(os::FatalFault F) {
  switch (F) {
    case os::FatalFault::AccessViolation: return 216;
    case os::FatalFault::StackOverflow: return 202;
    case os::FatalFault::IntegerDivide:
    case os::FatalFault::FloatDivide: return 200;
    case os::FatalFault::IntegerOverflow: return 215;
    case os::FatalFault::FloatOverflow: return 205;
    case os::FatalFault::FloatUnderflow: return 206;
    case os::FatalFault::FloatInexact: return 208;
    case os::FatalFault::FloatInvalid: return 207;
    case os::FatalFault::IllegalInstruction: return 217;
  }
  // Reached only with a value outside the enumerators above, which then counts as an access
  // violation.
  return 216;
}

}  // namespace

String RunErrorText(int32_t Code) {
  static constexpr struct {
    int32_t Code;
    const char* Text;
  } kTexts[] = {
      {100, "Disk read error"},
      {101, "Disk write error"},
      {102, "File not assigned"},
      {103, "File not open"},
      {104, "File not open for input"},
      {105, "File not open for output"},
      {106, "Invalid numeric format"},
      {110, "File open failed"},
      {200, "Division by zero"},
      {201, "Range check error"},
      {202, "Stack overflow error"},
      {203, "Heap overflow error"},
      {204, "Invalid pointer operation"},
      {205, "Floating point overflow"},
      {206, "Floating point underflow"},
      {207, "Invalid floating point operation"},
      {208, "Inexact floating point result"},
      {209, "Denormalized floating point operand"},
      {210, "BP:Object not initialized"},
      {211, "Call to abstract method"},
      {212, "Stream registration error"},
      {213, "Collection index out of range"},
      {214, "Collection overflow error"},
      {215, "Arithmetic overflow error"},
      {216, "Access violation"},
      {217, "Unhandled exception"},
      {219, "Invalid type cast"},
      {224, "File storage error"},
  };
  // This range is answered before the table is searched. A code in neither, such as 218, gives
  // "Unknown Error : 218".
  if (Code >= 1 && Code <= 88) return "Operating system error";
  for (const auto& t : kTexts)
    if (t.Code == Code) return t.Text;
  String s = "Unknown Error : ";
  AddDec(s, Code);
  return s;
}

void PrepareCrashReport() {
  gLogName = MakePath(HomeDirPath(), "QOR.ERR");
  os::PrepareEmergencyFile(gLogName, gLog);
  std::string exe;
  // When the executable's path has no program form, the report shows the host's path instead.
  gExeName = os::HostToProgramPath(os::ExecutablePath(), exe) == 0 ? String(exe) : String(os::ExecutablePath());
  gSystem = os::OsName();
  os::PrepareEmergency();
}

void InstallCrashHandling() {
  // Comes before the handlers are set, since each of them ends in a report that needs the names
  // and gLog.
  PrepareCrashReport();
  SetRunErrorHandler([](int Code) { EndThroughCrashReport(Code, RunErrorAddress); });
  os::InstallFatalFaultHandler([](os::FatalFault F, uintptr_t Address) { EndThroughCrashReport(CodeOf(F), Address); });
  std::set_terminate([] {
    // This is the address the terminate handler returns to, not the place of the throw.
    EndThroughCrashReport(217, reinterpret_cast<uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0))));
  });
}

void AppendCrashLog(int32_t Len, const void* Data) {
  int fd = os::EmergencyOpenAppend(gLog);
  if (fd < 0) {
    // The log cannot be opened (a link is planted there): the report goes
    // into a new file beside it, which the box then names.
    char suffix[32];
    fd = os::EmergencyCreateBeside(gLog, suffix);
    if (fd >= 0) {
      const std::string_view name = gLogName.view();
      const std::size_t slash = name.find_last_of("\\/");
      std::size_t dot = name.rfind('.');
      // A dot before the last separator belongs to a directory, so such a name counts as having no
      // extension and the suffix goes at its end. Otherwise it goes before the extension: a suffix
      // of _1 would turn QOR.ERR into QOR_1.ERR.
      if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) dot = name.size();
      String renamed = name.substr(0, dot);
      for (const char* c = suffix; *c; ++c) renamed.push_back(*c);
      for (char c : name.substr(dot)) renamed.push_back(c);
      gLogName = renamed;
    }
  }
  // A negative Len writes nothing; cast directly, it would become a huge size.
  os::EmergencyWrite(fd, Data, Len > 0 ? static_cast<std::size_t>(Len) : 0);
  os::EmergencyClose(fd);
}

// Opens the log itself, so WriteCrashReport closes its own descriptor first and the dump lands
// after the screen's rows.
void StackDump() {
  const int fd = os::EmergencyOpenAppend(gLog);
  AppendLine(fd, "");
  String s = "Runtime error ";
  AddDec(s, CrashState.Code);
  s += " at $";
  AddAddress(s, CrashState.Address);
  s += " TID=";
  AddDec(s, os::EmergencyThreadId());
  AppendLine(fd, s);
  uintptr_t low = 0, high = 0;
  os::EmergencyStackBounds(low, high);
  s = "Stack memory: $";
  AddAddress(s, low);
  s += "..$";
  AddAddress(s, high);
  AppendLine(fd, s);
  AppendLine(fd, "EBP       MemL[EBP] MemL[EBP+4] EIP       Source line");
  // No frame pointers and no line information: the frames as the walker
  // finds them, from the one that raised the error on.
  static constexpr std::string_view kUnknown = "$---------------- $---------------- $";
  // kUnknown ends with the $ of the EIP column, so whatever is appended next fills that column.
  s = kUnknown;
  s += "----------------   $";
  AddAddress(s, CrashState.Address);
  AppendLine(fd, s);
  uintptr_t frames[64];
  const int n = os::EmergencyCallFrames(frames, 64);
  int first = 0;
  while (first < n && frames[first] != CrashState.Address) ++first;
  // The frames up to the failing address are the report's own, and that address has just been
  // written. Found at index 2, the listing starts at 3; when it is not among the frames, all of
  // them are listed.
  first = first < n ? first + 1 : 0;
  for (int i = first; i < n; ++i) {
    s = kUnknown;
    AddAddress(s, frames[i]);
    AppendLine(fd, s);
  }
  os::EmergencyClose(fd);
}

void WriteCrashReport() {
  const int32_t code = CrashState.Code;
  Block b;
  String s;
  b.Line("");
  b.Line(Dashes("----< QOR ERROR LOG START >", 80));
  b.Line(("DATE: " + DateAndTime()).view());
  b.Line(("EXE : " + gExeName).view());
  s = "VER : Qorvanellis's Dos Tessaroth ";
  s += gSystem;
  s += " mode";
  b.Line(s);
  b.Line("ADD : v3.00.0010v 24.11.2023");
  s = "ERR : ";
  // The hexadecimal form shows only the low byte, the decimal one the whole code: 216 appears as
  // D8h (216).
  AddHex(s, static_cast<uint8_t>(code), 2);
  s += "h (";
  AddDec(s, code);
  s += ")";
  b.Line(s);
  s = "ADDR: ";
  AddAddress(s, CrashState.Address);
  b.Line(s);
  b.Line(("MSG : " + ExitText(code)).view());
  s = "OSD : ";
  AddDec(s, SysErrorMode);
  s += " (";
  AddDec(s, ScreenWidth);
  s += "x";
  AddDec(s, ScreenHeight);
  s += ")";
  b.Line(s);
  b.Line(("SYS : " + gSystem).view());
  b.Line("FILE: ?(0)");
  b.Line("MEM : (at CS:IP)");
  b.Line("CS  : 0000");
  b.Line("DS  : 0000");
  b.Line("SS  : 0000");
  s = "SP  : ";
  AddAddress(s, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  b.Line(s);
  const int64_t avail = MemAvail();
  // Clamped to what eight hexadecimal digits can show: 5 GB free appears as FFFFFFFF, a negative
  // answer as zeros.
  const uint64_t free32 = avail < 0 ? 0 : avail > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint64_t>(avail);
  s = "MEMm: ";
  AddHex(s, free32, 8);
  b.Line(s);
  s = "MEMa: ";
  AddHex(s, free32, 8);
  b.Line(s);
  b.Line("");
  const int fd = os::EmergencyOpenAppend(gLog);
  os::EmergencyWrite(fd, b.Data, b.Len);
  // The rows are left out while the editor reports a secret on the screen, since the log would
  // keep it in plain text. They must be written before ShowBox, which draws over the same buffer.
  if (ScreenBuffer && !ShellSeams.Editor.SecretOnScreen()) AppendScreen(fd);
  os::EmergencyClose(fd);
  StackDump();
  b.Len = 0;
  b.Line("");
  b.Line(Dashes("----< QOR ERROR LOG END >", 80));
  AppendCrashLog(static_cast<int32_t>(b.Len), b.Data);
  if (ScreenBuffer) ShowBox(code, CrashState.Address);
}

void EndThroughCrashReport(int32_t Code, uintptr_t Address) {
  // A second fault while the report is being made ends the process at once with the first code,
  // instead of starting another report and perhaps looping.
  if (gCrashing) os::EmergencyExit(gCrashCode);
  gCrashing = 1;
  gCrashCode = Code;
  // Must be set before WriteCrashReport, which takes no arguments and reads both values from here.
  CrashState = {Code, Address};
  WriteCrashReport();
  if (ScreenBuffer) {
    // The console is restored only after the key, because restoring it first could take the box
    // away before it is read.
    os::EmergencyWaitKey();
    os::EmergencyConsoleRestore();
  } else {
    // Nothing shows the box: the line goes to the standard error instead.
    os::EmergencyConsoleRestore();
    String s = "Runtime error ";
    AddDec(s, Code);
    s += ": ";
    s += ExitText(Code);
    os::EmergencyWriteGlyphs(2, s);
    os::EmergencyWrite(2, "\n", 1);
    os::EmergencyWaitKey("[ Press any key to exit ]\n");
  }
  os::EmergencyExit(Code);
}

}  // namespace qor
