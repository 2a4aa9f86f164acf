// Inside the platform: the screen emulation that keeps the user screen
// (what the programs the user ran have left on their terminal), and the
// filter that spares it the text that scrolls away unseen. Only platform/
// uses this header, its tests and the benchmarks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runner.h"

namespace qor::os::runimpl {

// Passes a program's output on to a screen emulation, but of a long run of
// plain text (printable bytes, CR, LF and TAB, outside any escape
// sequence) only what can still be seen at its end: when the text after a
// CR holds at least twice as many line feeds as the screen has rows, every
// row it shows at the end was scrolled in after that CR, so everything
// before the CR is dropped and a CR is passed in its place. The end screen
// is the same as with every byte. While a scroll region or side margins
// may be set (from the sequence that sets one to a full reset or the one
// that clears it) nothing is dropped, since a line feed below a region
// does not scroll.
class PlainRunFilter {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit PlainRunFilter(Sink Out) : Out_(std::move(Out)) {}

  // The screen's rows; what is held back is passed on first.
  void SetRows(int Rows);
  void Write(std::string_view Bytes);
  // Passes on what is held back.
  void Flush();
  // Forgets everything, as for a new screen.
  void Reset();

 private:
  enum class St : unsigned char { kGround, kEsc, kEscInter, kCsi, kString, kStringEsc };
  void Step(unsigned char C);
  void AddPlain(std::string_view Text);
  void Trim();

  Sink Out_;
  std::size_t Rows_ = 25;
  St State_ = St::kGround;
  std::string Csi_;       // the parameter and intermediate bytes of the sequence being read
  std::string Plain_;     // plain text held back
  std::size_t Lines_ = 0;  // line feeds in Plain_
  bool Cut_ = false;      // the start of Plain_ was dropped up to a CR
  long RegionTop_ = 0, RegionBottom_ = 0;  // the last scroll region set (0: default)
  bool Margins_ = false;  // side margins may be set
};

// The one screen emulation of the user screen: it lives while the program
// runs and accumulates the output of every program run on a
// pseudo-terminal, as a console would.
class UserScreenTerm {
 public:
  // Makes sure the emulation exists and has the size of the child's
  // terminal. Replies (the emulation's answers to the program's queries)
  // go to Replies, or nowhere when it is empty.
  void Begin(int Cols, int Rows, std::function<void(std::string_view)> Replies);
  void Write(std::string_view Bytes);
  void Resize(int Cols, int Rows);
  // Everything held back is shown; replies go nowhere any more.
  void End();

  ScreenCapture Capture();
  void Forget();
  // The emulation exists (a program ran, or text was written to it).
  bool Exists() const { return Em_ != nullptr; }

  static UserScreenTerm& Instance();

 private:
  UserScreenTerm();
  struct Emulation;
  Emulation* Em_ = nullptr;
  PlainRunFilter Filter_;
  std::function<void(std::string_view)> Replies_;
};

}  // namespace qor::os::runimpl
