// Name patterns of the directory search, and the case-blind name lookup of a folder.
#include "copy/sys/wildcard.h"

#include <gtest/gtest.h>

#include "copy/sys/name_index.h"

namespace copy {

namespace {

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of PatternCase; elsewhere a failing case would be shown as raw bytes.
void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << c.pattern << " / " << c.name;
}

class PatternMatching : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternMatching, MatchesAsDirectorySearchDoes) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(sys::matches_pattern(c.pattern, c.name), c.matches)
      << c.pattern << " against " << c.name;
}

// "*.*" takes README although it has no dot, while "*.C" takes a.b.c only if the star can run past
// the first dot. "*AB" against aab forces a retry: with an empty star, A fits the first a but B
// fails on the second, so the star has to take one letter. "?" wants exactly one character, hence
// the refusals of .txt and of the empty name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternMatching,
    ::testing::Values(PatternCase{"*.*", "README", true}, PatternCase{"*.*", ".hidden", true},
                      PatternCase{"*.*", "a.b.c", true}, PatternCase{"*", "any.thing", true},
                      PatternCase{"*", ".profile", true}, PatternCase{"*.C", "main.c", true},
                      PatternCase{"*.C", "main.cpp", false}, PatternCase{"*.C", "a.b.c", true},
                      PatternCase{"?.TXT", "a.txt", true}, PatternCase{"?.TXT", "ab.txt", false},
                      PatternCase{"?.TXT", ".txt", false}, PatternCase{"A*B*C", "aXbYc", true},
                      PatternCase{"A*B*C", "aXbYcZ", false}, PatternCase{"*AB", "aab", true},
                      PatternCase{"NOTE.TXT", "note.txt", true},
                      PatternCase{"NOTE.TXT", "note.tx", false}, PatternCase{"**", "", true},
                      PatternCase{"?", "", false}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

TEST(NameIndex, PrefersTheExactSpellingThenAnyCase) {
  sys::NameIndex names;
  // The spelling that sorts later goes in first, so a lookup that answered in order of insertion
  // would fail the third check below.
  names.set_present("Report.txt", sys::Presence::present);
  names.set_present("REPORT.TXT", sys::Presence::present);
  EXPECT_EQ(names.find("REPORT.TXT"), "REPORT.TXT");
  EXPECT_EQ(names.find("Report.txt"), "Report.txt");
  // Of several spellings, the first in byte order, whatever the order they came in.
  EXPECT_EQ(names.find("report.TXT"), "REPORT.TXT");
  // A name one letter short must not be found as a prefix.
  EXPECT_FALSE(names.find("report.tx"));
}

TEST(NameIndex, TakesANameThisRunCreatedOnlyInItsExactSpelling) {
  sys::NameIndex names;
  names.set_present("a.txt", sys::Presence::created_by_run);
  EXPECT_EQ(names.find("a.txt"), "a.txt");
  EXPECT_FALSE(names.find("A.TXT"));
  // The folder now holds two spellings that differ only in case, with different presence. The
  // lookup of A.TXT, refused a moment ago, succeeds through the one marked present.
  names.set_present("a.Txt", sys::Presence::present);
  EXPECT_EQ(names.find("A.TXT"), "a.Txt");
}

TEST(NameIndex, ForgetsDeletedNamesAndTakesThemBack) {
  sys::NameIndex names;
  for (int i = 0; i < 5000; ++i)
    names.set_present("file" + std::to_string(i) + ".dat", sys::Presence::present);
  names.set_present("file42.dat", sys::Presence::absent);
  EXPECT_FALSE(names.find("FILE42.DAT"));
  // Deleting one name must leave the others reachable, here the last one added.
  EXPECT_EQ(names.find("FILE4999.DAT"), "file4999.dat");
  names.set_present("file42.dat", sys::Presence::present);
  EXPECT_EQ(names.find("FILE42.DAT"), "file42.dat");
}

}  // namespace

}  // namespace copy
