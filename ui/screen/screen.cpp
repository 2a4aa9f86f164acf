/*
 * Holds the state of the text screen and carries it to the console. InitVideo records the user's
 * cursor and cells before the program draws, and DoneVideo puts them back or, on request, leaves
 * the present screen standing. In between, views write into ScreenBuffer, which is the console's
 * own cell buffer, and UpdateScreen passes on the cursor and, if asked, the whole buffer. Cursor
 * setters only note a wish; the wish is compared with what was last applied, so unchanged values
 * cost no console call. Mode and palette functions translate between the program's numbers and the
 * console's records.
 */
#include "ui/screen/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/runner.h"
#include "ui/screen/seams.h"
#include "ui/screen/videomodes.h"

namespace qor {

// Borrowed from the console, never freed here; ReadScreenMode fetches it again together with the
// sizes, so the two must be refreshed together.
TDrawCell* ScreenBuffer = nullptr;
uint16_t ScreenWidth = 0, ScreenHeight = 0;
// -1 means no mode has been read yet; ReadScreenMode tests for it.
int32_t ScreenMode = -1, PrevScreenMode = -1;
TPoint ScreenSize{-1, -1}, PrevScreenSize{-1, -1};
int32_t AdapterKind = 0;
bool ModeWasSet = false;
bool UserScreenSaved = false;
std::vector<TDrawCell> SavedScreen;
uint16_t SavedScreenWidth = 0;
TUserCursor UserCursor;
int32_t CursorX = 0xFF, CursorY = 0xFF;
uint8_t CursorShape = 0xFF;
uint8_t NormalCursorStart = 6, NormalCursorEnd = 7;
bool CurrentBlink = false;
TScreenPalette VgaPalette = StandardPalette();
bool WindowedSession = false;

namespace {

// What UpdateScreen last sent. These start equal to CursorX, CursorY and CursorShape, so no cursor
// call is made until one of those is set.
int32_t AppliedX = 0xFF, AppliedY = 0xFF;
uint8_t AppliedShape = 0xFF;

constexpr TDrawCell kBlank = 0x0720;

std::size_t ScreenCells() { return static_cast<std::size_t>(ScreenWidth) * ScreenHeight; }

}  // namespace

void ResetScreen() {
  FreeVideoModeLists();
  ScreenBuffer = nullptr;
  ScreenWidth = ScreenHeight = 0;
  ScreenMode = PrevScreenMode = -1;
  ScreenSize = PrevScreenSize = TPoint{-1, -1};
  AdapterKind = 0;
  ModeWasSet = false;
  UserScreenSaved = false;
  SavedScreen.clear();
  SavedScreen.shrink_to_fit();
  SavedScreenWidth = 0;
  UserCursor = TUserCursor{};
  CursorX = CursorY = 0xFF;
  CursorShape = 0xFF;
  NormalCursorStart = 6, NormalCursorEnd = 7;
  CurrentBlink = false;
  VgaPalette = StandardPalette();
  WindowedSession = false;
  ResetCursorCache();
}

void InitScreenUnit() {
  ScreenMode = PrevScreenMode = -1;
  ScreenSize = PrevScreenSize = TPoint{-1, -1};
}

// SaveUserCursor must come before ReadScreenMode, which hides the cursor and takes the normal
// cursor lines from UserCursor. The cells can only be copied after it, since it supplies the
// buffer and the sizes. If UserScreenSaved is already set, neither is taken again, so the
// program's own screen does not replace the user's.
void InitVideo() {
  os::CursorInfo underline;  // lines 14-15 of 16: 90 % to 100 %
  os::Console().SetCursorType(underline);
  DetectAdapter();
  BuildVideoModeList();
  if (!UserScreenSaved) SaveUserCursor();
  ReadScreenMode();
  if (!UserScreenSaved) {
    SavedScreen.assign(ScreenBuffer, ScreenBuffer + ScreenCells());
    SavedScreenWidth = ScreenWidth;
    UserScreenSaved = true;
  }
  SetBlink(CurrentBlink);
}

// Final overrides KeepScreen. When the screen is kept, the saved cells are dropped but
// UserScreenSaved stays set: the next InitVideo saves nothing, and a later DoneVideo finds
// SavedScreen empty and clears the screen instead.
void DoneVideo(bool Final, bool KeepScreen) {
  const bool keep = !Final && KeepScreen;
  if (!keep) {
    if (!SavedScreen.empty()) RestoreUserScreen();
    else ClearScreen();
    os::Console().SetCursorPos(UserCursor.Row, UserCursor.Col);
    SetCursorType(UserCursor.Start, UserCursor.End, UserCursor.Visible != 0);
  }
  UpdateScreen(true);
  SavedScreen.clear();
  SavedScreen.shrink_to_fit();
  if (!keep) UserScreenSaved = false;
  ResetCursorCache();
  if (Final) FreeVideoModeLists();
  UiSeams.Views.ClearShownScreen();
}

// Setting UserScreenSaved makes a following InitVideo keep this capture rather than take its own.
// An empty capture changes nothing; the cursor's shape and visibility are not touched.
void AdoptCapturedUserScreen() {
  os::ScreenCapture c = os::CapturedScreen();
  if (c.Cols < 1 || c.Rows < 1) return;
  SavedScreen = std::move(c.Cells);
  SavedScreenWidth = static_cast<uint16_t>(c.Cols);
  UserScreenSaved = true;
  UserCursor.Row = static_cast<uint16_t>(c.CursorRow);
  UserCursor.Col = static_cast<uint16_t>(c.CursorCol);
}

// Attributes are ignored, so coloured blanks count as nothing shown.
bool SavedScreenShowsSomething() {
  return SavedScreenWidth > 0 && std::any_of(SavedScreen.begin(), SavedScreen.end(), [](TDrawCell C) {
           const auto ch = static_cast<uint8_t>(C);
           return ch != 0 && ch != ' ';
         });
}

void ReadScreenMode() {
  const bool first = ScreenMode == -1;
  PrevScreenMode = ScreenMode;
  PrevScreenSize = ScreenSize;
  os::VideoModeInfo m;
  if (!os::Console().GetMode(m)) {
    // The mode cannot be read: the sizes stay (80 x 25 the first time).
    ScreenMode = smOtherText;
    if (first) ScreenWidth = 80, ScreenHeight = 25;
  } else {
    if (m.Type & os::kVgmtGraphics) {
      ScreenMode = smGraphics;
    } else {
      // The row count has the last word: a colour mode with 50 rows becomes smCO80 + smFont8x8,
      // while one with 30 rows becomes smOtherText, even if it was monochrome.
      ScreenMode = m.ColorBits == 0 ? smMono : (m.Type & os::kVgmtDisableBurst) ? smBW80 : smCO80;
      if (m.Rows == 43 || m.Rows == 50) ScreenMode += smFont8x8;
      else if (m.Rows != 25) ScreenMode = smOtherText;
    }
    ScreenWidth = m.Cols;
    ScreenHeight = m.Rows;
  }
  ScreenSize = {ScreenWidth, ScreenHeight};
  // After the first read the previous mode equals the present one, so no change appears to have
  // happened.
  if (first) {
    PrevScreenMode = ScreenMode;
    PrevScreenSize = ScreenSize;
  }
  ShowMouse();
  ScreenBuffer = reinterpret_cast<TDrawCell*>(os::Console().Buffer());
  NormalCursorStart = UserCursor.Start;
  NormalCursorEnd = UserCursor.End;
  SetCursorType(NormalCursorStart, NormalCursorEnd, false);
  if (NormalCursorStart > 16) NormalCursorStart = 6, NormalCursorEnd = 7;
}

// Console types 0-3 become kinds 1-4, 9 becomes 5 and 10 or more becomes 6; the rest give 0.
// SetVideoMode needs at least kind 3, CanChangePalette at least 4.
void DetectAdapter() {
  const int t = os::Console().AdapterType();
  if (t < 0) AdapterKind = 0;
  else if (t <= 3) AdapterKind = t + 1;
  else if (t <= 8) AdapterKind = 0;
  else if (t == 9) AdapterKind = 5;
  else AdapterKind = 6;
}

void SaveUserCursor() {
  int row = 0, col = 0;
  os::Console().GetCursorPos(row, col);
  os::CursorInfo c;
  os::Console().GetCursorType(c);
  UserCursor.Row = static_cast<uint16_t>(row);
  UserCursor.Col = static_cast<uint16_t>(col);
  UserCursor.Visible = c.Attr != -1;
  UserCursor.Start = static_cast<uint8_t>(c.Start);
  UserCursor.End = static_cast<uint8_t>(c.End);
}

void ClearScreen() {
  std::fill(ScreenBuffer, ScreenBuffer + ScreenCells(), kBlank);
  // ShowBuf counts bytes, two per cell: 80 x 25 cells are 4000 bytes.
  os::Console().ShowBuf(0, ScreenCells() * 2);
  os::Console().SetCursorPos(0, 0);
}

// Fills the buffer only; DoneVideo's UpdateScreen(true) shows it. The cursor is clamped first
// because it indexes the buffer below.
void RestoreUserScreen() {
  if (ScreenWidth == 0 || ScreenHeight == 0) return;
  if (UserCursor.Row >= ScreenHeight) UserCursor.Row = static_cast<uint16_t>(ScreenHeight - 1);
  if (UserCursor.Col >= ScreenWidth) UserCursor.Col = static_cast<uint16_t>(ScreenWidth - 1);
  const std::size_t n = std::min<std::size_t>(ScreenWidth, SavedScreenWidth);
  const std::size_t savedRows = SavedScreenWidth ? SavedScreen.size() / SavedScreenWidth : 0;
  TDrawCell fill = kBlank;
  for (std::size_t r = 0; r < ScreenHeight; ++r) {
    TDrawCell* row = ScreenBuffer + r * ScreenWidth;
    std::size_t from = 0;
    if (r < savedRows) {
      const TDrawCell* saved = SavedScreen.data() + r * SavedScreenWidth;
      std::copy(saved, saved + n, row);
      from = n;
      // With 80 saved columns on a screen of 100, columns 80-99 become spaces in the attribute of
      // the row's last saved cell. Rows below the saved ones reuse the last such fill.
      if (n < ScreenWidth && n > 0) fill = static_cast<TDrawCell>((saved[n - 1] & 0xFF00) | ' ');
    }
    std::fill(row + from, row + ScreenWidth, fill);
  }
  if (UserCursor.End > 16) UserCursor.Start = 6, UserCursor.End = 7;
  TDrawCell& under = ScreenBuffer[static_cast<std::size_t>(UserCursor.Row) * ScreenWidth + UserCursor.Col];
  // Keeps the character under the cursor but gives it attribute 0x07.
  under = static_cast<TDrawCell>((under & 0x00FF) | 0x0700);
}

bool ScreenResized() { return os::Console().TakeResize(); }

int32_t MapVideoMode(int32_t Mode) {
  if (Mode == smBW80 || Mode == smCO80 || Mode == smMono || (Mode & 0xFF) == 0xFF) return Mode;
  return smCO80;
}

// Changes the console's mode only; ScreenBuffer and the sizes stay as they were until
// ReadScreenMode runs. ModeWasSet is cleared first, so the early return also reports that nothing
// was set.
void SetVideoMode(int32_t Mode) {
  ModeWasSet = false;
  BuildVideoModeList();
  if (AdapterKind < 3) return;
  const int32_t mode = MapVideoMode(Mode);
  const int32_t low = mode & 0xFF;
  os::VideoModeInfo m;
  m.Type = mode == smMono ? 0 : (low == 0 || low == 2) ? os::kVgmtOther | os::kVgmtDisableBurst : os::kVgmtOther;
  m.ColorBits = mode == smMono ? 0 : 4;
  m.Cols = (low == 0 || low == 1) ? 40 : 80;
  m.Rows = ((mode >> 8) & 0xFF) == 1 ? (AdapterKind == 3 ? 43 : 50) : 25;
  // A mode of the list is set at the size the list gives it.
  if (low == 0xFF) {
    // If the list lacks the mode, the size worked out above stands.
    if (const TVideoModeRec* r = FindVideoMode(mode)) m.Cols = r->Cols, m.Rows = r->Rows;
  }
  ModeWasSet = os::Console().SetMode(m);
  SetBlink(CurrentBlink);
}

void SetBlink(bool Blink) { os::Console().SetBlink(Blink); }

void SetCursorPos(int32_t X, int32_t Y) {
  CursorX = X;
  CursorY = Y;
}

void GetCursorPos(int32_t& X, int32_t& Y) {
  X = CursorX;
  Y = CursorY;
}

void SetCursorShape(uint8_t Shape) { CursorShape = Shape; }
void SetNormalCursorShape() { CursorShape = 1; }

// Makes the next UpdateScreen send the cursor again, unless the wished values are themselves still
// 0xFF.
void ResetCursorCache() {
  AppliedX = AppliedY = 0xFF;
  AppliedShape = 0xFF;
}

void SetCursorType(uint8_t Start, uint8_t End, bool Visible) {
  os::CursorInfo c;
  if (Start <= 1) c.Start = 0, c.End = 15;
  else c.Start = UserCursor.Start, c.End = UserCursor.End;
  (void)End;  // a larger start line always selects the user's lines
  c.Width = 1;
  c.Attr = 0;
  if (!Visible) c.Attr = -1, c.Start = 0, c.End = 1;
  os::Console().SetCursorType(c);
}

void UpdateScreen(bool ShowAll) {
  if (ShowAll) os::Console().ShowBuf(0, ScreenCells() * 2);
  if (CursorX != AppliedX || CursorY != AppliedY) {
    // The console takes the row first, hence Y before X.
    os::Console().SetCursorPos(CursorY, CursorX);
    AppliedX = CursorX;
    AppliedY = CursorY;
  }
  if (CursorShape != AppliedShape) {
    if (CursorShape == 2) NormalCursorStart = 0, NormalCursorEnd = 7;
    else NormalCursorStart = 6, NormalCursorEnd = 7;
    SetCursorType(NormalCursorStart, NormalCursorEnd, CursorShape != 0);
    AppliedShape = CursorShape;
  }
}

// Stored by component, 16 entries each: colour 3 has its parts at 3, 19 and 35.
TScreenPalette StandardPalette() {
  TScreenPalette p{};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p[static_cast<std::size_t>(16 * c + i)] = os::kStandardColors[i][c];
  return p;
}

// A desktop window does not stop it: whether the terminal shows a changed
// colour is what it answered to the console's question at start.
bool CanChangePalette() { return AdapterKind >= 4 && os::Console().CanSetColors(); }

// The registers are read and written as a whole table, so the others keep their values; register 5
// occupies bytes 15-17.
void SetColorReg(uint8_t Reg, uint8_t R, uint8_t G, uint8_t B) {
  uint8_t dac[os::kDacBytes];
  os::Console().GetColorRegs(dac);
  dac[3 * Reg] = R, dac[3 * Reg + 1] = G, dac[3 * Reg + 2] = B;
  os::Console().SetColorRegs(dac);
}

void GetColorReg(uint8_t Reg, uint8_t& R, uint8_t& G, uint8_t& B) {
  uint8_t dac[os::kDacBytes];
  os::Console().GetColorRegs(dac);
  R = dac[3 * Reg], G = dac[3 * Reg + 1], B = dac[3 * Reg + 2];
}

// P is filled with the standard colours first, so the caller gets a complete palette even where
// the console's cannot be changed.
void GetScreenPalette(TScreenPalette& P) {
  P = StandardPalette();
  if (!CanChangePalette()) return;
  for (int i = 0; i < 16; ++i)
    GetColorReg(ColorRegisterMap[i], P[static_cast<std::size_t>(i)], P[static_cast<std::size_t>(16 + i)],
                P[static_cast<std::size_t>(32 + i)]);
}

// Does nothing, without telling the caller, where colours cannot be changed.
void SetScreenPalette(const TScreenPalette& P) {
  if (!CanChangePalette()) return;
  for (int i = 0; i < 16; ++i)
    SetColorReg(ColorRegisterMap[i], P[static_cast<std::size_t>(i)], P[static_cast<std::size_t>(16 + i)],
                P[static_cast<std::size_t>(32 + i)]);
}

}  // namespace qor
