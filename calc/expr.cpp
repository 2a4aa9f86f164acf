/*
 * Computes one infix line by splitting it again and again at an operator of its lowest precedence
 * level. CalcEvaluate prepares the text and starts an engine, whose Eval scans a range from the
 * right outside parentheses; Recognise names the operator there and ApplyBinary runs Eval on the
 * operands. A range without an operator goes on to function names, factorials, prefix signs,
 * parentheses, constants and at last a literal. Ranges are positions in one shared text, so its
 * length has to stay fixed during a run. Failures travel through CalcFailed, since the 0 returned
 * with them is also a normal value.
 */
#include "calc/expr.h"

#include <cmath>
#include <string>

#include "calc/calcmath.h"
#include "calc/numread.h"
#include "core/strings.h"
#include "core/strtypes.h"

namespace qor {

// The position is the code: Fail(1) reports "Division by zero", Fail(2) "Parenthesis missing" and
// Fail(5) "Unfinished operation", so the order must not change.
const std::string_view CalcErrorTexts[kCalcErrorCount] = {
    "Syntax error",     "Division by zero",     "Parenthesis missing", "x <= 0",
    "Abs(x) > 1",       "Unfinished operation", "x <= 0 and y <= 0",   "x = 0",
    "x = 0 or x = 1",   "x < 1",                "Abs(x) >= 1",         "No error",
    "Out Of Memory",    "Invalid character",    "Name too long",       "Invalid value",
    "Unknown function",
};

bool IsCalcOperatorChar(char C) {
  switch (C) {
    case '!': case '#': case '%': case '&': case '*': case '+': case '-': case '/':
    case '<': case '=': case '>': case '\\': case '^': case '|': case '~':
      return true;
    default:
      return false;
  }
}

namespace {

using namespace calcmath;

constexpr Extended kMaxComp = 9223372036854775807.0L;

// The engine works on the positions of one text, counted from 1; each step
// takes a range of it and splits it at its operator of lowest precedence.
class TInfixEngine {
 public:
  explicit TInfixEngine(std::string Text) : S_(std::move(Text)) {}
  Extended Run() { return Eval(1, Len(), false); }

 private:
  int Len() const { return static_cast<int>(S_.size()); }
  // A zero character outside the text spares the callers bounds tests. The limits are the text's,
  // not the range's: the first character of a range still sees the operator before it.
  char At(int I) const { return I >= 1 && I <= Len() ? S_[static_cast<std::size_t>(I - 1)] : '\0'; }
  bool Op(int I) const { return IsCalcOperatorChar(At(I)); }
  bool Spells(int P, std::string_view Word) const {
    return P >= 1 && P + static_cast<int>(Word.size()) - 1 <= Len() &&
           std::string_view(S_).substr(static_cast<std::size_t>(P - 1), Word.size()) == Word;
  }

  // Returns 0 so that a step can fail and return in one statement; a negative code leaves the
  // message alone.
  Extended Fail(int32_t Code) {
    CalcFailed = true;
    if (Code >= 0) CalcErrorCode = Code;
    return 0;
  }

  // Takes a function's failure over.
  Extended Checked(Extended V, int32_t Fail) {
    if (Fail != kNoFailure) return this->Fail(Fail);
    return V;
  }

  // Tells the sign of an exponent from a binary one. In 2E+3 it belongs to the number. In E+1 and
  // 5*E+1 the E is the constant, and in $1E+3 and 0X1E+3 it is a hex digit: walking back over hex
  // digits reaches an X after a 0.
  bool ExponentSign(int P, int Start) const {
    if (At(P - 1) != 'E' || At(Start) == '$' || P <= 2) return false;
    if (At(P - 2) == '(' || Op(P - 2)) return false;
    int q = P - 2;
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    while (q > Start && hex(At(q))) --q;
    return !(At(q) == 'X' && At(q - 1) == '0');
  }

  Extended Int(Extended V) { return V; }

  // The binary operator at P of Level, its length in Len; 0 when none applies.
  int Recognise(int Level, int P, int Start, int End, int& Length) const;
  Extended ApplyBinary(int Level, int Which, int P, int Length, int Start, int End);

  Extended Literal(int Start, int End, bool IntegerContext) {
    if (CalcFailed) return Fail(0);
    long double v = 0;
    if (End < Start || !CalcReadNumber(std::string_view(S_).substr(static_cast<std::size_t>(Start - 1),
                                                                    static_cast<std::size_t>(End - Start + 1)),
                                       v))
      return Fail(0);
    // Keeps a literal operand of an integer operator within Comp: 10^19 becomes
    // 9223372036854775807 before Round64 sees it.
    if (IntegerContext && std::fabs(v) > kMaxComp) v = kMaxComp;
    return v;
  }

  bool Function(int Start, int End, Extended& Result);
  Extended Eval(int Start, int End, bool IntegerContext);

  std::string S_;
};

// Operators of each level, in the order they are tried at one position.
enum {
  // Starts at 1 because Recognise returns 0 for no operator. ApplyBinary compares the values as
  // ranges: opNot to opBsr are the prefix words; opOrWord to opBackslash, and opAmp upward except
  // opPower, take integer operands. A new operator has to go into the right group.
  opGt = 1, opGe, opLt, opLe, opNe, opNeBang, opHash, opEq, opEqEq, opAndAnd, opOrOr,
  opPlus, opMinus, opOrWord, opBar, opXorWord, opBackslash,
  opStar, opSlash, opAmp, opShl, opShr, opPercent, opRotate, opMul, opDiv, opMod, opAnd, opSar, opShlWord,
  opShrWord, opNot, opNeg, opBsf, opBsr,
  opPower,
};

int TInfixEngine::Recognise(int Level, int P, int Start, int End, int& Length) const {
  // The neighbour tests keep two-character operators whole. In 5>=3 the = is refused because >
  // stands before it, and > alone because = follows; then ">=" matches between 5 and 3.
  const bool freeBefore = !Op(P - 1);
  auto freeAfter = [&](int L) { return !Op(P + L); };
  const bool operands = Start < P && P < End;
  auto two = [&](std::string_view W) { return Spells(P, W) && freeBefore && freeAfter(2) && P > 1 && P < End; };
  Length = 1;
  switch (Level) {
    case 1:
      if (At(P) == '>' && freeBefore && freeAfter(1) && operands && P > 1) return opGt;
      if (Length = 2; two(">=")) return opGe;
      if (Length = 1; At(P) == '<' && freeBefore && freeAfter(1) && operands) return opLt;
      if (Length = 2; two("<=")) return opLe;
      if (two("<>")) return opNe;
      if (two("!=")) return opNeBang;
      if (Length = 1; At(P) == '#' && freeBefore && freeAfter(1) && P > Start) return opHash;
      if (At(P) == '=' && freeBefore && freeAfter(1) && P > Start) return opEq;
      if (Length = 2; two("==")) return opEqEq;
      if (two("&&")) return opAndAnd;
      if (two("||")) return opOrOr;
      return 0;
    case 2:
      // A sign right after another operator is left to the prefix step of Eval: 2*-3 splits at the
      // * and -3 becomes the right operand.
      if ((At(P) == '+' || At(P) == '-') && P > Start && freeBefore && !ExponentSign(P, Start))
        return At(P) == '+' ? opPlus : opMinus;
      // Scanning from the right meets the OR inside XOR, ROR and FLOOR before the start of those
      // words, so the letters in front rule it out.
      if (Length = 2; Spells(P, "OR") && At(P - 1) != 'X' && At(P - 1) != 'R' && P > 1 && P < End &&
                      !Spells(P - 3, "FLOOR"))
        return opOrWord;
      if (Length = 1; At(P) == '|' && freeBefore && P > 1) return opBar;
      if (Length = 3; Spells(P, "XOR") && P > 1 && P < End - 1) return opXorWord;
      if (Length = 1; At(P) == '\\' && freeBefore && P > 1) return opBackslash;
      return 0;
    case 3: {
      if (freeBefore) {
        switch (At(P)) {
          case '*': return opStar;
          case '/': return opSlash;
          case '%': return opPercent;
          case '&':
            if (P < End) return opAmp;
            break;
          default: break;
        }
        Length = 2;
        if (Spells(P, "<<") && P < End) return opShl;
        if (Spells(P, ">>") && P < End) return opShr;
      }
      Length = 4;
      if (Len() > 4 && (Spells(P, "ROR") || Spells(P, "ROL")) &&
          (At(P + 3) == 'B' || At(P + 3) == 'W' || At(P + 3) == 'D' || At(P + 3) == 'Q'))
        return opRotate;
      Length = 3;
      if (Len() > 3) {
        static constexpr std::pair<std::string_view, int> words[] = {
            {"MUL", opMul}, {"DIV", opDiv}, {"MOD", opMod}, {"AND", opAnd},
            {"SAR", opSar}, {"SHL", opShlWord}, {"SHR", opShrWord}};
        for (const auto& [w, op] : words)
          if (Spells(P, w)) return op;
        // Prefix words have no left operand and count only at the start of the range. At level 3
        // they take a whole power: NOT2^3 inverts 8, while ~2^3 splits at the ^ first and cubes
        // the inverse of 2.
        if (P == Start) {
          static constexpr std::pair<std::string_view, int> prefixes[] = {
              {"NOT", opNot}, {"NEG", opNeg}, {"BSF", opBsf}, {"BSR", opBsr}};
          for (const auto& [w, op] : prefixes)
            if (Spells(P, w)) return op;
        }
      }
      return 0;
    }
    case 4:
      if (At(P) == '^' && freeBefore) return opPower;
      return 0;
    default:
      return 0;
  }
}

Extended TInfixEngine::ApplyBinary(int Level, int Which, int P, int Length, int Start, int End) {
  (void)Level;
  const int rs = P + Length;
  // Prefix words take the rest of the range alone.
  if (Which >= opNot && Which <= opBsr) {
    const Comp v = Round64(Eval(rs, End, true));
    if (CalcFailed) return 0;
    switch (Which) {
      case opNot: return static_cast<Extended>(CompNot(v));
      case opNeg: return static_cast<Extended>(CompNeg(v));
      case opBsf: return CompLowestBit(v);
      default: return CompHighestBit(v);
    }
  }
  // The flag only limits a bare literal; Eval does not pass it into parentheses. The conversion to
  // Comp follows in the cases below.
  const bool integer = (Which >= opOrWord && Which <= opBackslash) || (Which >= opAmp && Which != opPower);
  Extended l = 0, r = 0;
  if (Which == opSlash) {
    r = Eval(rs, End, false);
    l = Eval(Start, P - 1, false);
  } else {
    l = Eval(Start, P - 1, integer);
    r = Eval(rs, End, integer);
  }
  if (CalcFailed) return 0;
  auto truth = [](bool B) -> Extended { return B ? 1 : 0; };
  switch (Which) {
    case opGt: return truth(l > r);
    case opGe: return truth(l >= r);
    case opLt: return truth(l < r);
    case opLe: return truth(l <= r);
    case opNe: case opNeBang: case opHash: return truth(l != r);
    case opEq: case opEqEq: return truth(l == r);
    // Both sides are already computed, so nothing is skipped: 0&&1/0 fails with a division by
    // zero.
    case opAndAnd: return truth(l != 0 && r != 0);
    case opOrOr: return truth(l != 0 || r != 0);
    case opPlus: return l + r;
    case opMinus: return l - r;
    case opOrWord: case opBar: return static_cast<Extended>(CompOr(Round64(l), Round64(r)));
    case opXorWord: case opBackslash: return static_cast<Extended>(CompXor(Round64(l), Round64(r)));
    case opStar: return l * r;
    case opSlash:
      if (r == 0) return Fail(1);
      return l / r;
    case opAmp: case opAnd: return static_cast<Extended>(CompAnd(Round64(l), Round64(r)));
    case opShl: case opShlWord: return static_cast<Extended>(CompShl(Round64(l), ShiftCount(Round64(r))));
    case opShr: case opShrWord: return static_cast<Extended>(CompShr(Round64(l), ShiftCount(Round64(r))));
    case opSar: return static_cast<Extended>(CompSar(Round64(l), ShiftCount(Round64(r))));
    // % rounds its operands while MOD and DIV cut them: 7.6%4 is 8 mod 4 = 0, 7.6MOD4 is 7 mod 4 =
    // 3. The zero test uses the converted divisor, so 5DIV0.5 is a division by zero.
    case opPercent:
      if (Round64(r) == 0) return Fail(1);
      return static_cast<Extended>(CompMod(Round64(l), Round64(r)));
    case opRotate: {
      const char w = At(P + 3);
      const int width = w == 'B' ? 8 : w == 'W' ? 16 : w == 'D' ? 32 : 64;
      return Rotate(width, At(P + 2) == 'L', l, r, true);
    }
    // The cut operands are multiplied as Extended, so a product beyond 64 bits loses low digits
    // instead of wrapping.
    case opMul: return static_cast<Extended>(Trunc64(l)) * static_cast<Extended>(Trunc64(r));
    case opDiv:
    case opMod:
      if (Trunc64(r) == 0) return Fail(1);
      return static_cast<Extended>(Which == opDiv ? CompDiv(Trunc64(l), Trunc64(r))
                                                  : CompMod(Trunc64(l), Trunc64(r)));
    case opPower: {
      int32_t fail = kNoFailure;
      const Extended v = Power(l, r, fail);
      return Checked(v, fail);
    }
    default: return Fail(0);
  }
}

// Returns true once a name fits, even if its evaluation failed; false means that the range starts
// with no name. Lengths run from 8 down to 2 so that a longer name wins over a shorter one it
// begins with. Names of other lengths would not be found.
bool TInfixEngine::Function(int Start, int End, Extended& Result) {
  for (int k = 8; k >= 2; --k) {
    if (Start + k - 1 > End) continue;
    for (std::size_t n = 0; n < FunctionNameCount; ++n) {
      const TFunctionName& f = FunctionNames[n];
      if (static_cast<int>(f.Name.size()) != k || !Spells(Start, f.Name)) continue;
      const int after = Start + k;
      if (CalcFailed) {
        Result = 1;
        return true;
      }
      if (f.Function == fnIf || TakesTwo(f.Function)) {
        if (At(after) != '(' || At(End) != ')' || End - after < 1) {
          Result = Fail(2);
          return true;
        }
        int commas[3] = {0, 0, 0}, count = 0;
        for (int i = after + 1; i < End; ++i)
          if (At(i) == ',' && count < 3) commas[count++] = i;
        if (f.Function == fnIf) {
          if (count < 1 || count > 2) {
            Result = Fail(0);
            return true;
          }
          const Extended c = Eval(after + 1, commas[0] - 1, false);
          if (CalcFailed) {
            Result = 0;
            return true;
          }
          // Only the chosen branch is evaluated, so IF(1,2,1/0) is 2 without a failure. With two
          // arguments a false condition gives 0.
          if (c != 0) Result = Eval(commas[0] + 1, count == 2 ? commas[1] - 1 : End - 1, false);
          else Result = count == 2 ? Eval(commas[1] + 1, End - 1, false) : 0;
          return true;
        }
        if (count == 0) {
          Result = Fail(2);
          return true;
        }
        const Extended x = Eval(after + 1, commas[0] - 1, false);
        const Extended y = Eval(commas[0] + 1, End - 1, false);
        if (CalcFailed) {
          Result = 0;
          return true;
        }
        int32_t fail = kNoFailure;
        const Extended v = Apply(f.Function, x, y, fail);
        Result = Checked(v, fail);
        return true;
      }
      const Extended x = Eval(after, End, IntegerArgument(f.Function));
      if (CalcFailed) {
        Result = 0;
        return true;
      }
      int32_t fail = kNoFailure;
      const Extended v = Apply(f.Function, x, 0, fail);
      Result = Checked(v, fail);
      return true;
    }
  }
  return false;
}

Extended TInfixEngine::Eval(int Start, int End, bool IntegerContext) {
  if (CalcFailed) return Fail(0);
  if (End < Start) return Literal(Start, End, IntegerContext);
  if (At(End) == ']') return Literal(Start, End, false);
  if (Op(End) && At(End) != '!') return Fail(5);
  // Turns a quoted character into three decimal digits before any split, so a quoted operator does
  // not act as one: '+' has code 43 and becomes 043. Three characters replace three, which keeps
  // the positions valid. Only the first call, which has the whole text, does this.
  if (Start == 1 && End == Len()) {
    for (int i = End; i >= Start; --i) {
      if (At(i) != '\'' || i <= 2 || At(i - 2) != '\'') continue;
      const auto code = static_cast<uint8_t>(At(i - 1));
      const std::string digits{static_cast<char>('0' + code / 100), static_cast<char>('0' + code / 10 % 10),
                               static_cast<char>('0' + code % 10)};
      S_.replace(static_cast<std::size_t>(i - 3), 3, digits);
    }
  }
  // Splitting at the rightmost operator groups equal levels from the left: 8-3-2 is (8-3)-2 = 3
  // and 2^3^2 is (2^3)^2 = 64. Comparisons share level 1 with && and ||, so 1=1&&2=2 is
  // ((1=1)&&2)=2, which gives 0.
  for (int level = 1; level <= 4; ++level) {
    for (int p = End; p >= Start; --p) {
      // Coming from the right, a ( met before its ) is unmatched. A ) jumps to its partner, and
      // the content waits until a later call gets the inner range.
      if (At(p) == '(') return Fail(2);
      if (At(p) == ')') {
        int depth = 0, q = p;
        for (; q >= Start; --q) {
          if (At(q) == ')') ++depth;
          else if (At(q) == '(' && --depth == 0) break;
        }
        if (q < Start) return Fail(2);
        p = q;
        continue;
      }
      int length = 1;
      if (const int which = Recognise(level, p, Start, End, length)) return ApplyBinary(level, which, p, length, Start, End);
    }
  }
  // Comes before the factorial step, so a function name in front of 3! gets 6 as its argument.
  if (End - Start >= 2) {
    Extended v = 0;
    if (Function(Start, End, v)) return v;
  }
  // Two marks are tested before one: 5!! is the double factorial 15, not (5!)!.
  if (End - Start >= 2 && At(End) == '!' && At(End - 1) == '!' && !Op(End - 2)) {
    const Extended v = Eval(Start, End - 2, false);
    return CalcFailed ? 0 : DoubleFactorial(v);
  }
  if (End - Start >= 1 && At(End) == '!' && !Op(End - 1)) {
    const Extended v = Eval(Start, End - 1, false);
    return CalcFailed ? 0 : Factorial(v);
  }
  // Prefix signs come after the splits, so -2^2 squares -2. With a second operator behind the
  // sign, as in --5, the range falls through to Literal.
  if (End - Start >= 1 && !Op(Start + 1)) {
    if (At(Start) == '~') {
      const Extended v = Eval(Start + 1, End, true);
      return CalcFailed ? 0 : static_cast<Extended>(CompNot(Round64(v)));
    }
    if (At(Start) == '!') {
      const Extended v = Eval(Start + 1, End, false);
      return CalcFailed ? 0 : (v == 0 ? 1 : 0);
    }
    if (At(Start) == '-') {
      const Extended v = Eval(Start + 1, End, false);
      return CalcFailed ? 0 : -v;
    }
  }
  // No operator is left outside parentheses here, so (1)2 fails, and so does (1)(2), whose inner
  // range 1)(2 meets a ( without its ).
  if (At(Start) == '(') {
    if (At(End) != ')') return Fail(2);
    return Eval(Start + 1, End - 1, false);
  }
  if (End - Start == 1 && Spells(Start, "PI")) return kPi;
  if (End == Start && At(Start) == 'E') return kE;
  return Literal(Start, End, IntegerContext);
}

}  // namespace

Extended CalcEvaluate(std::string_view Expr) {
  String text = DelBlanks(Expr);
  // Names and word operators are compared in capitals. A text ending in ] keeps its case, since
  // bases above 36 need both cases as digits.
  if (text.empty() || text.back() != ']') text = UpStr(text.view());
  // Joins grouped binary digits: 1010_0110 becomes 10100110. An underscore beside any other
  // character stays.
  for (std::string_view pair : {"0_0", "0_1", "1_0", "1_1"}) {
    String to;
    to += pair[0];
    to += pair[2];
    ReplaceAll(pair, to.view(), text);
  }
  CalcFailed = false;
  // Eval reads a range ending in ] as one literal, so the bracket is accepted only as the last
  // character.
  const std::size_t bracket = text.view().find(']');
  if (bracket != std::string_view::npos && bracket + 1 != text.size()) {
    CalcFailed = true;
    CalcErrorCode = 0;
    return 0;
  }
  TInfixEngine engine{std::string(text.view())};
  return engine.Run();
}

}  // namespace qor
