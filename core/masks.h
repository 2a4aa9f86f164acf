// File-name masks: the full and the simple matcher, mask lists and the
// panels' quick-search mask.
//
// Mask characters in the full matcher: '*' any run of characters (dots
// included), '|' any run without a '.', '?' one character, the double
// quote one character that is not '.', '.' one '.', '<' one digit, any
// other character itself. A mask that ends in '.' selects names without an
// extension: StripMaskDot turns its '*' into '|' and its '?' into '"'.
//
// The full matcher walks the literal text before the first star forward
// from the start of the name and the text after the last star backward
// from its end, and searches the inner pieces in order, with three rules
// of its own: a '*' followed by ".*" also takes a rest without any dot; a
// star that a search loop places may not leave the other side of the name
// empty; a '|' that hands the rest of the walk to the other half needs
// that whole rest free of dots. Every search-loop candidate is tried once
// and remembered, so no mask makes the matcher exponential.
//
// Case is folded through UpCaseTable where an entry point says so. The
// short entry points work on at most 255 characters of name and mask.
// Positions are 1-based, as the program counts them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/strings.h"
#include "core/strtypes.h"

namespace qor {

// The usual test: trailing blanks and tabs cut from Mask, "*.*" taken as
// "*", StripMaskDot, then the full matcher with case folding.
bool NameFitsMask(std::string_view Name, std::string_view Mask);
// The same on long strings (nothing is cut).
bool NameFitsMaskAnsi(std::string_view Name, std::string_view Mask);

// NameFitsMask for many names against one mask, prepared once. A mask of
// ordinary characters and single stars (no other wildcard, no dot) is
// matched by a plain scan, with the same answers.
class TNameMask {
 public:
  explicit TNameMask(std::string_view Mask);
  bool Fits(std::string_view Name) const {
    Name = Name.substr(0, String::kMax);
    return Simple_ ? FitsPieces(Name) : FitsFull(Name);
  }

 private:
  bool FitsFull(std::string_view Name) const;
  // Piece P at Pos of Name, case folded.
  static bool PieceAt(const char* Name, std::size_t Pos, const std::string& P) {
    for (std::size_t k = 0; k < P.size(); ++k)
      if (UpCaseChar(Name[Pos + k]) != P[k]) return false;
    return true;
  }
  bool FitsPieces(std::string_view Name) const {
    const char* name = Name.data();
    std::size_t first = 0, last = Pieces_.size(), from = 0, to = Name.size();
    if (!LeadingStar_) {
      // Without stars the one piece is the whole name.
      if (Pieces_.empty() || Pieces_[0].size() > to || !PieceAt(name, 0, Pieces_[0])) return false;
      from = Pieces_[0].size();
      ++first;
      if (!TrailingStar_ && Pieces_.size() == 1) return from == to;
    }
    if (!TrailingStar_ && last > first) {
      const std::string& p = Pieces_[last - 1];
      if (p.size() > to - from || !PieceAt(name, to - p.size(), p)) return false;
      to -= p.size();
      --last;
    }
    // The inner pieces in order, each as early as it fits: a place is
    // tried whole only where its first character fits.
    for (std::size_t i = first; i < last; ++i) {
      const std::string& p = Pieces_[i];
      const std::size_t n = p.size();
      if (n > to - from) return false;
      const char* piece = p.data();
      const char head = piece[0];
      const std::size_t end = to - n;
      for (;; ++from) {
        if (from > end) return false;
        if (UpCaseChar(name[from]) != head) continue;
        std::size_t k = 1;
        while (k < n && UpCaseChar(name[from + k]) == piece[k]) ++k;
        if (k == n) break;
      }
      from += n;
    }
    return true;
  }

  String Mask_;  // trimmed, "*.*" taken as "*", StripMaskDot applied
  bool Simple_ = false;
  bool LeadingStar_ = false, TrailingStar_ = false;
  std::vector<std::string> Pieces_;  // the runs between the stars, upper-cased
};

// When the character at MaskLen is '.': MaskLen drops by one, the mask is
// cut to it and every '*' becomes '|', every '?' the double quote.
// Otherwise the mask comes back unchanged.
String StripMaskDot(int32_t& MaskLen, std::string_view Mask);

// The full matcher, exact case, no preparation (callers upper-case both
// sides first). The backward half runs when Mask begins with a star.
bool MatchMaskRaw(std::string_view Name, std::string_view Mask);

// The two halves of the full matcher. EndPos receives the name position
// where the walk stopped when the mask was used up without a star deciding
// (forward: the position after the last matched character; backward: the
// one before the first); otherwise it keeps its start value (forward: the
// name's length; backward: 0). Partial lets the mask end before the name
// is used up.
bool MatchMaskForward(std::string_view Name, std::string_view Mask, int32_t& EndPos, bool Partial,
                      bool IgnoreCase);
bool MatchMaskBackward(std::string_view Name, std::string_view Mask, int32_t& EndPos, bool Partial,
                       bool IgnoreCase);

// The simple single-pass matcher, exact case: a star skips the mask to its
// next '.' and the name to its last '.' (or the next one beyond, or its
// end); '?' is one character or nothing at the end of the name; '.' and
// '<' are a dot and a digit, or nothing at the end; the double quote is
// an ordinary character.
bool MatchMask(std::string_view Name, std::string_view Mask);

// A compiled matcher (a regular expression, say) that decides a name alone.
using NameMatchFn = std::function<bool(std::string_view Name)>;

// A ';' list of masks, items beginning with '-' excluding. Items are tried
// from the last to the first and the first that fits decides; an empty
// list fits every name, a list where nothing fits none. When Matcher is
// given, it decides and the list is not looked at.
bool MatchMaskSet(std::string_view Name, std::string_view Masks, const NameMatchFn& Matcher = {});
// A list separated by ',' or ';' in which double quotes protect the
// separators (the quotes stay in the mask). An empty list fits nothing.
bool MatchQuotedMaskList(std::string_view Name, std::string_view List);

// ---- Target names -------------------------------------------------------

// The target name of a copy, move or rename (name and extension only; the
// caller adds the directory). By default the mask and the source are
// merged position by position, part by part between their dots, a '*'
// taking the rest of its part of the source and a '?' the character at its
// place ("*.BAK" makes README.TXT README.BAK, "*.*.OLD" makes A.TXT
// A.TXT.OLD). With bit 0x40 of the option word `Advanced` a '*' of the
// mask's name stands for the source's name and one of its extension for
// the source's extension ("*1.*" makes READ.ME READ1.ME).
String ApplyTargetMask(std::string_view TargetMask, std::string_view Source);
// The volume names of a split copy: name and extension of Pattern applied
// to those of Source, position by position: '?' takes the source character
// at its place, '<' skips it, '>' steps back so that the character before
// is taken again, '*' takes the rest of the source part (and the rest of
// the pattern part, without wildcards), any other character stands for
// itself.
String ApplyNamePattern(std::string_view Pattern, std::string_view Source);

// ---- Quick search -------------------------------------------------------

// The panels' incremental search: the mask typed so far, how many '.' the
// user typed, and how many characters followed the last of them.
struct QuickSearchMask {
  String Mask = "*";
  int32_t DotCount = 0;
  int32_t TailLen = 0;
};

void InitQuickSearch(QuickSearchMask& Q);
// Applies one typed key (its key code; the low byte is the character):
// Backspace (os::kbBack) and Del (os::kbDel) take back the last character, the
// double quote goes back to the last star, '*' and '.' have their own
// rules, any other character goes before the final '*'.
void ApplyQuickSearchKey(uint32_t Key, QuickSearchMask& Q);
// The screen column of the quick-search cursor in Name, 0 when Name does
// not fit the mask. Mode 0: one column for the whole name; otherwise the
// extension stands in its own column from ExtColumn on.
int32_t QuickSearchColumn(const QuickSearchMask& Q, std::string_view Name, int32_t Limit, int32_t Mode,
                          int32_t ExtColumn);

// The settings the masks read (Advanced, QuickSearchByName) come from the
// configuration through the shell's seams, CoreSeams.Shell (core/seams.h).

}  // namespace qor
