// Screening of the survey's reading passages and their questions, from the shipped copy file.
//
//   item_screening form [ITEM...]       the questions and choices without their passages, as a
//                                       form for people who have not read them (all 30 items,
//                                       or only those named, as P1Q3)
//   item_screening score FOLDER         scores every answer sheet in FOLDER: per item how many
//                                       answered it right blind, each sheet's total, the mean,
//                                       and per passage the chance that a reader who never read
//                                       it is told the passage was understood (7 right or more)
//   item_screening levels               per passage the words counted for its rate and its
//                                       reading level (Flesch-Kincaid grade)
//   item_screening overlaps             the words each choice shares with the passage's other
//                                       items: a choice that echoes another item's words is a
//                                       clue for a reader who never read the passage
//
// An answer sheet is a text file of lines "P1Q3 B" (item, then the letter of the choice, A to
// D for choices 1 to 4); blank lines and lines starting with "#" are skipped, and any other line
// that is not an item of the copy file and a letter is named on standard error. A sheet may
// answer only some items (a second round after revision): each item is scored over the sheets
// that answer it. The copy file is survey/data/RDQCOPY1 of the sources, or the one given as
// --copy FILE before the command.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "survey/copy_blocks.h"
#include "survey/tests/survey_folder.h"

namespace {

using survey::copy_blocks::Block;
using survey::copy_blocks::block_lines;
using survey_testing::file_lines;

constexpr int passages = 3;
constexpr int questions = 10;
constexpr int choices = 4;
constexpr int good_understanding = 7;  // right answers of ten that the results call understood

struct Item {
  std::string name;  // P1Q1 to P3Q10
  char category = ' ';
  int answer = 0;  // 1 to 4
  std::string question;
  std::array<std::string, choices> choice;
};

struct Passage {
  std::vector<std::string> lines;
  std::vector<Item> items;
};

int block_start(Block block) {
  int start = 0;
  for (int b = 1; b < static_cast<int>(block); ++b) start += block_lines(static_cast<Block>(b));
  return start;
}

std::vector<std::string> block_of(const std::vector<std::string>& copy, Block block) {
  const int start = block_start(block);
  const int end = start + block_lines(block);
  if (static_cast<int>(copy.size()) < end)
    return {};
  return {copy.begin() + start, copy.begin() + end};
}

std::vector<Passage> read_passages(const std::filesystem::path& path) {
  const std::vector<std::string> copy = file_lines(path);
  const std::array<std::pair<Block, Block>, passages> blocks = {{
      {Block::passage_1, Block::passage_1_questions},
      {Block::passage_2, Block::passage_2_questions},
      {Block::passage_3, Block::passage_3_questions},
  }};
  std::vector<Passage> result;
  for (int p = 0; p < passages; ++p) {
    Passage passage;
    passage.lines = block_of(copy, blocks[static_cast<std::size_t>(p)].first);
    const std::vector<std::string> q = block_of(copy, blocks[static_cast<std::size_t>(p)].second);
    if (passage.lines.empty() || q.empty())
      return {};
    for (int n = 0; n < questions; ++n) {
      const auto line = [&](int i) { return q[static_cast<std::size_t>(n * 7 + i)]; };
      Item item;
      item.name = "P" + std::to_string(p + 1) + "Q" + std::to_string(n + 1);
      item.category = line(0).empty() ? ' ' : line(0)[0];
      item.answer = std::atoi(line(1).c_str());
      item.question = line(2);
      for (int j = 0; j < choices; ++j) item.choice[static_cast<std::size_t>(j)] = line(3 + j);
      passage.items.push_back(item);
    }
    result.push_back(passage);
  }
  return result;
}

std::string upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// ---- the form

void print_form(const std::vector<Passage>& all, const std::set<std::string>& only) {
  const auto asked = [&](const Item& item) { return only.empty() || only.contains(item.name); };
  int count = 0;
  for (const Passage& passage : all)
    count += static_cast<int>(std::count_if(passage.items.begin(), passage.items.end(), asked));
  std::printf("%d question%s about short texts, without the texts.\n", count,
              count == 1 ? "" : "s");
  std::printf("For each question write the letter (A to D) of the choice you think most\n");
  std::printf("likely to be right. Every question has exactly one right choice.\n");
  for (int p = 0; p < passages; ++p) {
    bool heading = false;
    for (const Item& item : all[static_cast<std::size_t>(p)].items) {
      if (!asked(item))
        continue;
      if (!heading)
        std::printf("\nText %d\n", p + 1);
      heading = true;
      std::printf("\n%s  %s\n", item.name.c_str(), item.question.c_str());
      for (int j = 0; j < choices; ++j) {
        std::printf("      %c. %s\n", 'A' + j, item.choice[static_cast<std::size_t>(j)].c_str());
      }
    }
  }
}

// ---- scoring

using Sheet = std::map<std::string, int>;  // item name to the choice given, 1 to 4

// A line that is neither blank, a "#" line nor an item and a letter A to D is said on standard
// error and left out.
Sheet read_sheet(const std::filesystem::path& path) {
  Sheet sheet;
  for (const std::string& line : file_lines(path)) {
    std::istringstream in(line);
    std::string name;
    std::string letter;
    if (!(in >> name) || name[0] == '#')
      continue;
    const char choice =
        in >> letter ? static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0]))) : ' ';
    if (choice >= 'A' && choice <= 'D')
      sheet[upper(name)] = choice - 'A' + 1;
    else
      std::fprintf(stderr, "item_screening: %s: line \"%s\" left out\n",
                   path.filename().string().c_str(), line.c_str());
  }
  return sheet;
}

// The sheet's answers to items of the copy file; any other name (a slip, as P1Q11) is said on
// standard error and left out.
Sheet known_items(const std::vector<Passage>& all, const std::string& sheet_name, Sheet sheet) {
  std::erase_if(sheet, [&](const auto& answer) {
    // Not the ranges forms: libc++ 14 has neither.
    const bool known = std::any_of(all.begin(), all.end(), [&](const Passage& passage) {
      return std::any_of(passage.items.begin(), passage.items.end(),
                         [&](const Item& item) { return item.name == answer.first; });
    });
    if (!known)
      std::fprintf(stderr, "item_screening: %s: no item %s, left out\n", sheet_name.c_str(),
                   answer.first.c_str());
    return !known;
  });
  return sheet;
}

// The chance of at least `needed` right of independent items right with the chances given.
double chance_of_at_least(const std::vector<double>& right_chances, int needed) {
  std::vector<double> ways(right_chances.size() + 1, 0.0);  // ways[k]: k right so far
  ways[0] = 1.0;
  for (std::size_t i = 0; i < right_chances.size(); ++i) {
    for (std::size_t k = i + 1; k > 0; --k) {
      ways[k] = ways[k] * (1 - right_chances[i]) + ways[k - 1] * right_chances[i];
    }
    ways[0] *= 1 - right_chances[i];
  }
  double sum = 0;
  for (std::size_t k = static_cast<std::size_t>(needed); k < ways.size(); ++k) sum += ways[k];
  return sum;
}

int score(const std::vector<Passage>& all, const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, Sheet>> sheets;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "DONE" || name.starts_with("."))
      continue;
    sheets.emplace_back(name, known_items(all, name, read_sheet(entry.path())));
  }
  if (error || sheets.empty()) {
    std::fprintf(stderr, "item_screening: no answer sheets in %s\n", folder.string().c_str());
    return 1;
  }
  std::sort(sheets.begin(), sheets.end());

  std::printf("%zu answer sheets:", sheets.size());
  for (const auto& [name, sheet] : sheets)
    std::printf(" %s (%zu items)", name.c_str(), sheet.size());
  std::printf("\n\nitem  right  answers given (A B C D)  the right choice\n");
  std::map<std::string, int> sheet_totals;
  int items_answered = 0;
  int most_right = 0;
  for (int p = 0; p < passages; ++p) {
    std::vector<double> chances;  // a blind reader's chance on each item, at least a guess's
    for (const Item& item : all[static_cast<std::size_t>(p)].items) {
      std::array<int, choices> given{};
      int answered = 0;
      int right = 0;
      for (const auto& [name, sheet] : sheets) {
        const auto found = sheet.find(item.name);
        if (found == sheet.end())
          continue;
        ++answered;
        ++given[static_cast<std::size_t>(found->second - 1)];
        if (found->second == item.answer) {
          ++right;
          ++sheet_totals[name];
        }
      }
      if (answered == 0) {
        chances.push_back(0.25);
        continue;
      }
      ++items_answered;
      if (2 * right > answered)
        ++most_right;
      chances.push_back(std::max(0.25, static_cast<double>(right) / answered));
      std::printf("%-5s %2d/%-2d  %d %d %d %d                  %c%s\n", item.name.c_str(), right,
                  answered, given[0], given[1], given[2], given[3], 'A' + item.answer - 1,
                  2 * right > answered ? "   <- most answered it right blind" : "");
    }
    std::vector<double> guessing(questions, 0.25);
    std::printf(
        "passage %d: chance of %d or more right without reading it: %.2f %% as the blind "
        "answerers did (each item at least a guess), %.2f %% by guessing alone\n",
        p + 1, good_understanding, 100 * chance_of_at_least(chances, good_understanding),
        100 * chance_of_at_least(guessing, good_understanding));
  }
  std::printf("\nper sheet:");
  double sum = 0;
  for (const auto& [name, sheet] : sheets) {
    std::printf(" %s %d/%zu", name.c_str(), sheet_totals[name], sheet.size());
    sum += sheet_totals[name];
  }
  std::printf(
      "\nmean right: %.2f of the %d items answered (chance %.2f); items most answered "
      "right blind: %d\n",
      sum / static_cast<double>(sheets.size()), items_answered, items_answered / 4.0, most_right);
  return 0;
}

// ---- reading level

bool is_vowel(char ch) {
  return std::string("aeiouy").find(ch) != std::string::npos;
}

// Syllables of an English word by its vowel groups: a final silent "e" is not one ("made",
// "stone"), but "-le" after a consonant is ("table"); "-ed" after a consonant other than t or d
// is not ("rolled"), nor "-es" after one that takes no extra syllable ("gates"); every word has
// at least one.
int syllables(const std::string& raw) {
  std::string word;
  for (char ch : raw) {
    if (std::isalpha(static_cast<unsigned char>(ch)))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  if (word.empty())
    return 0;
  int count = 0;
  bool in_group = false;
  for (char ch : word) {
    const bool vowel = is_vowel(ch);
    if (vowel && !in_group)
      ++count;
    in_group = vowel;
  }
  const std::size_t n = word.size();
  if (n > 2 && word[n - 1] == 'e' && !is_vowel(word[n - 2]) &&
      !(word[n - 2] == 'l' && !is_vowel(word[n - 3])))
    --count;
  if (n > 3 && word.ends_with("ed") && word[n - 3] != 't' && word[n - 3] != 'd' &&
      !is_vowel(word[n - 3]))
    --count;
  if (n > 3 && word.ends_with("es") &&
      std::string("sxzhcg").find(word[n - 3]) == std::string::npos && !is_vowel(word[n - 3]))
    --count;
  return std::max(count, 1);
}

struct Level {
  int words = 0;
  int sentences = 0;
  int syllables = 0;
  double grade = 0;
};

Level level_of(const std::vector<std::string>& lines) {
  Level level;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
      ++level.words;
      level.syllables += syllables(word);
      const char last =
          word.back() == '"' || word.back() == '\'' ? word[word.size() - 2] : word.back();
      if (last == '.' || last == '!' || last == '?')
        ++level.sentences;
    }
  }
  if (level.words > 0 && level.sentences > 0) {
    level.grade =
        0.39 * level.words / level.sentences + 11.8 * level.syllables / level.words - 15.59;
  }
  return level;
}

void print_levels(const std::vector<Passage>& all) {
  std::printf("passage  words  sentences  syllables  Flesch-Kincaid grade\n");
  for (int p = 0; p < passages; ++p) {
    const Level level = level_of(all[static_cast<std::size_t>(p)].lines);
    std::printf("%7d  %5d  %9d  %9d  %.1f\n", p + 1, level.words, level.sentences, level.syllables,
                level.grade);
  }
}

// ---- words shared between items

const std::set<std::string> common_words = {
    "the",    "and",  "was",   "were",    "did",   "does",    "what",     "who",   "why",
    "how",    "for",  "from",  "with",    "that",  "this",    "they",     "their", "them",
    "had",    "has",  "have",  "his",     "her",   "she",     "him",      "one",   "been",
    "are",    "not",  "into",  "onto",    "when",  "where",   "which",    "its",   "out",
    "off",    "all",  "but",   "most",    "any",   "every",   "each",     "about", "after",
    "before", "than", "there", "then",    "would", "will",    "could",    "can",   "more",
    "over",   "only", "some",  "passage", "story", "suggest", "suggests", "tell",  "you",
    "your",   "our",  "own",   "did",     "first", "last"};

std::vector<std::string> content_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : text + " ") {
    if (std::isalpha(static_cast<unsigned char>(ch)) ||
        std::isdigit(static_cast<unsigned char>(ch))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    } else {
      if (word.size() >= 3 && !common_words.contains(word))
        words.push_back(word);
      word.clear();
    }
  }
  return words;
}

void print_overlaps(const std::vector<Passage>& all) {
  for (const Passage& passage : all) {
    for (const Item& item : passage.items) {
      for (int j = 0; j < choices; ++j) {
        std::set<std::string> shared;
        for (const std::string& word : content_words(item.choice[static_cast<std::size_t>(j)])) {
          for (const Item& other : passage.items) {
            if (other.name == item.name)
              continue;
            std::string text = other.question;
            for (const std::string& c : other.choice) text += " " + c;
            const std::vector<std::string> others = content_words(text);
            if (std::find(others.begin(), others.end(), word) != others.end())
              shared.insert(word + "(" + other.name + ")");
          }
        }
        if (shared.empty())
          continue;
        std::printf("%s %c%s:", item.name.c_str(), 'A' + j, j + 1 == item.answer ? "*" : " ");
        for (const std::string& s : shared) std::printf(" %s", s.c_str());
        std::printf("\n");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::filesystem::path copy = survey_testing::shipped_data("RDQCOPY1");
  if (words.size() >= 2 && words[0] == "--copy") {
    copy = words[1];
    words.erase(words.begin(), words.begin() + 2);
  }
  const std::vector<Passage> all = read_passages(copy);
  if (all.size() != passages) {
    std::fprintf(stderr, "item_screening: %s is not a whole copy file\n", copy.string().c_str());
    return 1;
  }
  const std::string command = words.empty() ? "" : words[0];
  if (command == "form") {
    std::set<std::string> only;
    for (std::size_t i = 1; i < words.size(); ++i) only.insert(upper(words[i]));
    print_form(all, only);
    return 0;
  }
  if (command == "score" && words.size() == 2)
    return score(all, words[1]);
  if (command == "levels") {
    print_levels(all);
    return 0;
  }
  if (command == "overlaps") {
    print_overlaps(all);
    return 0;
  }
  std::fprintf(stderr,
               "usage: item_screening [--copy FILE] form [ITEM...] | score FOLDER | levels | "
               "overlaps\n");
  return 2;
}
