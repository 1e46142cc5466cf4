/*
 * Works out the long and short side, in points, of the sheet that trimming is reckoned on.
 * TrimmerPaperSize chooses the source: the print paper when there are no booklet marks, the page
 * size named by the signature size, or the print paper enlarged through the two sheet tables.
 * TrimmerPrintPaper in turn reads the marked page size, the host's custom paper name or the host's
 * paper rectangle. Sizes pass through FromSides, so an unusable one ends as no value instead of a
 * zero or negative length.
 */
#include "TrimmerPaper.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "pde/PPDQueries.h"

VQ_PDE_BEGIN

namespace {

constexpr std::string_view kCustomPrefix = "Custom.";

// A booklet sheet: the paper side found and the side of the sheet the booklet is made of.
struct SheetRow {
  double found;
  double used;
};

// The found values lie much further apart than the tolerance, so at most one row matches and the
// row order does not matter. Keep that true when adding a row.
constexpr std::array<SheetRow, 8> kLongSideRows{{{1190.5, 1190.5},
                                                 {842, 1190.5},
                                                 {595, 842},
                                                 {1032, 1032},
                                                 {728.5, 1032},
                                                 {792, 1224},
                                                 {1224, 1224},
                                                 {612, 792}}};
constexpr std::array<SheetRow, 8> kShortSideRows{{{842, 842},
                                                  {595.3, 842},
                                                  {420, 595.3},
                                                  {728.5, 728.5},
                                                  {516, 728.5},
                                                  {612, 792},
                                                  {792, 792},
                                                  {396, 612}}};

// The tolerance a PPD's rounded paper sides are matched with.
constexpr double kSheetTolerance = 0.5;

// The regional default sheet when the table does not know the paper.
bool RegionIsInch(ppd_file_t* ppd) {
  // Inch is the fallback: no PPD or no marked choice counts as an inch region.
  if (!ppd) return true;
  const std::string key = FixPPDKeywordAccordingToType(ppd, "VQRegionalPaperSetting");
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd, key.c_str());
  return !marked || std::strcmp(marked->choice, "Inch") == 0;
}

double FromTable(const std::array<SheetRow, 8>& rows, double side, double inchSheet,
                 double metricSheet, ppd_file_t* ppd) {
  // For example, a long side of 841.9 is 0.1 from the 842 row and gives 1190.5. A side of 700
  // matches no row and gives the regional default.
  for (const SheetRow& row : rows)
    if (std::fabs(row.found - side) <= kSheetTolerance) return row.used;
  return RegionIsInch(ppd) ? inchSheet : metricSheet;
}

std::optional<TrimmerPaperLengths> FromSides(double width, double height) {
  // The finite test also stops "inf" and "nan", which from_chars accepts as numbers in a custom
  // paper name.
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
    return std::nullopt;
  // Orientation is dropped here: 842 by 595 and 595 by 842 give the same result.
  return TrimmerPaperLengths{std::max(width, height), std::min(width, height)};
}

// The sheet of a page-size record: the sides are the sums of its imageable-area edges, in single
// precision as the records are kept.
std::optional<TrimmerPaperLengths> FromRecord(const ppd_size_t& size) {
  // The right edge is measured from the left of the paper, so equal margins cancel out: left 18
  // and right 594 give 612.
  const float width = size.left + size.right;
  const float height = size.bottom + size.top;
  return FromSides(width, height);
}

ppd_choice_t* MarkedChoice(ppd_file_t* ppd, const char* keyword) {
  if (!ppd) return nullptr;
  const std::string key = FixPPDKeywordAccordingToType(ppd, keyword);
  return ppdFindMarkedChoice(ppd, key.c_str());
}

// The sheet of signature size `choice`, from the page size of that name.
std::optional<TrimmerPaperLengths> SignatureSheet(ppd_file_t* ppd, std::string_view choice) {
  std::string name(choice);
  // These two signature names differ from the page size names they are looked up under.
  if (name == "DL") name = "Tabloid";
  if (name == "LT") name = "Letter";
  ppd_option_t* pageSize = ppdFindOption(ppd, "PageSize");
  if (!pageSize || !ppdFindChoice(pageSize, name.c_str())) return std::nullopt;
  ppd_size_t* size = ppdPageSize(ppd, name.c_str());
  return size ? FromRecord(*size) : std::nullopt;
}

std::optional<double> ParseLength(std::string_view text) {
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The whole text must be used up. In fixed format "1e3" stops at the "e" and is refused, as is
  // "210 " with its trailing space.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Sorts a signature size: 1 names a sheet that can be looked up as a page size, 2 is "None" or a
// tray choice, 0 is unknown. TrimmerPaperSize looks up a sheet only for 1.
int GetBookletSelection(std::string_view choice) {
  for (std::string_view c : {"None", "SigTray3", "SigTray4", "SigTray6"})
    if (choice == c) return 2;
  for (std::string_view c : {"A3", "A4", "B4", "LT", "DL", "Letter", "Tabloid"})
    if (choice == c) return 1;
  return 0;
}

std::optional<TrimmerPaperLengths> ParseCustomPaperName(std::string_view name) {
  if (!name.starts_with(kCustomPrefix)) return std::nullopt;
  std::string_view sides = name.substr(kCustomPrefix.size());
  double scale = 1.0;  // points
  const struct {
    std::string_view suffix;
    double points;
  } units[] = {{"mm", 72.0 / 25.4}, {"cm", 72.0 / 2.54}, {"in", 72.0}, {"pt", 1.0}};
  for (const auto& unit : units)
    if (sides.ends_with(unit.suffix)) {
      sides.remove_suffix(unit.suffix.size());
      scale = unit.points;
      break;
    }
  const std::size_t x = sides.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  auto width = ParseLength(sides.substr(0, x));
  auto height = ParseLength(sides.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return FromSides(*width * scale, *height * scale);
}

double BookletSheetLongSide(double longSide, ppd_file_t* ppd) {
  return FromTable(kLongSideRows, longSide, 1224, 1190.5, ppd);
}

double BookletSheetShortSide(double shortSide, ppd_file_t* ppd) {
  return FromTable(kShortSideRows, shortSide, 792, 842, ppd);
}

std::optional<TrimmerPaperLengths> TrimmerPrintPaper(ppd_file_t* ppd,
                                                     const vq::host::PrintSettings* settings,
                                                     vq::host::PDECallback* host) {
  if (ppd_choice_t* marked = ppd ? ppdFindMarkedChoice(ppd, "PageSize") : nullptr) {
    ppd_size_t* size = ppdPageSize(ppd, marked->choice);
    if (!size) return std::nullopt;
    if (std::strcmp(size->name, "Custom") != 0) return FromRecord(*size);
    // A custom size is the one the host names; its record says nothing reliable about it.
    auto name =
        settings ? settings->GetValue(vq::host::kPageToPaperMappingMediaNameKey) : std::nullopt;
    return name ? ParseCustomPaperName(*name) : std::nullopt;
  }
  // Reached only without a PPD or a marked page size.
  auto rect = host ? host->unadjustedPaperRect() : std::nullopt;
  if (!rect) return std::nullopt;
  // Each limit applies to the rectangle as it lies, before FromSides sorts the sides, so height
  // and width are not interchangeable here.
  if (rect->height() > kTrimmerLargestSheetHeight) {
    rect->top = 0;
    rect->bottom = kTrimmerLargestSheetHeight;
  }
  if (rect->width() > kTrimmerLargestSheetWidth) {
    rect->left = 0;
    rect->right = kTrimmerLargestSheetWidth;
  }
  return FromSides(rect->width(), rect->height());
}

std::optional<TrimmerPaperLengths> TrimmerPaperSize(ppd_file_t* ppd,
                                                    const vq::host::PrintSettings* settings,
                                                    vq::host::PDECallback* host) {
  ppd_choice_t* signature = MarkedChoice(ppd, "VQSignature");
  // Without booklet marks the set is trimmed on the print paper.
  if (!signature || std::strcmp(signature->choice, "None") == 0)
    return TrimmerPrintPaper(ppd, settings, host);
  ppd_choice_t* sigSize = MarkedChoice(ppd, "VQSigSize");
  // If the PPD has no such page size or its record is unusable, control falls through to the print
  // paper.
  if (sigSize && GetBookletSelection(sigSize->choice) == 1)
    if (auto sheet = SignatureSheet(ppd, sigSize->choice)) return sheet;
  auto paper = TrimmerPrintPaper(ppd, settings, host);
  // Only "None" enlarges the sheet; tray choices, unknown names and a missing signature size keep
  // the print paper. With "None", an 842 by 595 page becomes 1190.5 by 842, a sheet that folds to
  // the page.
  if (paper && sigSize && std::strcmp(sigSize->choice, "None") == 0) {
    paper->longSide = BookletSheetLongSide(paper->longSide, ppd);
    paper->shortSide = BookletSheetShortSide(paper->shortSide, ppd);
  }
  return paper;
}

VQ_PDE_END
