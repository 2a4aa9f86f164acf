// Banner text: a line typed in a dialog drawn in large letters and
// inserted at the cursor as the block, either from a bitmap screen font
// (two pixel rows per text row, in half blocks) or from the built-in art
// font of ordinary characters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

class TEditor;
class TStreamList;

#pragma pack(push, 1)
// Dialog 165's record, kept from one use to the next: the text, a font
// file (empty: the built-in 8 x 16 screen font) and its glyph height (0: 8
// rows, 1: 14, anything else 16).
struct TBannerSettings {
  ShortStr<250> BannerText;
  ShortStr<250> BannerFont;
  int32_t BannerHeight = 2;
};
#pragma pack(pop)
static_assert(sizeof(TBannerSettings) == 506);
inline TBannerSettings BannerSettings;
// Dialog 173's record: the text of the art banner.
using TArtBannerRec = String;

// Dialog 165: its browse button (222) picks the font file.
class TBannerDialog : public TDialog {
 public:
  using TDialog::TDialog;
  void HandleEvent(TEvent& E) override;
};

// The rows of Text drawn with Font (256 glyphs of Height bytes): Height / 2
// rows of 8 cells per character.
TStreamList* PixelBannerLines(std::string_view Text, const uint8_t* Font, int32_t Height);
// The 8 rows of Text in the art font.
TStreamList* ArtBannerLines(std::string_view Text);
// The art font's glyph of Ch (32 to 96, 123 to 126; lower-case letters are
// their capitals, anything else the blank): 8 rows of one width.
std::array<std::string_view, 8> ArtGlyph(uint8_t Ch);

// Commands 17064 (the pixel banner) and 17101 (the art banner).
void InsertPixelBanner(TEditor& E);
void InsertArtBanner(TEditor& E);
void RunBannerCommand(TEditor& E, uint32_t Command, TEvent& Event);

}  // namespace qor
