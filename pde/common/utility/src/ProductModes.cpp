// The features product modes and their PPD key lists.
#include "pde/ProductModes.h"

#include <array>

// Holds one fixed list of PPD keywords per product mode and finds a list by its mode name. Each
// list is a few mode-specific keywords followed by the shared core, which a macro pastes in at
// compile time. The arrays are private to this file; other code reaches them through spans, either
// by name, through the table of modes or through the lookup function. The arrays have static
// storage, so the spans stay valid for the life of the loaded code.
VQ_PDE_BEGIN

namespace {

// The core list: Default02's list, and the tail of every other mode's list.
#define VQ_CORE_FEATURE_KEYS                                                                    \
  "MediaType", "OutputBin", "VQGrayBalance", "VQHalftone", "Smoothing", "VQTonerSaver",         \
      "VQTonerReductionRate", "VQSaveBlankSheet", "VQSlipSheet", "VQSlipSheetMediaType",        \
      "VQSlipSheetPrint", "VQStaple", "VQPunch", "VQNumPunchHoles", "VQIntCoverSheet",          \
      "VQIntCoverSheetPrint", "VQIntBackCoverSheet", "VQIntSheetMediaType", "VQFold",           \
      "VQIntTabbedPaper", "Jog", "VQCustomPageSizeCorrection", "VQMSILeadingEdge",              \
      "VQSubPaperSelection", "VQTwoRepeatPrint", "VQMixSizePrint", "VQMixSizeRotation",         \
      "VQTabMarginShift", "VQTabMarginShiftEx", "VQTrimming", "VQMTF", "VQFType", "VQIntSheet", \
      "VQMediaColor", "VQInvalidateColorProfile", "VQUncollateSeparator", "VQForcedMediaType",  \
      "VQTabNumberInSequence", "VQJog", "VQSquareFold", "VQIgnoreTimeout", "VQFrameMode",       \
      "VQEjectOptions", "VQSetTrapMode", "VQSharpness", "VQPBindPosition", "VQPBindTrimming",   \
      "VQPBindCutPageSize", "VQPBindImagePosition", "VQPBindCutPositionTop",                    \
      "VQPBindCutPositionFore", "VQPBindPageSize", "VQPBindCoverPageSize",                      \
      "VQPBindCoverMediaType", "VQPBindCoverMediaColor", "VQPBindCoverPaperTray",               \
      "VQPBindRotationAdjustTop", "VQPBindRotationAdjustBot", "VQPBindRotationAdjustFore",      \
      "VQPBindCutPageAdjustmentTB", "VQPBindCutPageAdjustmentFore",                             \
      "VQPBindCutPositionAdjustmentTB", "VQPBindCoverAdjustX", "VQPBindCoverAdjustY",           \
      "VQLineWeightAdjustment", "VQContrast", "VQFoldFirmly", "VQCrease", "VQCreaseDirection",  \
      "VQStapleFree", "VQHalftoneText", "VQHalftoneGraphics", "VQHalftonePhotos",               \
      "VQSubPaperLayout", "VQQuadBind", "VQColorMode", "VQPDFRasterizedMode", "VQInputSlot",    \
      "VQTurnPage"

// The size is 6 leading keywords plus the 79 of the core. VQSharpness is in both parts, so a walk
// over this list meets it twice.
constexpr std::array<const char*, 85> kMode00 = {
    "VQSignature", "VQSigDrawOutline",     "VQSigSize",         "VQSigVol",
    "VQSharpness", "VQMonochromePriority", VQ_CORE_FEATURE_KEYS};
// 11 leading keywords plus 79 from the core make 90.
constexpr std::array<const char*, 90> kMode01 = {"VQOutputMode",
                                                 "VQColorBalanceAdjustment",
                                                 "VQColorDensityBlackLow",
                                                 "VQColorDensityBlackMid",
                                                 "VQColorDensityBlackHigh",
                                                 "VQBrightness",
                                                 "VQSignature",
                                                 "VQSigDrawOutline",
                                                 "VQSigSize",
                                                 "VQSigVol",
                                                 "VQEngineScreen",
                                                 VQ_CORE_FEATURE_KEYS};
// The core alone. Adding one keyword to the macro means raising all four sizes together: 79 to 80,
// 85 to 86, 90 to 91 and 85 to 86.
constexpr std::array<const char*, 79> kMode02 = {VQ_CORE_FEATURE_KEYS};
// Its 6 leading keywords are the same as the first 6 of kMode01.
constexpr std::array<const char*, 85> kMode03 = {
    "VQOutputMode",           "VQColorBalanceAdjustment", "VQColorDensityBlackLow",
    "VQColorDensityBlackMid", "VQColorDensityBlackHigh",  "VQBrightness",
    VQ_CORE_FEATURE_KEYS};

#undef VQ_CORE_FEATURE_KEYS

// Each list is exactly full: a missing or extra keyword fails to compile.
static_assert(kMode00.back() != nullptr && kMode01.back() != nullptr && kMode02.back() != nullptr &&
              kMode03.back() != nullptr);

// Pairs each mode name with a view of its array. A new mode needs a row here, or
// KeyListForProductMode will not find it, and the row count in the type must grow with it.
constexpr std::array<ProductModeKeyInfo, 4> kModes = {{
    {kPRODUCTMODE00, kMode00},
    {kPRODUCTMODE01, kMode01},
    {kPRODUCTMODE02, kMode02},
    {kPRODUCTMODE03, kMode03},
}};

}  // namespace

const std::span<const char* const> ppdKeyArrayByMode00 = kMode00;
const std::span<const char* const> ppdKeyArrayByMode01 = kMode01;
const std::span<const char* const> ppdKeyArrayByMode02 = kMode02;
const std::span<const char* const> ppdKeyArrayByMode03 = kMode03;
const std::span<const ProductModeKeyInfo> productModePPDKeyInfo = kModes;

// The name must match a row exactly, including case. An unknown mode gives nullopt rather than an
// empty list, so callers can tell the two apart; the span returned refers to the static array and
// copies no keywords.
std::optional<std::span<const char* const>> KeyListForProductMode(std::string_view mode) {
  for (const auto& row : productModePPDKeyInfo) {
    if (mode == row.mode) return row.keys;
  }
  return std::nullopt;
}

VQ_PDE_END
