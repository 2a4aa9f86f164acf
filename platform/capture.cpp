// The user screen: a libvterm screen that every child's output on its
// pseudo-terminal goes through, and the filter that spares it the plain
// text that scrolls away unseen (libvterm scrolls slowly).
#include <vterm.h>

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/internal/capture.h"

namespace qor::os::runimpl {
namespace {

// More held back than this is passed on even where nothing can be dropped
// (text without CR, very long lines).
constexpr std::size_t kMaxHeldBytes = 1 << 20;

// Bytes from 0x80 up count as plain, so UTF-8 text is held back whole. Backspace, ESC and the
// other controls do not, and end a plain run.
bool IsPlain(unsigned char C) { return C >= 0x20 || C == '\r' || C == '\n' || C == '\t'; }

bool IsCancel(unsigned char C) { return C == 0x18 || C == 0x1A; }

// The numbers of a sequence's parameters: false when it holds anything but
// digits and ';' (a private sequence).
bool ReadParams(std::string_view P, long& First, long& Second) {
  // A missing number stays 0: "5;20" gives 5 and 20, ";20" gives 0 and 20, an empty string 0 and
  // 0. The cap at 100000 keeps a long row of digits from overflowing.
  First = Second = 0;
  long* n = &First;
  for (char c : P) {
    if (c == ';') {
      if (n == &Second) return true;
      n = &Second;
    } else if (c >= '0' && c <= '9') {
      *n = std::min(*n * 10 + (c - '0'), 100000L);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

void PlainRunFilter::SetRows(int Rows) {
  // The held text was counted against the old height, so it goes out before the height changes.
  Flush();
  Rows_ = static_cast<std::size_t>(std::max(Rows, 1));
}

// Cuts the bytes into runs: plain ones are held by AddPlain, the rest pass unchanged while Step
// merely follows them. State_ outlives the call, so a sequence split between two writes is still
// recognised.
void PlainRunFilter::Write(std::string_view Bytes) {
  std::size_t i = 0;
  const std::size_t n = Bytes.size();
  while (i < n) {
    std::size_t j = i;
    if (State_ == St::kGround && IsPlain(static_cast<unsigned char>(Bytes[i]))) {
      while (j < n && IsPlain(static_cast<unsigned char>(Bytes[j]))) ++j;
      AddPlain(Bytes.substr(i, j - i));
    } else {
      // The held text came earlier, so it must reach the screen before the control bytes do.
      Flush();
      while (j < n && !(State_ == St::kGround && IsPlain(static_cast<unsigned char>(Bytes[j]))))
        Step(static_cast<unsigned char>(Bytes[j++]));
      Out_(Bytes.substr(i, j - i));
    }
    i = j;
  }
}

// One byte outside plain text, as a terminal's parser takes it: controls
// act inside sequences, CAN and SUB cancel them, ESC starts a new one.
void PlainRunFilter::Step(unsigned char C) {
  switch (State_) {
    case St::kGround:
      if (C == 0x1B) State_ = St::kEsc;
      break;
    case St::kEsc:
      if (C == '[') {
        State_ = St::kCsi;
        Csi_.clear();
      } else if (C == ']' || C == 'P' || C == 'X' || C == '^' || C == '_') {
        State_ = St::kString;
      } else if (C == 'c') {  // full reset
        // A full reset also removes the scroll region and the side margins, so trimming is
        // possible again.
        RegionTop_ = RegionBottom_ = 0;
        Margins_ = false;
        State_ = St::kGround;
      } else if (C >= 0x20 && C <= 0x2F) {
        State_ = St::kEscInter;
      } else if (IsCancel(C) || C >= 0x30) {
        State_ = St::kGround;
      }
      break;
    case St::kEscInter:
      if (C == 0x1B) State_ = St::kEsc;
      else if (IsCancel(C) || (C >= 0x30 && C <= 0x7E)) State_ = St::kGround;
      break;
    case St::kCsi:
      if (C == 0x1B) {
        State_ = St::kEsc;
      } else if (IsCancel(C)) {
        State_ = St::kGround;
      } else if (C >= 0x40 && C <= 0x7E) {
        long a = 0, b = 0;
        // "CSI 5;20r" sets the region to rows 5 to 20 and "CSI r" sets 0 and 0, the whole screen.
        // A private sequence such as "CSI ?1r" fails in ReadParams and leaves the region alone.
        if (C == 'r' && ReadParams(Csi_, a, b)) RegionTop_ = a, RegionBottom_ = b;
        // Without parameters this sequence saves the cursor; with them it sets side margins.
        // Margins_ then stays set until a full reset or Reset.
        if (C == 's' && !Csi_.empty() && ReadParams(Csi_, a, b)) Margins_ = true;
        State_ = St::kGround;
      } else if (C >= 0x20 && Csi_.size() < 32) {
        // Parameters beyond 32 bytes are dropped, so a sequence without an end cannot grow the
        // string.
        Csi_ += static_cast<char>(C);
      }
      break;
    case St::kString:
      if (C == 0x07 || IsCancel(C)) State_ = St::kGround;
      else if (C == 0x1B) State_ = St::kStringEsc;
      break;
    case St::kStringEsc:
      // ESC ends the string. Unless a backslash completes the terminator, the byte already belongs
      // to a new sequence, so it is stepped again from the state after ESC.
      State_ = St::kEsc;
      if (C == '\\') State_ = St::kGround;
      else Step(C);
      break;
  }
}

void PlainRunFilter::AddPlain(std::string_view Text) {
  Plain_.append(Text);
  Lines_ += static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n'));
  // With 25 rows a trim comes at 100 line feeds and leaves about 50, so the text is not searched
  // again for each new line.
  if (Lines_ >= 4 * Rows_) Trim();
  if (Plain_.size() > kMaxHeldBytes) Flush();
}

void PlainRunFilter::Trim() {
  // A region of the whole screen is "CSI r", "CSI 1;0r" or one that names the last row.
  const bool region = RegionTop_ > 1 || (RegionBottom_ != 0 && static_cast<std::size_t>(RegionBottom_) != Rows_);
  // Line feeds then scroll just a part of the screen, and older text outside that part stays
  // visible, so nothing may be dropped.
  if (region || Margins_) {
    Flush();
    return;
  }
  // The line feed with 2 * Rows_ - 1 more after it, and the last CR before it.
  const std::size_t need = 2 * Rows_;
  std::size_t seen = 0, at = std::string::npos;
  for (std::size_t k = Plain_.size(); k-- > 0;)
    if (Plain_[k] == '\n' && ++seen == need) {
      at = k;
      break;
    }
  const std::size_t cr = at == std::string::npos ? at : Plain_.rfind('\r', at);
  // Without a CR the column where the kept text begins is unknown, so nothing can be cut.
  if (cr == std::string::npos) {
    Flush();
    return;
  }
  Plain_.erase(0, cr + 1);
  Cut_ = true;
  Lines_ = static_cast<std::size_t>(std::count(Plain_.begin(), Plain_.end(), '\n'));
}

// Unlike Flush, this drops the held text unsent. Just the output function is carried over; the
// parser state, region and row count start afresh.
void PlainRunFilter::Reset() {
  *this = PlainRunFilter(std::move(Out_));
}

void PlainRunFilter::Flush() {
  if (Plain_.empty()) return;
  // Stands in for the CR that Trim cut off, so that the kept text starts in column 0.
  if (Cut_) Out_("\r");
  Out_(Plain_);
  Plain_.clear();
  Lines_ = 0;
  Cut_ = false;
}

// ---------------------------------------------------------------- the user screen

namespace {

// The PC colour of each ANSI colour number.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Picks the colour with the smallest squared distance; on a tie the lower number wins. (128, 0, 0)
// is nearer to red (170, 0, 0) than to black, giving 4.
uint8_t NearestPcColor(uint8_t R, uint8_t G, uint8_t B) {
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < 16; ++i) {
    // Scales the 6-bit DAC value to 0..255: 0x2A becomes 42 * 255 / 63 = 170.
    const long dr = R - kStandardColors[i][0] * 255 / 63;
    const long dg = G - kStandardColors[i][1] * 255 / 63;
    const long db = B - kStandardColors[i][2] * 255 / 63;
    const long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) best = i, bestD = d;
  }
  return static_cast<uint8_t>(best);
}

// The first 16 indexed colours map by number, keeping the bright bit: ANSI 9 gives 4 | 8 = 12.
// Higher indexes and RGB colours go to the nearest PC colour. C is a copy, so converting it in
// place leaves the cell alone.
uint8_t PcColor(const VTermScreen* Screen, VTermColor C, bool Foreground) {
  if (Foreground && VTERM_COLOR_IS_DEFAULT_FG(&C)) return 7;
  if (!Foreground && VTERM_COLOR_IS_DEFAULT_BG(&C)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&C) && C.indexed.idx < 16)
    return static_cast<uint8_t>(kAnsiToPc[C.indexed.idx & 7] | (C.indexed.idx & 8));
  vterm_screen_convert_color_to_rgb(Screen, &C);
  return NearestPcColor(C.rgb.red, C.rgb.green, C.rgb.blue);
}

}  // namespace

// Exists from the first Begin until Forget; Em_ is null otherwise. Screen belongs to Vt and is
// freed with it.
struct UserScreenTerm::Emulation {
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  int Cols = 0, Rows = 0;
};

UserScreenTerm::UserScreenTerm()
    : Filter_([this](std::string_view B) {
        if (Em_ && !B.empty()) vterm_input_write(Em_->Vt, B.data(), B.size());
      }) {}

UserScreenTerm& UserScreenTerm::Instance() {
  static UserScreenTerm* t = new UserScreenTerm;  // lives while the program runs
  return *t;
}

// The first call makes the emulation; later ones keep its contents, so a child's output follows on
// what the last one left. Replies_ is set last, after Resize has flushed older text.
void UserScreenTerm::Begin(int Cols, int Rows, std::function<void(std::string_view)> Replies) {
  Cols = std::max(Cols, 1);
  Rows = std::max(Rows, 1);
  if (!Em_) {
    Em_ = new Emulation;
    Em_->Vt = vterm_new(Rows, Cols);
    Em_->Cols = Cols;
    Em_->Rows = Rows;
    vterm_set_utf8(Em_->Vt, 1);
    vterm_output_set_callback(
        Em_->Vt,
        [](const char* S, std::size_t Len, void* User) {
          auto* self = static_cast<UserScreenTerm*>(User);
          // Looked up at each reply, so End can silence the answers by clearing Replies_.
          if (self->Replies_) self->Replies_(std::string_view(S, Len));
        },
        this);
    Em_->Screen = vterm_obtain_screen(Em_->Vt);
    vterm_screen_enable_altscreen(Em_->Screen, 1);
    vterm_screen_reset(Em_->Screen, 1);
  }
  Resize(Cols, Rows);
  Replies_ = std::move(Replies);
}

void UserScreenTerm::Write(std::string_view Bytes) { Filter_.Write(Bytes); }

void UserScreenTerm::Resize(int Cols, int Rows) {
  // Flushes the held text into the emulation while it still has its old size.
  Filter_.SetRows(Rows);
  if (!Em_ || (Cols == Em_->Cols && Rows == Em_->Rows) || Cols < 1 || Rows < 1) return;
  vterm_set_size(Em_->Vt, Rows, Cols);
  Em_->Cols = Cols;
  Em_->Rows = Rows;
}

void UserScreenTerm::End() {
  // Flushed while Replies_ is still set. The emulation stays, so Capture works after the child has
  // ended.
  Filter_.Flush();
  Replies_ = nullptr;
}

ScreenCapture UserScreenTerm::Capture() {
  ScreenCapture c;
  if (!Em_) return c;
  // Text still held by the filter belongs to the picture too.
  Filter_.Flush();
  c.Cols = Em_->Cols;
  c.Rows = Em_->Rows;
  c.Cells.resize(static_cast<std::size_t>(c.Cols) * static_cast<std::size_t>(c.Rows));
  for (int r = 0; r < c.Rows; ++r) {
    bool wideRest = false;  // the right half of a double-width character
    for (int col = 0; col < c.Cols; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(Em_->Screen, VTermPos{r, col}, &cell);
      uint8_t fg = PcColor(Em_->Screen, cell.fg, true);
      uint8_t bg = PcColor(Em_->Screen, cell.bg, false);
      // Bold brightens before reverse swaps the colours, so bold reversed default text gets
      // background 15 and foreground 0.
      if (cell.attrs.bold && fg < 8) fg = static_cast<uint8_t>(fg + 8);
      if (cell.attrs.reverse) std::swap(fg, bg);
      const uint32_t ch = cell.chars[0];
      int byte = ' ';
      // Empty cells and the right half of a wide character become blanks, which keeps the columns
      // in place.
      if (!wideRest && ch != 0 && ch != static_cast<uint32_t>(-1)) byte = NearestCp866(ch);
      wideRest = cell.width > 1;
      // The character is the low byte, the attribute the high one: "A" in grey (7) on blue (1)
      // gives 0x1741.
      c.Cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(c.Cols) + static_cast<std::size_t>(col)] =
          static_cast<uint16_t>(static_cast<uint8_t>(byte) | (bg << 4 | fg) << 8);
    }
  }
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(Em_->Vt), &pos);
  c.CursorRow = std::clamp(pos.row, 0, c.Rows - 1);
  c.CursorCol = std::clamp(pos.col, 0, c.Cols - 1);
  return c;
}

void UserScreenTerm::Forget() {
  // Reset rather than Flush, as text for a screen about to be freed is not wanted. Until the next
  // Begin, Capture answers an empty capture.
  Filter_.Reset();
  if (!Em_) return;
  vterm_free(Em_->Vt);
  delete Em_;
  Em_ = nullptr;
}

}  // namespace qor::os::runimpl

namespace qor::os {

ScreenCapture CapturedScreen() { return runimpl::UserScreenTerm::Instance().Capture(); }

void ForgetCapturedScreen() { runimpl::UserScreenTerm::Instance().Forget(); }

}  // namespace qor::os
