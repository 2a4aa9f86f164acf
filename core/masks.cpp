#include "core/masks.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/pathnames.h"
#include "core/seams.h"
#include "core/strings.h"
#include "platform/keycodes.h"

namespace qor {

namespace {

constexpr auto npos = std::string_view::npos;

bool IsStar(char C) { return C == '*' || C == '|'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The two halves of the full matcher on one name and one mask. A call
// works on Name[A, B) and Mask[C, D) (0-based, half-open). The forward
// half anchors the mask's start at A, the backward half its end at B; each
// hands over to the other at an inner star. A star that starts the
// forward part (or ends the backward part) is a search loop over every
// place where the rest could start (or end). Star-rich masks meet the same
// loop candidates again and again, so each loop keeps a running count of
// the candidates that matched: every candidate is tried once, and a loop
// over any range of them is answered from two counts.
class FullMatcher {
 public:
  FullMatcher(std::string_view Name, std::string_view Mask, bool IgnoreCase)
      : N_(Name), M_(Mask), IgnoreCase_(IgnoreCase) {}

  bool Forward(std::size_t A, std::size_t B, std::size_t C, std::size_t D, bool Partial, int32_t& EndPos);
  bool Backward(std::size_t A, std::size_t B, std::size_t C, std::size_t D, bool Partial, int32_t& EndPos);

 private:
  struct Key {
    std::size_t Fixed, C, D;
    bool Fwd;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& K) const {
      std::size_t h = K.Fwd;
      for (std::size_t v : {K.Fixed, K.C, K.D}) h = h * 0x9E3779B97F4A7C15ull + v;
      return h ^ (h >> 29);
    }
  };

  // The running counts of one loop over Mask[C, D). Forward (the name's end
  // Fixed): Counts[t] matches among the starts Fixed - t .. Fixed - 1.
  // Backward (the name's start Fixed): among the ends Fixed + 1 .. Fixed + t.
  // Filled up to Span.
  const std::vector<uint32_t>& Counts(bool Fwd, std::size_t Fixed, std::size_t C, std::size_t D,
                                      std::size_t Span);
  bool Fits(char MaskChar, char NameChar) const;
  bool NoDot(std::size_t From, std::size_t To) const {
    return From >= To || N_.substr(From, To - From).find('.') == npos;
  }

  std::string_view N_, M_;
  bool IgnoreCase_;
  std::unordered_map<Key, std::vector<uint32_t>, KeyHash> Loops_;
};

bool FullMatcher::Fits(char MaskChar, char NameChar) const {
  switch (MaskChar) {
    case '?':
      return true;
    case '"':
      return NameChar != '.';
    case '.':
      return NameChar == '.';
    case '<':
      return IsDigit(NameChar);
    default:
      return IgnoreCase_ ? UpCaseChar(MaskChar) == UpCaseChar(NameChar) : MaskChar == NameChar;
  }
}

const std::vector<uint32_t>& FullMatcher::Counts(bool Fwd, std::size_t Fixed, std::size_t C, std::size_t D,
                                                  std::size_t Span) {
  // A candidate's own loops run on shorter masks, so they never reach
  // this entry while it grows.
  std::vector<uint32_t>& n = Loops_[Key{Fixed, C, D, Fwd}];
  if (n.empty()) n.push_back(0);
  while (n.size() <= Span) {
    const std::size_t t = n.size();
    int32_t end = 0;
    const bool hit = Fwd ? Forward(Fixed - t, Fixed, C, D, false, end) : Backward(Fixed, Fixed + t, C, D, false, end);
    n.push_back(n.back() + (hit ? 1 : 0));
  }
  return n;
}

bool FullMatcher::Forward(std::size_t A, std::size_t B, std::size_t C, std::size_t D, bool Partial,
                          int32_t& EndPos) {
  EndPos = static_cast<int32_t>(B - A);
  std::size_t i = A;
  for (std::size_t j = C; j < D; ++j, ++i) {
    const char c = M_[j];
    if (!IsStar(c)) {
      if (i >= B || !Fits(c, N_[i])) return false;
      continue;
    }
    if (j + 1 == D) return c == '*' || NoDot(i, B);
    if (c == '*' && M_.substr(j + 1, D - j - 1) == ".*" && NoDot(i, B)) return true;
    if (j == C) {
      // The rest of the mask from every start in the rest of the name, the
      // empty rest not tried; a '|' stops at the first dot.
      std::size_t stop = B;
      if (c == '|') {
        const auto dot = N_.substr(i, B - i).find('.');
        if (dot != npos) stop = i + dot;
      }
      if (stop <= i) return false;
      const auto& n = Counts(true, B, j + 1, D, B - i);
      return n[B - i] > n[B - stop];
    }
    int32_t end = 0;
    const bool r = Backward(i, B, j, D, true, end);
    if (c == '*' || !r || end > static_cast<int32_t>(B - i)) return r;
    return NoDot(i + static_cast<std::size_t>(std::max(end, 1)) - 1, B);
  }
  EndPos = static_cast<int32_t>(i - A + 1);
  return i >= B || Partial;
}

bool FullMatcher::Backward(std::size_t A, std::size_t B, std::size_t C, std::size_t D, bool Partial,
                           int32_t& EndPos) {
  EndPos = 0;
  std::size_t i = B;  // Name[A, i) is still to match
  for (std::size_t j = D; j > C; --j, --i) {
    const char c = M_[j - 1];
    if (!IsStar(c)) {
      if (i <= A || !Fits(c, N_[i - 1])) return false;
      continue;
    }
    if (j - 1 == C) return c == '*' || NoDot(A, i);
    if (j - 1 == C + 2 && M_.substr(C, 3) == "*.*" && NoDot(A, i)) return true;
    if (j == D) {
      // The rest of the mask against every non-empty prefix; a '|' stops at
      // the last dot.
      std::size_t first = A + 1;
      if (c == '|') {
        const auto dot = N_.substr(A, i - A).rfind('.');
        if (dot != npos) first = A + dot + 2;
      }
      if (first > i) return false;
      const auto& n = Counts(false, A, C, j - 1, i - A);
      return n[i - A] > n[first - 1 - A];
    }
    int32_t end = 0;
    const bool r = Forward(A, i, C, j, true, end);
    if (c == '*' || !r) return r;
    return NoDot(A, A + static_cast<std::size_t>(end));
  }
  EndPos = static_cast<int32_t>(i - A);
  return i <= A || Partial;
}

bool FullMatch(std::string_view Name, std::string_view Mask, bool IgnoreCase) {
  FullMatcher m(Name, Mask, IgnoreCase);
  int32_t end = 0;
  return !Mask.empty() && IsStar(Mask[0]) ? m.Backward(0, Name.size(), 0, Mask.size(), false, end)
                                          : m.Forward(0, Name.size(), 0, Mask.size(), false, end);
}

// A mask ending in '.' loses it, and its wildcards stay inside the name.
template <class S>
void StripDot(S& Mask) {
  if (Mask.empty() || Mask.back() != '.') return;
  Mask.pop_back();
  for (char& c : Mask) {
    if (c == '*') c = '|';
    else if (c == '?') c = '"';
  }
}

template <class S>
bool FitsPrepared(std::string_view Name, S Mask) {
  if (Mask == "*.*") Mask = "*";
  StripDot(Mask);
  return FullMatch(Name, Mask, true);
}

// Positional merge of one mask part with one source part: the mask padded
// to the source's length, everything from its first '*' on taken as '?',
// every '?' taking the source character at its place (a blank past the
// source's end), trailing blanks cut.
String MergeMaskPart(std::string_view MaskPart, std::string_view SourcePart) {
  String m(MaskPart);
  if (m.size() < SourcePart.size()) m.resize(SourcePart.size(), ' ');
  if (const auto star = m.view().find('*'); star != npos) std::fill(m.begin() + star, m.end(), '?');
  for (std::size_t k = 0; k < m.size(); ++k) {
    if (m[k] == '?') m[k] = k < SourcePart.size() ? SourcePart[k] : ' ';
  }
  return TrimRightView(m);
}

}  // namespace

bool NameFitsMask(std::string_view Name, std::string_view Mask) {
  return FitsPrepared(String(Name), String(TrimRightView(String(Mask))));
}

TNameMask::TNameMask(std::string_view Mask) : Mask_(TrimRightView(String(Mask))) {
  if (Mask_ == "*.*") Mask_ = "*";
  StripDot(Mask_);
  const std::string_view m = Mask_.view();
  Simple_ = !m.empty() && m.find_first_of("?\".<|") == npos && m.find("**") == npos;
  if (!Simple_) return;
  LeadingStar_ = m.front() == '*';
  TrailingStar_ = m.back() == '*';
  for (std::size_t a = 0; a <= m.size();) {
    std::size_t b = m.find('*', a);
    if (b == npos) b = m.size();
    std::string piece(m.substr(a, b - a));
    for (char& c : piece) c = UpCaseChar(c);
    if (!piece.empty()) Pieces_.push_back(std::move(piece));
    a = b + 1;
  }
}

bool TNameMask::FitsFull(std::string_view Name) const { return FullMatch(Name, Mask_, true); }

bool NameFitsMaskAnsi(std::string_view Name, std::string_view Mask) {
  return FitsPrepared(Name, std::string(TrimRightView(Mask)));
}

String StripMaskDot(int32_t& MaskLen, std::string_view Mask) {
  String m(Mask);
  if (MaskLen < 1 || MaskLen > static_cast<int32_t>(m.size()) || m[MaskLen - 1] != '.') return m;
  m.resize(static_cast<std::size_t>(MaskLen));
  StripDot(m);
  --MaskLen;
  return m;
}

bool MatchMaskRaw(std::string_view Name, std::string_view Mask) { return FullMatch(Name, Mask, false); }

bool MatchMaskForward(std::string_view Name, std::string_view Mask, int32_t& EndPos, bool Partial,
                      bool IgnoreCase) {
  return FullMatcher(Name, Mask, IgnoreCase).Forward(0, Name.size(), 0, Mask.size(), Partial, EndPos);
}

bool MatchMaskBackward(std::string_view Name, std::string_view Mask, int32_t& EndPos, bool Partial,
                       bool IgnoreCase) {
  return FullMatcher(Name, Mask, IgnoreCase).Backward(0, Name.size(), 0, Mask.size(), Partial, EndPos);
}

bool MatchMask(std::string_view Name, std::string_view Mask) {
  const std::size_t n = Name.size();
  std::size_t lastDot = npos;  // 1-based position of the name's last '.', 0 for none
  std::size_t i = 0;
  std::size_t j = 0;
  while (j < Mask.size()) {
    const char c = Mask[j];
    if (IsStar(c)) {
      if (lastDot == npos) lastDot = Name.rfind('.') + 1;
      while (j < Mask.size() && Mask[j] != '.') ++j;
      if (i + 1 < lastDot) i = lastDot - 1;
      while (i < n && Name[i] != '.') ++i;
      continue;
    }
    ++j;
    if (c == '?') {
      ++i;
    } else if ((c == '.' || c == '<') && i >= n) {
      // nothing left to match: these match nothing at the end
    } else if (i < n && (c == '.' ? Name[i] == '.' : c == '<' ? IsDigit(Name[i]) : Name[i] == c)) {
      ++i;
    } else {
      return false;
    }
  }
  return i >= n;
}

bool MatchMaskSet(std::string_view Name, std::string_view Masks, const NameMatchFn& Matcher) {
  if (Matcher) return Matcher(Name);
  if (Masks.empty()) return true;
  // NameFitsMask folds case, so the list is taken as it is.
  const String list(Masks);
  std::string_view rest = list;
  for (;;) {
    if (!rest.empty() && rest.back() == ';') rest.remove_suffix(1);
    if (rest.empty()) return false;
    const std::size_t sep = rest.rfind(';');
    std::string_view item = TrimView(sep == npos ? rest : rest.substr(sep + 1));
    const bool exclude = !item.empty() && item[0] == '-';
    if (exclude) item.remove_prefix(1);
    if (!item.empty() && NameFitsMask(Name, item)) return !exclude;
    rest = rest.substr(0, sep == npos ? 0 : sep);
  }
}

bool MatchQuotedMaskList(std::string_view Name, std::string_view List) {
  const String list(List);
  std::string_view rest = TrimLeftView(list);
  if (!rest.empty() && rest[0] == ';') return false;
  while (!rest.empty()) {
    bool quoted = false;
    std::size_t sep = npos;
    for (std::size_t k = rest.size(); k-- > 0;) {
      if (rest[k] == '"') {
        quoted = !quoted;
      } else if (!quoted && (rest[k] == ',' || rest[k] == ';')) {
        sep = k;
        break;
      }
    }
    std::string_view item = sep == npos ? rest : rest.substr(sep + 1);
    rest = rest.substr(0, sep == npos ? 0 : sep);
    const bool exclude = !item.empty() && item[0] == '-';
    if (exclude) item.remove_prefix(1);
    item = TrimView(item);
    if (!item.empty() && NameFitsMask(Name, item)) return !exclude;
  }
  return false;
}

// ---- Target names -------------------------------------------------------

String ApplyTargetMask(std::string_view TargetMask, std::string_view Source) {
  String dir, maskName, maskExt, srcName, srcExt;
  LfnFSplit(TargetMask, dir, maskName, maskExt);
  LfnFSplit(Source, dir, srcName, srcExt);
  String r;
  if (CoreSeams.Shell.SystemAdvanced() & 0x40) {
    std::string name(maskName), ext(maskExt);
    ReplaceAllAnsi("*", srcName, name);
    ReplaceAllAnsi("*", srcExt.view().substr(srcExt.empty() ? 0 : 1), ext);
    r = MergeMaskPart(name + ext, srcName + srcExt);
  } else {
    if (srcExt.empty() || srcExt.back() != '.') srcExt.push_back('.');
    const String mask = maskName + maskExt;
    const String src = srcName + srcExt;
    std::string_view msk = mask, s = src;
    for (;;) {
      const auto md = msk.find('.');
      const auto sd = s.find('.');
      if (md == npos || sd == npos) {
        r += MergeMaskPart(msk, s);
        break;
      }
      r += MergeMaskPart(msk.substr(0, md), s.substr(0, sd));
      r += '.';
      msk.remove_prefix(md + 1);
      s.remove_prefix(sd + 1);
    }
  }
  if (!r.empty() && r.back() == '.') r.pop_back();
  return r;
}

String ApplyNamePattern(std::string_view Pattern, std::string_view Source) {
  String dir, patName, patExt, srcName, srcExt;
  LfnFSplit(Pattern, dir, patName, patExt);
  LfnFSplit(Source, dir, srcName, srcExt);
  String r;
  const auto part = [&r](std::string_view Pat, std::string_view Src) {
    std::size_t k = 0;  // 1-based: the source position of the pattern character at hand
    for (std::size_t p = 0; p < Pat.size(); ++p) {
      ++k;
      switch (Pat[p]) {
        case '?':
          if (k <= Src.size()) r.push_back(Src[k - 1]);
          break;
        case '<':
          break;
        case '>':
          if (k > 2) k -= 2;
          break;
        case '*': {
          if (k <= Src.size()) r += Src.substr(k - 1);
          r += Pat.substr(p + 1);
          String kept;
          for (char c : r) {
            if (c != '?' && c != '*') kept.push_back(c);
          }
          r = kept;
          return;
        }
        default:
          r.push_back(Pat[p]);
      }
    }
  };
  part(patName, srcName);
  part(patExt, srcExt);
  return r;
}

// ---- Quick search -------------------------------------------------------

void InitQuickSearch(QuickSearchMask& Q) {
  Q.Mask = "*";
  Q.DotCount = 0;
  Q.TailLen = 0;
}

void ApplyQuickSearchKey(uint32_t Key, QuickSearchMask& Q) {
  String& m = Q.Mask;
  if (const auto bar = m.view().find('|'); bar != npos) m[bar] = '*';
  if (m.empty() || m.back() != '*') m.push_back('*');
  // The character before the final '*' (0 when the mask is that star alone).
  const auto beforeStar = [&m] { return m.size() >= 2 ? m[m.size() - 2] : '\0'; };

  if (Key == os::kbBack || Key == os::kbDel) {
    if (m == "*") return;
    if (beforeStar() == '.') {
      --Q.DotCount;
      Q.TailLen = 0;
    } else {
      --Q.TailLen;
    }
    m.erase(m.size() - 2, 1);
    return;
  }
  const char c = static_cast<char>(Key & 0xFF);
  switch (c) {
    case '"': {
      const std::size_t star = m.view().substr(0, m.size() - 1).rfind('*');
      if (star == npos) return;
      while (m.size() > star + 2) {
        if (m.back() == '.') {
          Q.DotCount = std::max(Q.DotCount - 1, 0);
          Q.TailLen = 0;
        } else {
          Q.TailLen = std::max(Q.TailLen - 1, 0);
        }
        m.pop_back();
      }
      return;
    }
    case '*':
      if (beforeStar() != '*') {
        m.push_back('*');
        ++Q.TailLen;
      }
      return;
    case '.':
      ++Q.DotCount;
      Q.TailLen = 0;
      if ((CoreSeams.Shell.QuickSearchByName() & 1) == 0 && beforeStar() != '*') {
        m += ".*";
      } else {
        m.pop_back();
        m += ".*";
      }
      return;
    default:
      m.back() = c;
      if (c != '|') {
        m.push_back('*');
        ++Q.TailLen;
      }
      return;
  }
}

int32_t QuickSearchColumn(const QuickSearchMask& Q, std::string_view Name, int32_t Limit, int32_t Mode,
                          int32_t ExtColumn) {
  if (!NameFitsMask(Name, Q.Mask)) return 0;
  const auto at = [&Name](int32_t P) { return P <= static_cast<int32_t>(Name.size()) ? Name[P - 1] : '\0'; };
  int32_t p = 1;
  for (int32_t d = 0; d < Q.DotCount; ++d) {
    while (p < 256 && at(p) != '.') ++p;
    ++p;
  }
  p += Q.TailLen;
  if (Mode == 0) return std::min(p, Limit);
  const std::size_t dot = Name.rfind('.');
  const int32_t n = static_cast<int32_t>(dot == npos ? Name.size() : dot) + 1;
  return n + 1 < p ? std::min(ExtColumn + 1 + (p - n - 1), Limit) : std::min(p, ExtColumn + 1);
}

}  // namespace qor
