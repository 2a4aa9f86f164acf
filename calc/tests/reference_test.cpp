// Both engines and the display formats against an independent model
// (calc_reference.py): a few thousand random expressions over the
// grammar, each through the infix engine and, written with blanks, through
// the RPN engine, and random extended values in every display format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/expr.h"
#include "calc/notation.h"
#include "calc/rpn.h"
#include "core/seams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

std::string ReadText(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> out;
  std::stringstream s(Text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

// The value exactly, as the model reads it: "V mantissa exponent".
std::string Exact(long double V) {
  if (std::isnan(V)) return "NAN";
  if (std::isinf(V)) return V < 0 ? "-INF" : "INF";
  if (V == 0) return "V 0 0";
  int e = 0;
  const long double m = std::frexp(std::fabs(V), &e);
  const auto mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
  return std::string("V ") + (V < 0 ? "-" : "") + std::to_string(mantissa) + " " + std::to_string(e - 64);
}

std::string Infix(const std::string& Text) {
  const long double v = CalcEvaluate(Text);
  return CalcFailed ? "F" + std::to_string(CalcErrorCode) : Exact(v);
}

std::string Rpn(const std::string& Text) {
  if (Text == "-") return "-";
  CalcFailed = false;
  long double v = 0;
  if (RpnEvaluate(v, Text)) return "F" + std::to_string(CalcErrorCode);
  return Exact(v);
}

// 20 hex digits: the sign and exponent, then the significand.
long double FromBits(const std::string& Hex) {
  const auto top = static_cast<uint16_t>(std::stoul(Hex.substr(0, 4), nullptr, 16));
  const uint64_t mantissa = std::stoull(Hex.substr(4, 16), nullptr, 16);
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &mantissa, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double v = 0;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

TEST(CalcReference, EnginesAndFormatsAgreeWithTheModel) {
  const std::string dir = test::MakeTempDir("calc-reference");
  const std::string script = QOR_SOURCE_DIR "/calc/tests/calc_reference.py";
  std::string output;
  ASSERT_EQ(test::RunProgram({"/usr/bin/python3", script, "cases", dir}, dir, output), 0) << output;
  const TCalcWindowState saved = CalcWindowState;
  CoreSeams.Ui.LangText = [](int32_t N) { return String("?") + String(std::to_string(N)); };
  std::string results;
  for (const std::string& line : Lines(ReadText(dir + "/exprs.txt"))) {
    const std::size_t tab = line.find('\t');
    results += Infix(line.substr(0, tab)) + "\t" + Rpn(line.substr(tab + 1)) + "\n";
  }
  for (const std::string& line : Lines(ReadText(dir + "/values.txt"))) {
    const long double v = FromBits(line.substr(0, 20));
    CalcWindowState.CustomBase = line.substr(21);
    for (int32_t kind = 0; kind <= 7; ++kind)
      results += std::string(FormatCalcValue(v, kind, false).view()) + (kind < 7 ? "\t" : "\n");
  }
  CalcWindowState = saved;
  std::ofstream(dir + "/results.txt", std::ios::binary) << results;
  const int rc = test::RunProgram({"/usr/bin/python3", script, "check", dir}, dir, output);
  EXPECT_EQ(rc, 0) << output;
}

}  // namespace
}  // namespace qor
