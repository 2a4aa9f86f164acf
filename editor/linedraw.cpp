// Box-line drawing (editor/linedraw.h). A step works on the cursor line's
// working copy and on the lines above and below as they are; lines are
// of any length, and nothing is read or written beyond a line's end
// except the padding the cursor cell needs.
#include "editor/linedraw.h"

#include <algorithm>
#include <string>

#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/hooks.h"
#include "ui/screen/drivers.h"
#include "ui/screen/events.h"

namespace qor {

const std::array<TBoxTable, 4> BoxGlyphs = {{
    // single
    {0, 0xB3, 0xC4, 0xC0, 0xB3, 0xB3, 0xDA, 0xC3, 0xC4, 0xD9, 0xC4, 0xC1, 0xBF, 0xB4, 0xC2, 0xC5},
    // vertical single, horizontal double
    {0, 0xB3, 0xCD, 0xD4, 0xB3, 0xB3, 0xD5, 0xC6, 0xCD, 0xBE, 0xCD, 0xCF, 0xB8, 0xB5, 0xD1, 0xD8},
    // vertical double, horizontal single
    {0, 0xBA, 0xC4, 0xD3, 0xBA, 0xBA, 0xD6, 0xC7, 0xC4, 0xBD, 0xC4, 0xD0, 0xB7, 0xB6, 0xD2, 0xD7},
    // double
    {0, 0xBA, 0xCD, 0xC8, 0xBA, 0xBA, 0xC9, 0xCC, 0xCD, 0xBC, 0xCD, 0xCA, 0xBB, 0xB9, 0xCB, 0xCE},
}};

namespace {

// The joining sets, one 256-bit set per side and style: the glyphs with
// that arm in the two tables whose arms on the side's axis have the style.
struct TJoinSets {
  std::array<std::array<bool, 256>, 8> In{};
};

constexpr int SideIndex(uint8_t Side) { return Side == kArmUp ? 0 : Side == kArmRight ? 1 : Side == kArmDown ? 2 : 3; }

const TJoinSets& JoinSets() {
  static const TJoinSets sets = [] {
    TJoinSets s;
    for (int side = 0; side < 4; ++side) {
      const bool horizontal = side == 1 || side == 3;
      for (int style = 0; style < 2; ++style) {
        // Horizontal arms are single in the tables 0 and 2, double in 1
        // and 3; vertical arms single in 0 and 1, double in 2 and 3.
        const int tables[2] = {horizontal ? (style ? 1 : 0) : (style ? 2 : 0),
                               horizontal ? (style ? 3 : 2) : (style ? 3 : 1)};
        for (int t : tables)
          for (int m = 1; m < 16; ++m)
            if (m & (1 << side)) s.In[static_cast<std::size_t>(side * 2 + style)][BoxGlyphs[static_cast<std::size_t>(t)][static_cast<std::size_t>(m)]] = true;
      }
    }
    return s;
  }();
  return sets;
}

bool IsJunction(int Mask) { return Mask == 7 || Mask == 11 || Mask == 13 || Mask == 14 || Mask == 15; }

// The character at column X of S (padded with blanks in thought).
uint8_t At(const std::string& S, int32_t X) {
  return X >= 0 && static_cast<std::size_t>(X) < S.size() ? static_cast<uint8_t>(S[static_cast<std::size_t>(X)]) : ' ';
}

void PadTo(std::string& S, int32_t Width) {
  if (Width > 0 && S.size() < static_cast<std::size_t>(Width)) S.resize(static_cast<std::size_t>(Width), ' ');
}

// Column X of line Y (not the working line) replaced by Ch, with its
// step: only that character changes.
void ReplaceInLine(TEditor& E, int32_t Y, int32_t X, uint8_t Ch) {
  std::string line = E.GetLineText(Y);
  if (static_cast<std::size_t>(X) >= line.size()) return;
  E.AddUndo(kUndoOverwritten, Y, X, TUndoData(line.substr(static_cast<std::size_t>(X), 1)));
  line[static_cast<std::size_t>(X)] = static_cast<char>(Ch);
  E.SetLine(Y, line);
}

// Column X of the working line replaced by Ch, with its step; the line is
// long enough.
void ReplaceInWorkingLine(TEditor& E, int32_t Y, int32_t X, uint8_t Ch) {
  E.AddUndo(kUndoOverwritten, Y, X, TUndoData(E.EditLine.substr(static_cast<std::size_t>(X), 1)));
  E.EditLine[static_cast<std::size_t>(X)] = static_cast<char>(Ch);
}

}  // namespace

bool JoinsTowards(uint8_t Ch, uint8_t Side, bool Double) {
  return JoinSets().In[static_cast<std::size_t>(SideIndex(Side) * 2 + (Double ? 1 : 0))][Ch];
}

bool RemoveArm(uint8_t& Ch, uint8_t Arm) {
  for (const TBoxTable& t : BoxGlyphs) {
    const auto it = std::find(t.begin() + 1, t.end(), Ch);
    if (it == t.end()) continue;
    const int mask = static_cast<int>(it - t.begin());
    if (!IsJunction(mask) || !(mask & Arm)) return false;
    Ch = t[static_cast<std::size_t>(mask & ~Arm)];
    return true;
  }
  return false;
}

void LineDrawStep(TEditor& E, int32_t Dir) {
  if (E.LineDrawMode == 0 || Dir < 0 || Dir > 3 || E.LineCount() == 0) return;
  int32_t x = std::max(E.CurPos.X, 0);
  int32_t y = std::clamp(E.CurPos.Y, 0, std::max(E.LineCount() - 1, 0));
  E.Selecting = 0;
  const uint8_t shift = GetShiftState();
  const bool draw = (shift & (kbLeftShift | kbRightShift)) != 0;
  const bool erase = !draw && (shift & kbCtrlShift) != 0;

  E.SetCurrentLine(y);
  const std::string above = y > 0 ? E.GetLineText(y - 1) : std::string();
  const std::string below = y + 1 < E.LineCount() ? E.GetLineText(y + 1) : std::string();
  const std::string& line = E.EditLine;

  auto horizontal = [&](bool Double) {
    int m = 0;
    if (JoinsTowards(At(line, x + 1), kArmLeft, Double)) m |= kArmRight;
    if (x > 0 && JoinsTowards(At(line, x - 1), kArmRight, Double)) m |= kArmLeft;
    return m;
  };
  auto vertical = [&](bool Double) {
    int m = 0;
    if (JoinsTowards(At(above, x), kArmDown, Double)) m |= kArmUp;
    if (JoinsTowards(At(below, x), kArmUp, Double)) m |= kArmDown;
    return m;
  };

  if ((draw || erase) && Dir != E.DrawDirection) {
    if (draw) {
      const bool dbl = E.LineDrawMode > 1;
      const bool across = Dir == 1 || Dir == 3;
      int v = vertical(dbl), h = horizontal(dbl);
      int table = dbl ? kBoxDouble : kBoxSingle;
      if (across && v == 0) {
        v = vertical(!dbl);
        if (v) table = dbl ? kBoxVSingleHDouble : kBoxVDoubleHSingle;
      } else if (!across && h == 0) {
        h = horizontal(!dbl);
        if (h) table = dbl ? kBoxVDoubleHSingle : kBoxVSingleHDouble;
      }
      int mask = v | h | (1 << Dir);
      if (E.DrawDirection >= 0 && E.DrawDirection <= 3) mask |= 1 << E.DrawDirection;
      PadTo(E.EditLine, x + 1);
      ReplaceInWorkingLine(E, y, x, BoxGlyphs[static_cast<std::size_t>(table)][static_cast<std::size_t>(mask)]);
    } else {
      PadTo(E.EditLine, x + 1);
      uint8_t ch = At(above, x);
      if (y > 0 && RemoveArm(ch, kArmDown)) ReplaceInLine(E, y - 1, x, ch);
      ch = At(below, x);
      if (y + 1 < E.LineCount() && RemoveArm(ch, kArmUp)) ReplaceInLine(E, y + 1, x, ch);
      ch = At(E.EditLine, x - 1);
      if (x > 0 && RemoveArm(ch, kArmRight)) ReplaceInWorkingLine(E, y, x - 1, ch);
      ReplaceInWorkingLine(E, y, x, ' ');
      ch = At(E.EditLine, x + 1);
      if (E.EditLine.size() > static_cast<std::size_t>(x) + 1 && RemoveArm(ch, kArmLeft))
        ReplaceInWorkingLine(E, y, x + 1, ch);
    }
  }

  switch (Dir) {
    case 0:
      y = std::max(y - 1, 0);
      break;
    case 2:
      if (y >= E.LineCount() - 1) {
        // The appended line is a step of its own, so Undo takes the key
        // back whole.
        const int32_t last = E.LineCount() - 1;
        E.AddUndo(kUndoLineToLines, last, 0, TUndoData(E.GetLineText(last), 2));
        E.InsertLine(-1, "");
      }
      y = std::min(y + 1, E.LineCount() - 1);
      break;
    case 1:
      x = std::min(x + 1, kMaxEditColumn - 1);
      break;
    default:
      x = std::max(x - 1, 0);
      break;
  }
  E.CurPos = {x, y};
  E.DrawDirection = draw || erase ? (Dir + 2) % 4 : -1;
  E.SetScrollBars(x, y);
  E.TextChanged = 1;
}

}  // namespace qor
