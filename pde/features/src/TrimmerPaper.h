// The paper the trimmer cuts: the long and short side, in points, of the sheet a trimmed set is
// made of. A booklet is trimmed on its booklet sheet (the signature size the PPD marks, or the
// print paper doubled through the booklet-sheet table); anything else on the print paper, which
// comes from the PPD's marked page size, the host's custom paper name or the host's paper.
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <string_view>

#include "pde/namespace.h"
#include "vq/host/panel.h"
#include "vq/host/print_settings.h"

VQ_PDE_BEGIN

struct TrimmerPaperLengths {
  double longSide = 0;   // points
  double shortSide = 0;  // points
};

// The largest sheet the finisher takes, in points; a host paper beyond it is cut down to it.
inline constexpr double kTrimmerLargestSheetHeight = 1383.3;
inline constexpr double kTrimmerLargestSheetWidth = 935.44;

// 1 for a signature size naming a sheet ("A3", "A4", "B4", "LT", "DL", "Letter", "Tabloid"),
// 2 for the sizes the booklet takes from the print paper ("None", "SigTray3", "SigTray4",
// "SigTray6"), 0 for anything else.
int GetBookletSelection(std::string_view choice);

// Width and height in points of a custom paper name "Custom.<w>x<h>", optionally followed by a
// unit that applies to both ("mm", "cm", "in", "pt"; points without one). Nullopt for a name
// without the prefix, without both numbers, or with a side that is not a positive length.
std::optional<TrimmerPaperLengths> ParseCustomPaperName(std::string_view name);

// The booklet-sheet table: the sheet a booklet printed on paper of this long (short) side is
// made of. A side the table does not know becomes the regional default sheet: Tabloid
// (1224 x 792) without a regional setting or with "Inch", else A3 (1190.5 x 842).
double BookletSheetLongSide(double longSide, ppd_file_t* ppd);
double BookletSheetShortSide(double shortSide, ppd_file_t* ppd);

// The print paper: the marked page size's sheet (a custom size by the host's paper name), or,
// without a marked page size, the host's paper rectangle held to the largest sheet. Nullopt when
// none of them gives a sheet.
std::optional<TrimmerPaperLengths> TrimmerPrintPaper(ppd_file_t* ppd,
                                                     const vq::host::PrintSettings* settings,
                                                     vq::host::PDECallback* host);

// The sheet the trimmer cuts for the PPD's booklet marks, as described above. Nullopt when the
// lengths are not known: the windows then refuse to compute ranges from them.
std::optional<TrimmerPaperLengths> TrimmerPaperSize(ppd_file_t* ppd,
                                                    const vq::host::PrintSettings* settings,
                                                    vq::host::PDECallback* host);

VQ_PDE_END
