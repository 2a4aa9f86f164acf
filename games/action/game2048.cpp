/*
 * Runs a sliding-tile game in a dialog: a move pushes the tiles to one side, equal neighbours
 * merge into their sum, and a new 2 appears. The board owns the rules, the undo levels and the
 * best lists. Buttons arrive as commands and arrows as keys, and both end in MoveTiles, which
 * calls AddTile after a real change; AddTile calls GameOver once no move is left. The side panel
 * reads mode, score and best entry from the board, so the two hold pointers to each other. Mode
 * and border come from GamesData, and the mode has to be set before NewGame takes its margins.
 */
#include "games/action/game2048.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/random.h"
#include "core/streams.h"
#include "games/common/fame.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "ui/controls/buttons.h"
#include "ui/resources/resources.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/windows/windows.h"

namespace qor {

// Set by Start and cleared by Done; Open2048 uses it to tell whether a game is already open.
T2048Board* Board2048 = nullptr;

namespace {

constexpr uint16_t hc2048 = 50038;
constexpr std::string_view kScoreFile = "qor.tfe";
constexpr std::string_view kAnonymous = "Anonymous";

enum : uint32_t {
  cm2048New = 11043,
  cm2048Options = 11044,
  cm2048Fame = 11046,
  cm2048Undo = 11047,
  cm2048End = 11202,
  cm2048Up = 12124,
  cm2048Left = 12125,
  cm2048Right = 12126,
  cm2048Down = 12127,
};

enum : int32_t { kEndText = 163, kUndoText = 383 };

// The scroll bars' arrows: up, left, right, down.
constexpr char kArrows[4] = {'\x1E', '\x11', '\x10', '\x1F'};

// By mode: a tile's cell with the gap after it, and the board's margins.
struct TModeLook {
  int32_t Width, Height;
  uint8_t MarginX, MarginY;
};
// Indexed by mode. The first row gives cells of 13 by 6, so a tile fills 12 by 5 and leaves one
// column and one row as gap. Each margin must be at least 1: the border's first line is drawn at
// margin - 1, and Draw takes margins that add up to 0 as a board not yet started.
constexpr TModeLook kLooks[T2048Board::kModes] = {{13, 6, 4, 2}, {10, 4, 4, 3}, {9, 4, 1, 1}, {7, 3, 3, 2}, {6, 2, 3, 4}};

constexpr uint8_t kEmptyAttr = 0x07;

}  // namespace

// High four bits are the background, low four the text colour. Tiles start at 2 and only double,
// so the default serves values from 131072 up.
uint8_t TileAttr(int32_t Value) {
  switch (Value) {
    case 0: return kEmptyAttr;
    case 2: return 0x3F;
    case 4: return 0x1F;
    case 8: return 0x2F;
    case 16: return 0x4F;
    case 32: return 0x5F;
    case 64: return 0x6F;
    case 128: return 0x7F;
    case 256: return 0x8F;
    case 512: return 0x9F;
    case 1024: return 0xA0;
    case 2048: return 0xB0;
    case 4096: return 0xCF;
    case 8192: return 0xD0;
    case 16384: return 0xE0;
    case 32768: return 0xF0;
    case 65536: return 0x5A;
    default: return 0x51;
  }
}

// ---------------------------------------------------------------- the window

T2048Window::T2048Window() : TDialog(TRect(1, 1, 71, 24), "2048") {
  HelpCtx = hc2048;
  Options |= ofCentered;
  auto* board = new T2048Board(TRect(1, 1, 47, 22));
  // The panel reaches down to row 15 while the buttons begin at row 10. They are inserted after it
  // so that they lie on top; the panel writes text only in its first eight rows.
  auto* panel = new T2048ScoreView(TRect(48, 1, 69, 16));
  board->Panel = panel;
  panel->Board = board;
  Insert(board);
  Insert(panel);
  Insert(NewTextButton(TRect(48, 10, 58, 12), kGameNewText, cm2048New));
  Insert(NewTextButton(TRect(58, 10, 68, 12), kGameSetupText, cm2048Options));
  Insert(NewTextButton(TRect(48, 12, 58, 14), kGameFameText, cm2048Fame));
  Insert(NewTextButton(TRect(58, 12, 68, 14), kUndoText, cm2048Undo));
  Insert(NewTextButton(TRect(48, 14, 68, 16), kEndText, cm2048End));
  Insert(new TButton(TRect(53, 16, 64, 18), KeyButtonTitle(kArrows[0], 2), cm2048Up, 0));
  Insert(new TButton(TRect(48, 18, 58, 20), KeyButtonTitle(kArrows[1], 2), cm2048Left, 0));
  Insert(new TButton(TRect(58, 18, 68, 20), KeyButtonTitle(kArrows[2], 2), cm2048Right, 0));
  Insert(new TButton(TRect(53, 20, 64, 22), KeyButtonTitle(kArrows[3], 2), cm2048Down, 0));
  // Selected after all inserts, so that the board and not a button has the focus at the start.
  board->Select();
}

// Creates no board, panel or buttons, unlike the default constructor: they come back from the
// stream.
T2048Window::T2048Window(LoadTag) : TDialog(kLoadTag) {}

// ---------------------------------------------------------------- the board

T2048Entry T2048Board::DefaultEntry(uint8_t AMode) {
  T2048Entry e;
  e.Name = kAnonymous;
  e.Mode = AMode;
  return e;
}

T2048Board::T2048Board(const TRect& Bounds) : TView(Bounds) {
  // With ofPreProcess the board sees keys before the focused view does, so the arrows still move
  // tiles while a button has the focus.
  Options |= ofSelectable | ofFramed | ofPreProcess;
  EventMask = 0xFFFF;
  Start();
}

T2048Board::T2048Board(LoadTag) : TView(kLoadTag) {}

void T2048Board::Load(TStream& S) {
  TView::Load(S);
  // Nothing of the game is stored: the board read back starts as a new
  // one, from the settings and the score file.
  if (S.Status == stOk) Start();
}

// Shared by the normal constructor and Load. The tables get their defaults before the score file
// is read, because ReadScoreFile leaves them untouched when it finds nothing usable.
void T2048Board::Start() {
  Randomize();
  Mode = static_cast<uint8_t>(std::clamp<int32_t>(GamesData.Mode2048, 0, kModes - 1));
  Border = GamesData.Border2048 ? 1 : 0;
  for (uint8_t m = 0; m < kModes; ++m) Tables[m].fill(DefaultEntry(m));
  ReadScoreFile();
  Board2048 = this;
  NewGame();
}

void T2048Board::Done(bool Free) {
  // Only the registered board clears the pointer; another board being disposed of must not
  // unregister it.
  if (Board2048 == this) Board2048 = nullptr;
  Panel = nullptr;
  TView::Done(Free);
}

void T2048Board::ReadScoreFile() {
  // Read into a local copy, so that Tables keeps its defaults unless the whole file was loaded.
  // The file is the plain memory image of all the tables, so a change to the entry's layout or to
  // the counts also changes the file format.
  std::array<TTable, kModes> read;
  static_assert(sizeof read == 3600);
  const TFameLoad result = ReadFameFile(kScoreFile, read.data(), sizeof read);
  if (result == TFameLoad::Damaged) ReportDamagedFame(kScoreFile);
  if (result != TFameLoad::Loaded) return;
  for (TTable& t : read)
    for (T2048Entry& e : t) CutFameName(e.Name);
  // From the first entry at which any table holds a mode above 4, every
  // table's entries are reset; the file is written again only with the
  // next entry.
  int32_t first = kEntries;
  // For example, if entry 7 of just one table has a bad mode, first becomes 7: entries 0 to 6
  // survive in every table, and 7 onwards are reset in all of them.
  for (int32_t n = 0; n < kEntries && first == kEntries; ++n)
    for (const TTable& t : read)
      if (t[static_cast<std::size_t>(n)].Mode >= kModes) first = n;
  for (uint8_t m = 0; m < kModes; ++m)
    for (int32_t n = first; n < kEntries; ++n) read[m][static_cast<std::size_t>(n)] = DefaultEntry(m);
  Tables = read;
  if (first < kEntries) ReportDamagedFame(kScoreFile);
}

// The margins must be set before anything is drawn: with both at 0, Draw would call NewGame again
// without end. Setting UndoCount to 0 is enough to retire the old undo grids, which are not read
// while it is 0. Clearing Entered lets the new game enter the hall of fame.
void T2048Board::NewGame() {
  MarginX = kLooks[Mode].MarginX;
  MarginY = kLooks[Mode].MarginY;
  Score = 0;
  UndoCount = 0;
  Grid = TGrid{};
  AddTile();
  DrawView();
  DrawPanel();
  Entered = 0;
}

void T2048Board::DrawPanel() {
  if (Panel) Panel->DrawView();
}

// Puts a 2 on a random empty cell, then checks whether the game can go on. The check has to follow
// the placing, since the new tile may fill the last gap and block the board.
void T2048Board::AddTile() {
  Randomize();
  const int32_t n = Side();
  bool room = false;
  for (int32_t x = 1; x <= n; ++x)
    for (int32_t y = 1; y <= n; ++y) room = room || Grid[x][y] == 0;
  // Draws cells until an empty one is hit. The scan for room before it guarantees that the loop
  // ends; on a full board it is skipped.
  while (room) {
    const int32_t x = Random(n) + 1, y = Random(n) + 1;
    if (Grid[x][y] != 0) continue;
    Grid[x][y] = 2;
    break;
  }
  if (!CanMove()) {
    DrawView();
    GameOver();
  }
}

bool T2048Board::CanMove() const {
  const int32_t n = Side();
  for (int32_t x = 1; x <= n; ++x)
    for (int32_t y = 1; y <= n; ++y) {
      // Looking right and down is enough, because each pair of neighbours is met from its left or
      // upper cell. An empty cell always counts as a move.
      const int32_t v = Grid[x][y];
      if (v == 0 || (x < n && Grid[x + 1][y] == v) || (y < n && Grid[x][y + 1] == v)) return true;
    }
  return false;
}

// One of DX and DY is -1 or 1 and the other 0. Each line is compacted, merged and compacted again.
// The undo state is pushed before the grid changes and put back if nothing moved.
void T2048Board::MoveTiles(int32_t DX, int32_t DY) {
  const TGrid before = Grid, undo1 = Undo1, undo2 = Undo2;
  const int32_t score1 = Score1, score2 = Score2, count = UndoCount;
  Undo2 = Undo1;
  Undo1 = Grid;
  Score2 = Score1;
  Score1 = Score;
  UndoCount = std::min(UndoCount + 1, 2);
  const int32_t n = Side();
  std::vector<int32_t*> line(static_cast<std::size_t>(n));
  // Moves zeros to the back and keeps the order of the tiles. With n = 4 three passes suffice: 0 0
  // 2 0 becomes 0 2 0 0, then 2 0 0 0.
  const auto compact = [&] {
    for (int32_t pass = 1; pass < n; ++pass)
      for (int32_t k = 0; k + 1 < n; ++k)
        if (*line[k] == 0) std::swap(*line[k], *line[k + 1]);
  };
  for (int32_t i = 1; i <= n; ++i) {
    // The line from its forward end backwards.
    for (int32_t k = 0; k < n; ++k) {
      // With n = 4, a move left or up visits cells 1, 2, 3, 4, and a move right or down 4, 3, 2,
      // 1. The line holds pointers into Grid, so the steps below work on the grid itself and are
      // the same for all four directions.
      const int32_t along = DX + DY < 0 ? k + 1 : n - k;
      line[static_cast<std::size_t>(k)] = DX != 0 ? &Grid[along][i] : &Grid[i][along];
    }
    compact();
    // Merging starts at the forward end, and the zero left behind keeps a merged tile from merging
    // twice in one move: 2 2 4 becomes 4 0 4 and then 4 4 0, not 8.
    for (int32_t k = 0; k + 1 < n; ++k)
      if (*line[k] != 0 && *line[k] == *line[k + 1]) {
        *line[k] *= 2;
        *line[k + 1] = 0;
        // The score counts merges, not the sum of the tiles: 2 2 2 2 becomes 4 4 and adds 2.
        ++Score;
      }
    compact();
  }
  // A move that changes nothing brings no new tile. It cannot have merged anything either, so
  // Score needs no restoring.
  if (Grid != before) {
    AddTile();
  } else {
    // Nothing moved: no undo level is used.
    Undo1 = undo1;
    Undo2 = undo2;
    Score1 = score1;
    Score2 = score2;
    UndoCount = count;
  }
  DrawView();
  DrawPanel();
}

// Goes back one move, at most two in a row. Undo2 keeps its old content, but UndoCount stops it
// from being used twice. Only the panel is redrawn here; HandleEvent redraws the board. Entered is
// left alone, so undoing after an entry does not allow a second one for the same game.
void T2048Board::Undo() {
  if (UndoCount <= 0) return;
  Grid = Undo1;
  Undo1 = Undo2;
  Score = Score1;
  Score1 = Score2;
  --UndoCount;
  DrawPanel();
}

// Reached from AddTile when no move is left, or at any time by the End command. The grid stays as
// it is and no new game is started.
void T2048Board::GameOver() {
  ShowMessageBox(LangText(kGameOverText).view(), {Score}, kInformationOK);
  TTable& t = Tables[Mode];
  const std::size_t place = FamePlace(t.data(), kShownEntries, [&](const T2048Entry& E) { return E.Score < Score; });
  // Entered allows one entry per game, which matters because the player can undo or play on after
  // the game was ended.
  if (place >= static_cast<std::size_t>(kShownEntries) || Entered) return;
  TFameNameRec rec;
  rec.Name = kAnonymous;
  // Cancelling leaves Entered at 0, so ending the same game again asks for the name once more.
  if (ExecResourceDialog(kFameNameDialog, &rec) != cmOK) return;
  FameMakeRoom(t.data(), kShownEntries, place);
  T2048Entry& e = t[place];
  e.Name = rec.Name.view().substr(0, kFameNameWidth);
  e.Score = Score;
  e.Mode = Mode;
  Entered = 1;
  // Writes the tables of all modes, not just the current one, as ReadScoreFile expects them
  // together.
  WriteFameFile(kScoreFile, Tables.data(), sizeof Tables);
  DrawPanel();
  ShowHallOfFame(static_cast<int32_t>(place) + 1);
}

// Highlight is the place counted from 1; 0 marks no line. The list shown is that of the current
// mode.
void T2048Board::ShowHallOfFame(int32_t Highlight) {
  TDialog* d = NewFameDialog(k2048FameDialog);
  if (!d) return;
  const TTable& t = Tables[Mode];
  for (int32_t i = 0; i < kShownEntries; ++i) {
    const T2048Entry& e = t[static_cast<std::size_t>(i)];
    const std::string line =
        FameNameColumn(e.Name.view(), i + 1 == Highlight).str() + " " + DotsLeft(std::to_string(e.Score), 10).str();
    AddFameLine(d, i, line);
  }
  ExecDialogWithData(d, nullptr);
}

void T2048Board::OptionsDialog() {
  // The board's current values go into the settings first, so that the dialog opens with what is
  // being played.
  GamesData.Mode2048 = Mode;
  GamesData.Border2048 = Border;
  T2048OptionsRec rec;
  rec.Mode = GamesData.Mode2048;
  rec.Border = GamesData.Border2048;
  if (ExecResourceDialog(k2048OptionsDialog, &rec) != cmOK) return;
  // The record is packed: its numbers are read by value.
  const int32_t mode = rec.Mode;
  GamesData.Mode2048 = static_cast<uint16_t>(std::clamp(mode, 0, kModes - 1));
  GamesData.Border2048 = rec.Border & 1;
  const uint8_t was = Mode;
  Mode = static_cast<uint8_t>(GamesData.Mode2048);
  Border = GamesData.Border2048;
  // Another mode changes the side and the margins, so the running game cannot be kept. A change of
  // the border alone leaves it running.
  if (Mode != was) NewGame();
  HelpCtx = hc2048;
  if (Owner) Owner->DrawView();
  ConfigChanged = 1;
}

void T2048Board::Update() {
  const int64_t now = StepTime();
  if (now > Stamp + Interval) Stamp = now;
}

// Builds the whole picture in a canvas and writes it row by row at the end, so tiles, numbers and
// border can overwrite each other in any order. A cell holds the character in its low byte and the
// attribute in its high byte.
void T2048Board::Draw() {
  // A board read back without its settings starts its game here.
  if (MarginX + MarginY == 0) NewGame();
  const TModeLook& look = kLooks[std::min<int32_t>(Mode, kModes - 1)];
  const int32_t n = Side();
  const auto blank = static_cast<TDrawCell>(' ' | (GetColor(1) << 8));
  std::vector<std::vector<TDrawCell>> canvas(static_cast<std::size_t>(std::max(Size.Y, 0)),
                                             std::vector<TDrawCell>(static_cast<std::size_t>(std::max(Size.X, 0)), blank));
  // Clips to the view, so the drawing code below need not check its coordinates.
  const auto put = [&](int32_t X, int32_t Y, uint8_t C, uint8_t A) {
    if (X >= 0 && Y >= 0 && X < Size.X && Y < Size.Y)
      canvas[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)] = static_cast<TDrawCell>(C | (A << 8));
  };
  const int32_t tileW = look.Width - 1, tileH = look.Height - 1;
  // The row of the number within the tile, near its middle: 2 for cells 6 high, 1 for 4, and 0 for
  // 3 or 2.
  const int32_t textRow = look.Height >= 5 ? 2 : look.Height == 4 ? 1 : 0;
  for (int32_t x = 1; x <= n; ++x)
    for (int32_t y = 1; y <= n; ++y) {
      // In mode 0 the second column starts at 4 + 13 = 17 and covers 17 to 28; column 29 is the
      // gap.
      const int32_t left = MarginX + (x - 1) * look.Width, top = MarginY + (y - 1) * look.Height;
      const int32_t v = Grid[x][y];
      // Empty cells are filled with a pattern only without the border, as otherwise the lines
      // already show where they are.
      const uint8_t attr = TileAttr(v), fill = v == 0 && !Border ? 0xB0 : ' ';
      for (int32_t r = 0; r < tileH; ++r)
        for (int32_t c = 0; c < tileW; ++c) put(left + c, top + r, fill, attr);
      if (v == 0) continue;
      const std::string text = std::to_string(v);
      // Centres the number: "128" in a tile 12 wide starts at offset (12 - 3) / 2 = 4.
      const int32_t from = std::max<int32_t>((tileW - static_cast<int32_t>(text.size())) / 2, 0);
      for (int32_t c = 0; c < static_cast<int32_t>(text.size()) && from + c < tileW; ++c)
        put(left + from + c, top + textRow, static_cast<uint8_t>(text[static_cast<std::size_t>(c)]), attr);
    }
  if (Border) {
    // The gap before cell K + 1. In mode 0, gapX(0) is 3 and gapX(2) is 29, just right of the
    // second column of tiles.
    const auto gapX = [&](int32_t K) { return MarginX + K * look.Width - 1; };
    const auto gapY = [&](int32_t K) { return MarginY + K * look.Height - 1; };
    for (int32_t k = 0; k <= n; ++k) {
      for (int32_t x = gapX(0); x <= gapX(n); ++x) put(x, gapY(k), 0xC4, kEmptyAttr);
      for (int32_t y = gapY(0); y <= gapY(n); ++y) put(gapX(k), y, 0xB3, kEmptyAttr);
    }
    // The crossings come after the lines, since they replace the line characters at these points.
    for (int32_t i = 0; i <= n; ++i)
      for (int32_t j = 0; j <= n; ++j) {
        // Corners, tees and crosses: ┌ ┬ ┐ / ├ ┼ ┤ / └ ┴ ┘.
        static constexpr uint8_t kJoins[3][3] = {{0xDA, 0xC2, 0xBF}, {0xC3, 0xC5, 0xB4}, {0xC0, 0xC1, 0xD9}};
        const int32_t col = i == 0 ? 0 : i == n ? 2 : 1, row = j == 0 ? 0 : j == n ? 2 : 1;
        put(gapX(i), gapY(j), kJoins[row][col], kEmptyAttr);
      }
  }
  for (int32_t y = 0; y < Size.Y; ++y) WriteLine(0, y, Size.X, 1, canvas[static_cast<std::size_t>(y)].data());
  // The panel has no other notice of a changed mode or score, so it is redrawn along with the
  // board.
  DrawPanel();
}

void T2048Board::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What == evCommand) {
    if (AnswerTitle(E, "2048")) {
      ClearEvent(E);
      return;
    }
    switch (E.Message.Command) {
      case cm2048New: NewGame(); break;
      case cm2048Options: OptionsDialog(); break;
      case cm2048Fame: ShowHallOfFame(0); break;
      case cm2048Undo: Undo(); break;
      case cm2048End: GameOver(); break;
      case cm2048Up: MoveTiles(0, -1); break;
      case cm2048Down: MoveTiles(0, 1); break;
      case cm2048Left: MoveTiles(-1, 0); break;
      case cm2048Right: MoveTiles(1, 0); break;
      // Foreign commands are left uncleared so that other views can still handle them.
      default: return;
    }
    // Undo and a changed border rely on this redraw; the moves have already drawn themselves.
    DrawView();
    ClearEvent(E);
    return;
  }
  if (E.What != evKeyDown) return;
  const uint32_t key = E.Key.KeyCode;
  if (key == os::kbEsc) {
    // The event is cleared before closing and the method returns at once, so the board is not used
    // after its window has closed.
    ClearEvent(E);
    CloseWindowOf(this);
    return;
  }
  if (key == os::kbBack) {
    Undo();
  } else if (key == os::kbLeft || key == os::kbShiftLeft) {
    MoveTiles(-1, 0);
  } else if (key == os::kbRight || key == os::kbShiftRight) {
    MoveTiles(1, 0);
  } else if (key == os::kbUp || key == os::kbShiftUp) {
    MoveTiles(0, -1);
  } else if (key == os::kbDown || key == os::kbShiftDown) {
    MoveTiles(0, 1);
  } else {
    PassToCommandLine(E);
    return;
  }
  DrawView();
  ClearEvent(E);
}

// ---------------------------------------------------------------- the side panel

T2048ScoreView::T2048ScoreView(const TRect& Bounds) : TView(Bounds) {}

T2048ScoreView::T2048ScoreView(LoadTag) : TView(kLoadTag) {}

void T2048ScoreView::Load(TStream& S) {
  TView::Load(S);
  // The pointer to a sibling view is valid only once the whole window has been read, so it must
  // not be followed here; Awaken does that. The order of reading has to match Store.
  GetPeerViewPtr(S, Board);
}

void T2048ScoreView::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, Board);
}

// Restores the board's pointer to the panel, which is not stored. Without it a window read back
// would not update its score.
void T2048ScoreView::Awaken() {
  if (Board) Board->Panel = this;
}

TPalette T2048ScoreView::GetPalette() { return TPalette(std::string_view("\x07\x08", 2)); }

void T2048ScoreView::Draw() {
  // A pair of colours: the low byte for normal text, the high byte for text between tildes, such
  // as the score.
  const uint16_t own = GetColor(0x0201);
  // The best entry's box in the window's colours 0x11 and 0x12.
  const uint16_t best = Owner ? Owner->GetColor(0x1211) : own;
  // Row 3 stays empty as the gap between the two boxes. Without a board, rows 1, 5 and 6 stay
  // empty too and come out blank.
  std::string rows[8];
  uint16_t colors[8] = {own, own, own, own, best, best, best, best};
  rows[0] = PanelTop(LangText(kGameStatusText).view(), Size.X);
  rows[2] = PanelBottom(Size.X);
  rows[4] = PanelTop(LangText(kGameBestText).view(), Size.X);
  rows[7] = PanelBottom(Size.X);
  if (Board) {
    const T2048Entry& first = Board->Tables[std::min<int32_t>(Board->Mode, T2048Board::kModes - 1)][0];
    rows[1] = PanelRow(std::string(LangText(kGameScoreText).view()) + "~" + std::to_string(Board->Score) + "~", Size.X);
    rows[5] = PanelRow(std::string(LangText(kGameLeaderText).view()) + ShownFameName(first.Name.view()), Size.X);
    rows[6] = PanelRow(std::string(LangText(kGameBestScoreText).view()) + std::to_string(first.Score), Size.X);
  }
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(own), Size.X);
    if (y < 8 && !rows[y].empty()) MoveCStr(b.Data(), rows[y], colors[y]);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the slot

TView* Open2048() { return SelectOpenGame(Board2048) ? nullptr : new T2048Window; }

void Register2048Types() {
  // Static, because the records must outlive this call: the stream code looks them up later.
  static TStreamRec window = WindowStreamRec<T2048Window>();
  static TStreamRec board = StreamRec<T2048Board>();
  static TStreamRec panel = StreamRec<T2048ScoreView>();
  RegisterType(window);
  RegisterType(board);
  RegisterType(panel);
}

}  // namespace qor
