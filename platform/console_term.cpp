// The console on the process's terminal.
//
// The terminal is put into raw mode (no echo, no line editing, no signals
// or flow control from keys) and the alternate screen while the program
// owns it; everything is put back in reverse at the end, on suspend and
// from the fatal-signal path. The program writes a logical buffer;
// ShowBuf copies spans of it to the screen image, and a flush (before
// every wait for input and every sleep) sends only the cells in which the
// image differs from what the terminal shows, so all that one key changes
// goes out in one write.
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/console_headless.h"
#include "platform/cp866.h"
#include "platform/internal/terminal.h"
#include "platform/internal/termkeys.h"

namespace qor::os {
namespace {

// A lone ESC is the Esc key when nothing follows within this time.
constexpr int64_t kEscTimeoutMs = 40;
// Plain terminals tell the modifiers only with a key or a mouse report;
// they count as released this long after the last one.
constexpr int64_t kPlainModifierHoldMs = 500;
// How long the start-up waits for the terminal's answer to its queries,
// and a mode change for the terminal's new size.
constexpr int64_t kQueryWaitMs = 300;
constexpr int64_t kResizeWaitMs = 500;
// The Linux console tells its shift keys only when asked: the idle wait
// asks this often.
constexpr int64_t kVtShiftPollMs = 50;
// The rows on which the start-up writes its repeat probes, of a character
// of one byte and of one of three (not row 1, where a cursor report would
// read as Shift+F3).
constexpr int kRepeatAsciiProbeRow = 2, kRepeatProbeRow = 3;

// What the signal path needs, kept ready so that it only writes.
struct SignalState {
  int InFd = 0;
  int OutFd = 1;
  termios Saved{};
  termios Raw{};
  volatile sig_atomic_t Active = 0;  // raw mode and our screen are on
  volatile sig_atomic_t Relay = 0;   // a child runs: our screen is off, the line raw
  volatile sig_atomic_t Winch = 0;
  volatile sig_atomic_t Repaint = 0;
  // A break (Ctrl+C on the user's line) since the line was last given back
  // to the user: a program about to run has not taken the terminal yet.
  volatile sig_atomic_t UserBreak = 0;
  volatile sig_atomic_t Open = 0;  // a terminal console exists
  // The resize signal writes a byte here, so that the idle wait wakes.
  int WakeFd[2] = {-1, -1};
  // Entering sends the changed colours again: room for the 16 of them.
  char Enter[1024] = {};
  std::size_t EnterLen = 0;
  char Leave[256] = {};
  std::size_t LeaveLen = 0;
};
SignalState gSig;

}  // namespace

void termimpl::WriteAll(int Fd, const char* P, std::size_t N) {
  while (N > 0) {
    const ssize_t w = write(Fd, P, N);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{Fd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        continue;
      }
      return;
    }
    P += w;
    N -= static_cast<std::size_t>(w);
  }
}

namespace {

using termimpl::WriteAll;

template <std::size_t N>
void SetSeq(char (&Dst)[N], std::size_t& Len, const std::string& S) {
  Len = 0;
  const std::size_t n = std::min(S.size(), N);
  std::memcpy(Dst, S.data(), n);
  Len = n;
}

// Async-signal-safe: write and tcsetattr only.
void LeaveTerminal() {
  if (gSig.Relay) {
    gSig.Relay = 0;
    tcsetattr(gSig.InFd, TCSADRAIN, &gSig.Saved);
  }
  if (!gSig.Active) return;
  gSig.Active = 0;
  gSig.UserBreak = 0;
  WriteAll(gSig.OutFd, gSig.Leave, gSig.LeaveLen);
  tcsetattr(gSig.InFd, TCSADRAIN, &gSig.Saved);
}

void EnterTerminal() {
  if (gSig.Active) return;
  tcsetattr(gSig.InFd, TCSADRAIN, &gSig.Raw);
  WriteAll(gSig.OutFd, gSig.Enter, gSig.EnterLen);
  gSig.Active = 1;
  gSig.Repaint = 1;
}

// Async-signal-safe: a full pipe already wakes the waiter.
void WakeWaiter() {
  if (gSig.WakeFd[1] < 0) return;
  const char b = 1;
  [[maybe_unused]] const ssize_t n = write(gSig.WakeFd[1], &b, 1);
}

const int kFatalSignals[] = {SIGHUP, SIGQUIT, SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGTERM, SIGPIPE};

void OnFatalSignal(int Sig) {
  LeaveTerminal();
  signal(Sig, SIG_DFL);
  raise(Sig);
}

void OnSuspendSignal(int) {
  const int saved = errno;
  const bool relay = gSig.Relay, active = gSig.Active;
  LeaveTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until continued
  sigprocmask(SIG_BLOCK, &set, nullptr);
  signal(SIGTSTP, OnSuspendSignal);
  if (relay) {
    // A child still runs on its own terminal: only the line goes raw again.
    tcsetattr(gSig.InFd, TCSADRAIN, &gSig.Raw);
    gSig.Relay = 1;
  } else if (active) {
    EnterTerminal();
  }
  gSig.Winch = 1;
  WakeWaiter();
  errno = saved;
}

volatile sig_atomic_t gEndSignal = 0;

void OnEndSignal(int Sig) {
  const int saved = errno;
  if (!gEndSignal) gEndSignal = Sig;
  WakeWaiter();
  errno = saved;
}

void OnBreakSignal(int) {
  const int saved = errno;
  CtrlBreakFlag = 1;
  if (gSig.Open && !gSig.Active) gSig.UserBreak = 1;
  WakeWaiter();
  errno = saved;
}

void NoteTerminalGone() {
  if (!gEndSignal) gEndSignal = SIGHUP;
}

void OnWinchSignal(int) {
  const int saved = errno;
  gSig.Winch = 1;
  WakeWaiter();
  errno = saved;
}

// The fatal signals this console took over: one that the program already
// handles (the crash report's faults) stays with its handler, which
// restores the terminal itself.
bool gTookSignal[NSIG] = {};

void InstallSignals() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int s : kFatalSignals) {
    struct sigaction old {};
    sigaction(s, nullptr, &old);
    gTookSignal[s] = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
    if (gTookSignal[s]) sigaction(s, &sa, nullptr);
  }
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnSuspendSignal;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnWinchSignal;
  sigaction(SIGWINCH, &sa, nullptr);
}

void RemoveSignals() {
  for (int s : kFatalSignals) {
    if (gTookSignal[s]) signal(s, SIG_DFL);
    gTookSignal[s] = false;
  }
  signal(SIGTSTP, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
}

bool TermStartsWith(std::string_view T, std::string_view P) { return T.substr(0, P.size()) == P; }

// The terminal colour that shows PC text colour C.
int TerminalColorOf(int C) { return C < 8 ? AnsiColor(C) : 8 + AnsiColor(C - 8); }

class TerminalConsole;

// The clock while the terminal is open: a sleep first sends what was shown.
class FlushingClock final : public ClockSource {
 public:
  ClockSource* Inner = nullptr;
  ConsoleBackend* Con = nullptr;
  int64_t MonotonicMs() override { return Inner->MonotonicMs(); }
  LocalDateTime Now() override { return Inner->Now(); }
  void Sleep(int64_t Ms) override {
    Con->Flush();
    Inner->Sleep(Ms);
  }
};

class TerminalConsole final : public ConsoleBackend {
 public:
  bool Open();
  void Close();
  void Suspend();
  void Resume();

  int AdapterType() override { return kAdapterVga; }
  bool GetMode(VideoModeInfo& Mode) override;
  bool SetMode(const VideoModeInfo& Mode) override;
  bool TakeResize() override;
  uint8_t* Buffer() override { return Buf_.data(); }
  void ShowBuf(std::size_t Offset, std::size_t Length) override;
  void GetCursorPos(int& Row, int& Col) override { Row = CurRow_, Col = CurCol_; }
  void SetCursorPos(int Row, int Col) override {
    CurRow_ = Row, CurCol_ = Col;
    Dirty_ = true;
  }
  void GetCursorType(CursorInfo& C) override { C = Cursor_; }
  void SetCursorType(const CursorInfo& C) override {
    Cursor_ = C;
    Dirty_ = true;
  }
  void SetBlink(bool Blink) override;
  void GetColorRegs(uint8_t* Dac) override { std::memcpy(Dac, Dac_, kDacBytes); }
  void SetColorRegs(const uint8_t* Dac) override;
  bool CanSetColors() override { return Palette_ != PaletteKind::kNone; }
  bool ReadKey(KeyPacket& K) override;
  bool PeekKey(KeyPacket& K) override;
  uint16_t ShiftState() override;
  bool ShiftStateLive() override { return Kitty_ || Vt_; }
  int OpenMouse() override;
  void CloseMouse() override;
  bool ReadMouse(MouseEventInfo& M) override;
  void TrackMouseMoves(bool All) override;
  void GetPointer(int& Row, int& Col) override { Row = PtrRow_, Col = PtrCol_; }
  void SetPointer(int, int) override {}  // a terminal's pointer cannot be moved
  void Beep(int, int) override { Out_ += '\a'; }
  void SetTitle(std::string_view Title) override { EncodeTitle(Title, Out_); }
  void CopyToTerminalClipboard(std::string_view Text) override { Out_ += ClipboardEscape(ToDesktopText(Text)); }
  void Flush() override;
  void WaitForInput(int64_t TimeoutMs) override;
  void ShowTerminalScreen(bool Show) override;
  // Sends the cells of the rectangle as they are in the buffer, straight
  // to the terminal: nothing allocated.
  void EmergencyShow(int Row, int Col, int Rows, int Cols);

 private:
  bool ReadTermSize(int& Cols, int& Rows);
  void CheckWinch();
  void SetBufferSize(int Cols, int Rows);
  void Pump();
  void Take(std::vector<TermEvent>& Evs);
  bool ReadVtShift(uint16_t& Shift);
  void BuildSequences();
  void Send();

  int InFd_ = 0, OutFd_ = 1;
  std::string Term_;
  bool Kitty_ = false;
  bool Vt_ = false;
  bool MouseOn_ = false;
  bool AllMoves_ = false;  // any-motion tracking instead of drags alone
  PaletteKind Palette_ = PaletteKind::kNone;
  bool PaletteChanged_ = false;
  // The terminal repeats characters (REP): of one byte, all.
  bool RepeatAscii_ = false, Repeat_ = false;
  TermDecoder Dec_;
  TermInput Input_;
  std::deque<MouseEventInfo> Mice_;
  int64_t LastInputMs_ = 0;
  int64_t LastReportMs_ = 0;
  int64_t QuietPumpMs_ = -1;  // the millisecond of a look that found no input
  int Cols_ = 0, Rows_ = 0;          // the buffer
  int TermCols_ = 0, TermRows_ = 0;  // the terminal
  bool Resized_ = false;
  std::vector<uint8_t> Buf_, Screen_, Shown_;
  bool Dirty_ = true;
  // The bytes of Screen_ shown (ShowBuf) since the last flush.
  std::size_t ChangedFrom_ = SIZE_MAX, ChangedTo_ = 0;
  TermScreenState St_;
  std::string Out_;
  int CurRow_ = 0, CurCol_ = 0;
  CursorInfo Cursor_;
  int PtrRow_ = 0, PtrCol_ = 0;
  bool Blink_ = false;
  // The terminal's own screen is shown (ShowTerminalScreen).
  bool TerminalShown_ = false;
  uint8_t Dac_[kDacBytes] = {};
  FlushingClock Clock_;
  ClockSource* PrevClock_ = nullptr;
};

TerminalConsole* gTerm = nullptr;

void TerminalConsole::BuildSequences() {
  // The keypad in application mode, so that its keys come apart from the
  // main ones; not on the Linux console, whose keypad would then send its
  // operator keys as the codes of F2 to F4 and its digits whatever Num
  // Lock says.
  const char* keypad = Vt_ ? "" : "\x1b=";
  std::string enter = "\x1b[?1049h\x1b[22;0t\x1b[?7l\x1b[?2004h\x1b[?25l";
  enter += keypad;
  enter += Kitty_ ? "\x1b[>31u" : "\x1b[>4;2m";
  if (MouseOn_) enter += AllMoves_ ? "\x1b[?1003h\x1b[?1006h" : "\x1b[?1002h\x1b[?1006h";
  // Leaving resets the terminal's colours, so coming back (after a
  // command, a stop) sets the changed ones again.
  if (PaletteChanged_)
    for (int i = 0; i < 16; ++i) {
      const std::size_t at = 3u * kVgaColorRegisters[i];
      EncodePaletteEntry(Palette_, TerminalColorOf(i), Dac_[at], Dac_[at + 1], Dac_[at + 2], enter);
    }
  std::string leave = Kitty_ ? "\x1b[<u" : "\x1b[>4m";
  if (!Vt_) leave += "\x1b>";
  leave += "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?2004l\x1b[?7h\x1b[0 q\x1b[?25h\x1b[0m";
  if (PaletteChanged_) EncodePaletteReset(Palette_, leave);
  leave += "\x1b[2J\x1b[?1049l\x1b[23;0t";
  SetSeq(gSig.Enter, gSig.EnterLen, enter);
  SetSeq(gSig.Leave, gSig.LeaveLen, leave);
}

bool TerminalConsole::Open() {
  if (!isatty(InFd_) || !isatty(OutFd_)) return false;
  if (tcgetattr(InFd_, &gSig.Saved) != 0) return false;
  const char* term = std::getenv("TERM");
  Term_ = term ? term : "";
  Dec_.SetTerm(Term_);
  char vtState = 6;  // TIOCL_GETSHIFTSTATE
  Vt_ = ioctl(InFd_, TIOCLINUX, &vtState) == 0;
  Palette_ = Vt_ ? PaletteKind::kLinux : PaletteKind::kNone;
  gSig.InFd = InFd_;
  gSig.OutFd = OutFd_;
  termios raw = gSig.Saved;
  raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
  raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  raw.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  gSig.Raw = raw;
  if (gSig.WakeFd[0] < 0 && pipe2(gSig.WakeFd, O_NONBLOCK | O_CLOEXEC) != 0) gSig.WakeFd[0] = gSig.WakeFd[1] = -1;
  StandardDac(Dac_);
  BuildSequences();
  gTerm = this;
  gSig.Open = 1;
  static const bool atExit = std::atexit([] { LeaveTerminal(); }) == 0;
  (void)atExit;
  InstallSignals();
  EnterTerminal();

  // What the terminal can do, asked of it: the kitty keyboard protocol is
  // answered only by terminals that speak it, a colour of the palette
  // (OSC 4) only by those that can set it, and a character written once
  // and repeated moves the cursor by two only where the terminal repeats
  // (REP), which some do for characters of one byte only. The Linux
  // console, known by its ioctl, takes its own palette form and is not
  // asked for colours. The device-attributes query, last, is answered by
  // all: its answer ends the wait.
  std::string query = "\x1b[?u";
  if (!Vt_) query += "\x1b]4;1;?\x1b\\";
  query += "\x1b[" + std::to_string(kRepeatAsciiProbeRow) + ";1Hx\x1b[1b\x1b[6n";
  query += "\x1b[" + std::to_string(kRepeatProbeRow) + ";1H\xe2\x94\x80\x1b[1b\x1b[6n\x1b[c";
  WriteAll(OutFd_, query.data(), query.size());
  const int64_t until = os::Clock().MonotonicMs() + kQueryWaitMs;
  bool answered = false;
  while (!answered) {
    const int64_t left = until - os::Clock().MonotonicMs();
    if (left <= 0) break;
    pollfd pfd{InFd_, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
    char buf[512];
    const ssize_t n = read(InFd_, buf, sizeof buf);
    if (n <= 0) continue;
    std::vector<TermEvent> evs;
    Dec_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), evs);
    for (const TermEvent& e : evs) {
      if (e.What == TermEvent::kKittyReply) Kitty_ = true;
      if (e.What == TermEvent::kPaletteReply) Palette_ = PaletteKind::kXterm;
      if (e.What == TermEvent::kCursorReply && e.Row == kRepeatAsciiProbeRow) RepeatAscii_ = e.Col == 3;
      if (e.What == TermEvent::kCursorReply && e.Row == kRepeatProbeRow) Repeat_ = e.Col == 3;
      if (e.What == TermEvent::kDeviceReply) answered = true;
    }
    Take(evs);
  }
  if (Kitty_) {
    BuildSequences();
    WriteAll(OutFd_, "\x1b[>4m\x1b[>31u", 11);
  }
  int c = 80, r = 25;
  ReadTermSize(c, r);
  TermCols_ = c, TermRows_ = r;
  SetBufferSize(c, r);
  PrevClock_ = &os::Clock();
  Clock_.Inner = PrevClock_;
  Clock_.Con = this;
  SetClock(&Clock_);
  return true;
}

void TerminalConsole::Close() {
  Flush();
  LeaveTerminal();
  RemoveSignals();
  SetClock(PrevClock_);
  gTerm = nullptr;
  gSig.Open = 0;
}

void TerminalConsole::Suspend() {
  Flush();
  LeaveTerminal();
}

void TerminalConsole::Resume() {
  QuietPumpMs_ = -1;
  EnterTerminal();
  gSig.Winch = 1;
  Dirty_ = true;
}

bool TerminalConsole::ReadTermSize(int& Cols, int& Rows) {
  winsize ws{};
  if (ioctl(OutFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  Cols = ws.ws_col;
  Rows = ws.ws_row;
  return true;
}

void TerminalConsole::CheckWinch() {
  if (!gSig.Winch) return;
  gSig.Winch = 0;
  int c = TermCols_, r = TermRows_;
  if (ReadTermSize(c, r) && (c != TermCols_ || r != TermRows_)) {
    TermCols_ = c, TermRows_ = r;
    Resized_ = true;
  }
  gSig.Repaint = 1;
}

void TerminalConsole::SetBufferSize(int Cols, int Rows) {
  const auto cells = static_cast<std::size_t>(Cols) * static_cast<std::size_t>(Rows);
  std::vector<uint8_t> buf(cells * 2), screen(cells * 2);
  for (std::size_t i = 0; i < cells; ++i) buf[2 * i] = screen[2 * i] = ' ', buf[2 * i + 1] = screen[2 * i + 1] = 0x07;
  for (int r = 0; r < std::min(Rows, Rows_); ++r) {
    const auto n = static_cast<std::size_t>(std::min(Cols, Cols_)) * 2;
    std::memcpy(&buf[static_cast<std::size_t>(r * Cols) * 2], &Buf_[static_cast<std::size_t>(r * Cols_) * 2], n);
    std::memcpy(&screen[static_cast<std::size_t>(r * Cols) * 2], &Screen_[static_cast<std::size_t>(r * Cols_) * 2], n);
  }
  Buf_.swap(buf);
  Screen_.swap(screen);
  Shown_.assign(cells * 2, 0);
  Cols_ = Cols;
  Rows_ = Rows;
  gSig.Repaint = 1;
  Dirty_ = true;
}

bool TerminalConsole::GetMode(VideoModeInfo& Mode) {
  CheckWinch();
  int c = 0, r = 0;
  if (!ReadTermSize(c, r)) return false;
  TermCols_ = c, TermRows_ = r;
  if (c != Cols_ || r != Rows_) SetBufferSize(c, r);
  Mode = VideoModeInfo{};
  Mode.Cols = static_cast<uint16_t>(c);
  Mode.Rows = static_cast<uint16_t>(r);
  return true;
}

bool TerminalConsole::SetMode(const VideoModeInfo& Mode) {
  if (Mode.Cols == Cols_ && Mode.Rows == Rows_) return true;
  // Only xterm-like terminals can be asked to take a size, and only the
  // answer of the terminal (its new size) tells whether it did.
  if (!TermStartsWith(Term_, "xterm") || Mode.Cols == 0 || Mode.Rows == 0) return false;
  Out_ += "\x1b[8;" + std::to_string(Mode.Rows) + ";" + std::to_string(Mode.Cols) + "t";
  Send();
  const int64_t until = os::Clock().MonotonicMs() + kResizeWaitMs;
  int c = 0, r = 0;
  while (os::Clock().MonotonicMs() < until) {
    if (ReadTermSize(c, r) && c == Mode.Cols && r == Mode.Rows) {
      gSig.Winch = 0;
      TermCols_ = c, TermRows_ = r;
      SetBufferSize(c, r);
      return true;
    }
    poll(nullptr, 0, 20);
  }
  return false;
}

bool TerminalConsole::TakeResize() {
  CheckWinch();
  const bool r = Resized_;
  Resized_ = false;
  return r;
}

void TerminalConsole::ShowBuf(std::size_t Offset, std::size_t Length) {
  if (Offset >= Buf_.size()) return;
  Length = std::min(Length, Buf_.size() - Offset);
  std::memcpy(Screen_.data() + Offset, Buf_.data() + Offset, Length);
  ChangedFrom_ = std::min(ChangedFrom_, Offset);
  ChangedTo_ = std::max(ChangedTo_, Offset + Length);
  Dirty_ = true;
}

void TerminalConsole::SetBlink(bool Blink) {
  if (Blink == Blink_) return;
  Blink_ = Blink;
  gSig.Repaint = 1;  // every bright or blinking background changes
  Dirty_ = true;
}

void TerminalConsole::SetColorRegs(const uint8_t* Dac) {
  bool changed = false;
  for (int i = 0; i < 16; ++i) {
    const std::size_t at = 3u * kVgaColorRegisters[i];
    if (std::memcmp(Dac_ + at, Dac + at, 3) == 0) continue;
    if (Palette_ != PaletteKind::kNone) {
      EncodePaletteEntry(Palette_, TerminalColorOf(i), Dac[at], Dac[at + 1], Dac[at + 2], Out_);
      PaletteChanged_ = changed = true;
    }
  }
  std::memcpy(Dac_, Dac, kDacBytes);
  if (changed) BuildSequences();
  Dirty_ = true;
}

void TerminalConsole::Send() {
  if (Out_.empty()) return;
  WriteAll(OutFd_, Out_.data(), Out_.size());
  Out_.clear();
}

void TerminalConsole::Flush() {
  if (!gSig.Active) return;
  CheckWinch();
  if (gSig.Repaint) {
    gSig.Repaint = 0;
    // Everything again: the terminal's contents are unknown.
    Out_ += "\x1b[0m\x1b[2J";
    St_ = TermScreenState{};
    for (std::size_t i = 1; i < Shown_.size(); i += 2) Shown_[i] = static_cast<uint8_t>(~Screen_[i]);
    ChangedFrom_ = 0;
    ChangedTo_ = Screen_.size();
    Dirty_ = true;
  }
  if (Dirty_) {
    Dirty_ = false;
    St_.Blink = Blink_;
    St_.RepeatAscii = RepeatAscii_;
    St_.Repeat = Repeat_;
    if (ChangedFrom_ < ChangedTo_ && Cols_ > 0) {
      // Only the rows that were shown since are compared.
      const auto rowBytes = static_cast<std::size_t>(Cols_) * 2;
      EncodeCells(Screen_.data(), Shown_.data(), Cols_, Rows_, TermCols_, TermRows_, St_, Out_,
                  static_cast<int>(ChangedFrom_ / rowBytes), static_cast<int>((ChangedTo_ + rowBytes - 1) / rowBytes));
    }
    ChangedFrom_ = SIZE_MAX;
    ChangedTo_ = 0;
    const int shape = Cursor_.Attr == -1 ? 0 : (Cursor_.Start <= 1 ? 2 : 1);
    const bool inside = CurRow_ >= 0 && CurRow_ < std::min(Rows_, TermRows_) && CurCol_ >= 0 &&
                        CurCol_ < std::min(Cols_, TermCols_);
    EncodeCursor(CurRow_, CurCol_, inside ? shape : 0, St_, Out_);
  }
  Send();
}

void TerminalConsole::Take(std::vector<TermEvent>& Evs) {
  const int64_t now = os::Clock().MonotonicMs();
  for (const TermEvent& e : Evs) {
    if (e.What == TermEvent::kKey || e.What == TermEvent::kShift) {
      Input_.Add(e, static_cast<uint32_t>(now));
      if (e.What == TermEvent::kKey) LastReportMs_ = now;
    } else if (e.What == TermEvent::kMouse && MouseOn_) {
      MouseEventInfo m = e.Mouse;
      m.Time = static_cast<uint32_t>(now);
      Mice_.push_back(m);
      LastReportMs_ = now;
    }
  }
  Evs.clear();
}

void TerminalConsole::Pump() {
  std::vector<TermEvent> evs;
  const int64_t now = os::Clock().MonotonicMs();
  // The reads of one pass (keyboard, shift state, mouse) ask the terminal
  // once: a look that found nothing holds for the rest of its millisecond,
  // unless a wait saw input come since.
  for (bool first = true; now != QuietPumpMs_; first = false) {
    pollfd pfd{InFd_, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0) {
      if (first) QuietPumpMs_ = now;
      break;
    }
    // A terminal that went away (its window closed, the line dropped) is
    // the end of the program, as its hang-up signal would be: nothing else
    // will ever come, and the wait for input would return at once for ever.
    if (!(pfd.revents & POLLIN)) {
      if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) NoteTerminalGone();
      break;
    }
    char buf[4096];
    const ssize_t n = read(InFd_, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno == EIO)) NoteTerminalGone();
    if (n <= 0) break;
    if (uint16_t held = 0; Vt_ && ReadVtShift(held)) Dec_.SetHostShift(held);
    Dec_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), evs);
    LastInputMs_ = now;
  }
  if (Dec_.HasPartial() && !Dec_.InPaste() && now - LastInputMs_ >= kEscTimeoutMs) Dec_.Timeout(evs);
  Take(evs);
}

bool TerminalConsole::ReadKey(KeyPacket& K) {
  Pump();
  return Input_.ReadKey(K);
}

void TerminalConsole::WaitForInput(int64_t TimeoutMs) {
  Flush();
  Pump();
  if (Input_.Pending() || !Mice_.empty() || gSig.Winch || Resized_ || gEndSignal) return;
  // The decoder's own deadlines cut the wait short: a lone ESC becomes Esc,
  // a plain terminal's modifiers count as released, the Linux console's
  // shift keys are asked again.
  int64_t wait = TimeoutMs;
  const auto cap = [&](int64_t Ms) {
    Ms = std::max<int64_t>(Ms, 0);
    if (wait < 0 || Ms < wait) wait = Ms;
  };
  const int64_t now = os::Clock().MonotonicMs();
  if (Dec_.HasPartial() && !Dec_.InPaste()) cap(LastInputMs_ + kEscTimeoutMs - now);
  if (Vt_) cap(kVtShiftPollMs);
  else if (!Kitty_ && (Dec_.ShiftState() & (kShRightShift | kShLeftShift | kShCtrl | kShAlt)))
    cap(LastReportMs_ + kPlainModifierHoldMs + 1 - now);
  pollfd fds[2] = {{InFd_, POLLIN, 0}, {gSig.WakeFd[0], POLLIN, 0}};
  const int n = poll(fds, gSig.WakeFd[0] >= 0 ? 2 : 1, wait < 0 ? -1 : static_cast<int>(std::min<int64_t>(wait, INT32_MAX)));
  // A wait that ended by its time saw no input either.
  QuietPumpMs_ = n == 0 ? os::Clock().MonotonicMs() : -1;
  if (n > 0 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (read(gSig.WakeFd[0], drain, sizeof drain) > 0) {
    }
  }
}

void TerminalConsole::ShowTerminalScreen(bool Show) {
  if (Show == TerminalShown_) return;
  if (Show) {
    // Not while a program runs: its relay has the terminal.
    if (gSig.Relay) return;
    termimpl::BeginRelay(true);
    TerminalShown_ = gSig.Relay != 0;
    return;
  }
  TerminalShown_ = false;
  termimpl::EndRelay(true);
}

bool TerminalConsole::PeekKey(KeyPacket& K) {
  Pump();
  return Input_.PeekKey(K);
}

// The Linux console tells the keys down exactly (without the locks).
bool TerminalConsole::ReadVtShift(uint16_t& Shift) {
  char st = 6;  // TIOCL_GETSHIFTSTATE
  if (ioctl(InFd_, TIOCLINUX, &st) != 0) return false;
  const auto b = static_cast<uint8_t>(st);
  uint16_t s = 0;
  if (b & 0x10) s |= kShLeftShift;
  if (b & 0x20) s |= kShRightShift;
  if ((b & 0x01) && !(s & (kShLeftShift | kShRightShift))) s |= kShLeftShift;
  if (b & 0x04) s |= kShCtrl | (b & 0x80 ? kShRightCtrlDown : kShLeftCtrlDown);
  if (b & 0x08) s |= kShAlt | kShLeftAltDown;
  if (b & 0x02) s |= kShAlt | kShRightAltDown;
  Shift = s;
  return true;
}

uint16_t TerminalConsole::ShiftState() {
  Pump();
  if (uint16_t s = 0; Vt_ && ReadVtShift(s)) {
    // And the lock lights.
    char leds = 0;
    if (ioctl(InFd_, KDGKBLED, &leds) == 0) {
      uint16_t locks = 0;
      if (leds & LED_SCR) locks |= kShScrollLock;
      if (leds & LED_NUM) locks |= kShNumLock;
      if (leds & LED_CAP) locks |= kShCapsLock;
      Dec_.SetLocks(locks);
      s |= locks;
    }
    return s;
  }
  if (!Kitty_ && os::Clock().MonotonicMs() - LastReportMs_ > kPlainModifierHoldMs) Dec_.ReleaseModifiers();
  return Input_.ShiftState(Dec_.ShiftState());
}

int TerminalConsole::OpenMouse() {
  if (!MouseOn_) {
    MouseOn_ = true;
    Out_ += AllMoves_ ? "\x1b[?1003h\x1b[?1006h" : "\x1b[?1002h\x1b[?1006h";
    BuildSequences();
  }
  return 3;
}

void TerminalConsole::TrackMouseMoves(bool All) {
  if (All == AllMoves_) return;
  AllMoves_ = All;
  if (!MouseOn_) return;
  Out_ += All ? "\x1b[?1003h" : "\x1b[?1003l\x1b[?1002h";
  BuildSequences();
}

void TerminalConsole::CloseMouse() {
  if (!MouseOn_) return;
  MouseOn_ = false;
  Mice_.clear();
  Out_ += "\x1b[?1006l\x1b[?1003l\x1b[?1002l";
  BuildSequences();
  Send();
}

bool TerminalConsole::ReadMouse(MouseEventInfo& M) {
  Pump();
  if (Mice_.empty()) return false;
  M = Mice_.front();
  Mice_.pop_front();
  PtrRow_ = M.Row;
  PtrCol_ = M.Col;
  return true;
}

void TerminalConsole::EmergencyShow(int Row, int Col, int Rows, int Cols) {
  char out[4096];
  std::size_t n = 0;
  const auto flush = [&] {
    WriteAll(OutFd_, out, n);
    n = 0;
  };
  const auto put = [&](const char* P, std::size_t Len) {
    if (n + Len > sizeof out) flush();
    std::memcpy(out + n, P, Len);
    n += Len;
  };
  const auto number = [&](int V) {
    char d[12];
    int k = 0;
    do d[k++] = static_cast<char>('0' + V % 10); while ((V /= 10) > 0);
    while (k > 0) put(&d[--k], 1);
  };
  const int lastRow = std::min({Row + Rows, Rows_, TermRows_});
  const int lastCol = std::min({Col + Cols, Cols_, TermCols_});
  for (int r = std::max(Row, 0); r < lastRow; ++r) {
    put("\x1b[", 2);
    number(r + 1);
    put(";", 1);
    number(std::max(Col, 0) + 1);
    put("H", 1);
    int shownAttr = -1;
    for (int c = std::max(Col, 0); c < lastCol; ++c) {
      const uint8_t* cell = &Buf_[(static_cast<std::size_t>(r) * Cols_ + c) * 2];
      if (cell[1] != shownAttr) {
        shownAttr = cell[1];
        const int fg = shownAttr & 15, bg = (shownAttr >> 4) & 7;
        const bool hi = shownAttr & 0x80;
        put("\x1b[0;", 5);
        number((fg & 8 ? 90 : 30) + AnsiColor(fg & 7));
        put(";", 1);
        number((hi && !Blink_ ? 100 : 40) + AnsiColor(bg));
        if (hi && Blink_) put(";5", 2);
        put("m", 1);
      }
      char u[4];
      const std::size_t len = EncodeUtf8(Cp866Glyph(cell[0]), u);
      put(u, len);
    }
  }
  flush();
}

}  // namespace

ConsoleBackend* OpenTerminalConsole() {
  static TerminalConsole term;
  if (gTerm) return gTerm;
  return term.Open() ? &term : nullptr;
}

void CloseTerminalConsole() {
  if (gTerm) gTerm->Close();
}

void SuspendTerminalConsole() {
  if (gTerm) gTerm->Suspend();
}

void ResumeTerminalConsole() {
  if (gTerm) gTerm->Resume();
}

void EmergencyConsoleRestore() { LeaveTerminal(); }

void InstallEndRequest() {
  if (gSig.WakeFd[0] < 0 && pipe2(gSig.WakeFd, O_NONBLOCK | O_CLOEXEC) != 0) gSig.WakeFd[0] = gSig.WakeFd[1] = -1;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndSignal;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sa.sa_handler = OnBreakSignal;
  sigaction(SIGINT, &sa, nullptr);
}

int EndRequest() { return gEndSignal; }

void ResetEndRequest() {
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  gEndSignal = 0;
  CtrlBreakFlag = 0;
}

namespace termimpl {

bool OpenTerminal(int& In, int& Out, termios& UserSettings) {
  if (!gTerm) return false;
  In = gSig.InFd;
  Out = gSig.OutFd;
  UserSettings = gSig.Saved;
  return true;
}

bool BeginRelay(bool RawLine) {
  if (!gTerm || gSig.Relay) return false;
  const bool wasOn = gSig.Active;
  if (wasOn) gTerm->Suspend();
  if (RawLine) {
    tcsetattr(gSig.InFd, TCSADRAIN, &gSig.Raw);
    gSig.Relay = 1;
  }
  return wasOn;
}

void EndRelay(bool Reenter) {
  if (!gTerm) return;
  if (gSig.Relay) {
    gSig.Relay = 0;
    tcsetattr(gSig.InFd, TCSADRAIN, &gSig.Saved);
  }
  if (Reenter) gTerm->Resume();
}

bool UserHasTerminal(int& Out) {
  if (!gTerm || gSig.Active || gSig.Relay) return false;
  Out = gSig.OutFd;
  return true;
}

bool TakeWinch() {
  if (!gSig.Winch) return false;
  gSig.Winch = 0;
  return true;
}

bool TakeUserBreak() {
  if (!gSig.UserBreak) return false;
  gSig.UserBreak = 0;
  return true;
}

}  // namespace termimpl

void EmergencyShowRect(int Row, int Col, int Rows, int Cols) {
  if (gTerm && gSig.Active) {
    gTerm->EmergencyShow(Row, Col, Rows, Cols);
    return;
  }
  VideoModeInfo m;
  if (!Console().GetMode(m)) return;
  if (Col < 0) Cols += Col, Col = 0;
  Cols = std::min(Cols, m.Cols - Col);
  if (Cols <= 0) return;
  for (int r = std::max(Row, 0); r < std::min(Row + Rows, static_cast<int>(m.Rows)); ++r)
    Console().ShowBuf((static_cast<std::size_t>(r) * m.Cols + Col) * 2, static_cast<std::size_t>(Cols) * 2);
}

bool EmergencyWaitKey(std::string_view Prompt) {
  char buf[64];
  if (gTerm && gSig.Active) {
    // Whatever came before (the rest of the key that led here) is no answer.
    for (pollfd p{gSig.InFd, POLLIN, 0}; poll(&p, 1, 100) > 0;) {
      if (read(gSig.InFd, buf, sizeof buf) <= 0) return true;
    }
    for (;;) {
      pollfd p{gSig.InFd, POLLIN, 0};
      if (poll(&p, 1, -1) > 0) break;
      if (errno != EINTR) return true;
    }
    while (read(gSig.InFd, buf, sizeof buf) < 0 && errno == EINTR) {
    }
    return true;
  }
  termios saved{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  WriteAll(STDERR_FILENO, Prompt.data(), Prompt.size());
  termios key = saved;
  key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &key);
  while (read(STDIN_FILENO, buf, sizeof buf) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return true;
}

}  // namespace qor::os
