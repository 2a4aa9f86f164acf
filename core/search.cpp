#include "core/search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/uihooks.h"

namespace qor {
namespace {

constexpr std::size_t kMaxPlainPattern = 255;

const TXlatBytes& CaseTable(int K, bool CaseSensitive) {
  return CaseSensitive ? SearchConversion(0) : SearchCaseTables[static_cast<std::size_t>(K)];
}

// The first 255 characters of Pattern through T.
std::string FoldedPattern(std::string_view Pattern, const TXlatBytes& T) {
  std::string p(Pattern.substr(0, kMaxPlainPattern));
  XlatBuffer(T, p.size(), p.data());
  return p;
}

// Horspool: the 0-based index of the first match of Pattern in the N bytes
// of Text, both read through T; -1 when none.
int64_t HorspoolFwd(std::string_view Pattern, const uint8_t* Text, std::size_t N, const TXlatBytes& T) {
  const std::string p = FoldedPattern(Pattern, T);
  const auto* pat = reinterpret_cast<const uint8_t*>(p.data());
  const std::size_t m = p.size();
  if (m == 0 || m > N) return -1;
  std::size_t shift[256];
  std::fill(std::begin(shift), std::end(shift), m);
  for (std::size_t i = 0; i < m; ++i) shift[pat[i]] = m - 1 - i;
  const uint8_t last = pat[m - 1];
  for (std::size_t pos = 0; pos + m <= N;) {
    const uint8_t c = T[Text[pos + m - 1]];
    if (c != last) {
      pos += shift[c];
      continue;
    }
    std::size_t j = m - 1;
    while (j > 0 && T[Text[pos + j - 1]] == pat[j - 1]) --j;
    if (j == 0) return static_cast<int64_t>(pos);
    ++pos;
  }
  return -1;
}

// The mirror image: the index of the last match.
int64_t HorspoolBack(std::string_view Pattern, const uint8_t* Text, std::size_t N, const TXlatBytes& T) {
  const std::string p = FoldedPattern(Pattern, T);
  const auto* pat = reinterpret_cast<const uint8_t*>(p.data());
  const std::size_t m = p.size();
  if (m == 0 || m > N) return -1;
  std::size_t shift[256];
  std::fill(std::begin(shift), std::end(shift), m);
  for (std::size_t i = m; i-- > 0;) shift[pat[i]] = i;
  const uint8_t first = pat[0];
  for (std::size_t pos = N - m;;) {
    const uint8_t c = T[Text[pos]];
    if (c != first) {
      if (shift[c] > pos) return -1;
      pos -= shift[c];
      continue;
    }
    std::size_t j = 1;
    while (j < m && T[Text[pos + j]] == pat[j]) ++j;
    if (j == m) return static_cast<int64_t>(pos);
    if (pos == 0) return -1;
    --pos;
  }
}

int32_t RegexSearch(std::string& Pattern, const void* Buf, int32_t Len, bool Backward, TRegExp& Re) {
  const std::string_view subject(static_cast<const char*>(Buf), static_cast<std::size_t>(std::max(Len, 0)));
  if (!Re.Match(subject)) return 0;
  int32_t start = 0, len = 0;
  Re.GetMatch(start, len);
  if (Backward) {
    while (Re.Exec(subject)) Re.GetMatch(start, len);
    Re.ExecAt(subject, start);  // the object describes the last match again
  }
  Pattern.assign(subject.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(len)));
  return start + 1;
}

int32_t BufSearch(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                  TRegExp* RegexObj, bool Backward) {
  if (Pattern.empty() || Len <= 0) return 0;
  if (UseRegex && RegexObj) return RegexSearch(Pattern, Buf, Len, Backward, *RegexObj);
  const auto* text = static_cast<const uint8_t*>(Buf);
  const TXlatBytes& t = CaseTable(0, CaseSensitive);
  const int64_t hit = Backward ? HorspoolBack(Pattern, text, static_cast<std::size_t>(Len), t)
                               : HorspoolFwd(Pattern, text, static_cast<std::size_t>(Len), t);
  return static_cast<int32_t>(hit + 1);
}

int32_t AnyCodePageSearch(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                          TRegExp* RegexObj, bool Backward) {
  if (Pattern.empty() || Len <= 0) return 0;
  if (UseRegex && RegexObj) return RegexSearch(Pattern, Buf, Len, Backward, *RegexObj);
  const auto* text = static_cast<const uint8_t*>(Buf);
  int64_t best = -1;
  std::string bestPattern;
  for (int k = 0; k < kSearchCaseTables; ++k) {
    std::string p = k == 0 ? Pattern : XlatLongStr(SearchConversion(k), Pattern);
    const TXlatBytes& t = CaseTable(k, CaseSensitive);
    const int64_t hit = Backward ? HorspoolBack(p, text, static_cast<std::size_t>(Len), t)
                                 : HorspoolFwd(p, text, static_cast<std::size_t>(Len), t);
    if (hit >= 0 && (best < 0 || (Backward ? hit > best : hit < best))) {
      best = hit;
      bestPattern = std::move(p);
    }
  }
  if (best < 0) return 0;
  Pattern = std::move(bestPattern);
  return static_cast<int32_t>(best + 1);
}

struct FreeMemDeleter {
  void operator()(uint8_t* P) const { FreeMem(P); }
};

// One search of a stream. The buffer holds a window of the stream: the
// bytes read in this pass and the bytes kept from the pass before, so a
// match across a block border lies wholly in one window.
//
// Forward, the window starts with the last pattern length + 1 bytes of
// the previous one; only its first byte is no candidate start (it is there
// as the character before a word). Backward, the window ends with the
// first pattern length + 1 bytes of the previous one; candidates start up
// to the previous window's start, so each one is seen whole with the
// characters on both sides. A whole-word candidate whose neighbour lies
// outside the window while the stream goes on there is left to the next
// window, which holds it with that neighbour.
class StreamSearch {
 public:
  StreamSearch(TStream& S, std::string& Pattern, bool CaseSensitive, bool WholeWords, bool AnyCodePage,
               bool UseRegex, TRegExp* RegexObj, const TXlatBytes* Xlat, TStatusBox* Box, bool Detailed,
               TSearchReader* Decoder, int64_t Limit)
      : S_(S), Pattern_(Pattern), Typed_(Pattern), CaseSensitive_(CaseSensitive), WholeWords_(WholeWords),
        AnyCodePage_(AnyCodePage), UseRegex_(UseRegex), RegexObj_(RegexObj), Xlat_(AnyCodePage ? nullptr : Xlat),
        Box_(Box), Detailed_(Detailed), Decoder_(Decoder), Limit_(Limit) {}

  int64_t Run(int64_t StartPos, bool Backward) {
    int64_t end = RangeEnd();
    if (end <= 0) return -1;
    const std::size_t patternLen = std::min(Typed_.size(), kMaxPlainPattern);
    Carry_ = patternLen + 1;
    const int64_t room = std::max<int64_t>(MemAvail() - static_cast<int64_t>(ReserveSize), 0);
    Size_ = static_cast<std::size_t>(std::min<int64_t>({static_cast<int64_t>(kSearchBlockSize), end, room}));
    if (patternLen > Size_) return -1;
    Buf_.reset(static_cast<uint8_t*>(SafeGetMem(Size_)));
    if (!Buf_) return -1;
    return Backward ? Back(std::clamp<int64_t>(StartPos, 0, end)) : Forward(std::max<int64_t>(StartPos, 0));
  }

 private:
  int64_t RangeEnd() {
    const int64_t size = S_.GetSize();
    return Limit_ < 0 || Limit_ >= size ? size : Limit_;
  }

  // True when the user asked to stop and confirmed it.
  bool Stopped(int64_t End, int64_t P) {
    if (!Box_) return false;
    const String pct = IntToStr(static_cast<int32_t>(Percent(End, P)));
    if (Detailed_) {
      StatusBoxSetLineHook(*Box_, 4, End < 131072 ? ProgressBarStr(0, 0, 50) : ProgressBarStr(End, P, 50));
      StatusBoxSetLineHook(*Box_, 5, PadLeft(pct, 3) + "%" + LangText(1129));
    } else {
      StatusBoxSetLineHook(*Box_, 1, ProgressBarStr(End, P, 30));
      StatusBoxSetLineHook(*Box_, 2, pct + "%");
    }
    const String prompt = LangText(455);
    return StatusBoxCheckCancelHook(*Box_, &prompt);
  }

  // Count bytes from Pos to Dst, translated; false when reading failed.
  bool ReadBlock(int64_t Pos, uint8_t* Dst, std::size_t Count) {
    S_.Reset();
    if (Decoder_) {
      Decoder_->ReadBlock(S_, Pos, Dst, Count);
    } else {
      S_.Seek(Pos);
      S_.Read(Dst, Count);
    }
    if (S_.Status != stOk) {
      S_.Reset();
      return false;
    }
    if (Xlat_) XlatBuffer(*Xlat_, Count, Dst);
    return true;
  }

  // Buffer search from the typed pattern; Found receives what matched.
  int64_t Find(const uint8_t* Data, std::size_t Len, bool Backward, std::string& Found) {
    Found = Typed_;
    const auto n = static_cast<int32_t>(Len);
    const int32_t hit =
        AnyCodePage_ ? AnyCodePageSearch(Found, Data, n, CaseSensitive_, UseRegex_, RegexObj_, Backward)
                     : BufSearch(Found, Data, n, CaseSensitive_, UseRegex_, RegexObj_, Backward);
    return hit - 1;
  }

  enum class Word { Yes, No, Later };

  // Whether the match at Hit of Len bytes in the window of D bytes is a
  // whole word. StartsData / EndsData: the window's edge is an edge of the
  // searched data.
  Word WholeWord(std::size_t Hit, std::size_t Len, std::size_t D, bool StartsData, bool EndsData) const {
    const uint8_t* b = Buf_.get();
    if (Hit == 0 ? !StartsData : !WordDelimiters.Has(b[Hit - 1])) return Hit == 0 ? Word::Later : Word::No;
    if (Hit + Len >= D) return EndsData ? Word::Yes : Word::Later;
    return WordDelimiters.Has(b[Hit + Len]) ? Word::Yes : Word::No;
  }

  // The first acceptable match at or after From in the D bytes, -1 when
  // none.
  int64_t FirstIn(std::size_t From, std::size_t D, bool StartsData, bool EndsData) {
    std::string found;
    while (From < D) {
      const int64_t rel = Find(Buf_.get() + From, D - From, false, found);
      if (rel < 0) return -1;
      const std::size_t hit = From + static_cast<std::size_t>(rel);
      if (!WholeWords_ || WholeWord(hit, found.size(), D, StartsData, EndsData) == Word::Yes) {
        Pattern_ = found;
        return static_cast<int64_t>(hit);
      }
      From = hit + 1;
    }
    return -1;
  }

  // The last acceptable match that lies in the first Len of the D bytes.
  int64_t LastIn(std::size_t Len, std::size_t D, bool StartsData, bool EndsData) {
    std::string found;
    while (Len > 0) {
      const int64_t rel = Find(Buf_.get(), Len, true, found);
      if (rel < 0) return -1;
      const auto hit = static_cast<std::size_t>(rel);
      if (!WholeWords_ || WholeWord(hit, found.size(), D, StartsData, EndsData) == Word::Yes) {
        Pattern_ = found;
        return rel;
      }
      if (hit == 0) return -1;
      Len = found.empty() ? hit - 1 : hit + found.size() - 1;
    }
    return -1;
  }

  int64_t Forward(int64_t P) {
    std::size_t kept = 0;
    for (bool first = true;; first = false) {
      const int64_t end = RangeEnd();
      if (P >= end) return -1;
      const auto count = static_cast<std::size_t>(std::min<int64_t>(end - P, static_cast<int64_t>(Size_ - kept)));
      if (count == 0) return -1;
      if (Stopped(end, P)) return -2;
      if (!ReadBlock(P, Buf_.get() + kept, count)) return -1;
      const std::size_t d = kept + count;
      const int64_t hit = FirstIn(first ? 0 : 1, d, first, P + static_cast<int64_t>(count) >= end);
      if (hit >= 0) return P - static_cast<int64_t>(kept) + hit;
      P += static_cast<int64_t>(count);
      kept = std::min(Carry_, d);
      std::memmove(Buf_.get(), Buf_.get() + d - kept, kept);
    }
  }

  int64_t Back(int64_t P) {
    std::size_t kept = 0;
    for (bool first = true; P > 0; first = false) {
      if (Stopped(RangeEnd(), P)) return -2;
      const auto count = static_cast<std::size_t>(std::min<int64_t>(P, static_cast<int64_t>(Size_ - kept)));
      if (count == 0) return -1;
      const int64_t from = P - static_cast<int64_t>(count);
      std::memmove(Buf_.get() + count, Buf_.get(), kept);
      if (!ReadBlock(from, Buf_.get(), count)) return -1;
      const std::size_t d = count + kept;
      // Candidates start in the new bytes or at the old window's start.
      const std::size_t len = first ? d : std::min(d, count + Carry_ - 1);
      const int64_t hit = LastIn(len, d, from == 0, first);
      if (hit >= 0) return from + hit;
      kept = std::min(Carry_, d);
      P = from;
    }
    return -1;
  }

  TStream& S_;
  std::string& Pattern_;
  const std::string Typed_;
  const bool CaseSensitive_, WholeWords_, AnyCodePage_, UseRegex_;
  TRegExp* const RegexObj_;
  const TXlatBytes* const Xlat_;
  TStatusBox* const Box_;
  const bool Detailed_;
  TSearchReader* const Decoder_;
  const int64_t Limit_;
  std::size_t Carry_ = 0;
  std::size_t Size_ = 0;
  std::unique_ptr<uint8_t, FreeMemDeleter> Buf_;
};

}  // namespace

int32_t SearchBufFwd(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                     TRegExp* RegexObj) {
  return BufSearch(Pattern, Buf, Len, CaseSensitive, UseRegex, RegexObj, false);
}

int32_t SearchBufBack(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                      TRegExp* RegexObj) {
  return BufSearch(Pattern, Buf, Len, CaseSensitive, UseRegex, RegexObj, true);
}

int32_t SearchFwdAnyCodePage(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive, bool UseRegex,
                             TRegExp* RegexObj) {
  return AnyCodePageSearch(Pattern, Buf, Len, CaseSensitive, UseRegex, RegexObj, false);
}

int32_t SearchBackAnyCodePage(std::string& Pattern, const void* Buf, int32_t Len, bool CaseSensitive,
                              bool UseRegex, TRegExp* RegexObj) {
  return AnyCodePageSearch(Pattern, Buf, Len, CaseSensitive, UseRegex, RegexObj, true);
}

int64_t SearchStream(TStream& Stream, std::string& Pattern, int64_t StartPos, bool CaseSensitive, bool WholeWords,
                     bool Backward, bool AnyCodePage, bool UseRegex, TRegExp* RegexObj, const TXlatBytes* XlatTable,
                     TStatusBox* StatusBox, bool DetailedProgress, TSearchReader* Decoder, int64_t Limit) {
  Stream.Reset();
  const int64_t saved = Stream.GetPos();
  int64_t result = -1;
  if (!Pattern.empty()) {
    StreamSearch search(Stream, Pattern, CaseSensitive, WholeWords, AnyCodePage, UseRegex, RegexObj, XlatTable,
                        StatusBox, DetailedProgress, Decoder, Limit);
    result = search.Run(StartPos, Backward);
  }
  Stream.Reset();
  Stream.Seek(saved);
  return result;
}

}  // namespace qor
