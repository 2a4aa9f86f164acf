// The console for tests: an in-memory screen of any size, input scripted
// at virtual times, a virtual clock, and logs of what the program showed,
// beeped and titled. Polling the keyboard with nothing due moves the clock
// on by AutoStepMs, so timed input arrives; the idle wait moves it on to
// the next scripted input or the end of its timeout. Polling on and on
// after the script ran out, or waiting without a timeout for input that
// will never come, fails the test (OnExhausted) instead of hanging it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"

namespace qor::os {

struct HeadlessScriptExhausted : std::runtime_error {
  HeadlessScriptExhausted() : std::runtime_error("headless console: polled on after the input script ran out") {}
};

class HeadlessConsole : public ConsoleBackend {
 public:
  explicit HeadlessConsole(int Cols = 80, int Rows = 25);
  ~HeadlessConsole() override;
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  // Makes this the console and its clock the clock until destruction.
  void Install();
  VirtualClock& Clock() { return Clock_; }
  int64_t Now() { return Clock_.MonotonicMs(); }

  // Script: input that becomes available at virtual time AtMs.
  void Key(int64_t AtMs, const KeyPacket& K);
  void Key(int64_t AtMs, PcKey K, uint8_t Mods = 0);
  void Shift(int64_t AtMs, uint16_t ShiftWord);
  void Mouse(int64_t AtMs, int Col, int Row, uint16_t State);
  // The screen changes size as a resized terminal would (read at GetMode).
  void Resize(int Cols, int Rows);
  // The same, noted only as the first key from AtMs on is read: the resize
  // signal of a terminal that lands while the key's bytes are read.
  void ResizeWithKey(int64_t AtMs, int Cols, int Rows);
  // No input, but an idle wait ends at AtMs (a test stops its loop there).
  void Wake(int64_t AtMs);
  bool ScriptDone() const { return Keys_.empty() && Shifts_.empty() && Mice_.empty(); }

  // Behaviour switches.
  int64_t AutoStepMs = 1;
  int IdlePollLimit = 200000;
  std::function<void()> OnExhausted = [] { throw HeadlessScriptExhausted(); };
  bool CanSetMode = true;
  bool FailModeRead = false;
  int Adapter = kAdapterVga;
  // What CanSetColors answers.
  bool SetsColors = true;
  int MouseButtons = 2;
  // The shift state follows the keys as they go down and up.
  bool LiveShift = true;

  // What the program did.
  std::vector<std::pair<std::size_t, std::size_t>> ShownSpans;
  std::vector<std::pair<int, int>> Beeps;
  std::vector<std::string> Titles;
  // The texts given to the terminal's clipboard.
  std::vector<std::string> TerminalClipboard;
  bool Blink = false;
  bool MouseOpen = false;
  bool MouseMovesTracked = false;
  // Each switch to the terminal's own screen (true) and back (false).
  std::vector<bool> TerminalScreen;
  // The idle waits: how many, and the timeout of the last one; OnWait
  // runs as each begins (a test looks at the screen between two polls).
  int Waits = 0;
  int64_t LastWaitTimeout = 0;
  std::function<void()> OnWait;

  // The shown screen: a row's characters, a cell's character and attribute.
  std::string RowText(int Row) const;
  uint8_t CharAt(int Col, int Row) const;
  uint8_t AttrAt(int Col, int Row) const;
  int Cols() const { return Cols_; }
  int Rows() const { return Rows_; }
  const CursorInfo& CursorType() const { return Cursor_; }
  int CursorRow() const { return CurRow_; }
  int CursorCol() const { return CurCol_; }

  // ConsoleBackend
  int AdapterType() override { return Adapter; }
  bool GetMode(VideoModeInfo& Mode) override;
  bool SetMode(const VideoModeInfo& Mode) override;
  bool TakeResize() override;
  uint8_t* Buffer() override { return Buf_.data(); }
  void ShowBuf(std::size_t Offset, std::size_t Length) override;
  void GetCursorPos(int& Row, int& Col) override { Row = CurRow_, Col = CurCol_; }
  void SetCursorPos(int Row, int Col) override { CurRow_ = Row, CurCol_ = Col; }
  void GetCursorType(CursorInfo& C) override { C = Cursor_; }
  void SetCursorType(const CursorInfo& C) override { Cursor_ = C; }
  void SetBlink(bool B) override { Blink = B; }
  void GetColorRegs(uint8_t* Dac) override;
  void SetColorRegs(const uint8_t* Dac) override;
  bool CanSetColors() override { return SetsColors; }
  bool ReadKey(KeyPacket& K) override;
  bool PeekKey(KeyPacket& K) override;
  uint16_t ShiftState() override;
  bool ShiftStateLive() override { return LiveShift; }
  int OpenMouse() override;
  void CloseMouse() override { MouseOpen = false; }
  bool ReadMouse(MouseEventInfo& M) override;
  void TrackMouseMoves(bool All) override { MouseMovesTracked = All; }
  void GetPointer(int& Row, int& Col) override { Row = PtrRow_, Col = PtrCol_; }
  void SetPointer(int Row, int Col) override { PtrRow_ = Row, PtrCol_ = Col; }
  void Beep(int Frequency, int DurationMs) override { Beeps.emplace_back(Frequency, DurationMs); }
  void SetTitle(std::string_view Title) override { Titles.emplace_back(Title); }
  void Flush() override {}
  void WaitForInput(int64_t TimeoutMs) override;
  void ShowTerminalScreen(bool Show) override { TerminalScreen.push_back(Show); }
  void CopyToTerminalClipboard(std::string_view Text) override { TerminalClipboard.emplace_back(Text); }

 private:
  template <class T>
  struct Timed {
    int64_t At;
    T Item;
  };
  template <class T>
  static void Insert(std::deque<Timed<T>>& Q, int64_t At, const T& Item);
  void SetSize(int Cols, int Rows);

  VirtualClock Clock_;
  bool Installed_ = false;
  int Cols_ = 0, Rows_ = 0;
  int PendingCols_ = 0, PendingRows_ = 0;
  bool Resized_ = false;
  std::vector<uint8_t> Buf_;
  std::vector<uint8_t> Screen_;
  CursorInfo Cursor_;
  int CurRow_ = 0, CurCol_ = 0;
  int PtrRow_ = 0, PtrCol_ = 0;
  uint8_t Dac_[kDacBytes] = {};
  uint16_t Shift_ = 0;
  int IdlePolls_ = 0;
  std::deque<Timed<KeyPacket>> Keys_;
  std::deque<Timed<uint16_t>> Shifts_;
  std::deque<Timed<MouseEventInfo>> Mice_;
  std::deque<int64_t> Wakes_;
  struct KeyResize {
    int64_t At;
    int Cols, Rows;
  };
  std::deque<KeyResize> KeyResizes_;
};

// The DAC as the standard palette leaves it (the 16 text colours set).
void StandardDac(uint8_t* Dac);

}  // namespace qor::os
