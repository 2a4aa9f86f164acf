// Reading qor.hgl: which section applies, the keys and their value
// syntaxes, the delimiters and the tracker built from them, the macros'
// lines, the section names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collect.h"
#include "core/regexp.h"
#include "core/strings.h"
#include "core/textreader.h"
#include "highlight/definitions.h"
#include "highlight/tests/hglkit.h"

namespace qor {
namespace {

using test::HighlightFixture;

// The keywords of the record as "text attr mode".
std::vector<std::string> Keywords(const THighlightRec& R) {
  std::vector<std::string> out;
  for (int32_t i = 0; R.Keywords && i < R.Keywords->Count; ++i) {
    const TKeyword* k = R.Keywords->KeywordAt(i);
    out.push_back(k->Text + " " + std::to_string(k->Attr) + " " + std::to_string(k->Mode));
  }
  return out;
}

// The delimiters as "text group kind start".
std::vector<std::string> Delimiters(const THighlightRec& R) {
  std::vector<std::string> out;
  for (int32_t i = 0; R.Delimiters && i < R.Delimiters->Count; ++i) {
    const TDelimiter* d = R.Delimiters->DelimiterAt(i);
    out.push_back(d->Text.str() + " " + std::to_string(d->Group) + " " + std::to_string(d->Kind) + " " +
                  std::to_string(d->IsStart));
  }
  return out;
}

using V = std::vector<std::string>;

// A list of names, as a macro list stands in for.
struct TNameList : TCollection {
  TNameList() : TCollection(10, 10) {}
  void FreeItem(void* P) override { DisposeStr(static_cast<PString>(P)); }
};

constexpr std::string_view kSections =
    "; sections in order\n"
    "FILES *.PAS;*.INC\n"
    "KEYWORDS1 begin\n"
    "END\n"
    "FILES <#include>\n"
    "KEYWORDS1 include\n"
    "FILES >^#!.*perl<\n"
    "KEYWORDS1 perl\n"
    "END\n"
    "DEFAULT\n"
    "KEYWORDS1 plain\n"
    "END\n"
    "FILES *.TXT\n"
    "KEYWORDS1 never\n";

TEST_F(HighlightFixture, TheFirstSectionThatAppliesIsChosen) {
  struct Case {
    std::string_view File;
    std::string_view Head;
    bool Result;
    std::string_view Keyword;
  } cases[] = {
      {"C:\\src\\unit.pas", "", true, "BEGIN 9 1"},
      {"x.inc", "", true, "BEGIN 9 1"},
      // The content marker searches the head without regard to case.
      {"a.c", "/* x */\n#INCLUDE <stdio.h>\n", true, "INCLUDE 9 1"},
      {"a.c", "", false, "PLAIN 9 1"},
      {"script", "#!/usr/bin/perl -w\n", true, "PERL 9 1"},
      // The default section comes before *.TXT, which is never reached.
      {"a.txt", "nothing here", false, "PLAIN 9 1"},
  };
  for (const Case& c : cases) {
    THighlightSettings s;
    HighlightSwitch = 0;
    EXPECT_EQ(Load(kSections, c.File, c.Head, &s), c.Result) << c.File;
    EXPECT_EQ(Keywords(Rec), V{std::string(c.Keyword)}) << c.File;
    EXPECT_EQ(s.Highlight, 1) << c.File;
    EXPECT_EQ(HighlightSwitch, 1) << c.File;
  }
}

TEST_F(HighlightFixture, WithoutAFileOrASectionTheRecordStays) {
  Rec.GeneralFlags = 5;
  Rec.CommentStartPos = 3;
  Local<TNameList> list;
  list.Insert(NewStr("old"));
  THighlightMacros m{&list, nullptr};
  THighlightSettings s;
  s.Highlight = 1;
  HighlightSwitch = 1;
  EXPECT_FALSE(LoadHighlight("H:\\NONE.HGL", "a.c", Rec, &m, &s, {}));
  EXPECT_EQ(Rec.GeneralFlags, 5u);
  EXPECT_EQ(Rec.CommentStartPos, 3);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(s.Highlight, 0);
  EXPECT_EQ(HighlightSwitch, 0);
  // A file with no section for the name changes nothing either.
  s.Highlight = 1;
  EXPECT_FALSE(LoadHighlight(Define("FILES *.PAS\nGENERALFLAGS 64\n"), "a.c", Rec, nullptr, &s, {}));
  EXPECT_EQ(Rec.GeneralFlags, 5u);
  EXPECT_EQ(s.Highlight, 0);
}

TEST_F(HighlightFixture, AContentMarkerNeedsAHead) {
  // A marker that does not compile as an expression is searched as text.
  constexpr std::string_view text = "FILES *.XYZ >(<\nKEYWORDS1 x\n";
  EXPECT_FALSE(Load(text, "a.c", {}));
  EXPECT_TRUE(Load(text, "a.c", "a ( b"));
  EXPECT_FALSE(Load(text, "a.c", "a ) b"));
  // An escaped bracket belongs to the marker's text.
  EXPECT_TRUE(Load("FILES <a\\>b>\nKEYWORDS1 x\n", "a.c", "xa>by"));
  EXPECT_TRUE(Load(text, "B.XYZ", {}));
}

TEST_F(HighlightFixture, KeywordColoursAndLists) {
  Load("FILES *.C\n"
       "GENERALFLAGS 1\n"
       "KEYWORDS COLOR LIGHTRED/BLUE begin end\n"
       "KEYWORDS COLOR YELLOW if\n"
       "KEYWORDS COLOR COMMENT rem\n"
       "KEYWORDS COLOR LIGHTRED / WHITE spaced\n"
       "KEYWORDS3 a\\,b c\n"
       "KEYWORDS8 z,,y\n"
       "KEYWORDS COLOR PURPLE lost\n"
       "KEYWORDS COLOR\n"
       "KEYWORDS COLOR NUMBER/BLUE lost2\n"
       "KEYWORDS1 begin\n");
  EXPECT_EQ(Keywords(Rec), (V{"a,b 14 3", "begin 28 0", "c 14 3", "end 28 0", "if 14 -1", "rem 3 1",
                              "spaced 252 0", "y 19 8", "z 19 8"}));
}

TEST_F(HighlightFixture, ACaseBlindDefinitionKeepsItsWordsUpperCase) {
  Load("FILES *.C\nKEYWORDS1 End\nKEYWORDS COLOR RED END\nKEYWORDS1 begin\nCOMMENTSTRING rem\n");
  // The words are upper-cased in their sorted order: "END" comes before
  // "End" and keeps its colour.
  EXPECT_EQ(Keywords(Rec), (V{"BEGIN 9 1", "END 4 -1"}));
  EXPECT_EQ(Rec.CommentString.str(), "REM");
  EXPECT_TRUE(Rec.Keywords->FoldCase);
}

TEST_F(HighlightFixture, CommentPairsAndGroups) {
  Load("FILES *.C\nCOMMENT /* */, (* *), lonely, {{ {{\nCOMMENTSTRING //\nCOMMENTSTART C,*\nCOMMENTSTARTPOS 6\n");
  EXPECT_EQ(Delimiters(Rec), (V{"(* 1 0 1", "* 5 2 1", "*) 1 0 0", "*/ 0 0 0", "/* 0 0 1", "// 3 1 1",
                                "C 4 2 1", "{{ 2 0 1"}));
  EXPECT_EQ(Rec.CommentStartPos, 6);
  const TDelimiterCollection& d = *Rec.Delimiters;
  EXPECT_FALSE(d.PreferBlock);
  EXPECT_EQ(d.FirstPairStart.str(), "//");
  EXPECT_EQ(d.FirstPairEnd.str(), "*/");
  EXPECT_EQ(Rec.Tracker, nullptr);

  Load("FILES *.C\nGENERALFLAGS 4096\nCOMMENT /* */\nCOMMENTSTRING //\n");
  EXPECT_TRUE(Rec.Delimiters->PreferBlock);
  EXPECT_EQ(Rec.Delimiters->FirstPairStart.str(), "/*");
  // Without line markers block comments are preferred anyway.
  Load("FILES *.C\nCOMMENT <!-- -->\n");
  EXPECT_TRUE(Rec.Delimiters->PreferBlock);
}

TEST_F(HighlightFixture, CommentBuffersDropWhatDoesNotFit) {
  Load("FILES *.C\nGENERALFLAGS 1\nCOMMENTSTRING 0123456789,0123456789,0123456789,0123456789,abc,de\n"
       "COMMENTSTART 0123456789012345678901234567890,x\n"
       "COMMENT very-long-start end\n");
  EXPECT_EQ(Rec.CommentString.str(), "0123456789,0123456789,0123456789,0123456789,abc");
  EXPECT_EQ(Rec.CommentStart.str(), "0123456789012345678901234567890");
  // An escaped comma stays in one marker.
  Load("FILES *.C\nCOMMENTSTRING a\\,b\n");
  EXPECT_EQ(Delimiters(Rec), V{"A,B 0 1 1"});
}

TEST_F(HighlightFixture, NumbersFlagsAndSettings) {
  THighlightSettings s;
  Load("FILES *.C\n"
       "GENERALFLAGS 16\nGENERALFLAGS 32 x -4\n"
       "HEXNUMFLAGS 1 16\nSTRINGFLAGS 300\n"
       "MULTILINECOMMENT 258\n"
       "TABSIZE 250\nHIGHLIGHT\nH_ROW on\nAUTOWRAP TRUE\nWRAPJUSTIFY no\n"
       "LEFTMARGIN 1 2\nRIGHTMARGIN 70\nRIGHTMARGIN 8\nFORCELF x\nOPTIMALFILL 1\nFORCENEWLINEATEOF YES\n",
       "a.c", {}, &s);
  EXPECT_EQ(Rec.GeneralFlags, 48u);
  EXPECT_EQ(Rec.HexFlags, 17u);
  EXPECT_EQ(Rec.StringFlags, 300u);
  EXPECT_EQ(Rec.MultiLineComment, 2) << "258 keeps its low byte";
  EXPECT_EQ(s.TabSize, 100);
  EXPECT_EQ(s.Highlight, 1) << "HIGHLIGHT without a value is no key";
  EXPECT_EQ(s.HiliteCurLine, 1);
  EXPECT_EQ(s.AutoWrap, 1);
  EXPECT_EQ(s.WrapJustify, 0);
  EXPECT_EQ(s.LMargin, 3);
  EXPECT_EQ(s.RMargin, 8);
  EXPECT_EQ(s.LineEnd, 3);
  EXPECT_EQ(s.OptimalFill, 1);
  EXPECT_EQ(s.FinalLineEnd, 1);
  for (const auto& [text, tab] : {std::pair{"TABSIZE 0", 8}, std::pair{"TABSIZE 4", 4}, std::pair{"TABSIZE x", 8},
                                  std::pair{"TABSIZE 260", 4}}) {
    Load(std::string("FILES *.C\n") + text + "\nHIGHLIGHT no\n", "a.c", {}, &s);
    EXPECT_EQ(s.TabSize, tab) << text;
    EXPECT_EQ(s.Highlight, 0);
  }
  // Without a settings record the settings' keys are passed over.
  Load("FILES *.C\nTABSIZE 3\nGENERALFLAGS 2\n");
  EXPECT_EQ(Rec.GeneralFlags, 2u);
}

TEST_F(HighlightFixture, MultiLineDefinitionsGetQuotesAndATracker) {
  Load("FILES *.C\nCOMMENT /* */\nMULTILINECOMMENT 2\nMULTILINESTRING 1\nSTRINGFLAGS 3\n");
  ASSERT_NE(Rec.Tracker, nullptr);
  EXPECT_EQ(Rec.Tracker->MaxDepth, 2);
  EXPECT_TRUE(Rec.Tracker->StringsSpanLines);
  EXPECT_EQ(Delimiters(Rec), (V{"\" 254 254 1", "' 253 253 1", "*/ 0 0 0", "/* 0 0 1"}));
  Load("FILES *.C\nCOMMENT /* */\nMULTILINECOMMENT 1\nSTRINGFLAGS 96\n");
  EXPECT_EQ(Delimiters(Rec), (V{"*/ 0 0 0", "/* 0 0 1"}));
  EXPECT_FALSE(Rec.Tracker->StringsSpanLines);
  // No strings and no comments: nothing to track.
  Load("FILES *.C\nGENERALFLAGS 8\nMULTILINECOMMENT 1\nMULTILINESTRING 1\n");
  EXPECT_EQ(Rec.Delimiters, nullptr);
  EXPECT_EQ(Rec.Tracker, nullptr);
  EXPECT_EQ(Rec.MultiLineComment, 0);
  EXPECT_EQ(Rec.MultiLineString, 0);
}

TEST_F(HighlightFixture, RulesCompileAnchoredAndABadOneNeverMatches) {
  Load("FILES *.C\nREGKEYWORDS1 [a-z]+\\,x, q\nREGKEYWORDS COLOR WHITE/RED (\n");
  ASSERT_NE(Rec.Rules, nullptr);
  ASSERT_EQ(Rec.Rules->Count, 3);
  EXPECT_EQ(Rec.Rules->RuleAt(0)->Expr->Pattern.str(), "[a-z]+\\,x");
  EXPECT_EQ(Rec.Rules->RuleAt(1)->Expr->Pattern.str(), " q");
  EXPECT_TRUE(Rec.Rules->RuleAt(2)->Expr->Failed);
  EXPECT_EQ(Rec.Rules->RuleAt(2)->Attr, 0x4F);
  uint8_t attr = 0;
  int32_t mode = 0;
  // Anchored where it is tried, caseless in a case-blind definition.
  EXPECT_EQ(Rec.Rules->MatchRule("12 ABC,x", 8, 3, attr, mode), 5);
  EXPECT_EQ(attr, 9);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(Rec.Rules->MatchRule("12 ABC,x", 8, 0, attr, mode), 0);
}

// A stand-in macro loader: the names it was given and the lines it read.
std::vector<std::string> gMacroLines;
void RecordMacro(TBufferedFileReader& Reader, std::string_view Name, TCollection& List) {
  gMacroLines.push_back("MACRO " + std::string(Name));
  std::string s;
  while (!Reader.Eof()) {
    Reader.ReadLnAnsi(s);
    gMacroLines.push_back(s);
    if (StartsWithNoCase(s, "ENDMACRO")) break;
  }
  List.Insert(NewStr(Name));
}

TEST_F(HighlightFixture, MacroLinesGoToTheLoaderOrAreSkipped) {
  constexpr std::string_view text =
      "FILES *.C\nMACRO 1\nKEYWORDS1 inside\nENDMACRO\nKEYWORDS1 after\nMACRO 2\nPRINT 'x'\nendmacro\n"
      "COMMENTSTRING //\n";
  Local<TNameList> list;
  THighlightMacros m{&list, &RecordMacro};
  gMacroLines.clear();
  Load(text, "a.c", {}, nullptr, &m);
  EXPECT_EQ(gMacroLines, (V{"MACRO 1", "KEYWORDS1 inside", "ENDMACRO", "MACRO 2", "PRINT 'x'", "endmacro"}));
  EXPECT_EQ(list.Count, 2);
  EXPECT_EQ(Keywords(Rec), V{"AFTER 9 1"});
  // Without a macro list the macros' lines are passed over, and the keys
  // after them still count.
  Load(text);
  EXPECT_EQ(Keywords(Rec), V{"AFTER 9 1"});
  EXPECT_EQ(Delimiters(Rec), V{"// 0 1 1"});
}

TEST_F(HighlightFixture, SectionNames) {
  Owned<TStringCollection> names(
      GetHighlightNames(Define("FILES *.pas;*.INC\nKEYWORDS1 x\nFILES *.C, *.H ; *.cpp\nDEFAULT\nFILES ;*.PAS\n")));
  ASSERT_TRUE(names);
  V got;
  for (int32_t i = 0; i < names->Count; ++i) got.push_back(PStrValue(static_cast<PString>(names->At(i))).str());
  EXPECT_EQ(got, (V{"*.C", "*.CPP", "*.INC", "*.PAS"}));
  EXPECT_EQ(GetHighlightNames("H:\\NONE.HGL"), nullptr);
}

TEST_F(HighlightFixture, LongAndOddLinesAreSkippedOrCut) {
  std::string text = "FILES *.C\nKEYWORDS1 " + std::string(300, 'w') + "\n\x01\xFF garbage\n";
  text += "GENERALFLAGS 99999999999999999999\nMULTILINECOMMENT -1\nCOMMENT /*\nCOMMENT  */\n";
  Load(text);
  ASSERT_EQ(Keywords(Rec).size(), 1u);
  // The line is read up to 255 characters.
  EXPECT_EQ(Rec.Keywords->KeywordAt(0)->Text, std::string(245, 'W'));
  EXPECT_EQ(Rec.GeneralFlags, 0u);
  // -1 keeps its low byte too; the pairs without an end are passed over.
  EXPECT_EQ(Rec.MultiLineComment, 255);
  EXPECT_EQ(Delimiters(Rec), (V{"\" 252 252 1", "' 251 251 1"}));
}

}  // namespace
}  // namespace qor
