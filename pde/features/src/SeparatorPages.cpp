/*
 * Checks typed page lists, turns them into the stored form and turns the stored form back into
 * field text. The check only gives a verdict; storing tests neither range nor count, so callers
 * that need a valid stored list run CheckSeparatorPageList first. No state is kept between calls.
 */
#include "SeparatorPages.h"

#include <algorithm>
#include <optional>
#include <vector>

VQ_PDE_BEGIN

namespace {

constexpr std::size_t kStoredListLimit = 255;

// The loop goes one step past the end so the last part is pushed too: empty text gives one empty
// part. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The page a part of digits names; nullopt when it has no digit, another character, or more
// significant digits than the largest page (so no conversion can wrap it into the range).
std::optional<int> PageOf(std::string_view part) {
  if (part.empty()) return std::nullopt;
  // Keeps the last digit, so "0012" becomes "12" but "000" becomes "0", page 0.
  std::size_t first = 0;
  while (first + 1 < part.size() && part[first] == '0') ++first;
  part.remove_prefix(first);
  if (part.size() > 4) return std::nullopt;
  int page = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    page = page * 10 + (c - '0');
  }
  return page;
}

std::string WithoutSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

PageListCheck CheckSeparatorPageList(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != ',' && (c < '0' || c > '9')) return PageListCheck::kInvalid;
  // " ,5" gets past this test, but its empty first part is refused by PageOf below.
  if (!text.empty() && (text.front() == ',' || text.back() == ',')) return PageListCheck::kInvalid;
  const std::string compact = WithoutSpaces(text);
  if (compact.empty()) return PageListCheck::kInvalid;
  if (compact.find(",,") != std::string::npos) return PageListCheck::kInvalid;
  // There is one comma fewer than pages: 19 commas are 20 pages and pass, 20 are refused.
  if (std::count(compact.begin(), compact.end(), ',') >= kMaxSeparatorPages)
    return PageListCheck::kTooManyPages;
  for (std::string_view part : Split(compact, ',')) {
    auto page = PageOf(part);
    if (!page || *page < kSmallestSeparatorPage || *page > kLargestSeparatorPage)
      return PageListCheck::kInvalid;
  }
  return PageListCheck::kValid;
}

std::string StoredSeparatorPageList(std::string_view text) {
  const std::string compact = WithoutSpaces(text);
  std::vector<int> pages;
  for (std::string_view part : Split(compact, ','))
    if (auto page = PageOf(part)) pages.push_back(*page);
  std::sort(pages.begin(), pages.end());
  std::string stored;
  for (int page : pages) {
    std::string next = (stored.empty() ? "" : " ") + std::to_string(page);
    // Stops at a whole page, counting the joining space; after the sort it is the highest pages
    // that are dropped.
    if (stored.size() + next.size() > kStoredListLimit) break;
    stored += next;
  }
  return stored;
}

std::string ShownSeparatorPageList(std::string_view stored) {
  std::string shown;
  for (std::string_view part : Split(stored, ' ')) {
    if (part.empty()) continue;
    if (!shown.empty()) shown += ',';
    shown += part;
  }
  return shown;
}

VQ_PDE_END
