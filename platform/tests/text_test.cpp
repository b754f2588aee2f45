#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace papyrion {
namespace {

TEST(Text, CaseIsAsciiOnlyAndOtherBytesStayAsTheyAre) {
    EXPECT_EQ(UpperCaseAscii("letter_output.pdf Zoë"), "LETTER_OUTPUT.PDF ZOë");
    EXPECT_EQ(LowerCaseAscii("THUNDERBIRD.DESKTOP É"), "thunderbird.desktop É");
    EXPECT_TRUE(EqualsNoCase("Opties", "OPTIES"));
    EXPECT_FALSE(EqualsNoCase("é", "É"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_TRUE(StartsWithNoCase("SMTP:someone@example.org", "smtp:"));
    EXPECT_FALSE(StartsWithNoCase("smt", "smtp:"));
    EXPECT_TRUE(EndsWithNoCase("/t/Letter_OUTPUT.Pdf", "_output.pdf"));
    EXPECT_FALSE(EndsWithNoCase("pdf", ".pdf"));
    EXPECT_TRUE(EndsWithNoCase("anything", ""));
}

TEST(Text, TrimsOnlyTheBlanksAsked) {
    EXPECT_EQ(Trim(" \t key = value \r\n"), "key = value");
    EXPECT_EQ(Trim(" \t\r\n"), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(TrimStart("\r Hidden=true", " \t"), "\r Hidden=true");
    EXPECT_EQ(TrimEnd("id.desktop \r\n\n", " \r\n"), "id.desktop");
    EXPECT_EQ(TrimEnd("a\tb\t", " "), "a\tb\t");
    EXPECT_EQ(TrimSpaceAndControls(std::string("\x01\f smtp:x@y \v\x1f", 15)), "smtp:x@y");
    EXPECT_EQ(TrimSpaceAndControls("\x7f"
                                   "x"),
              "\x7f"
              "x");
}

// A list orders names as a reader expects; names that differ only in case
// stay apart in a fixed order; non-ASCII characters follow ASCII ones on
// every machine (a plain char is signed on some and unsigned on others).
TEST(Text, ListsCaseBlindThenExactAndLookupsCaseBlind) {
    std::vector<std::string> names{"b.pdf",     "Zoë.pdf", "a.pdf",   "B.pdf",
                                   "Émile.pdf", "A.pdf",   "Zoa.pdf", "ab.pdf"};
    std::sort(names.begin(), names.end(), ListsBefore);
    EXPECT_EQ(names, (std::vector<std::string>{"A.pdf", "a.pdf", "ab.pdf", "B.pdf", "b.pdf",
                                               "Zoa.pdf", "Zoë.pdf", "Émile.pdf"}));
    EXPECT_FALSE(LessNoCase("Land", "LAND"));
    EXPECT_FALSE(LessNoCase("LAND", "Land"));
    EXPECT_TRUE(LessNoCase("Lan", "land"));
    EXPECT_LT(CompareNoCase("a_b", "A~B"), 0);
    EXPECT_LT(CompareNoCase("_", "A"), 0);  // letters compare as lower case: "_" comes first
}

}  // namespace
}  // namespace papyrion
