// The extended constraint table: the PPD's UIConstraints turned into a hash multimap keyed by
// the constrained choice ("Option:Choice"), answering per choice whether something marked in the
// PPD forbids it.
#pragma once

#include <cups/ppd.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// Position of one constraining choice: top-level group, option within it, choice within that.
struct x_constraints {
  std::uint16_t group = 0;
  std::uint16_t option = 0;
  std::uint16_t choice = 0;
  friend bool operator==(const x_constraints&, const x_constraints&) = default;
};

// h = h * 5 + c over the key's bytes taken as signed char. Not noexcept on purpose: libstdc++
// then keeps each entry's hash beside it, so that walking a bucket (this hash fills some buckets
// deeply) and growing the table compare stored numbers instead of hashing every key again.
struct constraintHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const {
    std::uint64_t h = 0;
    for (char c : key) h = h * 5 + static_cast<std::uint64_t>(static_cast<signed char>(c));
    return static_cast<std::size_t>(h);
  }
};

struct constraintKeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

using XConstraintTable =
    std::unordered_multimap<std::string, x_constraints, constraintHash, constraintKeyEqual>;

// Bucket hint the panel creates its table with.
inline constexpr std::size_t kXConstraintBucketHint = 100;

// A conflict row: option keyword, choice keyword, choice title (UTF-8),
// "ConflictTrue"/"ConflictFalse".
using ConflictRow = std::array<std::string, 4>;
inline constexpr const char* kConflictTrue = "ConflictTrue";
inline constexpr const char* kConflictFalse = "ConflictFalse";

// Builders for constraint number `n` of the PPD, one per form of the line.
void xConst2Hash_O1C1O2C2(ppd_file_t* ppd, XConstraintTable* table, int n);
void xConst2Hash_O1C1O2(ppd_file_t* ppd, XConstraintTable* table, int n);
void xConst2Hash_O1O2C2(ppd_file_t* ppd, XConstraintTable* table, int n);
void xConst2Hash_O1O2(ppd_file_t* ppd, XConstraintTable* table, int n);

// Enters every constraint line whose option1 or option2 is one of `keywords` (exact match),
// in PPD order, through the builder for its form.
void FillXConstraintTable(ppd_file_t* ppd, XConstraintTable* table,
                          std::span<const std::string> keywords);

// The PPD choice at a recorded position; nullptr when the position is beyond the PPD (a cache
// file made from another PPD).
ppd_choice_t* ChoiceAtPosition(ppd_file_t* ppd, const x_constraints& position);

// True when any constraining choice recorded under option:choice is marked in the PPD now.
bool IsPPDChoiceConflicted(ppd_file_t* ppd, const XConstraintTable* table, const char* option,
                           const char* choice);
// The first constraining choice recorded under option:choice that is marked now, or null: what
// the user is told disables the choice.
const ppd_choice_t* MarkedConflictingChoice(ppd_file_t* ppd, const XConstraintTable* table,
                                            const char* option, const char* choice);
// How the user knows a choice: "<option text>: <choice text>", decoded from the PPD's encoding.
std::string ChoiceDisplayName(ppd_file_t* ppd, const ppd_choice_t& choice);
// True when the table holds under `key` an entry whose position resolves to exactly `option`
// and `choice` (the pop-up controls' test).
bool IsChoiceConflictedWithKey(const XConstraintTable* table, std::string_view key,
                               const char* option, const char* choice, ppd_file_t* ppd);

// Appends one conflict row per choice of the option and adds 1 to `counter` per row; returns 0.
int GetUIListFromPPD(ppd_file_t* ppd, const XConstraintTable* table, const char* option,
                     std::vector<ConflictRow>* rows, int& counter);
// GetUIListFromPPD with a fresh counter when the PPD has the option; always true.
bool InitializeValueFromPPD(ppd_file_t* ppd, const XConstraintTable* table,
                            std::vector<ConflictRow>* rows, const char* option);

// Fills the table from the cache file named by the PPD attribute `attributeName`, section
// `panelName` + the host profile's section suffix ("Tiger"). 0 when read, 1 when the file cannot
// be opened.
int GetXPPD(ppd_file_t* ppd, XConstraintTable* table, std::u16string_view panelName,
            std::u16string_view attributeName);

VQ_PDE_END
