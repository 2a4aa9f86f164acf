/*
 * Evaluates an expression text in successive passes of one TRpnEngine. Tokenize cuts the text,
 * Classify turns words into numbers or opcodes, Combine joins two-character operators and settles
 * what "!" means, the recursive descent from Expression builds nodes in a vector, and Evaluate
 * folds those nodes in the order they were made. The passes share Status_, which keeps the first
 * failure and stops the later passes, and Used_, which counts bytes against a fixed limit.
 * RpnEvaluate runs the engine and carries the outcome over to the globals CalcFailed and
 * CalcErrorCode.
 */
#include "calc/rpn.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/calcmath.h"
#include "calc/expr.h"
#include "calc/notation.h"
#include "calc/numread.h"

namespace qor {
namespace {

using namespace calcmath;

// Zero is a real failure code (kSyntax), so success needs a value of its own and Status_ must be
// compared with kNoError, not tested for zero.
constexpr int32_t kNoError = 11;
constexpr int32_t kSyntax = 0, kDivision = 1, kOutOfMemory = 12, kInvalidChar = 13, kNameTooLong = 14,
                  kInvalidValue = 15, kUnknownFunction = 16;
constexpr std::size_t kMaxWord = 32767;

// What a token or a tree node stands for besides the operator characters.
enum TOpcode : int {
  // A one-character operator uses its own character code as its kind, so everything else starts at
  // 0x100. The order counts too: IsWordToken tests for opAnd and above, Multiplicative for the
  // range opRolB to opRorQ, and Factor and Fold for opFunctionBase and above. opNone must stay 0,
  // because ClassifyWord uses the result of LookUpName as a condition.
  opNone = 0,
  opNumber = 0x100,
  opEnd,
  opFunction,  // + a calcmath::TFunction
  // Relational and logical operators of two characters.
  opEqEq = 0x200, opNeq, opLe, opGe, opXorLogic, opImpliesNot, opAndNot, opOrLogic, opAndLogic, opNotLogic,
  opDoubleFact, opFact,
  // Words.
  opAnd, opOr, opXor, opMul, opDiv, opMod, opSar, opShl, opShr, opNot, opNeg, opBsf, opBsr,
  opRolB, opRolW, opRolD, opRolQ, opRorB, opRorW, opRorD, opRorQ, opPi, opE,
  opMinus,  // the unary minus
  opFunctionBase = 0x400,
};

struct TWordName {
  std::string_view Name;
  int Opcode;
};

constexpr TWordName kWords[] = {
    {"AND", opAnd},   {"OR", opOr},     {"XOR", opXor},   {"MUL", opMul},   {"DIV", opDiv},   {"MOD", opMod},
    {"SAR", opSar},   {"SHL", opShl},   {"SHR", opShr},   {"NOT", opNot},   {"NEG", opNeg},   {"BSF", opBsf},
    {"BSR", opBsr},   {"ROLB", opRolB}, {"ROLW", opRolW}, {"ROLD", opRolD}, {"ROLQ", opRolQ}, {"RORB", opRorB},
    {"RORW", opRorW}, {"RORD", opRorD}, {"RORQ", opRorQ}, {"PI", opPi},     {"E", opE},
};

// Word must be in upper case and match as a whole: "NOT3" is not found, while "NOT 3" arrives as
// two words. The operator words are searched before the functions.
int LookUpName(std::string_view Word) {
  for (const TWordName& w : kWords)
    if (w.Name == Word) return w.Opcode;
  for (std::size_t i = 0; i < FunctionNameCount; ++i) {
    const TFunctionName& f = FunctionNames[i];
    // These names do not exist in this engine. A node has two operands at most, so IF with three
    // arguments would not fit.
    if (f.Function == fnIf || f.Name == "CH" || f.Name == "SH" || f.Name == "TG" || f.Name == "TH") continue;
    if (f.Name == Word) return opFunctionBase + static_cast<int>(f.Function);
  }
  return opNone;
}

// These characters end a word even without a blank. "$", ".", "_" and the square brackets are
// absent because they belong to number literals.
bool IsOperator(char C) {
  switch (C) {
    case '!': case '#': case '%': case '&': case '(': case ')': case '*': case '+': case ',': case '-':
    case '/': case '<': case '=': case '>': case '\\': case '^': case '|': case '~': case '`':
      return true;
    default:
      return false;
  }
}
bool IsLineEnd(char C) { return C == 0 || C == 10 || C == 13 || C == 26; }
bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// Letters a-z and the Cyrillic ones of code page 866 in upper case.
char Upper(char C) {
  // Unsigned, so that the codes from 0x80 up compare correctly where char is signed.
  const auto c = static_cast<uint8_t>(C);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 0xA0 && c <= 0xAF) return static_cast<char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<char>(c - 0x50);
  if (c == 0xF1) return static_cast<char>(0xF0);
  return C;
}

struct TToken {
  int Kind = opNone;   // an operator character, or an opcode
  std::size_t At = 0;  // where it starts in the text
  std::size_t Length = 1;
  std::string Word;    // a word not yet classified
  Extended Value = 0;
};

// Operands are indices into Nodes_, not pointers, since the vector may move its elements as it
// grows; -1 means no operand.
struct TNode {
  int Kind = opNone;
  Extended Value = 0;
  int Left = -1, Right = -1;
};

// The sizes the tokens and the nodes take in the work buffer.
constexpr std::size_t kOperatorBytes = 1, kNumberBytes = 1 + 10, kNodeBytes = 1 + 10 + 4 + 4;

// Good for one Run: Pos_, Used_ and Status_ are never reset. Text_ is a view, so the text must
// outlive the engine.
class TRpnEngine {
 public:
  explicit TRpnEngine(std::string_view Text) : Text_(Text) {}

  int32_t Run(Extended& Value) {
    Tokenize();
    if (Status_ == kNoError) Classify();
    if (Status_ == kNoError) Combine();
    int root = -1;
    if (Status_ == kNoError) {
      root = Expression();
      // Expression stops at the first token it cannot use, so what is left over, such as the ")"
      // in "1+2)", is caught here.
      if (Status_ == kNoError && Tokens_[Pos_].Kind != opEnd) Fail(kSyntax);
    }
    if (Status_ == kNoError) Evaluate();
    Value = Status_ == kNoError && root >= 0 ? Nodes_[static_cast<std::size_t>(root)].Value : 0;
    return Status_;
  }

 private:
  // A later failure does not replace an earlier one, so callers may go on unwinding and call Fail
  // again.
  void Fail(int32_t Code) {
    if (Status_ == kNoError) Status_ = Code;
  }
  // Charges Bytes to the work buffer. The count follows the byte sizes defined above, not the real
  // memory of the vectors, and at most 262144 - 256 = 261888 bytes can be in use.
  bool Take(std::size_t Bytes) {
    if (Used_ + Bytes > kRpnBufferSize - kRpnBufferReserve) {
      Fail(kOutOfMemory);
      return false;
    }
    Used_ += Bytes;
    return true;
  }
  void Give(std::size_t Bytes) { Used_ -= std::min(Used_, Bytes); }

  // Past the end it returns character 26, which IsLineEnd also accepts, so scans can look ahead
  // without a bounds check.
  char CharAt(std::size_t I) const { return I < Text_.size() ? Text_[I] : '\x1A'; }

  void Tokenize();
  void Classify();
  void ClassifyWord(TToken& T);
  void Combine();

  // Operands have to exist before their parent, which gives them lower indices; Evaluate depends
  // on that. An operand of -1 from a failed parse may be passed in, because Status_ is set by then
  // and Run skips Evaluate.
  int NewNode(int Kind, Extended Value, int Left, int Right) {
    if (!Take(kNodeBytes)) return -1;
    Nodes_.push_back({Kind, Value, Left, Right});
    return static_cast<int>(Nodes_.size()) - 1;
  }
  // Needs no bounds check: the last token is opEnd, and no parsing method steps over it.
  const TToken& Peek() const { return Tokens_[Pos_]; }
  int Expression();
  int Additive();
  int Multiplicative();
  int Factor();
  void Evaluate();
  Extended Fold(const TNode& N, Extended L, Extended R);

  std::string_view Text_;
  int32_t Status_ = kNoError;
  std::size_t Used_ = 0;
  std::vector<TToken> Tokens_;
  std::vector<TNode> Nodes_;
  std::size_t Pos_ = 0;
  // Counts both Expression and Factor calls, so one pair of parentheses costs two levels: 127
  // nested pairs around a number reach 256, and one more is refused.
  int Depth_ = 0;
  // The two-argument functions whose comma is still to come: the node's
  // function, and whether its comma has been met.
  struct TPending {
    int Function;
    int Node = -1;
  };
  // Used as a stack, with the innermost function at the back.
  std::vector<TPending> Pending_;
};

void TRpnEngine::Tokenize() {
  std::size_t i = 0;
  while (Status_ == kNoError && i < Text_.size()) {
    const char c = Text_[i];
    if (c == '\'') {
      std::size_t j = i + 1;
      while (CharAt(j) != '\'' && CharAt(j) != '\x1A') ++j;
      // At most eight characters, as many as the 64-bit value has bytes. A missing closing quote
      // fails here too.
      if (CharAt(j) != '\'' || j - i - 1 > 8) return Fail(kInvalidValue);
      uint64_t v = 0;
      // Goes from the last character to the first, so the first one ends up in the lowest byte:
      // 'AB' is 0x4241 = 16961. Empty quotes give 0.
      for (std::size_t k = j; k > i + 1; --k) v = v << 8 | static_cast<uint8_t>(Text_[k - 1]);
      if (!Take(2 + (j - i - 1))) return;
      TToken t;
      t.Kind = opNumber;
      t.At = i;
      t.Length = j - i + 1;
      t.Value = static_cast<Extended>(static_cast<Comp>(v));
      Tokens_.push_back(t);
      i = j + 1;
    } else if (IsOperator(c)) {
      if (!Take(kOperatorBytes)) return;
      Tokens_.push_back({static_cast<uint8_t>(c), i, 1, {}, 0});
      ++i;
    } else if (IsLineEnd(c)) {
      return Fail(kInvalidChar);
    } else if (IsBlank(c)) {
      ++i;
    } else {
      std::size_t j = i;
      while (j < Text_.size() && !IsOperator(Text_[j]) && !IsLineEnd(Text_[j]) && !IsBlank(Text_[j])) {
        ++j;
        // Keeps the sign of an exponent inside the word, so "1E+3" is one token. An "E" that opens
        // the word is left alone, which makes "E+1" the constant plus one.
        if ((Text_[j - 1] == 'E' || Text_[j - 1] == 'e') && j - 1 > i && j < Text_.size() &&
            (Text_[j] == '+' || Text_[j] == '-'))
          ++j;
        if (j - i >= kMaxWord) return Fail(kNameTooLong);
      }
      // Two bytes on top of the characters; Classify gives the same amount back once the word is
      // resolved.
      if (!Take(2 + (j - i))) return;
      TToken t;
      t.Kind = opNone;
      t.At = i;
      t.Length = j - i;
      t.Word.assign(Text_.substr(i, j - i));
      Tokens_.push_back(std::move(t));
      i = j;
    }
  }
  // The closing token that Run and Peek rely on. An empty text consists of it alone and fails as a
  // syntax error in Factor.
  if (Status_ == kNoError && Take(kOperatorBytes)) Tokens_.push_back({opEnd, Text_.size(), 0, {}, 0});
}

// Digits of Base from "0123456789ABCDEF", the whole text, into V.
bool ReadInteger(std::string_view Digits, int Base, Extended& V) {
  if (Digits.empty()) return false;
  V = 0;
  for (char c : Digits) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0 || d >= Base) return false;
    V = V * Base + d;
  }
  return true;
}

// Decides what a word is, in this order: explicit base, name, hex prefix, leading digit, "$". A
// word that fits none of them is an unknown function, so a hex number with a trailing "H" needs a
// leading digit, as in "0FFH".
void TRpnEngine::ClassifyWord(TToken& T) {
  const std::string& raw = T.Word;
  long double v = 0;
  // Comes before the upper-casing, since the digits of an explicit base are case-sensitive. If the
  // reader refuses the word, it falls through and one of the later branches sets the error.
  if (raw.back() == ']') {
    int32_t kind = kNotationNone;
    if (CalcReadNumber(raw, v, &kind)) {
      T.Kind = opNumber;
      T.Value = v;
      return;
    }
  }
  std::string w = raw;
  for (char& c : w) c = Upper(c);
  if (const int op = LookUpName(w)) {
    T.Kind = op;
    return;
  }
  auto withoutUnderscores = [](std::string S) {
    std::erase(S, '_');
    return S;
  };
  auto number = [&](Extended V) {
    T.Kind = opNumber;
    T.Value = V;
  };
  if (w.size() >= 2 && w[0] == '0' && w[1] == 'X') {
    if (!ReadInteger(withoutUnderscores(w.substr(2)), 16, v)) return Fail(kInvalidValue);
    return number(v);
  }
  if (w[0] >= '0' && w[0] <= '9') {
    // Tried first and with the underscores still in, so plain decimals, fractions and exponents
    // end here. "1_000" is refused by it and read as 1000 further down.
    if (CalcReadDecimal(w, v)) return number(v);
    const std::string d = withoutUnderscores(w);
    const char last = d.back();
    const std::string head = d.substr(0, d.size() - 1);
    if (const std::size_t size = CalcSizeSuffixes.find(last); size != std::string_view::npos) {
      // The head has to be an integer: "4K" is 4096, but "1.5K" is an invalid value because "." is
      // no digit here.
      if (!ReadInteger(head, 10, v)) return Fail(kInvalidValue);
      for (std::size_t k = 0; k <= size; ++k) v *= 1024;
      return number(v);
    }
    const int base = last == 'B' ? 2 : last == 'H' ? 16 : last == 'O' || last == 'Q' ? 8 : 0;
    if (base != 0) {
      if (!ReadInteger(head, base, v)) return Fail(kInvalidValue);
      return number(v);
    }
    if (!ReadInteger(d, 10, v)) return Fail(kInvalidValue);
    return number(v);
  }
  if (w[0] == '$') {
    if (!ReadInteger(withoutUnderscores(w.substr(1)), 16, v)) return Fail(kInvalidValue);
    return number(v);
  }
  Fail(kUnknownFunction);
}

// Replaces the charge for the word's text with that of a number or an operator. Quoted literals
// and operators already have a kind and are passed over.
void TRpnEngine::Classify() {
  for (TToken& t : Tokens_) {
    if (t.Kind != opNone) continue;
    const std::size_t before = 2 + t.Word.size();
    ClassifyWord(t);
    if (Status_ != kNoError) return;
    Give(before);
    if (!Take(t.Kind == opNumber ? kNumberBytes : kOperatorBytes)) return;
    t.Word.clear();
  }
}

// Numbers, named operators, functions and constants. An opening parenthesis does not count.
bool IsWordToken(const TToken& T) { return T.Kind == opNumber || T.Kind >= opAnd; }

// Joins pairs from left to right into a new list. Tokens_ stays untouched until the end, as next
// and after point into it.
void TRpnEngine::Combine() {
  std::vector<TToken> out;
  for (std::size_t i = 0; i < Tokens_.size(); ++i) {
    TToken t = Tokens_[i];
    const TToken* next = i + 1 < Tokens_.size() ? &Tokens_[i + 1] : nullptr;
    // Both must be single characters with nothing between them, so "< =" stays two operators. The
    // kind of a joined token is looked up from the pair, except "!=", which becomes the plain "#".
    const bool adjacent = next && t.Kind < 0x100 && next->Kind < 0x100 && next->At == t.At + 1;
    if (adjacent) {
      const char a = static_cast<char>(t.Kind), b = static_cast<char>(next->Kind);
      int combined = opNone;
      static constexpr struct {
        char A, B;
        int Op;
      } pairs[] = {{'!', '=', '#'},      {'=', '=', opEqEq},       {'<', '>', opNeq},       {'<', '=', opLe},
                   {'>', '=', opGe},     {'>', '<', opXorLogic},   {'=', '<', opAndNot},   {'=', '>', opImpliesNot},
                   {'<', '<', opShl},    {'>', '>', opShr},        {'|', '|', opOrLogic},   {'&', '&', opAndLogic},
                   {'\\', '\\', opXorLogic}, {'~', '~', opNotLogic}, {'!', '!', opDoubleFact}};
      for (const auto& p : pairs)
        if (p.A == a && p.B == b) combined = p.Op;
      if (combined != opNone) {
        t.Kind = combined;
        t.Length = 2;
        ++i;
      }
    }
    if (t.Kind == '!') {
      const TToken* after = i + 1 < Tokens_.size() ? &Tokens_[i + 1] : nullptr;
      // A "!" directly before a number or a word is the logical not ("!5"); otherwise it is the
      // factorial ("5!" or "5!+1"). A blank after it therefore makes it a factorial.
      t.Kind = after && IsWordToken(*after) && after->At == t.At + 1 ? opNotLogic : opFact;
    }
    out.push_back(t);
    if (t.Kind == opFact || t.Kind == opDoubleFact) {
      // A dummy right operand makes the postfix factorials binary.
      if (!Take(kNumberBytes)) return;
      out.push_back({opNumber, t.At + t.Length, 0, {}, 0});
    }
  }
  Tokens_ = std::move(out);
}

// The lowest level: comparisons, taken from left to right, so "3>2>1" is (3>2)>1, which is 1>1 and
// gives 0.
int TRpnEngine::Expression() {
  if (++Depth_ > kRpnMaxNesting) {
    Fail(kSyntax);
    --Depth_;
    return -1;
  }
  int left = Additive();
  while (Status_ == kNoError) {
    const int k = Peek().Kind;
    // "><" belongs here; the two backslashes (the same exclusive or) to the
    // products below.
    const bool relational = k == '=' || k == '#' || k == '<' || k == '>' || k == opEqEq || k == opNeq ||
                            k == opLe || k == opGe || k == opAndNot || k == opImpliesNot ||
                            (k == opXorLogic && CharAt(Peek().At) == '>');
    if (!relational) break;
    ++Pos_;
    const int right = Additive();
    left = NewNode(k, 0, left, right);
  }
  --Depth_;
  return left;
}

// The bitwise or and exclusive or share the level of plus and minus: "6|1+1" is (6|1)+1 = 8.
int TRpnEngine::Additive() {
  int left = Multiplicative();
  while (Status_ == kNoError) {
    const int k = Peek().Kind;
    if (k != '+' && k != '-' && k != '|' && k != '\\' && k != opOr && k != opXor) break;
    ++Pos_;
    const int right = Multiplicative();
    left = NewNode(k, 0, left, right);
  }
  return left;
}

// Powers, shifts, the logical and/or and the factorials all share the level of the product and go
// from left to right: "2*3^2" is (2*3)^2 = 36, and "2*3!" takes the factorial of 6.
int TRpnEngine::Multiplicative() {
  int left = Factor();
  while (Status_ == kNoError) {
    const int k = Peek().Kind;
    const bool product = k == '*' || k == '/' || k == '%' || k == '&' || k == '^' || k == opMul || k == opDiv ||
                         k == opMod || k == opAnd || k == opSar || k == opShl || k == opShr ||
                         (k >= opRolB && k <= opRorQ) || k == opOrLogic || k == opAndLogic || k == opFact ||
                         k == opDoubleFact || (k == opXorLogic && CharAt(Peek().At) == '\\');
    if (k == ',') {
      // The term so far and the next factor are the two arguments of the
      // innermost two-argument function still waiting for its comma.
      if (Pending_.empty() || Pending_.back().Node >= 0) {
        Fail(kSyntax);
        break;
      }
      ++Pos_;
      const int right = Factor();
      // The node is built in the middle of the term, so for a function f the text "f(1+2,3)" gives
      // 1+f(2,3), and "f(2,3*4)" gives f(2,3)*4. An argument that is a sum or a product needs its
      // own parentheses.
      left = NewNode(Pending_.back().Function, 0, left, right);
      Pending_.back().Node = left;
      continue;
    }
    if (!product) break;
    ++Pos_;
    const int right = Factor();
    left = NewNode(k, 0, left, right);
  }
  return left;
}

// Reads one operand with its prefixes. A prefix operator takes a single factor, so it binds
// tighter than the operators of two operands: "NOT 5*2" is (NOT 5)*2 = -12, and in "-2^2" the
// power gets -2.
int TRpnEngine::Factor() {
  if (Status_ != kNoError) return -1;
  if (++Depth_ > kRpnMaxNesting) {
    Fail(kSyntax);
    // Lowered by hand, because the guard that does it for the other exits is not constructed yet.
    --Depth_;
    return -1;
  }
  struct TDepth {
    int& D;
    ~TDepth() { --D; }
  } depth{Depth_};
  const TToken t = Peek();
  const int k = t.Kind;
  if (k == '+' || k == '-') {
    ++Pos_;
    // Two signs in a row are refused, as in "--5". "2--3" passes, since its first minus is
    // consumed by Additive.
    if (Peek().Kind == '+' || Peek().Kind == '-') {
      Fail(kSyntax);
      return -1;
    }
    const int operand = Factor();
    return k == '+' ? operand : NewNode(opMinus, 0, operand, -1);
  }
  if (k == opNeg || k == opNot || k == '~' || k == opNotLogic || k == opBsf || k == opBsr) {
    ++Pos_;
    const int operand = Factor();
    return NewNode(k, 0, operand, -1);
  }
  if (k >= opFunctionBase) {
    const auto f = static_cast<TFunction>(k - opFunctionBase);
    ++Pos_;
    // With one argument the parentheses are optional and the function takes the next factor; with
    // two they are required, as the comma is matched inside them.
    if (!TakesTwo(f)) {
      const int operand = Factor();
      return NewNode(k, 0, operand, -1);
    }
    if (Peek().Kind != '(') {
      Fail(kSyntax);
      return -1;
    }
    ++Pos_;
    // The comma branch of Multiplicative finds this entry, builds the function's node and records
    // it here. What is returned is the whole inner expression, which contains that node.
    Pending_.push_back({k});
    const int inner = Expression();
    const bool met = Pending_.back().Node >= 0;
    // Popped before the status is looked at, so that pushes and pops stay paired on failure as
    // well.
    Pending_.pop_back();
    if (Status_ != kNoError) return -1;
    if (!met || Peek().Kind != ')') {
      Fail(kSyntax);
      return -1;
    }
    ++Pos_;
    return inner;
  }
  if (k == opNumber) {
    ++Pos_;
    return NewNode(opNumber, t.Value, -1, -1);
  }
  if (k == opPi || k == opE) {
    ++Pos_;
    return NewNode(opNumber, k == opPi ? kPi : kE, -1, -1);
  }
  if (k == '(') {
    ++Pos_;
    // A comma inside belongs to no function outside.
    const int inner = Expression();
    if (Status_ != kNoError) return -1;
    if (Peek().Kind != ')') {
      Fail(kSyntax);
      return -1;
    }
    ++Pos_;
    return inner;
  }
  Fail(kSyntax);
  return -1;
}

// Computes one node from the values of its operands; a missing operand arrives as 0. A failure is
// recorded in Status_ and the result is then 0.
Extended TRpnEngine::Fold(const TNode& N, Extended L, Extended R) {
  // With the window open and this setting on, integer operators round their operands instead of
  // cutting them: "7.9 DIV 2" uses 8 instead of 7.
  const bool round = CalcWindowState.Open && CalcWindowState.RoundToInteger;
  auto c64 = [&](Extended X) { return round ? Round64(X) : Trunc64(X); };
  auto truth = [](bool B) -> Extended { return B ? 1 : 0; };
  // The logical operators see just zero or not zero. So "2==3" is 1, as both are nonzero, while
  // "2=3" compares the values and is 0.
  const bool a = L != 0, b = R != 0;
  auto checked = [&](Extended V, int32_t F) -> Extended {
    if (F == kNoFailure) return V;
    // A negative failure value has no message code of its own and is reported as kInvalidValue.
    Fail(F >= 0 ? F : kInvalidValue);
    return 0;
  };
  switch (N.Kind) {
    case opMinus: return -L;
    case '+': return L + R;
    case '-': return L - R;
    case '*': return L * R;
    case '/':
      if (R == 0) return checked(0, kDivision);
      return L / R;
    case '^': {
      int32_t f = kNoFailure;
      const Extended v = Power(L, R, f);
      return checked(v, f);
    }
    case '%':
    case opMod:
    case opDiv:
      // Tested after the conversion, because a divisor such as 0.5 is nonzero before it and
      // becomes 0 when cut.
      if (c64(R) == 0) return checked(0, kDivision);
      return static_cast<Extended>(N.Kind == opDiv ? CompDiv(c64(L), c64(R)) : CompMod(c64(L), c64(R)));
    // The operands become integers, but the product is formed in Extended, so it does not wrap at
    // 64 bits.
    case opMul: return static_cast<Extended>(c64(L)) * static_cast<Extended>(c64(R));
    case '&':
    case opAnd: return static_cast<Extended>(CompAnd(c64(L), c64(R)));
    case '|':
    case opOr: return static_cast<Extended>(CompOr(c64(L), c64(R)));
    case '\\':
    case opXor: return static_cast<Extended>(CompXor(c64(L), c64(R)));
    case opShl: return static_cast<Extended>(CompShl(c64(L), ShiftCount(c64(R))));
    case opShr: return static_cast<Extended>(CompShr(c64(L), ShiftCount(c64(R))));
    case opSar: return static_cast<Extended>(CompSar(c64(L), ShiftCount(c64(R))));
    case opNot:
    case '~': return static_cast<Extended>(CompNot(c64(L)));
    case opNeg: return -L;
    case opBsf: return CompLowestBit(Trunc64(L));
    case opBsr: return CompHighestBit(Trunc64(L));
    case opRolB: return Rotate(8, true, L, R, round);
    case opRolW: return Rotate(16, true, L, R, round);
    case opRolD: return Rotate(32, true, L, R, round);
    case opRolQ: return Rotate(64, true, L, R, round);
    case opRorB: return Rotate(8, false, L, R, round);
    case opRorW: return Rotate(16, false, L, R, round);
    case opRorD: return Rotate(32, false, L, R, round);
    case opRorQ: return Rotate(64, false, L, R, round);
    // R is the dummy operand that Combine added and is ignored.
    case opFact: return Factorial(L);
    case opDoubleFact: return DoubleFactorial(L);
    case '=': return truth(L == R);
    case '#':
    case opNeq: return truth(L != R);
    case '<': return truth(L < R);
    case '>': return truth(L > R);
    case opLe: return truth(L <= R);
    case opGe: return truth(L >= R);
    case opEqEq: return truth(a == b);
    case opXorLogic: return truth(a != b);
    case opAndNot: return truth(!a && b);
    case opImpliesNot: return truth(a && !b);
    case opAndLogic: return truth(a && b);
    case opOrLogic: return truth(a || b);
    case opNotLogic: return truth(!a);
    default: break;
  }
  if (N.Kind >= opFunctionBase) {
    const auto f = static_cast<TFunction>(N.Kind - opFunctionBase);
    Extended x = L;
    // These two work on integers, so the operand follows the same rounding rule as the integer
    // operators.
    if (f == fnBitCnt || f == fnIsPower) x = static_cast<Extended>(c64(L));
    int32_t fail = kNoFailure;
    const Extended v = Apply(f, x, R, fail);
    return checked(v, fail);
  }
  Fail(kSyntax);
  return 0;
}

void TRpnEngine::Evaluate() {
  // Children are made before their parents, so one pass in the order of
  // making folds the tree bottom-up without recursion.
  for (TNode& n : Nodes_) {
    // A failure in the node before ends the pass. Operands are not skipped by logic: "0&&(1/0)"
    // still fails with kDivision.
    if (Status_ != kNoError) return;
    if (n.Kind == opNumber) continue;
    const Extended l = n.Left >= 0 ? Nodes_[static_cast<std::size_t>(n.Left)].Value : 0;
    const Extended r = n.Right >= 0 ? Nodes_[static_cast<std::size_t>(n.Right)].Value : 0;
    n.Value = Fold(n, l, r);
    n.Kind = opNumber;
  }
}

}  // namespace

// CalcFailed is not cleared on success, so a caller that wants the state of this evaluation alone
// has to clear it first.
bool RpnEvaluate(Extended& Value, std::string_view Text) {
  TRpnEngine engine(Text);
  Extended v = 0;
  const int32_t status = engine.Run(v);
  if (status == kNoError) {
    Value = v;
    return false;
  }
  Value = 0;
  // Must come before CalcFailed is set, or the code would never be stored.
  if (!CalcFailed) CalcErrorCode = status;
  CalcFailed = true;
  return true;
}

}  // namespace qor
