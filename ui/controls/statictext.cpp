/*
 * Draws a string word-wrapped into the view's rows. Draw fetches it through the virtual GetText,
 * so a subclass can supply another text and keep the wrapping. Text is a heap string that SetText
 * replaces and Done frees.
 */
#include "ui/controls/statictext.h"

#include <string>

#include "core/streams.h"
#include "core/strings.h"

namespace qor {

namespace {
constexpr char kCentre = '\x03';
constexpr std::string_view kStaticTextPalette = "\x06";
}  // namespace

TStaticText::TStaticText(const TRect& Bounds, std::string_view AText) : TView(Bounds) { Text = NewStr(AText); }

TStaticText::TStaticText(LoadTag) : TView(kLoadTag) {}

void TStaticText::Done(bool Free) {
  DisposeStr(Text);
  Text = nullptr;
  TView::Done(Free);
}

void TStaticText::Load(TStream& S) {
  TView::Load(S);
  Text = S.ReadStr();
}

void TStaticText::Store(TStream& S) {
  TView::Store(S);
  S.WriteStr(Text);
}

TPalette TStaticText::GetPalette() { return kStaticTextPalette; }

String TStaticText::GetText() { return PStrValue(Text); }

void TStaticText::SetText(std::string_view AText) {
  if (AText.empty()) return;
  DisposeStr(Text);
  Text = NewStr(AText);
  DrawView();
}

void TStaticText::Draw() {
  const uint8_t color = static_cast<uint8_t>(GetColor(1));
  String d = GetText();
  String t = d;
  if (RawMode) {
    NulToCr(d);
    ReplaceAll(std::string_view("\0\0", 2), " ", t);
  }
  // The scan copy decides where lines break, the display copy is shown;
  // both have the same length. Positions are 0-based here.
  const std::size_t len = d.size();
  const std::size_t width = Size.X > 0 ? static_cast<std::size_t>(Size.X) : 0;
  std::size_t p = 0;
  bool centre = false;
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    // Rows past the end of the text are also blanked and written, which erases what stood there.
    MoveChar(b.Data(), ' ', color, Size.X);
    if (p < len) {
      if (d[p] == kCentre && !RawMode) {
        centre = true;
        ++p;
      }
      const std::size_t i = p;
      std::size_t j;
      // Takes one word per pass, with j at the end of the word before. At width 10, "hello
      // wonderful" stops with p = 15 and j = 5, so the row falls back to "hello". A first word
      // longer than the row has j equal to i and is cut at the width.
      do {
        j = p;
        while (p < len && t[p] == ' ') ++p;
        while (p < len && t[p] != ' ' && t[p] != '\r') ++p;
      } while (!(p >= len || p >= i + width || t[p] == '\r'));
      if (p > i + width) p = j > i ? j : i + width;
      const std::size_t n = p - i;
      // n is at most width after the cut above, so the unsigned difference cannot wrap; 5
      // characters in 10 columns start at column 2.
      const std::size_t x = centre ? (width - n) / 2 : 0;
      MoveBuf(b.Data() + x, d.data() + i, color, static_cast<int>(n));
      while (p < len && t[p] == ' ') ++p;
      if (p < len && t[p] == '\r') {
        centre = false;
        ++p;
        if (p < len && t[p] == '\n') ++p;
      }
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

}  // namespace qor
