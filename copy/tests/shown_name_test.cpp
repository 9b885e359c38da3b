// How names are shown: control characters escaped, text kept.
#include "copy/sys/shown_name.h"

#include <gtest/gtest.h>

namespace copy {

namespace {

// The name holds raw bytes and shown the exact text expected for them.
struct ShownCase {
  std::string name;
  std::string shown;
};

class ShownName : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownName, EscapesWhatATerminalWouldObey) {
  std::string shown = "kept:";
  // Starting from a filled string proves that the name is appended and earlier text stays.
  sys::append_shown_name(GetParam().name, shown);
  EXPECT_EQ(shown, "kept:" + GetParam().shown);
}

// ASCII controls take caret form, so 0x1b becomes ^[ and 0x7f becomes ^?. Whole UTF-8 characters
// pass unchanged, but an encoded control (C2 9B), a stray byte or a cut sequence is shown byte by
// byte in hex.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownName,
    ::testing::Values(ShownCase{"PLAIN.TXT", "PLAIN.TXT"}, ShownCase{"\x1b[2J", "^[[2J"},
                      ShownCase{"a\nb\rc\td", "a^Jb^Mc^Id"}, ShownCase{"del\x7f", "del^?"},
                      ShownCase{"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
                      ShownCase{"csi\xc2\x9b", "csi\\xC2\\x9B"}, ShownCase{"raw\x9b", "raw\\x9B"},
                      ShownCase{"cut\xe2\x82", "cut\\xE2\\x82"}, ShownCase{"\xff", "\\xFF"}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

}  // namespace

}  // namespace copy
