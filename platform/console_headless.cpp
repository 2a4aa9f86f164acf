/*
 * Plays scripted input against a virtual clock and keeps the screen in memory. Keys, shift words
 * and mouse events wait in queues sorted by time, and the read methods hand them out once the
 * clock has reached them. The clock moves when a key poll finds nothing or WaitForInput skips
 * ahead, so no real time passes. Output has two stages: the program writes to Buf_, and ShowBuf
 * copies the named bytes to Screen_, which the text queries read.
 */
#include "platform/console_headless.h"

#include <algorithm>
#include <cstring>

namespace qor::os {

void StandardDac(uint8_t* Dac) {
  std::memset(Dac, 0, kDacBytes);
  // Colours go to the registers the attribute map names, so colour 6 lands in register 20;
  // registers outside the map stay black.
  for (int i = 0; i < 16; ++i) std::memcpy(Dac + 3 * kVgaColorRegisters[i], kStandardColors[i], 3);
}

HeadlessConsole::HeadlessConsole(int Cols, int Rows) {
  SetSize(Cols, Rows);
  StandardDac(Dac_);
}

HeadlessConsole::~HeadlessConsole() {
  // Without this the global pointers would outlive the console and its clock.
  if (Installed_) {
    SetConsole(nullptr);
    SetClock(nullptr);
  }
}

void HeadlessConsole::Install() {
  SetClock(&Clock_);
  SetConsole(this);
  Installed_ = true;
}

// Blanks both buffers to spaces with attribute 0x07 and may move them, so pointers from Buffer()
// no longer hold. The pending size is set as well, or the next GetMode would resize again.
void HeadlessConsole::SetSize(int Cols, int Rows) {
  Cols_ = std::max(Cols, 1);
  Rows_ = std::max(Rows, 1);
  const std::size_t n = static_cast<std::size_t>(Cols_) * static_cast<std::size_t>(Rows_) * 2;
  Buf_.assign(n, 0);
  Screen_.assign(n, 0);
  for (std::size_t i = 0; i < n; i += 2) Buf_[i] = Screen_[i] = ' ', Buf_[i + 1] = Screen_[i + 1] = 0x07;
  PendingCols_ = Cols_;
  PendingRows_ = Rows_;
}

template <class T>
void HeadlessConsole::Insert(std::deque<Timed<T>>& Q, int64_t At, const T& Item) {
  // Goes behind entries of the same time, so simultaneous events keep the order in which they were
  // scripted.
  auto it = std::upper_bound(Q.begin(), Q.end(), At, [](int64_t A, const Timed<T>& E) { return A < E.At; });
  Q.insert(it, Timed<T>{At, Item});
}

void HeadlessConsole::Key(int64_t AtMs, const KeyPacket& K) {
  KeyPacket k = K;
  if (!k.Status) k.Status = kKeyFinal;
  Insert(Keys_, AtMs, k);
}

void HeadlessConsole::Key(int64_t AtMs, PcKey K, uint8_t Mods) { Key(AtMs, MakeKeyPacket(K, Mods)); }

void HeadlessConsole::Shift(int64_t AtMs, uint16_t ShiftWord) { Insert(Shifts_, AtMs, ShiftWord); }

void HeadlessConsole::Mouse(int64_t AtMs, int Col, int Row, uint16_t State) {
  MouseEventInfo m;
  m.State = State;
  m.Col = static_cast<int16_t>(Col);
  m.Row = static_cast<int16_t>(Row);
  Insert(Mice_, AtMs, m);
}

void HeadlessConsole::Wake(int64_t AtMs) { Wakes_.insert(std::upper_bound(Wakes_.begin(), Wakes_.end(), AtMs), AtMs); }

// Just notes the new size; GetMode applies it, so the buffer stays valid until the program asks
// for the mode.
void HeadlessConsole::Resize(int Cols, int Rows) {
  PendingCols_ = Cols;
  PendingRows_ = Rows;
  Resized_ = true;
}

// Kept in call order, not sorted, and ReadKey looks at the first alone, so these should be
// scripted in time order.
void HeadlessConsole::ResizeWithKey(int64_t AtMs, int Cols, int Rows) { KeyResizes_.push_back({AtMs, Cols, Rows}); }

bool HeadlessConsole::TakeResize() {
  const bool r = Resized_;
  Resized_ = false;
  return r;
}

bool HeadlessConsole::GetMode(VideoModeInfo& Mode) {
  if (FailModeRead) return false;
  if (PendingCols_ != Cols_ || PendingRows_ != Rows_) SetSize(PendingCols_, PendingRows_);
  Mode = VideoModeInfo{};
  Mode.Cols = static_cast<uint16_t>(Cols_);
  Mode.Rows = static_cast<uint16_t>(Rows_);
  return true;
}

bool HeadlessConsole::SetMode(const VideoModeInfo& Mode) {
  if (!CanSetMode || Mode.Cols == 0 || Mode.Rows == 0) return false;
  SetSize(Mode.Cols, Mode.Rows);
  return true;
}

void HeadlessConsole::ShowBuf(std::size_t Offset, std::size_t Length) {
  ShownSpans.emplace_back(Offset, Length);
  // Tested before the subtraction below, which would wrap for an offset past the end.
  if (Offset >= Buf_.size()) return;
  Length = std::min(Length, Buf_.size() - Offset);
  std::memcpy(Screen_.data() + Offset, Buf_.data() + Offset, Length);
}

std::string HeadlessConsole::RowText(int Row) const {
  std::string s;
  if (Row < 0 || Row >= Rows_) return s;
  for (int c = 0; c < Cols_; ++c) s.push_back(static_cast<char>(CharAt(c, Row)));
  return s;
}

uint8_t HeadlessConsole::CharAt(int Col, int Row) const {
  if (Col < 0 || Col >= Cols_ || Row < 0 || Row >= Rows_) return 0;
  return Screen_[(static_cast<std::size_t>(Row) * static_cast<std::size_t>(Cols_) + static_cast<std::size_t>(Col)) * 2];
}

uint8_t HeadlessConsole::AttrAt(int Col, int Row) const {
  if (Col < 0 || Col >= Cols_ || Row < 0 || Row >= Rows_) return 0;
  return Screen_[(static_cast<std::size_t>(Row) * static_cast<std::size_t>(Cols_) + static_cast<std::size_t>(Col)) * 2 + 1];
}

void HeadlessConsole::GetColorRegs(uint8_t* Dac) { std::memcpy(Dac, Dac_, kDacBytes); }
void HeadlessConsole::SetColorRegs(const uint8_t* Dac) { std::memcpy(Dac_, Dac, kDacBytes); }

bool HeadlessConsole::ReadKey(KeyPacket& K) {
  if (!Keys_.empty() && Keys_.front().At <= Now()) {
    K = Keys_.front().Item;
    // The scripted time, even when the program reads the key later.
    K.Time = static_cast<uint32_t>(Keys_.front().At);
    // A resize that is due takes effect as this key is read, one for each key.
    if (!KeyResizes_.empty() && KeyResizes_.front().At <= Keys_.front().At) {
      Resize(KeyResizes_.front().Cols, KeyResizes_.front().Rows);
      KeyResizes_.pop_front();
    }
    Keys_.pop_front();
    IdlePolls_ = 0;
    return true;
  }
  // Too many empty polls in a row mean the program waits for input that will not come: the script
  // is done, or the clock does not step by itself. While steps still lead towards scripted input,
  // polling may go on.
  if (++IdlePolls_ > IdlePollLimit && (ScriptDone() || AutoStepMs <= 0)) {
    IdlePolls_ = 0;
    OnExhausted();
  }
  Clock_.Advance(AutoStepMs);
  return false;
}

void HeadlessConsole::WaitForInput(int64_t TimeoutMs) {
  // Runs before the clock and queues are looked at, so input it adds counts for this wait.
  if (OnWait) OnWait();
  ++Waits;
  LastWaitTimeout = TimeoutMs;
  const int64_t now = Now();
  if (Resized_) return;
  int64_t next = -1;  // the first scripted input still to come
  auto consider = [&](int64_t At) { next = next < 0 ? At : std::min(next, At); };
  if (!Keys_.empty()) consider(Keys_.front().At);
  if (!Shifts_.empty()) consider(Shifts_.front().At);
  // Events of a closed mouse are left out, since ReadMouse would not deliver them.
  if (MouseOpen && !Mice_.empty()) consider(Mice_.front().At);
  while (!Wakes_.empty() && Wakes_.front() <= now) Wakes_.pop_front();
  if (!Wakes_.empty()) consider(Wakes_.front());
  if (next >= 0 && next <= now) return;
  int64_t until = next;
  // At 100 with a key due at 250, a timeout of 100 stops at 200, and one of -1 goes on to 250.
  if (TimeoutMs >= 0) until = next < 0 ? now + TimeoutMs : std::min(next, now + TimeoutMs);
  // No scripted input and no time limit: the wait would have no end.
  if (until < 0) {
    OnExhausted();
    return;
  }
  Clock_.Advance(until - now);
}

// Leaves the key queued and, unlike ReadKey, neither counts an idle poll nor moves the clock.
bool HeadlessConsole::PeekKey(KeyPacket& K) {
  if (Keys_.empty() || Keys_.front().At > Now()) return false;
  K = Keys_.front().Item;
  return true;
}

uint16_t HeadlessConsole::ShiftState() {
  // Takes in all the changes that are due; the latest one stays in force.
  while (!Shifts_.empty() && Shifts_.front().At <= Now()) {
    Shift_ = Shifts_.front().Item;
    Shifts_.pop_front();
    IdlePolls_ = 0;
  }
  return Shift_;
}

int HeadlessConsole::OpenMouse() {
  MouseOpen = MouseButtons > 0;
  return MouseButtons;
}

bool HeadlessConsole::ReadMouse(MouseEventInfo& M) {
  if (!MouseOpen || Mice_.empty() || Mice_.front().At > Now()) return false;
  M = Mice_.front().Item;
  M.Time = static_cast<uint32_t>(Mice_.front().At);
  // The pointer follows the events as they are read, not as they fall due.
  PtrRow_ = M.Row;
  PtrCol_ = M.Col;
  Mice_.pop_front();
  IdlePolls_ = 0;
  return true;
}

}  // namespace qor::os
