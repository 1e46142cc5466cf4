// The numbers of the trimmer windows: the sheet the trimmer cuts (booklet marks, the
// booklet-sheet table and its regional fallback, custom paper names, the host's paper), the
// ranges and base lengths a sheet gives, the conversions between the units at the range ends, the
// three-edge checks, and the placeholders of translated messages.
#include <gtest/gtest.h>

#include <cups/ppd.h>

#include <memory>
#include <string>
#include <vector>

#include "TrimmerPaper.h"
#include "TrimmerUnits.h"
#include "features_support.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace {

using namespace vqpde;
using featurestest::Group;
using featurestest::PickOne;
using featurestest::ScratchDir;

// Papers with their imageable areas summing to the sides the printers' PPDs give.
const char* const kPaperSizes = R"(*OpenUI *PageSize/Paper Size: PickOne
*DefaultPageSize: A4
*PageSize A3/A3: ""
*PageSize A4/A4: ""
*PageSize A5/A5: ""
*PageSize Letter/Letter: ""
*PageSize Tabloid/Tabloid: ""
*PageSize Postcard/Postcard: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A3/A3: "12 12 830 1178.5"
*ImageableArea A4/A4: "12 12 583.3 830"
*ImageableArea A5/A5: "12 12 408 583"
*ImageableArea Letter/Letter: "12 12 600 780"
*ImageableArea Tabloid/Tabloid: "12 12 780 1212"
*ImageableArea Postcard/Postcard: "12 12 271 408"
*DefaultPaperDimension: A4
*PaperDimension A3/A3: "842 1190.5"
*PaperDimension A4/A4: "595.3 842"
*PaperDimension A5/A5: "420 595"
*PaperDimension Letter/Letter: "612 792"
*PaperDimension Tabloid/Tabloid: "792 1224"
*PaperDimension Postcard/Postcard: "283 420"
*VariablePaperSize: True
*MaxMediaWidth: "935"
*MaxMediaHeight: "1383"
*HWMargins: 0 0 0 0
*CustomPageSize True: "pop pop pop pop pop"
*ParamCustomPageSize Width: 1 points 100 935
*ParamCustomPageSize Height: 2 points 100 1383
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
)";

struct PpdClose {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using Ppd = std::unique_ptr<ppd_file_t, PpdClose>;

Ppd OpenFixture(const ScratchDir& dir, bool booklet) {
  std::string body = kPaperSizes;
  if (booklet)
    body += Group("Layout",
                  PickOne("VQSignature", {"None", "LeftSig"}) +
                      PickOne("VQSigSize", {"None", "A3", "LT", "DL", "B4", "SigTray3", "Auto"}) +
                      PickOne("VQRegionalPaperSetting", {"Inch", "Metric"}));
  const std::string path =
      dir.Write(booklet ? "booklet.ppd" : "plain.ppd", featurestest::FixturePPD("", body));
  Ppd ppd(ppdOpenFile(path.c_str()));
  if (ppd) ppdMarkDefaults(ppd.get());
  return ppd;
}

TEST(TrimmerPaper, BookletMarksChooseTheSheet) {
  struct Case {
    const char* signature;
    const char* sigSize;
    const char* paper;
    const char* region;
    double longSide, shortSide;
  } cases[] = {
      // No booklet: the print paper.
      {"None", "A3", "A4", "Inch", 842, 595.3},
      // A signature size naming a sheet: that sheet ("LT", "DL" are Letter and Tabloid).
      {"LeftSig", "A3", "A4", "Inch", 1190.5, 842},
      {"LeftSig", "LT", "A3", "Inch", 792, 612},
      {"LeftSig", "DL", "A4", "Inch", 1224, 792},
      // A sheet the PPD has no paper for: the print paper rather than no lengths at all.
      {"LeftSig", "B4", "A4", "Inch", 842, 595.3},
      // "None": the print paper doubled through the booklet-sheet table.
      {"LeftSig", "None", "Letter", "Inch", 1224, 792},
      {"LeftSig", "None", "A4", "Inch", 1190.5, 842},
      {"LeftSig", "None", "A5", "Inch", 842, 595.3},
      {"LeftSig", "None", "A3", "Inch", 1190.5, 842},
      {"LeftSig", "None", "Tabloid", "Inch", 1224, 792},
      // A paper the table does not know: the regional sheet.
      {"LeftSig", "None", "Postcard", "Inch", 1224, 792},
      {"LeftSig", "None", "Postcard", "Metric", 1190.5, 842},
      // Other booklet sizes take the print paper as it is.
      {"LeftSig", "SigTray3", "A4", "Inch", 842, 595.3},
      {"LeftSig", "Auto", "A4", "Inch", 842, 595.3},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signature) + " " + c.sigSize + " " + c.paper + " " + c.region);
    Ppd ppd = OpenFixture(dir, true);
    ASSERT_TRUE(ppd);
    ppdMarkOption(ppd.get(), "VQSignature", c.signature);
    ppdMarkOption(ppd.get(), "VQSigSize", c.sigSize);
    ppdMarkOption(ppd.get(), "PageSize", c.paper);
    ppdMarkOption(ppd.get(), "VQRegionalPaperSetting", c.region);
    auto sheet = TrimmerPaperSize(ppd.get(), nullptr, nullptr);
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->longSide, c.longSide, 0.01);
    EXPECT_NEAR(sheet->shortSide, c.shortSide, 0.01);
  }
}

TEST(TrimmerPaper, WithoutBookletOptionsThePrintPaperIsUsed) {
  ScratchDir dir;
  Ppd ppd = OpenFixture(dir, false);
  ASSERT_TRUE(ppd);
  ppdMarkOption(ppd.get(), "PageSize", "Letter");
  auto sheet = TrimmerPaperSize(ppd.get(), nullptr, nullptr);
  ASSERT_TRUE(sheet);
  EXPECT_DOUBLE_EQ(sheet->longSide, 792);
  EXPECT_DOUBLE_EQ(sheet->shortSide, 612);
  // The booklet-sheet table without a regional setting: the inch sheet.
  EXPECT_DOUBLE_EQ(BookletSheetLongSide(1000, ppd.get()), 1224);
  EXPECT_DOUBLE_EQ(BookletSheetShortSide(1000, ppd.get()), 792);
  EXPECT_DOUBLE_EQ(BookletSheetLongSide(841.6, ppd.get()), 1190.5);
}

TEST(TrimmerPaper, CustomSizesComeFromTheHostsPaperName) {
  struct Case {
    const char* name;            // null: the host names none
    double longSide, shortSide;  // 0: not known
  } cases[] = {
      {"Custom.500x800", 800, 500},
      {"Custom.800X500", 800, 500},
      {"Custom.600.5x700.25", 700.25, 600.5},
      {"Custom.100x200mm", 566.93, 283.46},
      {"Custom.5x7in", 504, 360},
      // Names that do not parse leave the lengths unknown instead of reading past the text.
      {nullptr, 0, 0},
      {"Custom.", 0, 0},
      {"Custom.500", 0, 0},
      {"Custom.x500", 0, 0},
      {"Custom.500x", 0, 0},
      {"Custom.-500x800", 0, 0},
      {"Custom.0x800", 0, 0},
      {"Custom.500x800x9", 0, 0},
      {"Cust.500x800", 0, 0},
      {"A4", 0, 0},
      {"", 0, 0},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(none)");
    Ppd ppd = OpenFixture(dir, true);
    ASSERT_TRUE(ppd);
    ppdMarkOption(ppd.get(), "PageSize", "Custom.300x400");
    vq::host::PrintSettings settings;
    if (c.name) settings.SetValue(vq::host::kPageToPaperMappingMediaNameKey, c.name, false);
    auto sheet = TrimmerPaperSize(ppd.get(), &settings, nullptr);
    if (c.longSide == 0) {
      EXPECT_FALSE(sheet);
      continue;
    }
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->longSide, c.longSide, 0.01);
    EXPECT_NEAR(sheet->shortSide, c.shortSide, 0.01);
  }
}

TEST(TrimmerPaper, WithoutAPaperSizeTheHostsPaperIsHeldToTheLargestSheet) {
  vq::ui::memory::MemoryToolkit toolkit;
  vq::host::TestHost host(toolkit);
  const struct {
    vq::host::PaperRect rect;
    double longSide, shortSide;
  } cases[] = {
      {{0, 0, 595, 842}, 842, 595},
      {{0, 0, 950, 1400}, 1383.3, 935.44},
      {{0, 0, 1400, 950}, 950, 935.44},
      {{10, 20, 622, 812}, 792, 612},
  };
  for (const auto& c : cases) {
    host.setUnadjustedPaperRect(c.rect);
    auto sheet = TrimmerPaperSize(nullptr, nullptr, &host);
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->longSide, c.longSide, 1e-9);
    EXPECT_NEAR(sheet->shortSide, c.shortSide, 1e-9);
  }
  // No paper anywhere: not known, never a sheet of length 0.
  host.setUnadjustedPaperRect(std::nullopt);
  EXPECT_FALSE(TrimmerPaperSize(nullptr, nullptr, &host));
  host.setUnadjustedPaperRect(vq::host::PaperRect{0, 0, 0, 0});
  EXPECT_FALSE(TrimmerPaperSize(nullptr, nullptr, &host));
  EXPECT_FALSE(TrimmerPaperSize(nullptr, nullptr, nullptr));
}

TEST(TrimmerPaper, BookletSelection) {
  for (const char* c : {"None", "SigTray3", "SigTray4", "SigTray6"})
    EXPECT_EQ(GetBookletSelection(c), 2) << c;
  for (const char* c : {"A3", "A4", "B4", "LT", "DL", "Letter", "Tabloid"})
    EXPECT_EQ(GetBookletSelection(c), 1) << c;
  for (const char* c : {"Auto", "", "a3", "SigTray5"}) EXPECT_EQ(GetBookletSelection(c), 0) << c;
}

TEST(TrimmerScale, RangesAndBasesFromTheSheet) {
  const TrimmerPaperLengths a3{1190.5, 842};
  const TrimmerScale width = TrimmerScaleFor(TrimmerPart::Width, a3);
  EXPECT_EQ(width.baseMM, 2100);
  EXPECT_EQ(width.baseInch, 827);
  EXPECT_EQ(width.mm.minimum, 1900);
  EXPECT_EQ(width.mm.maximum, 2080);
  EXPECT_EQ(width.inch.minimum, 748);
  EXPECT_EQ(width.inch.maximum, 819);
  const TrimmerScale height = TrimmerScaleFor(TrimmerPart::Height, a3);
  EXPECT_EQ(height.baseMM, 2970);
  EXPECT_EQ(height.mm.minimum, 2470);
  EXPECT_EQ(height.mm.maximum, 2850);
  const TrimmerScale adjust = TrimmerScaleFor(TrimmerPart::Adjust, a3);
  EXPECT_EQ(adjust.baseMM, 0);
  EXPECT_EQ(adjust.mm.minimum, -20);
  EXPECT_EQ(adjust.mm.maximum, 20);
  EXPECT_EQ(adjust.inch.minimum, -8);
  EXPECT_EQ(adjust.inch.maximum, 8);
  // Letter booklet sheet.
  EXPECT_EQ(TrimmerScaleFor(TrimmerPart::Width, {1224, 792}).mm.minimum, 1959);
  EXPECT_EQ(TrimmerScaleFor(TrimmerPart::Width, {1224, 792}).mm.maximum, 2139);
  // An A4 short side: the height minimum is raised to 182.0 mm and 7.17 in.
  const TrimmerScale a4 = TrimmerScaleFor(TrimmerPart::Height, {842, 595.3});
  EXPECT_EQ(a4.mm.minimum, 1820);
  EXPECT_EQ(a4.mm.maximum, 1980);
  EXPECT_EQ(a4.inch.minimum, 717);
  EXPECT_EQ(a4.baseMM, 2100);
  // A short side of 420 pt leaves no height at all.
  const TrimmerScale a5 = TrimmerScaleFor(TrimmerPart::Height, {595, 420});
  EXPECT_EQ(a5.mm.maximum, 1362);
  EXPECT_LT(a5.mm.maximum, a5.mm.minimum);
  EXPECT_EQ(TrimmerRangeBound(width.mm.minimum, LengthUnit::Millimetre), "190.0");
  EXPECT_EQ(TrimmerRangeBound(width.inch.maximum, LengthUnit::Inch), "8.19");
  EXPECT_EQ(TrimmerRangeBound(adjust.mm.minimum, LengthUnit::Millimetre), "-2.0");
  EXPECT_EQ(TrimmerRangeBound(adjust.inch.minimum, LengthUnit::Inch), "-0.08");
}

TEST(TrimmerConversion, RangeEndsAndDefaultsMapOntoEachOther) {
  const TrimmerScale w = TrimmerScaleFor(TrimmerPart::Width, {1190.5, 842});
  const TrimmerScale a = TrimmerScaleFor(TrimmerPart::Adjust, {1190.5, 842});
  // Millimetres from inches, with the inch default (827 - 31) mapping to the millimetre default.
  const TrimmerConversion toMM{w.mm, w.inch, {{796, 2020}}};
  const TrimmerConversion toInch{w.inch, w.mm, std::nullopt};
  const TrimmerConversion adjustToMM{a.mm, a.inch, std::nullopt};
  const TrimmerConversion adjustToInch{a.inch, a.mm, std::nullopt};
  const struct {
    const TrimmerConversion* conversion;
    bool toMillimetres;
    const char* from;
    const char* to;
  } cases[] = {
      {&toMM, true, "7.48", "190.0"},
      {&toMM, true, "8.19", "208.0"},
      {&toMM, true, "7.96", "202.0"},
      {&toMM, true, "7.87", "199.9"},
      {&toMM, true, "7.50", "190.5"},
      {&toMM, true, "9.99", "208.0"},
      {&toMM, true, "1.00", "190.0"},
      {&toInch, false, "190.0", "7.48"},
      {&toInch, false, "208.0", "8.19"},
      {&toInch, false, "200.0", "7.87"},
      {&toInch, false, "190.1", "7.48"},
      {&toInch, false, "207.9", "8.19"},
      {&toInch, false, "250.0", "8.19"},
      {&adjustToInch, false, "-2.0", "-0.08"},
      {&adjustToInch, false, "2.0", "0.08"},
      {&adjustToInch, false, "1.0", "0.04"},
      {&adjustToInch, false, "-0.1", "0.00"},
      {&adjustToMM, true, "-0.08", "-2.0"},
      {&adjustToMM, true, "0.08", "2.0"},
      {&adjustToMM, true, "0.04", "1.0"},
      {&adjustToMM, true, "-0.05", "-1.3"},
      {&adjustToMM, true, "0.00", "0.0"},
      {&toMM, true, "", ""},
      {&toMM, true, "1-2", ""},
      {&toMM, true, ".5", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(c.toMillimetres ? TrimmerMMFromInchText(c.from, *c.conversion)
                              : TrimmerInchFromMMText(c.from, *c.conversion),
              c.to);
  }
}

TEST(TrimmerNumbers, FieldTextAndSteps) {
  EXPECT_EQ(ParseTrimmerNumber("202.0", false), 202.0);
  EXPECT_EQ(ParseTrimmerNumber("202", false), 202.0);
  EXPECT_EQ(ParseTrimmerNumber("12.", false), 12.0);
  EXPECT_EQ(ParseTrimmerNumber("-1.5", true), -1.5);
  for (const char* bad : {"", ".5", "1.2.3", "-1.5", "1-2", "12a", "-", " 1"})
    EXPECT_FALSE(ParseTrimmerNumber(bad, false)) << bad;
  EXPECT_FALSE(ParseTrimmerNumber("--1", true));
  EXPECT_FALSE(ParseTrimmerNumber("-.5", true));
  EXPECT_EQ(TrimmerStepsOf(7.96, LengthUnit::Inch), 796);
  EXPECT_EQ(TrimmerStepsOf(-1.25, LengthUnit::Millimetre), -12);  // ties to even
  EXPECT_EQ(TrimmerText(2020, LengthUnit::Millimetre), "202.0");
  EXPECT_EQ(TrimmerText(-5, LengthUnit::Millimetre), "-0.5");
  EXPECT_EQ(TrimmerText(795, LengthUnit::Inch), "7.95");
  EXPECT_EQ(TrimmerText(-8, LengthUnit::Inch), "-0.08");
}

TEST(TrimmerNumbers, ThreeEdgeChecks) {
  const TrimmerPaperLengths a3{1190.5, 842};
  const TrimmerScale height = TrimmerScaleFor(TrimmerPart::Height, a3);
  const TrimmerScale width = TrimmerScaleFor(TrimmerPart::Width, a3);
  const struct {
    TrimmerPart part;
    LengthUnit unit;
    int steps, adjust;
    TrimmerCheck check;
  } cases[] = {
      // 285.0 mm leaves 6.0 mm at each edge; an adjustment of 0.5 mm takes one edge to 5.5.
      {TrimmerPart::Height, LengthUnit::Millimetre, 2850, 0, TrimmerCheck::kOK},
      {TrimmerPart::Height, LengthUnit::Millimetre, 2850, 5, TrimmerCheck::kEdgeCut},
      {TrimmerPart::Height, LengthUnit::Millimetre, 2850, -5, TrimmerCheck::kEdgeCut},
      // 247.0 mm leaves 25.0 mm; 0.1 more at the top is too much.
      {TrimmerPart::Height, LengthUnit::Millimetre, 2470, 0, TrimmerCheck::kOK},
      {TrimmerPart::Height, LengthUnit::Millimetre, 2470, 1, TrimmerCheck::kEdgeCut},
      {TrimmerPart::Height, LengthUnit::Millimetre, 2600, 20, TrimmerCheck::kOK},
      // Inches: both ends of the range pass, whatever the parity of the cut.
      {TrimmerPart::Height, LengthUnit::Inch, height.inch.maximum, 0, TrimmerCheck::kOK},
      {TrimmerPart::Height, LengthUnit::Inch, height.inch.minimum, 0, TrimmerCheck::kOK},
      {TrimmerPart::Height, LengthUnit::Inch, height.inch.maximum + 2, 0, TrimmerCheck::kEdgeCut},
      {TrimmerPart::Height, LengthUnit::Inch, height.inch.maximum, 1, TrimmerCheck::kEdgeCut},
      {TrimmerPart::Height, LengthUnit::Inch, height.inch.minimum - 2, 0, TrimmerCheck::kEdgeCut},
      {TrimmerPart::Width, LengthUnit::Millimetre, 2000, 0, TrimmerCheck::kOK},
      {TrimmerPart::Adjust, LengthUnit::Inch, -8, 0, TrimmerCheck::kOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.part) << " " << c.steps << " " << c.adjust);
    const TrimmerScale& own = c.part == TrimmerPart::Height ? height : width;
    EXPECT_EQ(CheckThreeEdge(c.part, c.unit, c.steps, c.adjust, own, height), c.check);
  }
  // A short side of 193.9 mm or less refuses every part.
  const TrimmerPaperLengths a5{595, 420};
  const TrimmerScale small = TrimmerScaleFor(TrimmerPart::Height, a5);
  EXPECT_EQ(CheckThreeEdge(TrimmerPart::Width, LengthUnit::Millimetre, 1400, 0,
                           TrimmerScaleFor(TrimmerPart::Width, a5), small),
            TrimmerCheck::kShortSide);
  EXPECT_EQ(CheckThreeEdge(TrimmerPart::Adjust, LengthUnit::Inch, 0, 0,
                           TrimmerScaleFor(TrimmerPart::Adjust, a5), small),
            TrimmerCheck::kShortSide);
  EXPECT_EQ(CheckThreeEdge(TrimmerPart::Width, LengthUnit::Millimetre, 2000, 0, width,
                           TrimmerScaleFor(TrimmerPart::Height, {1000, 549.6})),
            TrimmerCheck::kShortSide);  // 193.9 mm
  EXPECT_EQ(CheckThreeEdge(TrimmerPart::Width, LengthUnit::Millimetre, 2000, 0, width,
                           TrimmerScaleFor(TrimmerPart::Height, {1000, 549.9})),
            TrimmerCheck::kOK);  // 194.0 mm
}

// The heights the edge-cut message asks for are exactly the heights the check accepts with that
// adjustment: every one inside passes, the ones just outside fail (for A4 and A3 short sides, a
// short side whose cut rounds oddly, both units, adjustments up to the field's limits).
TEST(TrimmerNumbers, TheEdgeCutMessageAsksForHeightsThatPass) {
  for (double shortSide : {595.0, 595.3, 612.0, 842.0, 700.7}) {
    const TrimmerScale height = TrimmerScaleFor(TrimmerPart::Height, {1190.5, shortSide});
    for (LengthUnit unit : {LengthUnit::Millimetre, LengthUnit::Inch}) {
      const ValueRange adjustments = TrimmerScaleFor(TrimmerPart::Adjust, {}).Range(unit);
      for (int adjust = adjustments.minimum; adjust <= adjustments.maximum; ++adjust) {
        SCOPED_TRACE(testing::Message() << shortSide << " pt, unit " << static_cast<int>(unit)
                                        << ", adjustment " << adjust);
        auto heights = ThreeEdgeHeightsFor(unit, adjust, height);
        ASSERT_TRUE(heights);
        const ValueRange own = height.Range(unit);
        EXPECT_GE(heights->minimum, own.minimum);
        EXPECT_LE(heights->maximum, own.maximum);
        for (int f = own.minimum; f <= own.maximum; ++f) {
          const bool passes = CheckThreeEdge(TrimmerPart::Height, unit, f, adjust, height,
                                             height) == TrimmerCheck::kOK;
          ASSERT_EQ(passes, heights->Contains(f)) << "height " << f;
        }
      }
    }
  }
  // A short side just above the limit leaves no height for a full adjustment.
  const TrimmerScale tight = TrimmerScaleFor(TrimmerPart::Height, {1190.5, 550.2});
  EXPECT_FALSE(ThreeEdgeHeightsFor(LengthUnit::Millimetre, 20, tight));
  EXPECT_TRUE(ThreeEdgeHeightsFor(LengthUnit::Millimetre, 0, tight));
}

TEST(TrimmerMessages, TranslatedTextsAreNeverFormats) {
  const std::vector<std::string> range{"190.0", "208.0"};
  const struct {
    const char* format;
    const char* filled;
  } cases[] = {
      {"Enter a value from %@ to %@.", "Enter a value from 190.0 to 208.0."},
      {"%2$@ down to %1$@", "208.0 down to 190.0"},
      {"%@ %@ %@", "190.0 208.0 "},
      {"100%% of %@", "100% of 190.0"},
      // Conversions a printf would act on stay as they are.
      {"%s %d %n %x %@", "%s %d %n %x 190.0"},
      {"%9$@|%", "|%"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.format, range), c.filled) << c.format;
}

}  // namespace
