// The features product modes and the PPD keywords each mode's panel handles. The PPD attribute
// VQXFeaturesSettings names the mode; its key list selects the panel's options and the extended
// constraints that belong to them.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "pde/namespace.h"

VQ_PDE_BEGIN

inline constexpr const char* kPRODUCTMODE00 = "Default00";
inline constexpr const char* kPRODUCTMODE01 = "Default01";
inline constexpr const char* kPRODUCTMODE02 = "Default02";
inline constexpr const char* kPRODUCTMODE03 = "Default03";
inline constexpr const char* kPRODUCTMODEDISABLED = "Disabled";
inline constexpr const char* kFeaturesSettingsAttribute = "VQXFeaturesSettings";

struct ProductModeKeyInfo {
  const char* mode;
  std::span<const char* const> keys;  // in list order; a keyword may stand twice
};

extern const std::span<const char* const> ppdKeyArrayByMode00;
extern const std::span<const char* const> ppdKeyArrayByMode01;
extern const std::span<const char* const> ppdKeyArrayByMode02;
extern const std::span<const char* const> ppdKeyArrayByMode03;

// The mode rows in lookup order.
extern const std::span<const ProductModeKeyInfo> productModePPDKeyInfo;

// The key list of `mode`; nullopt for a mode not in the table.
std::optional<std::span<const char* const>> KeyListForProductMode(std::string_view mode);

VQ_PDE_END
