// The separator window's page list: the pages after which a separator sheet goes, typed as
// "9, 2,5" and kept as "2 5 9" (ascending, plain decimal, one space apart).
#pragma once

#include <string>
#include <string_view>

#include "pde/namespace.h"

VQ_PDE_BEGIN

inline constexpr int kSmallestSeparatorPage = 2;
inline constexpr int kLargestSeparatorPage = 9999;
inline constexpr int kMaxSeparatorPages = 20;

enum class PageListCheck { kValid = 0, kInvalid = 1, kTooManyPages = 2 };

// IsPageInputValid: only spaces, "," and digits; no "," first or last and no two together; not
// spaces only; at most 20 pages; every page from 2 to 9999 (repeats allowed). A page written with
// more significant digits than 9999 has is invalid, however a conversion would wrap it.
PageListCheck CheckSeparatorPageList(std::string_view text);

// The stored form of a list the user typed: spaces removed, pages sorted numerically, joined by
// single spaces, at most 255 bytes. Empty for an empty text; parts that are no page are dropped.
std::string StoredSeparatorPageList(std::string_view text);

// The form shown in the field: the stored pages joined by ",".
std::string ShownSeparatorPageList(std::string_view stored);

VQ_PDE_END
