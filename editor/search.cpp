// The editor's search and replace: RunSearch walks the lines from the
// cursor in the search direction, searches each line's range as a buffer
// (plainly, in every Cyrillic code page at once, or by regular expression),
// tests whole words, and stops at the first match or replaces it and goes
// on. A status box shows the progress of a long run and lets the user stop
// it; the run holds the editor's window busy and the watch check off, so
// nothing closes or reloads the editor under it.
#include "editor/search.h"

#include <algorithm>
#include <cstring>

#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/langtext.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "core/search.h"
#include "core/strings.h"
#include "core/timers.h"
#include "editor/editor.h"
#include "shell/config/config.h"
#include "ui/boxes/msgbox.h"
#include "ui/boxes/statusbox.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/callbackview.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/operations.h"

namespace qor {
namespace {

constexpr uint32_t kMatchAsBlockBit = 30;  // Options: a found text becomes the block
constexpr uint32_t kStayAfterRunBit = 5;   // OptionsE: the cursor stays where a run left it
constexpr int32_t kProgressMs = 10;
constexpr int32_t kRedrawMs = 5;
constexpr int32_t kBarWidth = 30;
constexpr int32_t kNoColumn = 2147483646;

int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }

// The watch check held off while the run lasts.
struct TWatchHold {
  TWatchHold() { EnterWatchCheck(); }
  ~TWatchHold() { LeaveWatchCheck(); }
  TWatchHold(const TWatchHold&) = delete;
  TWatchHold& operator=(const TWatchHold&) = delete;
};

// The status box of a long run: not shown until the first progress.
class TSearchBox {
 public:
  TSearchBox() {
    Box_ = new TStatusBox(TRect(1, 1, 30, 9), false);
    Box_->Title = LangText(kTxtSearchTitle);
  }
  ~TSearchBox() {
    Hide();
    FreeObject(Box_);
  }
  TSearchBox(const TSearchBox&) = delete;
  TSearchBox& operator=(const TSearchBox&) = delete;

  void Show() {
    if (Box_->Owner || !Framework.Desktop) return;
    Framework.Desktop->Insert(Box_);
  }
  void Hide() {
    if (Box_->Owner) Box_->Owner->Delete(Box_);
  }
  bool Shown() const { return Box_->Owner != nullptr; }
  // The bar and the percentage of Part against Total; the box appears.
  void Progress(int64_t Part, int64_t Total) {
    Show();
    if (!Shown()) return;
    Box_->SetLine(1, ProgressBarStr(Total, Part, kBarWidth).view());
    const int64_t pct = Total > 0 ? std::clamp<int64_t>(Part * 100 / Total, 0, 100) : 100;
    Box_->SetLine(2, (std::to_string(pct) + "%"));
  }
  // A key that asks to stop, confirmed: true when the run is to end.
  bool Break() {
    if (!Shown()) return false;
    uint8_t cancelled = 0;
    CheckBreakHidden(Box_, cancelled, nullptr);
    if (!cancelled) return false;
    UserAbort = false;
    Hide();
    const bool stop = ShowMessageBox(LangText(kTxtStopSearch).view(), {}, 0x10403) == kCmOK;
    if (!stop) Show();
    return stop;
  }

 private:
  TStatusBox* Box_ = nullptr;
};

bool IsSeparator(char C) { return WordDelimiters.Has(static_cast<uint8_t>(C)); }

// The converter shows the stored bytes as they are.
bool ShowsStored(const TEditor& E) {
  const TXlatTable* c = E.Converter;
  return !c || !(c->Loaded || c->CodePage == kCpWin || c->CodePage == kCpKoi);
}

class TSearchRun {
 public:
  explicit TSearchRun(TEditor& AE) : E(AE), S(SearchSettings) {}

  bool Run();

 private:
  TEditor& E;
  TSearchSettings& S;
  TPoint BS, BE, Cursor, Delta;
  bool InBlock = false, Ask = false, Progress = false, Backward = false;
  bool NothingYet = true, Found = false;
  int32_t Count = 0;
  TPoint P;
  std::string Copy;  // a line in display form when the store's differs

  // Read in place where the store holds the line in one piece, until the
  // next line is read.
  std::string_view Line(int32_t Y) {
    if (ShowsStored(E)) {
      if (Y == E.EditLineIndex || !E.Lines) return *E.LinePtr(Y);
      return E.Lines->ItemView(Y);
    }
    Copy = E.GetLineText(Y);
    return Copy;
  }
  void NextLine() {
    if (Backward)
      P = {kNoColumn, P.Y - 1};
    else
      P = {0, P.Y + 1};
  }
  void RestoreBlock() {
    E.BlockStart = BS;
    E.BlockEnd = BE;
  }
  void DrawNow() {
    E.SaveDrawLock();
    E.DrawView();
    if (E.HScrollBar) E.HScrollBar->DrawView();
    if (E.VScrollBar) E.VScrollBar->DrawView();
    E.RestoreDrawLock();
  }
  void Place(int32_t M, int32_t Y, int32_t MatchLen);
  uint32_t AskReplace(int32_t Y);
};

void TSearchRun::Place(int32_t M, int32_t Y, int32_t MatchLen) {
  const int32_t h = E.Size.Y, w = E.Size.X;
  if (Y >= E.Delta.Y + h)
    E.Delta.Y = std::max(Y - h / 2, 0);
  else if (Y < E.Delta.Y)
    E.Delta.Y = std::max(Y - 5, 0);
  const int32_t end = P.X + (Backward ? MatchLen : 0);
  if (end < w - 5)
    E.Delta.X = 0;
  else if (end - E.Delta.X > w - 10)
    E.Delta.X = std::max(P.X - w / 2, 0);
  else if (M < E.Delta.X)
    E.Delta.X = std::max(M - 5, 0);
}

uint32_t TSearchRun::AskReplace(int32_t Y) {
  const String text = LangText(kTxtReplaceThis);
  TGroup* desk = Framework.Desktop;
  if (!desk || !Framework.Application)
    return static_cast<uint32_t>(ShowMessageBox(text.view(), {}, kReplaceQuestionOptions));
  TPoint row{0, Y - E.Delta.Y}, global, local;
  E.MakeGlobal(row, global);
  desk->MakeLocal(global, local);
  return MessageBoxRect(ReplaceQuestionBounds(desk->Size, local.Y), text.view(), {}, kReplaceQuestionOptions);
}

bool TSearchRun::Run() {
  E.FoundShown = 0;
  if ((S.SearchOptions & kSearchRegExp) && !S.SearchRegExp) {
    S.SearchRegExp = NewRegExp(S.FindText.view(), (S.SearchOptions & kSearchCase) != 0);
    if (RegExpFailed(S.SearchRegExp)) return false;
  }
  TOperationGuard guard{E.Owner};
  guard.MarkBusy(&E);
  TWatchHold hold;
  E.FoundShown = 1;
  E.Selecting = 0;
  E.CursorMoved = 0;
  BS = E.BlockStart, BE = E.BlockEnd, Cursor = E.CurPos, Delta = E.Delta;
  E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
  TSearchBox box;
  TEventTimer progressTimer, redrawTimer;
  NewTimer(progressTimer, kProgressMs);

  const uint32_t opts = S.SearchOptions;
  InBlock = S.SearchScope == kSearchInBlock && E.BlockVisible && E.IsBlockMarked();
  Ask = S.ReplaceMode && (opts & kSearchAsk);
  Progress = S.ReplaceMode && (opts & kSearchProgress);
  if (Progress) NewTimer(redrawTimer, kRedrawMs);
  Backward = (S.SearchDirection & kSearchBackward) != 0;
  const bool caseSensitive = (opts & kSearchCase) != 0, regex = (opts & kSearchRegExp) != 0;
  const bool anyCp = (opts & kSearchAnyCodePage) != 0, words = (opts & kSearchWords) != 0;
  TRegExp* re = regex ? S.SearchRegExp : nullptr;
  // The pattern is prepared once for every line.
  const TPreparedSearch finder(S.FindText.view(), caseSensitive, anyCp, regex, re);
  P = E.CurPos;
  bool stopped = false;
  uint32_t lines = 0;

  while (Backward ? P.Y >= 0 : P.Y < E.LineCount()) {
    if ((++lines & 63) == 0 && TimerExpired(progressTimer)) {
      box.Progress(P.Y, E.LineCount());
      if (box.Break()) break;
      NewTimer(progressTimer, kProgressMs);
    }
    if (S.MatchText != S.FindText.view()) S.MatchText = S.FindText.str();
    std::string_view l = Line(P.Y);
    if (!S.LineFilter.empty() && l.find(S.LineFilter.view()) == std::string_view::npos) l = {};
    const int32_t len = Len(l);
    int32_t from, to;
    if (Backward) {
      P.X = std::min(P.X, len);
      from = 1, to = P.X;
    } else {
      from = P.X + 1, to = len;
    }
    if (P == S.LastMatch && (P.X == 0 || (!Backward && P.X >= len))) {
      NextLine();
      continue;
    }
    if (InBlock) {
      RestoreBlock();
      if (Backward ? P.Y > BE.Y : P.Y < BS.Y) {
        P = Backward ? TPoint{kNoColumn, BE.Y} : TPoint{0, BS.Y};
        continue;
      }
      if (Backward ? P.Y < BS.Y : P.Y > BE.Y) break;
      if (P.Y == BS.Y || E.ColumnBlocks) from = std::max(from, BS.X + 1);
      if (P.Y == BE.Y || E.ColumnBlocks) to = std::min(to, BE.X);
    }
    to = std::min(to, len);
    if (re) {
      re->ExecOptions = 0;
      if (from != 1) re->ExecOptions |= kReNotBol;
      if (to != len) re->ExecOptions |= kReNotEol;
    }
    int32_t at = 0;
    const int32_t n = from <= len ? to - from + 1 : 0;
    const char* buf = n > 0 ? l.data() + (from - 1) : l.data();
    if (n > 0) at = finder.Find(S.MatchText, buf, n, Backward);
    if (at == 0) {
      NextLine();
      continue;
    }
    const int32_t m = from - 1 + at - 1;  // 0-based column of the match
    const int32_t matchLen = Len(S.MatchText);
    if (words) {
      const bool before = m == 0 || IsSeparator(l[static_cast<std::size_t>(m - 1)]);
      const bool after = m + matchLen >= len || IsSeparator(l[static_cast<std::size_t>(m + matchLen)]);
      if (!before || !after) {
        P.X = Backward ? m : m + 1;
        if (Backward && P.X == 0) NextLine();
        continue;
      }
    }
    const int32_t y = P.Y;
    NothingYet = false;
    Found = true;
    P = Backward ? TPoint{m, y} : TPoint{m + matchLen, y};
    E.CurPos = P;
    E.SetScrollBars(P.X, P.Y);
    if (Progress && TimerExpired(redrawTimer)) {
      DrawNow();
      NewTimer(redrawTimer, kRedrawMs);
    }
    Place(m, y, matchLen);
    if (!S.ReplaceMode) {
      if (((EditorDefaults.Options >> kMatchAsBlockBit) & 1) && !InBlock) {
        E.BlockStart = {m, y};
        E.BlockEnd = {m + matchLen, y};
        E.BlockVisible = 1;
      } else {
        RestoreBlock();
      }
      E.LastCursor.X = -1;
      stopped = true;
      break;
    }
    uint32_t answer = kCmYes;
    if (Ask) {
      box.Hide();
      DrawNow();
      answer = AskReplace(y);
      box.Show();
      if (answer == kCmOK) {
        answer = kCmYes;
        S.ReplaceAll = 1;
        Ask = false;
      }
    } else {
      ++Count;
    }
    if (answer == kCmCancel) {
      RestoreBlock();
      stopped = true;
      break;
    }
    if (answer == kCmYes) {
      // The regular expression's template is filled from the range it
      // matched in, whole.
      const std::string r =
          re ? re->ReplaceLong(std::string_view(buf, static_cast<std::size_t>(n)), S.ReplaceText.view())
             : S.ReplaceText.str();
      std::string text(l);
      E.AddUndo(kUndoTextReplaced, y, m, TUndoData(text.substr(static_cast<std::size_t>(m), static_cast<std::size_t>(matchLen)), Len(r)));
      text.replace(static_cast<std::size_t>(m), static_cast<std::size_t>(matchLen), r);
      TrimRightAnsiVar(text);
      E.SetLine(y, text);
      if (!Backward) E.CurPos.X -= matchLen - Len(r);
      if (!S.ReplaceAll || Ask) {
        E.FoundShown = 1;
        E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
      }
      P = E.CurPos;
    }
    if (!S.ReplaceAll) {
      RestoreBlock();
      stopped = true;
      break;
    }
    if (matchLen == 0) {
      // An empty match: the next search starts a character further on, so
      // a pattern that matches nothing comes to an end.
      if (Backward) {
        if (P.X > 0)
          --P.X;
        else
          NextLine();
      } else if (P.X < Len(Line(P.Y))) {
        ++P.X;
      } else {
        NextLine();
      }
    }
  }

  if (!stopped) {
    if (NothingYet) {
      box.Hide();
      ShowMessageBox(LangText(kTxtNotFound).view(), {}, kErrorOK);
    } else {
      RestoreBlock();
    }
    E.CursorMoved = 1;
    if (Count >= 1) {
      box.Hide();
      const FmtArg count[] = {Count};
      CoreSeams.Ui.MessageBox(LangText(kTxtReplacedCount).view(), std::span<const FmtArg>(count), kInformationOK);
      E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
    }
    if (!((EditorDefaults.OptionsE >> kStayAfterRunBit) & 1) && !Progress) {
      E.CurPos = Cursor;
      E.Delta = Delta;
      E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
    }
  }
  S.LastMatch = P;
  E.FoundShown = Found ? 1 : 0;
  DrawNow();
  E.FoundShown = 0;
  box.Hide();
  E.ClearDrawPending();
  return Found;
}

template <class T>
void Put(uint8_t*& At, const T& V) {
  std::memcpy(At, &V, sizeof V);
  At += sizeof V;
}
template <class T>
void Take(const uint8_t*& At, T& V) {
  std::memcpy(&V, At, sizeof V);
  At += sizeof V;
}

}  // namespace

bool RunSearch(TEditor& E) { return TSearchRun(E).Run(); }

TRect ReplaceQuestionBounds(TPoint Desk, int32_t MatchRow) {
  const int32_t half = Desk.Y / 2;
  const int32_t x = std::max((Desk.X - kReplaceBoxWidth) / 2, 0);
  const int32_t y = MatchRow < half ? half + std::max((Desk.Y - half - kReplaceBoxHeight) / 2, 0)
                                    : std::max((half - kReplaceBoxHeight) / 2, 0);
  return TRect(x, y, x + kReplaceBoxWidth, y + kReplaceBoxHeight);
}

void StoreSearchSettings(std::array<uint8_t, kStoredSearchSize>& Block) {
  Block.fill(0);
  uint8_t* at = Block.data();
  const TEditorReplaceRec& rec = SearchSettings;
  Put(at, rec);
  at += 4;  // the working copy of the text found
  Put(at, SearchSettings.ReplaceMode);
  Put(at, SearchSettings.ReplaceAll);
  // The compiled expression: four zero bytes.
}

void LoadSearchSettings(const std::array<uint8_t, kStoredSearchSize>& Block) {
  const uint8_t* at = Block.data();
  TEditorReplaceRec& rec = SearchSettings;
  Take(at, rec);
  // A length byte beyond the field's room is outside input: cut it.
  for (ShortStr<250>* s : {&rec.LineFilter, &rec.FindText, &rec.ReplaceText})
    s->Len = static_cast<uint8_t>(std::min<std::size_t>(s->Len, s->capacity()));
  at += 4;
  Take(at, SearchSettings.ReplaceMode);
  Take(at, SearchSettings.ReplaceAll);
  FreeAndClear(SearchSettings.SearchRegExp);
  SearchSettings.MatchText.clear();
}

void ResetSearchSettings() {
  FreeAndClear(SearchSettings.SearchRegExp);
  SearchSettings = TSearchSettings();
}

}  // namespace qor
