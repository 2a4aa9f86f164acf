// Banner text (editor/banner.h).
#include "editor/banner.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/packed.h"
#include "core/seams.h"
#include "core/streams.h"
#include "editor/editor.h"
#include "editor/seams.h"
#include "ui/resources/resources.h"
#include "ui/views/application.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

enum : int32_t {
  kDlgPixelBanner = 165,
  kDlgArtBanner = 173,
  kTxtFontTitle = 1218,
  kTxtFontLabel = 270,
};
constexpr uint32_t cmBrowseFont = 222;
constexpr uint32_t kFontDialogOptions = 17;
constexpr uint8_t kFontHistory = 188;
// Rows, and so bytes, per glyph of the built-in font: 16 x 256 glyphs make the 4096 bytes that
// InsertPixelBanner sets aside for it.
constexpr int32_t kBuiltinHeight = 16;
// A packed font file that claims more than this is no font.
constexpr uint32_t kMaxFontFile = 65536;

// The art font: the glyphs of 32 to 96, then of 123 to 126; six rows of
// letters and two blank rows below.
using TArtGlyph = std::array<std::string_view, 8>;
// Indexes 0 to 64 belong to the characters 32 to 96 and indexes 65 to 68 to 123 to 126; ArtGlyph
// relies on this order. Glyphs differ in width, but the eight rows of one glyph must be equally
// long, padded with spaces, or the letters to its right would be out of line.
constexpr TArtGlyph kArtFont[69] = {
    {"        ", "        ", "        ", "        ", "        ", "        ", "        ", "        "},  // blank
    {"db ", "88 ", "88 ", "YP ", "   ", "db ", "   ", "   "},  // !
    {"db db", "88 88", "YP YP", "     ", "     ", "     ", "     ", "     "},  // "
    {"  d8 d8 ", "d888888b", "  88 88 ", "  88 88 ", "d888888b", "  YP YP ", "        ", "        "},  // #
    {" .d88b. ", "88 88 YP", "`8b88.  ", "  88`8b.", "db 88 8b", "`Y888P' ", "        ", "        "},  // $
    {"db    d8", "YP   d8'", "    d8' ", "   d8'  ", "  d8' db", " d8'  YP", "        ", "        "},  // %
    {" .d88b.  ", " 8P  Y8  ", " `8bd8'  ", ".dPYb. d8", "8P  Y8d8'", "`Y88P'Yb ", "         ", "         "},  // &
    {"d8 ", "88 ", "`' ", "   ", "   ", "   ", "   ", "   "},  // '
    {" d8'", "d8' ", "88  ", "88  ", "Y8. ", " Y8.", "    ", "    "},  // (
    {"`8b ", " `8b", "  88", "  88", " .8P", ".8P ", "    ", "    "},  // )
    {"        ", "`8b d8' ", " `888'  ", "o88888o ", " .888.  ", ".8P Y8. ", "        ", "        "},  // *
    {"       ", "   db  ", "   88  ", "d88888b", "   88  ", "   YP  ", "       ", "       "},  // +
    {"   ", "   ", "   ", "   ", "db ", "d' ", "   ", "   "},  // ,
    {"       ", "       ", "d88888b", "Y88888P", "       ", "       ", "       ", "       "},  // -
    {"   ", "   ", "   ", "   ", "db ", "YP ", "   ", "   "},  // .
    {"     db", "    d8'", "   d8' ", "  d8'  ", " d8'   ", "d8'    ", "       ", "       "},  // /
    {" .d88b. ", ".8P  88.", "88  d'88", "88 d' 88", "`88  d8'", " `Y88P' ", "        ", "        "},  // 0
    {" d88 ", "d888 ", "  88 ", "  88 ", "  88 ", "  YP ", "     ", "     "},  // 1
    {"d8888b.", "YP  `8b", "   odP'", " .d8'  ", "d8'    ", "Y88888P", "       ", "       "},  // 2
    {"d8888b.", "YP  `8b", "  oooY'", "  ~~~b.", "db   8b", "Y8888P'", "       ", "       "},  // 3
    {"   d88 ", "  d'88 ", " d' 88 ", "d88888b", "    88 ", "    YP ", "       ", "       "},  // 4
    {"888888P", "88'    ", "88oooo.", "    `8b", "db   8b", "`8888P'", "       ", "       "},  // 5
    {" .d888b", "88'    ", "88oooo.", "88'  8b", "88.  8b", "`Y888P'", "       ", "       "},  // 6
    {"d88888P", "    d8'", "   d8' ", "  d8'  ", " d8'   ", "d8'    ", "       ", "       "},  // 7
    {".d888b.", "88   8b", "`8ooo8'", ".8~~~8.", "88   8b", "`Y888P'", "       ", "       "},  // 8
    {".d888b.", "88'  8b", "`8ooo88", "    `88", "    .8P", "`Y888P'", "       ", "       "},  // 9
    {"   ", "db ", "YP ", "   ", "db ", "YP ", "   ", "   "},  // :
    {"   ", "db ", "YP ", "   ", "db ", "d' ", "   ", "   "},  // ;
    {"  .d8", " d8' ", "d8'  ", "Y8.  ", " Y8. ", "  `Y8", "     ", "     "},  // <
    {"       ", "d88888b", "Y88888P", "d88888b", "Y88888P", "       ", "       ", "       "},  // =
    {"8b.  ", " `8b ", "  `8b", "  .8P", " .8P ", "8P'  ", "     ", "     "},  // >
    {".d888b.", "YP   88", "    d8'", "   d8' ", "       ", "   db  ", "       ", "       "},  // ?
    {" .d888b.", "d8'   8b", "88 d8b88", "88 Y8P8P", "Y8.     ", " `Y888P'", "        ", "        "},  // @
    {" .d8b. ", "d8' `8b", "88ooo88", "88~~~88", "88   88", "YP   YP", "       ", "       "},  // A
    {"d8888b.", "88  `8b", "88oodP'", "88~~~b.", "88   8b", "Y8888P'", "       ", "       "},  // B
    {" .o88b.", "d8P  Y8", "8P     ", "8b     ", "Y8b  d8", " `Y88P'", "       ", "       "},  // C
    {"d8888b.", "88  `8b", "88   88", "88   88", "88  .8P", "Y8888P'", "       ", "       "},  // D
    {"d88888b", "88'    ", "88ooooo", "88~~~~~", "88.    ", "Y88888P", "       ", "       "},  // E
    {"d88888b", "88'    ", "88ooo  ", "88~~~  ", "88     ", "YP     ", "       ", "       "},  // F
    {" d888b ", "88' Y8b", "88     ", "88  ooo", "88. ~8~", " Y888P ", "       ", "       "},  // G
    {"db   db", "88   88", "88ooo88", "88~~~88", "88   88", "YP   YP", "       ", "       "},  // H
    {"d888888b", "  `88'  ", "   88   ", "   88   ", "  .88.  ", "Y888888P", "        ", "        "},  // I
    {"   d88b", "   `8P'", "    88 ", "    88 ", "db. 88 ", "Y8888P ", "       ", "       "},  // J
    {"db   db", "88 .8P'", "88.8P  ", "88`8b  ", "88 `88.", "YP   YP", "       ", "       "},  // K
    {"db     ", "88     ", "88     ", "88     ", "88booo.", "Y88888P", "       ", "       "},  // L
    {".88b  d88.", "88'YbdP`88", "88  88  88", "88  88  88", "88  88  88", "YP  YP  YP", "          ", "          "},  // M
    {"d8b   db", "888o  88", "88`8o 88", "88 `8o88", "88  `888", "YP   `8P", "        ", "        "},  // N
    {" .d88b. ", ".8P  Y8.", "88    88", "88    88", "`8b  d8'", " `Y88P' ", "        ", "        "},  // O
    {"d8888b.", "88  `8b", "88oodP'", "88~~~  ", "88     ", "YP     ", "       ", "       "},  // P
    {" .d88b. ", ".8P  Y8.", "88    88", "88    88", "`8P  d8'", " `Y88'Y8", "        ", "        "},  // Q
    {"d8888b.", "88  `8b", "88oobY'", "88`8b  ", "88 `88.", "88   YP", "       ", "       "},  // R
    {".d8888.", "88'  YP", "`8bo.  ", "  `Y8b.", "db   8b", "`8888Y'", "       ", "       "},  // S
    {"d888888b", "`~~88~~'", "   88   ", "   88   ", "   88   ", "   YP   ", "        ", "        "},  // T
    {"db    db", "88    88", "88    88", "88    88", "88b  d88", "~Y8888P'", "        ", "        "},  // U
    {"db    db", "88    88", "Y8    8P", "`8b  d8'", " `8bd8' ", "   YP   ", "        ", "        "},  // V
    {"db   d8b   db", "88   888   88", "88   888   88", "Y8   888   8P", "`8b d8'8b d8'", " `8b8' `8d8' ", "             ", "             "},  // W
    {"db    db", "`8b  d8'", " `8bd8' ", " .dPYb. ", ".8P  Y8.", "YP    YP", "        ", "        "},  // X
    {"db    db", "`8b  d8'", " `8bd8' ", "   88   ", "   88   ", "   YP   ", "        ", "        "},  // Y
    {"d88888P", "YP  d8'", "   d8' ", "  d8'  ", " d8' db", "d88888P", "       ", "       "},  // Z
    {"d888", "88  ", "88  ", "88  ", "88  ", "Y888", "    ", "    "},  // [
    {"db     ", "`8b    ", " `8b   ", "  `8b  ", "   `8b ", "    `8b", "       ", "       "},  // backslash
    {"888b", "  88", "  88", "  88", "  88", "888P", "    ", "    "},  // ]
    {"  d8b  ", " d8'8b ", "d8' `8b", "       ", "       ", "       ", "       ", "       "},  // ^
    {"        ", "        ", "        ", "        ", "        ", "Y888888P", "        ", "        "},  // _
    {"d8 ", "`8.", "   ", "   ", "   ", "   ", "   ", "   "},  // `
    {"  d88", " 88  ", "d8'  ", "Y8.  ", " 88  ", "  Y88", "     ", "     "},  // {
    {"db", "88", "88", "88", "88", "YP", "  ", "  "},  // |
    {"88b  ", "  88 ", "  `8b", "  .8P", "  88 ", "88P  ", "     ", "     "},  // }
    {"        ", "        ", ".d8b. d8", "8P `Y8P'", "        ", "        ", "        ", "        "},  // ~

};

// Run by the compiler through the static_assert below. A glyph left out of the table would leave
// empty rows at its end, which the first test catches; the loop catches a row that is too short or
// too long. 13 is the width of the widest glyph, the W, so a wider one needs this limit raised.
constexpr bool ArtFontIsSound() {
  for (const TArtGlyph& g : kArtFont) {
    if (g[0].empty() || g[0].size() > 13) return false;
    for (std::string_view r : g)
      if (r.size() != g[0].size()) return false;
  }
  return true;
}
static_assert(ArtFontIsSound());

int32_t GlyphHeight(int32_t Setting) { return Setting == 0 ? 8 : Setting == 1 ? 14 : 16; }

// The 256 glyphs of the font file Name, Height bytes each, unpacked when
// it is packed; empty when it cannot be read or is too short.
std::vector<uint8_t> ReadFontFile(std::string_view Name, int32_t Height) {
  // One byte per pixel row of a glyph, so a height of 14 needs 3584 bytes.
  const std::size_t need = static_cast<std::size_t>(Height) * 256;
  Local<TBufFileStream> file(Name, stOpenReadShared, 4096);
  if (file.Status != stOk) return {};
  // Zeroed first, so that a file shorter than 12 bytes leaves no random bytes to be taken for a
  // packer's mark. Such a file is not refused here but by the size check further down.
  uint8_t header[12] = {};
  file.Read(header, sizeof header);
  file.Reset();
  file.Seek(0);
  // The first four bytes tell a packed file from a plain one. Without one of these marks the file
  // is taken as bare glyph data from its first byte on.
  const bool packed = std::memcmp(header, "QPCK", 4) == 0 || std::memcmp(header, "KPCK", 4) == 0 ||
                      std::memcmp(header, "PAQ\x1A", 4) == 0;
  uint32_t claimed = 0;
  // Bytes 4 to 7 are read as the unpacked size. They mean something only behind a packer's mark;
  // in a plain font they are pixel rows, so the value is used in the packed branch alone.
  std::memcpy(&claimed, header + 4, 4);  // the host is little-endian
  std::vector<uint8_t> glyphs(need);
  if (packed) {
    // Tested before unpacking, so that a file claiming a huge size is turned down before any work
    // or memory goes into it.
    if (claimed > kMaxFontFile) return {};
    Owned<TMemoryStream> mem(NewMemoryStream());
    // The unpacked size is measured again, since the claimed one may not be what came out. More
    // than is needed is accepted, and only the first 256 glyphs are taken.
    if (!mem || !UnpackStream(file, 0, true, *mem) || mem->Status != stOk || mem->GetSize() < static_cast<int64_t>(need))
      return {};
    mem->Seek(0);
    mem->Read(glyphs.data(), need);
    return mem->Status == stOk ? glyphs : std::vector<uint8_t>();
  }
  // A longer file passes as well, so the size does not show a wrong height: a 4096-byte font of 16
  // rows is also accepted for 14, and its glyphs are then cut in the wrong places. The height set
  // in the dialog has to fit the file.
  if (file.GetSize() < static_cast<int64_t>(need)) return {};
  file.Read(glyphs.data(), need);
  return file.Status == stOk ? glyphs : std::vector<uint8_t>();
}

// Takes Lines over from the caller, who must not use or free it afterwards. A list without lines
// is freed here and leaves the text as it is; any other is handed on to the editor.
void InsertLines(TEditor& E, TStreamList* Lines) {
  if (!Lines) return;
  if (Lines->Count == 0) {
    FreeObject(Lines);
    return;
  }
  E.InsertBlock(Lines, true, true);
}

}  // namespace

void TBannerDialog::HandleEvent(TEvent& E) {
  // The base class goes first; the test below then looks at what it left in E, so an event it has
  // cleared is not handled again.
  TDialog::HandleEvent(E);
  if (E.What != evCommand || E.Message.Command != cmBrowseFont) return;
  // Marks the command as dealt with, so that no other view acts on it.
  ClearEvent(E);
  const String name = CoreSeams.Ui.ExecFileDialog("*.*", LangText(kTxtFontTitle).view(), LangText(kTxtFontLabel).view(),
                                                   kFontDialogOptions, kFontHistory);
  // An empty name means the file dialog was cancelled; the fields stay as they are.
  if (name.empty()) return;
  // The whole record is fetched, changed in one field and put back, so text typed into the dialog
  // but not yet confirmed survives the choice of a font. BannerSettings itself is not touched
  // here; it changes when the dialog is closed.
  TBannerSettings data;
  GetData(&data);
  data.BannerFont = name.view();
  SetData(&data);
}

// Font must hold 256 x Height bytes, as any character code may occur in Text. Text row r takes the
// pixel rows 2r and 2r + 1: for 'A' (65) at height 16, row 3 uses the bytes 1046 and 1047. The new
// list belongs to the caller. An empty Text still gives Height / 2 rows, each of them empty.
TStreamList* PixelBannerLines(std::string_view Text, const uint8_t* Font, int32_t Height) {
  TStreamList* out = NewStreamList();
  for (int32_t r = 0; r < Height / 2; ++r) {
    std::string row;
    row.reserve(Text.size() * 8);
    // Unsigned, because a plain char above 127 could be negative and index in front of the font.
    for (unsigned char c : Text) {
      const uint8_t upper = Font[c * Height + 2 * r], lower = Font[c * Height + 2 * r + 1];
      for (int x = 0; x < 8; ++x) {
        // Bit 7 is the leftmost pixel, hence 7 - x.
        const bool u = (upper >> (7 - x)) & 1, l = (lower >> (7 - x)) & 1;
        // The half blocks of code page 437: DB is the full cell, DF its upper half, DC its lower
        // half. With upper 0xC0 and lower 0x60 the first three cells are DF, DB and DC, the other
        // five blank.
        row += u && l ? '\xDB' : u ? '\xDF' : l ? '\xDC' : ' ';
      }
    }
    out->InsertStr(row, -1);
  }
  return out;
}

// Letters are raised first: 'a' becomes 'A' (65) and takes index 33. That closes the gap from 97
// to 122, so the two ranges below cover all that the table holds: '{' (123) takes index 65 and '~'
// (126) index 68. Codes from 127 up end at the blank glyph, as wide as a space.
std::array<std::string_view, 8> ArtGlyph(uint8_t Ch) {
  if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<uint8_t>(Ch - 'a' + 'A');
  if (Ch >= 32 && Ch <= 96) return kArtFont[Ch - 32];
  if (Ch >= 123 && Ch <= 126) return kArtFont[65 + Ch - 123];
  return kArtFont[0];
}

// The list is built row by row, so each pass goes through the whole text once. One blank column
// follows each glyph, the last one too: "Hi" gives rows of 7 + 1 + 8 + 1 = 17 characters. The new
// list belongs to the caller.
TStreamList* ArtBannerLines(std::string_view Text) {
  TStreamList* out = NewStreamList();
  for (std::size_t r = 0; r < 8; ++r) {
    std::string row;
    for (unsigned char c : Text) {
      row += ArtGlyph(c)[r];
      row += ' ';
    }
    out->InsertStr(row, -1);
  }
  return out;
}

void InsertPixelBanner(TEditor& E) {
  // The dialog is asked for under TDialog's type number but with TBannerDialog's loader, so that
  // the object made has the HandleEvent that knows the browse button.
  TBaseObject* loaded = LoadResourceObjectAs(kDlgPixelBanner, TDialog::TypeNumber, &LoadNew<TBannerDialog>);
  auto* dialog = dynamic_cast<TBannerDialog*>(loaded);
  // An object of another type is of no use here and is freed, since nobody else holds it.
  if (!dialog) {
    FreeObject(loaded);
    return;
  }
  TGroup* host = Framework.Desktop ? Framework.Desktop : Framework.Application;
  // BannerSettings both fills the dialog and receives its fields, which is why the last text and
  // font are offered again next time.
  if (ExecDialogOn(host, dialog, &BannerSettings, nullptr) != kCmOK || BannerSettings.BannerText.empty()) return;
  std::vector<uint8_t> font;
  int32_t height = kBuiltinHeight;
  if (BannerSettings.BannerFont.empty()) {
    // The built-in screen font; without it there is nothing to draw with.
    if (!EditorSeams.CopyBuiltinFont) return;
    // The hook writes into memory it is given, so all 4096 bytes have to be there before the call.
    // BannerHeight plays no part in this branch; height keeps its 16.
    font.resize(static_cast<std::size_t>(kBuiltinHeight) * 256);
    EditorSeams.CopyBuiltinFont(kBuiltinHeight, font.data());
  } else {
    // The same height must go to the reader and to PixelBannerLines, as it sets both the bytes
    // read and the distance between glyphs.
    height = GlyphHeight(BannerSettings.BannerHeight);
    font = ReadFontFile(BannerSettings.BannerFont.view(), height);
    if (font.empty()) return;
  }
  InsertLines(E, PixelBannerLines(BannerSettings.BannerText.view(), font.data(), height));
}

void InsertArtBanner(TEditor& E) {
  // A local record, unlike BannerSettings: the art banner's dialog starts with an empty text each
  // time.
  TArtBannerRec text;
  if (ExecResourceDialog(kDlgArtBanner, &text) != kCmOK || text.empty()) return;
  InsertLines(E, ArtBannerLines(text.view()));
}

// Any command other than 17064 gives the art banner, so only the two banner commands may be sent
// here.
void RunBannerCommand(TEditor& E, uint32_t Command, TEvent&) {
  if (Command == 17064)
    InsertPixelBanner(E);
  else
    InsertArtBanner(E);
}

}  // namespace qor
