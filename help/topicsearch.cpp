// The topic view's search through the topics of the help file, in index
// order, with a status box while it reads them.
#include <cstdint>

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/regexp.h"
#include "core/strings.h"
#include "help/topicview.h"
#include "ui/boxes/statusbox.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr int32_t kStatusInterval = 50;

// The first match in Line from From on: its start and length.
bool FindIn(std::string_view Line, std::size_t From, std::string_view Pattern, TRegExp* Re, bool WholeWords,
            int32_t& Start, int32_t& Length) {
  // From may equal the length of the line, where an expression can still match nothing; beyond
  // that there is no text left to look at.
  if (From > Line.size()) return false;
  if (Re) {
    if (!Re->ExecAt(Line, static_cast<int32_t>(From))) return false;
    return Re->GetMatch(Start, Length) && Start >= 0;
  }
  for (std::size_t at = Line.find(Pattern, From); at != std::string_view::npos; at = Line.find(Pattern, at + 1)) {
    const std::size_t end = at + Pattern.size();
    // A hit counts as a whole word when each neighbour is a separator or the edge of the line. For
    // "cat" in "concat cat" the hit at 3 fails on the "n" before it and the one at 7 is taken.
    // Expressions return above and do not get this test.
    if (WholeWords && ((at > 0 && !IsHelpSeparator(Line[at - 1])) || (end < Line.size() && !IsHelpSeparator(Line[end]))))
      continue;
    Start = static_cast<int32_t>(at);
    Length = static_cast<int32_t>(Pattern.size());
    return true;
  }
  return false;
}

// Line counts from 1 as the topic's lines do, while Start counts from 0 within the line.
struct TFound {
  int32_t Line = 0;
  int32_t Start = 0;
  int32_t Length = 0;
};

// A line is a piece of its paragraph's text: a text without the pattern
// has no line with it, and its lines need not be made.
bool MayHold(const THelpTopic& Topic, std::string_view Pattern, bool CaseSensitive) {
  // One buffer serves all calls, so that folding does not allocate for each paragraph. The view
  // taken from it holds until the next paragraph is folded.
  static std::string folded;
  for (const THelpParagraph* p = Topic.Paragraphs; p; p = p->Next) {
    std::string_view text = p->View();
    // Just the text is folded here: Pattern must arrive in upper case already, as Search prepares
    // it.
    if (!CaseSensitive) {
      folded.resize(text.size());
      for (std::size_t i = 0; i < text.size(); ++i) folded[i] = UpCaseChar(text[i]);
      text = folded;
    }
    if (text.find(Pattern) != std::string_view::npos) return true;
  }
  return false;
}

// Searches Topic from line FirstLine, skipping the first Skip characters
// of that line.
bool SearchTopic(THelpTopic& Topic, int32_t FirstLine, int32_t Skip, std::string_view Pattern, TRegExp* Re,
                 uint32_t How, TFound& Found) {
  // An expression has no fixed text to look for, so its topics go through line by line.
  if (!Re && !MayHold(Topic, Pattern, How & kHelpCaseSensitive)) return false;
  const int32_t lines = Topic.NumLines();
  for (int32_t l = std::max(FirstLine, 1); l <= lines; ++l) {
    // The trimmed view points into the temporary that GetLine returns, so it is copied into a
    // String before that is gone.
    String line(TrimRightView(Topic.GetLine(l)));
    if (!(How & kHelpCaseSensitive)) line = UpStr(line.view());
    // Skip belongs to the starting line alone; later lines are searched from their first
    // character.
    const auto from = static_cast<std::size_t>(l == FirstLine ? std::max(Skip, 0) : 0);
    if (FindIn(line.view(), from, Pattern, Re, How & kHelpWholeWords, Found.Start, Found.Length)) {
      Found.Line = l;
      return true;
    }
  }
  return false;
}

}  // namespace

void THelpTopicView::Search(uint32_t How, std::string_view Text) {
  if (Text.empty() || !Topic || !HelpFile || !HelpFile->Index || !HelpFile->Stream) return;
  const bool caseSensitive = How & kHelpCaseSensitive;
  const String pattern = caseSensitive ? String(Text) : UpStr(Text);
  TRegExp* re = nullptr;
  if (How & kHelpRegExp) {
    re = NewRegExp(Text, caseSensitive);
    if (RegExpFailed(re)) return;
  }
  const THelpTopicIndex& index = *HelpFile->Index;
  const int32_t current = index.Search(CurrentContext);
  const int32_t shownAt = index.Position(CurrentContext);
  const int32_t first = (How & kHelpFromCursor) ? current : 0;
  // Unused entries at the end of the index have position -1. They are cut off here, so that the
  // box counts up to the last real entry; with no real entry last becomes -1 and the loop does not
  // run.
  int32_t last = index.Capacity - 1;
  while (last >= 0 && index.PositionAt(last) == -1) --last;
  const bool inApp = RunsInApplication();
  TGroup* host = inApp ? Framework.Application : Framework.Desktop;
  auto* box = new TTimedStatusBox(TRect(0, 0, 50, 6), false, kStatusInterval);
  box->SetLine(0, GetString(kHelpSearchText).view());
  if (host) host->Insert(box);
  const String prompt = GetString(kHelpStopSearchText);
  TFound found;
  int32_t foundEntry = -1;
  bool cancelled = false, unreadable = false;
  // Neighbouring entries may lead to one topic: with positions 100, 100, 250 the topic at 100 is
  // read once. The -1 is the mark of an unused entry, so it equals no real position.
  int32_t previous = -1;
  // The shown topic is searched where it stands; with the option 0x10 it
  // is the only one.
  auto searchShown = [&](int32_t Entry) {
    // The column counts from 1 and serves as a count of characters to skip, so the search starts
    // just after the cursor. A match at Start 4 puts the cursor in column 5, and the next search
    // begins at index 5 instead of finding the same match again.
    const bool fromCursor = (How & kHelpFromCursor) && Entry == first;
    if (SearchTopic(*Topic, fromCursor ? CursorLine() : 1, fromCursor ? CursorColumn() : 0, pattern.view(), re,
                    How, found))
      foundEntry = Entry;
  };
  if (How & kHelpThisTopic) {
    searchShown(current);
  } else {
    for (int32_t i = std::max(first, 0); i <= last && foundEntry < 0; ++i) {
      if (box->Cancelled) {
        cancelled = true;
        break;
      }
      const int32_t pos = index.PositionAt(i);
      if (pos == -1 || pos == previous) continue;
      previous = pos;
      // Positions are compared, not contexts, since several contexts can name the topic that is
      // shown.
      if (pos == shownAt) {
        searchShown(i);
        continue;
      }
      box->SetLine(0, (GetString(kHelpSearchingForText) + Text).view());
      box->SetLine(2, (IntToStr(i) + "/" + IntToStr(last)).view());
      if (box->CheckCancel(&prompt)) {
        cancelled = true;
        break;
      }
      HelpFile->Stream->Seek(pos);
      Owned<THelpTopic> topic(HelpFile->Stream->GetAs<THelpTopic>());
      if (!topic) {
        HelpFile->Stream->Reset();
        unreadable = true;
        break;
      }
      // The topic is wrapped to the width of the view, as SwitchTopic will do, so that the line
      // number found here is still right once the topic is shown.
      topic->SetWidth(Size.X);
      if (SearchTopic(*topic, 1, 0, pattern.view(), re, How, found)) foundEntry = i;
    }
  }
  // The loop's exits all come through here, so the box and the expression are gone before a
  // message appears or the view changes.
  FreeObject(box);
  FreeObject(re);
  if (unreadable) {
    ShowMessageBox((GetString(kBadTopicText) + "%s.").view(), {FmtArg(HelpFile->Name())},
                   kErrorOK | kBoxInApplication);
    return;
  }
  if (foundEntry < 0) {
    if (!cancelled) ShowMessageBox(GetString(kHelpNotFoundText).view(), {}, kErrorOK | kBoxInApplication);
    return;
  }
  // The old position goes into the history before SwitchTopic moves the cursor to the top. A match
  // in the shown topic adds no history entry.
  if (index.PositionAt(foundEntry) != shownAt) {
    THelpPosition p;
    SavePosition(p);
    PushHistory(p);
    SwitchTopic(index.KeyAt(foundEntry));
  }
  // The match is shown as a selection for one drawing; the selection that
  // was there comes back afterwards.
  PlaceCursor(found.Start + 1, found.Line);
  const int32_t sl = SelStartLine, el = SelEndLine, al = AnchorLine;
  const uint8_t sc = SelStartCol, ec = SelEndCol, ac = AnchorCol;
  const bool was = Selected;
  // SetSelection places the anchor only when nothing is selected, so the old selection has to go
  // first.
  ClearSelection();
  // The end column is exclusive: Start 4 with Length 3 gives columns 5 to 8, and 5, 6 and 7 are
  // marked. It is held to 255 because selection columns are stored in a byte.
  SetSelection(std::min(found.Start + 1 + found.Length, 255), found.Line, found.Start + 1, found.Line);
  DrawView();
  ClearSelection();
  if (was) {
    // SetSelection makes the start the anchor; the saved anchor is put back after it, so that a
    // selection made backwards still extends from its own end.
    SetSelection(ec, el, sc, sl);
    AnchorCol = ac;
    AnchorLine = al;
  }
}

}  // namespace qor
