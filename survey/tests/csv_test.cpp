// Comma-separated values as spreadsheets read them: fields quoted only when they must be, and a
// text read back into the same rows.
#include "survey/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using survey::csv::Row;

TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"", ""},
      {" spaced ", " spaced "},
      {"Pinecrest, West", "\"Pinecrest, West\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"O'Neil", "O'Neil"},
      // What a spreadsheet would run as a formula is kept as text; numbers stay numbers.
      {"-1-1", "'-1-1"},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+44 20", "'+44 20"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},
      {"\rReturn", "\"'\rReturn\""},
      {"-12", "-12"},
      {"-0.5", "-0.5"},
      {"-", "'-"},
      {"-.5", "'-.5"},
      {"a=b", "a=b"},
      {"'quoted'", "'quoted'"},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(survey::csv::field(text), written) << text;
    // Read back, each stands for the text written, as a spreadsheet shows it.
    const auto read = survey::csv::parse(written + "\r\n");
    ASSERT_TRUE(read && read->size() == 1u) << written;
    EXPECT_EQ(survey::csv::text_of(read->front().front()), text) << written;
  }
  EXPECT_EQ(survey::csv::row({"a", "b,c", ""}), "a,\"b,c\",");
}

TEST(Csv, RowsReadBackAsTheyWereWritten) {
  // The all-empty row is written as ",," and must come back as three fields.
  const std::vector<Row> rows = {{"record", "field", "value"},
                                 {"summary", "school", "Pinecrest, West"},
                                 {"summary", "quote", "a \"b\""},
                                 {"", "", ""},
                                 {"x", "two\r\nlines", "end"}};
  std::string text;
  for (const Row& row : rows) text += survey::csv::row(row) + "\r\n";
  EXPECT_EQ(survey::csv::parse(text), rows);
  const std::vector<Row> without_last_end = {{"a", "b"}, {"c", ""}};
  // A bare "\n" also ends a row, and the last row needs no line end.
  EXPECT_EQ(survey::csv::parse("a,b\nc,"), without_last_end);
  // Empty text is a successful parse with no rows, distinct from the refusal below.
  EXPECT_EQ(survey::csv::parse(""), std::vector<Row>{});
}

TEST(Csv, MalformedTextIsRefused) {
  // In order: a quote inside an unquoted field, a quote left open past a line end, text after a
  // closing quote, and a quote left open at the end of the text.
  for (const char* text : {"a\"b,c\r\n", "\"open\r\n", "\"closed\"x,y\r\n", "a,\"b"}) {
    EXPECT_FALSE(survey::csv::parse(text)) << text;
  }
}

}  // namespace
