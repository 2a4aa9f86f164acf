// The panels' column layouts: the menu of a panel kind's 13 layouts and
// the editor of one (dialog 131).
#include <algorithm>
#include <string>

#include "core/numfmt.h"
#include "core/strings.h"
#include "shell/config/configcodec.h"
#include "shell/setup/setup.h"
#include "shell/setup/setuprecords.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// Turns the layouts into a menu, opens the chosen one as a flat dialog record, and parses the
// answer back into the same layout. Edits go straight into the caller's array. The menu loop sets
// ConfigChanged, not the editor, so any other caller of EditColumnLayout has to set it itself.
// After OK the letters are settled before the widths, because widths are matched to letters by
// place.
constexpr int32_t kLayoutDialog = 131;
constexpr int32_t kLayoutMenuTitleText = 1076;
constexpr uint16_t kLayoutMenuHelp = 48022;
constexpr std::string_view kLayoutHotKeys = "1234567890ABC";
constexpr std::string_view kLetters(kColumnLetters, kColumnLetterCount);

// The Column Defaults width of a column letter.
int32_t DefaultWidth(char Letter) {
  // A letter's place in kLetters is also its index in ColumnDefaults.Width; an unknown letter gets
  // 0.
  const std::size_t n = kLetters.find(Letter);
  return n == std::string_view::npos ? 0 : StrToSize(ColumnDefaults.Width[n].view());
}

TMenu* LayoutMenu(const TColumnLayout (&Layouts)[kLayoutsPerKind], int32_t Default) {
  TMenuItem* items = nullptr;
  // Points at the link to fill next, so the first item needs no special case. If an item is not
  // made, the following one takes its link, and commands still match layouts because they come
  // from i.
  TMenuItem** tail = &items;
  TMenuItem* chosen = nullptr;
  for (int32_t i = 0; i < kLayoutsPerKind; ++i) {
    String text = "~";
    AddChar(text, kLayoutHotKeys[static_cast<std::size_t>(i)]);
    text += "~ ";
    text += Layouts[i].Title.view();
    *tail = NewItem(text.view(), {}, 0, kLayoutItemBase + static_cast<uint32_t>(i), 0, nullptr);
    if (!*tail) continue;
    if (i == Default) chosen = *tail;
    tail = &(*tail)->Next;
  }
  TMenu* menu = NewMenu(items);
  if (chosen) menu->Default = chosen;
  return menu;
}

}  // namespace

void ColumnLayoutMenu(TColumnLayout (&Layouts)[kLayoutsPerKind]) {
  TGroup* desk = Framework.Desktop;
  if (!desk) return;
  int32_t last = 0;
  while (true) {
    TMenu* menu = LayoutMenu(Layouts, last);
    auto* box = new TScrollMenuBox(TRect(0, 0, 8, 22), menu, nullptr, GetString(kLayoutMenuTitleText).view());
    box->Options |= ofCentered;
    box->HelpCtx = kLayoutMenuHelp;
    const uint32_t chosen = desk->ExecView(box);
    // The box goes first, so it never outlives the menu it was built on.
    FreeObject(box);
    DisposeMenu(menu);
    // Command 0xF103 gives index 3; anything outside the 13 commands closes the loop.
    if (chosen < kLayoutItemBase || chosen >= kLayoutItemBase + kLayoutsPerKind) return;
    last = static_cast<int32_t>(chosen - kLayoutItemBase);
    if (EditColumnLayout(Layouts[last])) ConfigChanged = 1;
  }
}

bool EditColumnLayout(TColumnLayout& Layout) {
  TColumnLayoutRec rec;
  rec.Title = Layout.Title;
  rec.Letters = Layout.Letters;
  std::string widths;
  for (std::size_t i = 0; i < Layout.Letters.size() && i < std::size(Layout.Widths); ++i) {
    if (i) widths += ',';
    widths += IntToStr(Layout.Widths[i]).view();
  }
  rec.Widths = widths;
  // A Flags1 of 0xAD splits into 5, 5 and 2.
  rec.Flags1Low = Layout.Flags1 & 0x07;
  rec.Flags1Mid = (Layout.Flags1 >> 3) & 0x07;
  rec.Flags1High = (Layout.Flags1 >> 6) & 0x03;
  rec.Flags2 = Layout.Flags2 & 0x0F;
  rec.Value = Layout.Value;
  if (ExecResourceDialog(kLayoutDialog, &rec) == cmCancel) return false;

  String title = rec.Title;
  for (std::size_t i = 0; i < title.size(); ++i)
    if (title[i] == '|') title[i] = ' ';
  Layout.Title = title.view();

  String letters;
  const String typed = UpStr(rec.Letters.view());
  // Unknown letters are dropped, while repeated ones stay.
  for (char c : typed.view())
    if (kLetters.find(c) != std::string_view::npos) AddChar(letters, c);
  // A layout keeps a column.
  if (letters.empty()) letters = "N";
  Layout.Letters = letters.view().substr(0, 27);
  ParseColumnLayout(Layout);

  std::string text = rec.Widths.str();
  for (char& c : text)
    if (!(c >= '0' && c <= '9') && c != ',') c = ',';
  // The added comma ends the last number too: "12;8" becomes "12,8,". Two separators in a row
  // leave an empty item, which still uses up a place.
  text += ',';
  std::fill(std::begin(Layout.Widths), std::end(Layout.Widths), uint8_t{0});
  std::size_t from = 0;
  for (std::size_t place = 0; place < Layout.Letters.size(); ++place) {
    const std::size_t comma = text.find(',', from);
    const std::string_view item =
        comma == std::string::npos ? std::string_view() : std::string_view(text).substr(from, comma - from);
    // Once the text is used up, every remaining place gets an empty item.
    from = comma == std::string::npos ? text.size() : comma + 1;
    const char letter = Layout.Letters[place];
    const int32_t standard = DefaultWidth(letter);
    int32_t w = StrToSize(item);
    if (w <= 0) w = standard;
    // These two columns can be narrowed but not widened past their default: with a default of 3, a
    // typed 9 becomes 3.
    if ((letter == 'I' || letter == 'Q') && w > standard) w = standard;
    // Widths are bytes: a wider one stays at the widest.
    Layout.Widths[place] = static_cast<uint8_t>(std::clamp(w, 0, 255));
  }

  // The masks keep each field out of its neighbours' bits; 5, 5 and 2 give 0xAD again.
  Layout.Flags1 = static_cast<uint8_t>((rec.Flags1Low & 0x07) | ((rec.Flags1Mid & 0x07) << 3) | ((rec.Flags1High & 0x03) << 6));
  Layout.Flags2 = static_cast<uint8_t>(rec.Flags2 & 0x0F);
  Layout.Value = rec.Value;
  return true;
}

}  // namespace qor
