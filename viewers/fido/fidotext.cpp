/*
 * Splits message text into display lines, draws them coloured by what they contain, and appends
 * them to a file the user names. Text goes through SplitMsgText into the view's line collection;
 * Draw reads that collection row by row, and SavedLines turns it back into plain text. Each split
 * overwrites the shared MsgIdAddress, so a caller has to use the address before another text is
 * split. The temporary-file state is shared too: TakeFidoTempFile decides whether the shown file
 * may be deleted, and EraseFidoTempFile acts on that decision and resets it.
 */
#include "viewers/fido/fidotext.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/osfile.h"
#include "shell/config/config.h"
#include "shell/windows/savedstate.h"
#include "ui/boxes/msgbox.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/views.h"
#include "ui/windows/windows.h"

namespace qor::viewers {

namespace {

constexpr char kFidoPalette[] = {
    '\x70', '\x71', '\x72', '\x73', '\x74', '\x75', '\x75', '\x77', '\x78', '\x79', '\x7A', '\x7B',
    '\x7C', '\x7D', '\x2E', '\x2F', '\x30', '\x31', '\x32', '\x33', '\x34', '\x35', '\x36', '\x37',
    '\x01', '\x75', '\x76', '\x01', '\x01', '\x3D', '\x3E', '\x3F', '\xB2', '\xB3'};
static_assert(sizeof kFidoPalette == 34);

// Both names are expanded first, so a relative and a full path to the same file match. The
// expanded names are then compared exactly, letter case included.
bool SameFile(std::string_view A, std::string_view B) { return LfnFExpand(A).view() == LfnFExpand(B).view(); }

// Drops every carriage return and line feed.
std::string WithoutLineEnds(std::string_view S) {
  std::string r;
  r.reserve(S.size());
  for (char c : S)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

}  // namespace

void TakeFidoTempFile(std::string_view Name) {
  const String pending = PendingTempName;
  // With no pending name the flag becomes false, which also drops a flag left by an earlier file.
  // EraseFidoTempFile then does nothing for a file that was opened directly.
  FidoTempFlag = !pending.empty() && SameFile(pending.view(), Name) && InPrivateSwapDir(pending.view());
  PendingTempName.clear();
  FidoTempName = Name;
}

void EraseFidoTempFile() {
  if (!FidoTempFlag) return;
  EraseFile(FidoTempName.view());
  FidoTempFlag = false;
  PendingTempName.clear();
}

void ResetFidoState() {
  PacketName.clear();
  MsgIdAddress.clear();
  FidoTempFlag = false;
  FidoTempName.clear();
}

// The palette array has no closing NUL, so its length has to be given explicitly.
TPalette FidoWindowPalette() { return std::string_view(kFidoPalette, sizeof kFidoPalette); }

TRect FidoDesktopExtent() { return Framework.Desktop ? Framework.Desktop->GetExtent() : TRect(0, 0, 80, 23); }

TScrollBar* LoweredScrollBar(TWindow& W, int32_t Rows, uint32_t Options) {
  TScrollBar* bar = W.StandardScrollBar(sbVertical | Options);
  TRect r = bar->GetBounds();
  // At least one row of the bar remains: with a top of 1, a bottom of 4 and Rows 5, the new top is
  // min(6, 3) = 3.
  r.A.Y = std::min(r.A.Y + Rows, r.B.Y - 1);
  bar->SetBounds(r);
  return bar;
}

// ---- Text functions ------------------------------------------------------------------

String Spaces(int32_t N) { return String(std::string(static_cast<std::size_t>(std::clamp(N, 0, 255)), ' ')); }

String AlignText(int32_t Mode, int32_t Width, std::string_view S) {
  const int32_t w = std::clamp(Width, 0, 255);
  // After this cut s is never longer than n, so the unsigned subtractions below cannot wrap
  // around.
  std::string s(S.substr(0, static_cast<std::size_t>(w)));
  const auto n = static_cast<std::size_t>(w);
  switch (Mode) {
    case 1: s.insert(0, n - s.size(), ' '); break;
    case 2: s.append(n - s.size(), ' '); break;
    case 3:
      // Blanks go on in pairs, so an odd remainder overshoots by one: "ab" at width 5 grows to 4,
      // then 6 characters, and loses the last blank, giving two blanks before and one behind.
      while (s.size() < n) {
        s.insert(s.begin(), ' ');
        s += ' ';
      }
      if (s.size() > n) s.pop_back();
      break;
    default: break;
  }
  return String(s);
}

String TwoDigits(int64_t N) {
  const std::string s = std::to_string(N);
  return String(s.size() == 1 ? "0" + s : s);
}

String StripChar(char C, std::string_view S) {
  std::string r;
  for (char c : S)
    if (c != C) r += c;
  return String(r);
}

bool InRange(int64_t Hi, int64_t Lo, int64_t X) { return Lo <= X && X <= Hi; }

// ---- Message texts -------------------------------------------------------------------

String MsgIdOf(std::string_view Line) {
  // In "\x01MSGID: 2:5020/1 abcd" the first blank follows the colon, so the trimmed rest starts at
  // the address and the result is "2:5020/1". A line without a blank gives an empty string.
  const std::size_t blank = Line.find(' ');
  const std::string_view s = TrimView(blank == std::string_view::npos ? std::string_view() : Line.substr(blank));
  return String(s.substr(0, std::min(s.find(' '), s.size())));
}

void SplitMsgText(TCollection& Lines, std::string_view Text) {
  MsgIdAddress.clear();
  std::string line;
  const auto store = [&](bool AtLineEnd) {
    const std::string s = WithoutLineEnds(line);
    line.clear();
    // Only a piece that reaches a line end is examined, not one cut for its length. Addresses are
    // appended, so several MSGID lines in one text end up joined.
    if (AtLineEnd && !s.empty() && s[0] == '\x01' && s.find("MSGID") != std::string::npos)
      MsgIdAddress += MsgIdOf(s).view();
    Lines.Insert(NewStr(s));
  };
  std::size_t i = 0;
  for (;; ++i) {
    // A NUL and the end of Text both read as '\0' here, so the last line is stored even when it is
    // empty; an empty Text yields one empty line.
    const char c = i < Text.size() ? Text[i] : '\0';
    if (c == '\0') {
      store(true);
      return;
    }
    if (c == '\r' || c == '\n') store(true);
    // The line end itself counts towards the 78: after a carriage return, 77 more characters
    // trigger the cut, and 77 are stored.
    line += c;
    if (line.size() >= 78) store(false);
  }
}

std::string_view LineAt(TCollection* Lines, int32_t I) {
  if (!Lines || I < 0 || I >= Lines->Count) return {};
  return PStrView(static_cast<PString>(Lines->Items[I]));
}

// ---- The text view -------------------------------------------------------------------

TFidoTextView::TFidoTextView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar, const char* Text,
                             std::size_t Length)
    : TScroller(Bounds, AHScrollBar, AVScrollBar) {
  HelpCtx = hcFidoTextView;
  GrowMode = gfGrowHiX | gfGrowHiY;
  if (Text) SetMsgText(std::string_view(Text, Length));
}

void TFidoTextView::Done(bool Free) {
  FreeAndClear(Lines);
  TScroller::Done(Free);
}

void TFidoTextView::SetMsgText(std::string_view Text) {
  Loaded = 1;
  FreeObject(Lines);
  Lines = new TUnsortedStringCollection(5, 5);
  SplitMsgText(*Lines, Text);
  ApplyLimits();
}

void TFidoTextView::ApplyLimits() { SetLimit(255, Lines ? Lines->Count : 0); }

uint8_t TFidoTextView::LineAttr(std::string_view& Line, uint8_t Normal) {
  const uint8_t bg = Normal & 0xF0;
  const auto colour = [bg](uint16_t Setting) { return static_cast<uint8_t>(bg | (Setting & 0x0F)); };
  uint8_t attr = Normal;
  // Later tests override earlier ones, so a quoted line containing "SEEN-BY" gets the kludge
  // colour. Only the low four bits come from the setting; with Normal 0x71 and a setting of 0x0E
  // the result is 0x7E.
  if (Line.find("AREA") != std::string_view::npos) attr = colour(ViewerDefaults.PKTCArea);
  if (Line.find('>') != std::string_view::npos) attr = colour(ViewerDefaults.PKTCCitate);
  if (Line.find("Origin") != std::string_view::npos) attr = colour(ViewerDefaults.PKTCOrigin);
  if (Line.find("SEEN-BY") != std::string_view::npos) attr = colour(ViewerDefaults.PKTCCluges);
  if (!Line.empty() && Line.front() == '\x01') {
    Line.remove_prefix(1);
    attr = colour(ViewerDefaults.PKTCCluges);
  }
  return attr;
}

void TFidoTextView::Draw() {
  const auto normal = static_cast<uint8_t>(GetColor(1));
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    // The whole row is blanked first, because a short line overwrites only its own length.
    MoveChar(b.Data(), ' ', normal, Size.X);
    const int32_t l = Delta.Y + y;
    if (Lines && l >= 0 && l < Lines->Count) {
      std::string_view s = LineAt(Lines, l);
      s = Delta.X < static_cast<int32_t>(s.size()) ? s.substr(static_cast<std::size_t>(std::max(Delta.X, 0))) : "";
      s = s.substr(0, static_cast<std::size_t>(std::max(Size.X, 0)));
      // The colour is judged after the horizontal cut, so a keyword scrolled out of view no longer
      // colours its line.
      const uint8_t attr = LineAttr(s, normal);
      MoveStr(b.Data(), s, attr);
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

void TFidoTextView::SetState(uint32_t AState, bool Enable) {
  TScroller::SetState(AState, Enable);
  if ((AState & sfExposed) && Enable) ApplyLimits();
}

bool TFidoTextView::Valid(uint32_t) { return Loaded != 0; }

std::string SavedLines(TCollection* Lines) {
  std::string out;
  for (int32_t i = 0; Lines && i < Lines->Count; ++i) {
    const String s = StripChar('\x01', LineAt(Lines, i));
    out += s.empty() ? std::string_view(" ") : s.view();
    out += "\r\n";
  }
  return out;
}

TStream* OpenForAppend(std::string_view Name) {
  if (Name.empty()) return nullptr;
  os::FileHandle h = os::kNoHandle;
  // Any nonzero start value sends an existing file straight to OpenFile. A failed creation ends up
  // there as well.
  int32_t rc = 2;
  // An existing file is only ever appended to; a new one is made as new,
  // so a file that appears meanwhile is not emptied either.
  if (!FileExists(Name)) rc = os::CreateNewFile(Name, h, false);
  if (rc != 0) rc = os::OpenFile(Name, os::kModeOpenWrite, h);
  if (rc != 0) return nullptr;
  auto* s = new TFileStream(h);
  s->Seek(s->GetSize());
  // Freeing also sets s to null, so a stream that could not be positioned at the end is reported
  // as a failure.
  if (s->Status != stOk) FreeAndClear(s);
  return s;
}

void SaveToAskedFile(const std::string& Head, TCollection* Lines) {
  String name;
  if (InputBox(GetString(kFidoSaveTitleText).view(), GetString(kFidoSaveLabelText).view(), name, 255, 0) == 11)
    return;
  TStream* s = OpenForAppend(name.view());
  bool ok = s != nullptr;
  if (s) {
    const std::string body = Head + SavedLines(Lines);
    s->Write(body.data(), body.size());
    // The status has to be read before the stream is freed. An empty name also ends in the error
    // box, since OpenForAppend refuses it.
    ok = s->Status == stOk;
    FreeObject(s);
  }
  if (!ok) MessageBox(GetString(kFidoSaveErrorText).str() + "%s!", {FmtArg(name)}, 0x401);
}

}  // namespace qor::viewers
