// The filter in front of the user screen's emulation: whatever it drops,
// the screen at the end is the one every byte gives, however the output
// comes in pieces.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "platform/internal/capture.h"

namespace qor::os::runimpl {
namespace {

// Sends generated terminal output to two small libvterm screens, one fed directly and one through
// PlainRunFilter, and compares text dumps of both. ExpectSameScreen ties this together: it tells
// the filter the height, cuts the output into pieces, flushes, compares, and answers how many
// bytes got through, from which the second test judges how much was dropped. The screen is only 20
// by 6, so a handful of lines already scrolls it.
constexpr int kCols = 20;
constexpr int kRows = 6;

// Owns one libvterm terminal. Copying is deleted because the destructor frees Vt_, and a copy
// would free it again; Screen_ belongs to Vt_ and goes with it.
class Emulator {
 public:
  Emulator() : Vt_(vterm_new(kRows, kCols)) {
    vterm_set_utf8(Vt_, 1);
    Screen_ = vterm_obtain_screen(Vt_);
    vterm_screen_reset(Screen_, 1);
  }
  ~Emulator() { vterm_free(Vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Write(std::string_view B) {
    if (!B.empty()) vterm_input_write(Vt_, B.data(), B.size());
  }
  // Every cell's character and colours, and the cursor.
  std::string Dump() const {
    std::string s;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(Screen_, VTermPos{r, c}, &cell);
        // An empty cell gives a dot, any other its first code point in decimal, so the letter l
        // gives 108.
        s += cell.chars[0] ? std::to_string(cell.chars[0]) : ".";
        s += VTERM_COLOR_IS_INDEXED(&cell.fg) ? "/" + std::to_string(cell.fg.indexed.idx) + " " : " ";
      }
      s += '\n';
    }
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(Vt_), &pos);
    return s + "cursor " + std::to_string(pos.row) + "," + std::to_string(pos.col);
  }

 private:
  VTerm* Vt_;
  VTermScreen* Screen_ = nullptr;
};

// From is included and To is not, so ranges such as 0 to 100 and 100 to 200 join without a gap or
// a repeat.
std::string Lines(int From, int To, std::string_view End = "\r\n") {
  std::string s;
  for (int i = From; i < To; ++i) s += "line " + std::to_string(i) + std::string(End);
  return s;
}

// The output through the filter in pieces of Piece bytes; answers how many
// bytes reached the emulation.
std::size_t ExpectSameScreen(const std::string& Output, std::size_t Piece, const char* What) {
  Emulator all, filtered;
  all.Write(Output);
  std::size_t passed = 0;
  PlainRunFilter f([&](std::string_view B) {
    passed += B.size();
    filtered.Write(B);
  });
  f.SetRows(kRows);
  for (std::size_t i = 0; i < Output.size(); i += Piece) f.Write(std::string_view(Output).substr(i, Piece));
  // The comparison has to wait for the flush, after which nothing may be left in the filter.
  f.Flush();
  EXPECT_EQ(filtered.Dump(), all.Dump()) << What << ", pieces of " << Piece;
  return passed;
}

TEST(PlainRunFilter, LeavesTheEndScreenAsEveryByteWould) {
  const std::string longLine(53, 'x');
  struct Case {
    const char* What;
    std::string Output;
  } cases[] = {
      {"lines", Lines(0, 500)},
      {"a last line without its end", Lines(0, 300) + "tail"},
      {"line feeds alone keep the column", Lines(0, 300, "\n")},
      {"CR without LF overwrites", Lines(0, 200) + "abcdef\rXY" + Lines(200, 260, "\r") + Lines(260, 300)},
      {"wrapped lines", [&] {
         std::string s;
         // Lengths run from 0 to 52 on 20 columns, so a line takes up to three rows.
         for (int i = 0; i < 200; ++i) s += longLine.substr(0, static_cast<std::size_t>(i % 53)) + "\r\n";
         return s;
       }()},
      {"tabs and UTF-8", [] {
         std::string s;
         for (int i = 0; i < 200; ++i) s += "\t\xd0\x96\xe4\xb8\xad " + std::to_string(i) + "\r\n";
         return s;
       }()},
      {"colours between runs", "\x1b[31m" + Lines(0, 100) + "\x1b[32m" + Lines(100, 200) + "\x1b[0m" + Lines(200, 203)},
      {"old rows below the cursor", "\x1b[2J\x1b[H" + std::string(kRows * kCols, '#') + "\x1b[H" + Lines(0, 4 * kRows)},
      {"a scroll region with the cursor below it",
       "\x1b[1;4r\x1b[6;1H" + longLine + "\r\n" + Lines(0, 100) + "\x1b[1;1H" + Lines(100, 200)},
      {"a region set, then reset", "\x1b[2;4r" + Lines(0, 50) + "\x1b[r\x1b[5;1H" + Lines(50, 400)},
      {"a region of the whole screen", "\x1b[1;6r" + Lines(0, 400)},
      {"side margins", "\x1b[?69h\x1b[3;8s\x1b[1;10H" + longLine + "\r\n" + Lines(0, 100)},
      {"text inside a title", "\x1b]2;" + Lines(0, 100) + "\x07" + Lines(100, 150)},
      {"text inside a device string", "\x1bP" + Lines(0, 100) + "\x1b\\" + Lines(100, 150)},
      {"a full reset in between", "\x1b[2;3r" + Lines(0, 40) + "\x1b" "c" + Lines(40, 400)},
  };
  // Pieces of one byte cut every escape sequence and UTF-8 character apart; the full size gives
  // the filter everything in one call.
  for (const Case& c : cases)
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, c.Output.size()})
      ExpectSameScreen(c.Output, piece, c.What);
}

TEST(PlainRunFilter, SparesTheEmulationWhatScrollsAway) {
  const std::string out = Lines(0, 100000);
  // The lines come to 1188890 bytes, so fewer than 11888 may reach the emulation.
  EXPECT_LT(ExpectSameScreen(out, 4096, "many lines"), out.size() / 100);
  // Not where a region makes line feeds stay below it.
  const std::string region = "\x1b[2;4r" + out;
  EXPECT_EQ(ExpectSameScreen(region, 4096, "a region"), region.size());
}

}  // namespace
}  // namespace qor::os::runimpl
