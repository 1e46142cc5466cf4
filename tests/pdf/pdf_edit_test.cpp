// The editing decided from job options, checked on real PDFs written by the test: which pages
// are kept, how they are turned, and what rasterizing writes.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../../filter/src/pdf_edit.h"
#include "pdf_fixtures.h"
#include "test_support.h"

namespace {

using jobfilter::PDFDocInfo;

// Owns the array that cupsParseOptions allocates and frees it with the same count. The member
// initialisers run before the constructor body, so the parser starts from a null list and zero
// options, and its result is not overwritten afterwards.
struct Options {
  explicit Options(const std::string& text) { count = cupsParseOptions(text.c_str(), 0, &list); }
  ~Options() { cupsFreeOptions(count, list); }
  int count = 0;
  cups_option_t* list = nullptr;
};

// Runs CheckIfNeedEdit as ProcessData does, with the job's options parsed once.
int Check(PDFDocInfo& info, const std::string& options) {
  return jobfilter::CheckIfNeedEdit(info, jobfilter::CupsOptions(options));
}

// Cuts "Page N" out of each page's text, so a test can compare which pages were kept and in what
// order. The search for the end starts after the five characters of "Page ", and a label that ends
// the text is taken up to its end. A page without the label gives "?", so the list keeps one entry
// for each page.
std::vector<std::string> PageLabels(const std::vector<vqtest::PageFacts>& pages) {
  std::vector<std::string> labels;
  for (const auto& p : pages) {
    const auto at = p.text.find("Page ");
    labels.push_back(at == std::string::npos
                         ? "?"
                         : p.text.substr(at, p.text.find_first_of("\n ", at + 5) - at));
  }
  return labels;
}

// Three copies on six sides in all make two sides a copy: collated copies run 1 2 1 2 1 2,
// uncollated ones 1 1 1 2 2 2. The trailing space lets a case append further options directly.
const std::string kCopies3 =
    "com.apple.print.PrintSettings.PMCopies..n.=3 "
    "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=6 ";

// One row of the table: the job's options and page count, then the expected return value, last
// page kept and step between kept pages. A null contentType means the environment variable is
// absent, which is not the same as empty.
struct CopyCase {
  const char* name;
  std::string options;
  const char* contentType;
  int pageCount;
  int answer, lastPage, step;
};

class CopyReduction : public testing::TestWithParam<CopyCase> {};

// The record starts with the whole document selected, as lastPage equals pageCount. Where the
// table expects the answer 0, lastPage must still be that count and the step 1. CONTENT_TYPE
// belongs to the whole process, so it is set or removed before the call and removed again
// afterwards to keep it out of other tests.
TEST_P(CopyReduction, KeepsOneSetOfCopies) {
  const auto& c = GetParam();
  if (c.contentType) {
    setenv("CONTENT_TYPE", c.contentType, 1);
  } else {
    unsetenv("CONTENT_TYPE");
  }
  PDFDocInfo info;
  info.pageCount = info.lastPage = c.pageCount;
  Options options(c.options);
  EXPECT_EQ(jobfilter::checkNumPages(info, options.count, options.list), c.answer);
  EXPECT_EQ(info.lastPage, c.lastPage);
  EXPECT_EQ(info.pageStep, c.step);
  unsetenv("CONTENT_TYPE");
}

// Collated copies keep the leading pages: 6 sides / 3 copies = last page 2, step 1. Uncollated
// ones keep the last page at 6 and step by 3, which selects pages 1 and 4. In PageSetEven the even
// sides among five are 2 and 4, so two pages stay. In FewerPagesThanCopies 2 / 3 would round down
// to zero, yet one page must remain.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyReduction,
    testing::Values(
        CopyCase{"Collated", kCopies3 + "Collate=true", nullptr, 6, 1, 2, 1},
        CopyCase{"Uncollated", kCopies3 + "Collate=false", nullptr, 6, 1, 6, 3},
        CopyCase{"NoCollateKeepsAll", kCopies3, nullptr, 6, 1, 6, 1},
        CopyCase{"OneCopy", "com.apple.print.PrintSettings.PMCopies..n.=1 Collate=true", nullptr, 6,
                 0, 6, 1},
        CopyCase{"NoCopiesOption", "Collate=true", nullptr, 6, 0, 6, 1},
        CopyCase{"NoSidesNotPostScript",
                 "com.apple.print.PrintSettings.PMCopies..n.=3 Collate=true", "application/pdf", 6,
                 0, 6, 1},
        // Without a sides count a PostScript job counts copies times pages, which is never more
        // than the document holds.
        CopyCase{"PostScriptSides", "com.apple.print.PrintSettings.PMCopies..n.=3 Collate=true",
                 "application/postscript", 6, 0, 6, 1},
        CopyCase{"DocumentHoldsOneSet", kCopies3 + "Collate=true", nullptr, 2, 0, 2, 1},
        // Six sides, odd pages only: three pages are kept.
        CopyCase{"PageSetOdd", kCopies3 + "page-set=odd", nullptr, 6, 1, 3, 1},
        CopyCase{"PageSetEven",
                 "com.apple.print.PrintSettings.PMCopies..n.=2 "
                 "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=5 page-set=even",
                 nullptr, 6, 1, 2, 1},
        // A page set that would keep pages beyond the document keeps what exists, and one that
        // answers "no reduction" leaves the record alone for the turning checks.
        CopyCase{"PageSetBeyondDocument",
                 "com.apple.print.PrintSettings.PMCopies..n.=3 "
                 "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=9 page-set=odd",
                 nullptr, 4, 1, 4, 1},
        CopyCase{"PageSetWithoutReduction",
                 "com.apple.print.PrintSettings.PMCopies..n.=3 "
                 "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=9 page-set=odd",
                 nullptr, 3, 0, 3, 1},
        // Nonsense counts never drop the whole document.
        CopyCase{"ZeroSides",
                 "com.apple.print.PrintSettings.PMCopies..n.=2 "
                 "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=0 page-set=odd",
                 nullptr, 4, 0, 4, 1},
        CopyCase{"FewerPagesThanCopies",
                 "com.apple.print.PrintSettings.PMCopies..n.=3 "
                 "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=2 Collate=true",
                 nullptr, 2, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Expected results for one option string: whether an edit is needed, the total turn in degrees and
// whether pages become pictures.
struct TurnCase {
  const char* name;
  std::string options;
  int answer, rotation, raster;
};

class EditChecks : public testing::TestWithParam<TurnCase> {};

TEST_P(EditChecks, AllFourRunInOrder) {
  const auto& c = GetParam();
  PDFDocInfo info;
  info.pageCount = info.lastPage = 3;
  EXPECT_EQ(Check(info, c.options), c.answer);
  EXPECT_EQ(info.rotation, c.rotation);
  EXPECT_EQ(info.rasterFlag, c.raster);
}

// The two reasons to turn add up, so both together give 180 + 180 = 360, not 0, and still ask for
// an edit. A reversed leading edge counts only together with the bypass tray, which the ShortEdge
// and Tray2 rows pin down from either side.
INSTANTIATE_TEST_SUITE_P(
    Table, EditChecks,
    testing::Values(
        TurnCase{"Nothing", "VQInputSlot=Tray1 VQTurnPage=false", 0, 0, 0},
        TurnCase{"ManualFeedShortEdgeR", "VQInputSlot=BypassTray VQMSILeadingEdge=ShortEdgeR", 1,
                 180, 0},
        TurnCase{"ManualFeedLongEdgeR", "VQInputSlot=BypassTray VQMSILeadingEdge=LongEdgeR", 1, 180,
                 0},
        TurnCase{"ManualFeedUnturnedEdge", "VQInputSlot=BypassTray VQMSILeadingEdge=ShortEdge", 0,
                 0, 0},
        TurnCase{"ReversedEdgeOtherTray", "VQInputSlot=Tray2 VQMSILeadingEdge=ShortEdgeR", 0, 0, 0},
        TurnCase{"TurnPage", "VQTurnPage=true", 1, 180, 0},
        TurnCase{"BothTurnsFullCircle",
                 "VQInputSlot=BypassTray VQMSILeadingEdge=LongEdgeR VQTurnPage=true", 1, 360, 0},
        TurnCase{"Raster", "VQPDFRasterizedMode=true", 1, 0, 1},
        // Copy reduction answering no does not hide a later check.
        TurnCase{"TurnWithOneCopy", "com.apple.print.PrintSettings.PMCopies..n.=1 VQTurnPage=true",
                 1, 180, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class Editing : public testing::Test {
 protected:
  // Writing again under the same name replaces the earlier file, so a test that needs two inputs
  // at once must name them differently.
  std::string MakePdf(const std::vector<vqtest::PageSpec>& pages, const char* name = "in.pdf") {
    const std::string path = dir_.File(name);
    vqtest::WritePdf(path, pages);
    return path;
  }

  // Inspects and edits `input` as ProcessData does; returns the edited path or "".
  std::string Edit(const std::string& input, const std::string& options, int* answer = nullptr) {
    // A test may call Edit more than once on the same fixture. This call has to refill the record
    // from the input, or the limits left by the previous edit would carry over into the next.
    jobfilter::pdfDocInfo_init(info_, input);
    const int need = Check(info_, options);
    if (answer) *answer = need;
    std::string out;
    // PreProcess reports success with 1. An empty result therefore means either that no edit was
    // needed or that the edit failed; a caller that must tell them apart passes `answer`.
    if (need == 1 && jobfilter::PreProcess(info_, out) != 1) out.clear();
    return out;
  }

  // A fatal assertion cannot be used in a function that returns a value, so an unreadable file is
  // recorded as a failure and an empty list goes back to the caller, whose size or label check
  // then fails too.
  std::vector<vqtest::PageFacts> Read(const std::string& path) {
    bool opened = false;
    auto pages = vqtest::ReadPages(path, opened);
    EXPECT_TRUE(opened) << path;
    return pages;
  }

  // Declared before info_ and so destroyed after it: the directory still exists while the record
  // is torn down.
  vqtest::ScratchDir dir_;
  PDFDocInfo info_;
};

TEST_F(Editing, CopyReductionKeepsTheRightPages) {
  const auto input = MakePdf(vqtest::Pages(6));
  vqtest::AddOutline(input, 6);  // a reference that would keep a dropped page in the file
  const std::string collated = Edit(input, kCopies3 + "Collate=true");
  ASSERT_FALSE(collated.empty());
  EXPECT_EQ(PageLabels(Read(collated)), (std::vector<std::string>{"Page 1", "Page 2"}));

  // The same input again, now with a last page of 6 and a step of 3. Page 4 can appear only if the
  // first edit left both the input file and the refreshed record whole.
  const std::string uncollated = Edit(input, kCopies3 + "Collate=false");
  ASSERT_FALSE(uncollated.empty());
  EXPECT_EQ(PageLabels(Read(uncollated)), (std::vector<std::string>{"Page 1", "Page 4"}));
  EXPECT_EQ(vqtest::CountPageObjects(uncollated), 2);  // dropped pages are gone, not hidden
}

TEST_F(Editing, TurnedPagesLookLikeTheInputTurnedAndStayText) {
  // Plain pages, a box away from the origin, a page with its own rotation and a cropped page.
  std::vector<vqtest::PageSpec> pages(4);
  // The box spans 100 to 500 across and -50 to 250 up. A half turn about its centre sends (x, y)
  // to (600 - x, 200 - y), whereas a turn about the origin would move the content out of the box.
  pages[1].x = 100;
  pages[1].y = -50;
  pages[1].width = 400;
  pages[1].height = 300;
  pages[2].rotate = 90;
  pages[3].cropInset = true;
  const auto input = MakePdf(pages);
  const std::string out = Edit(input, "VQTurnPage=true");
  ASSERT_FALSE(out.empty());

  const auto facts = Read(out);
  ASSERT_EQ(facts.size(), 4u);
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    EXPECT_NE(facts[p - 1].text.find("Page " + std::to_string(p)), std::string::npos);
    EXPECT_EQ(facts[p - 1].images, 0);  // still vectors and text, not a picture
    const auto before = vqtest::RenderPage(input, p, 36);
    const auto after = vqtest::RenderPage(out, p, 36);
    // Compare answers 1.0 for a picture that could not be rendered, which alone would satisfy the
    // last check of this loop.
    ASSERT_GT(before.width, 0);
    EXPECT_LT(vqtest::TurnedMismatch(before, after), 0.01);
    EXPECT_GT(vqtest::Mismatch(before, after), 0.05);  // the page is not symmetric
  }
}

TEST_F(Editing, ManualFeedAndTurnPageTogetherTurnNothingButRewrite) {
  const auto input = MakePdf(vqtest::Pages(2));
  int answer = 0;
  const std::string out =
      Edit(input, "VQInputSlot=BypassTray VQMSILeadingEdge=ShortEdgeR VQTurnPage=true", &answer);
  // The full circle is still reported as an edit, so a new file is written although its pages must
  // look like the input and carry no /Rotate of their own.
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(info_.rotation, 360);
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out, input);
  const auto facts = Read(out);
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_EQ(facts[0].rotate, 0);
  EXPECT_LT(vqtest::Mismatch(vqtest::RenderPage(input, 1, 20), vqtest::RenderPage(out, 1, 20)),
            0.01);
}

TEST_F(Editing, CopyReductionAndTurnTogether) {
  const auto input = MakePdf(vqtest::Pages(6));
  const std::string out = Edit(input, kCopies3 + "Collate=false VQTurnPage=true");
  ASSERT_FALSE(out.empty());
  const auto facts = Read(out);
  EXPECT_EQ(PageLabels(facts), (std::vector<std::string>{"Page 1", "Page 4"}));
  // Input page 4 becomes output page 2 once the others are dropped, hence the different page
  // numbers in the two renders.
  EXPECT_LT(
      vqtest::TurnedMismatch(vqtest::RenderPage(input, 4, 20), vqtest::RenderPage(out, 2, 20)),
      0.01);
}

TEST_F(Editing, RasterizedPagesAreTurnedImagesOfEachPagesOwnSize) {
  // Mixed sizes: each page gets a bitmap of its own size at 300 dpi.
  std::vector<vqtest::PageSpec> pages(3);
  pages[1].width = 792;  // Letter landscape
  pages[1].height = 612;
  pages[2].width = 420;  // A5, with its own rotation
  pages[2].height = 595;
  pages[2].rotate = 90;
  const auto input = MakePdf(pages);
  const std::string out = Edit(input, "VQPDFRasterizedMode=true VQTurnPage=true");
  ASSERT_FALSE(out.empty());
  const auto facts = Read(out);
  ASSERT_EQ(facts.size(), 3u);
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const auto& f = facts[p - 1];
    const auto& spec = pages[p - 1];
    EXPECT_EQ(f.images, 1);
    // The size is cut to whole pixels: 595 * 300 / 72 = 2479.17 gives 2479, and Letter landscape
    // gives 3300 by 2550. The rotated A5 page is expected at 1750 by 2479, since its bitmap
    // follows the unrotated media box.
    EXPECT_EQ(f.imageWidth, int(spec.width * 300 / 72));
    EXPECT_EQ(f.imageHeight, int(spec.height * 300 / 72));
    EXPECT_EQ(f.imageFilter, "/FlateDecode");
    EXPECT_DOUBLE_EQ(f.x1 - f.x0, spec.width);
    EXPECT_DOUBLE_EQ(f.y1 - f.y0, spec.height);
    EXPECT_EQ(f.text.find("Page"), std::string::npos);  // only a picture is left
    EXPECT_LT(
        vqtest::TurnedMismatch(vqtest::RenderPage(input, p, 20), vqtest::RenderPage(out, p, 20)),
        0.03);
  }
}

TEST_F(Editing, RasterizedWithoutTurnMatchesTheInput) {
  // The box starts at (30, 40), so a picture placed at the origin instead of the box's corner
  // would fail the comparison.
  const auto input = MakePdf(vqtest::Pages(1, {.x = 30, .y = 40, .width = 300, .height = 200}));
  const std::string out = Edit(input, "VQPDFRasterizedMode=true");
  ASSERT_FALSE(out.empty());
  EXPECT_LT(vqtest::Mismatch(vqtest::RenderPage(input, 1, 20), vqtest::RenderPage(out, 1, 20)),
            0.03);
}

TEST_F(Editing, EmptyOrUnreadableDocumentGivesAValidPdfWithoutPages) {
  const std::string unreadable = dir_.File("broken.pdf");
  std::ofstream(unreadable) << "this is not a PDF";
  const std::string empty = dir_.File("empty.pdf");
  // Creates a file of zero bytes, as the temporary stream closes at once. With parentheses this
  // line would declare a second variable called `empty` and not compile.
  std::ofstream{empty};
  for (const auto& input : {unreadable, empty}) {
    SCOPED_TRACE(input);
    // Each capture has to be ended by GetCapturedStderr before the next one starts, so it is
    // opened and read once per input. Turning is requested because it needs an edit even when the
    // document has no pages.
    testing::internal::CaptureStderr();
    const std::string out = Edit(input, "VQTurnPage=true");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CGPDFDocumentCreateWithURL error\n");
    EXPECT_EQ(info_.pageCount, 0);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(Read(out).empty());
  }
}

TEST_F(Editing, FailedEditLeavesNoFileBehind) {
  const auto input = MakePdf(vqtest::Pages(2));
  struct Case {
    const char* name;
    std::string options;
    std::vector<vqtest::PageSpec> pages;
  };
  vqtest::PageSpec huge;
  // At 300 dpi this side is 14400 * 300 / 72 = 60000 pixels, so three bytes a pixel would come to
  // 10.8 billion bytes.
  huge.width = huge.height = 14400;  // far beyond any bitmap we are willing to allocate
  for (const auto& c : {Case{"missing page", "VQTurnPage=true", vqtest::Pages(2)},
                        Case{"bitmap too large", "VQPDFRasterizedMode=true", {huge}}}) {
    SCOPED_TRACE(c.name);
    const auto path = MakePdf(c.pages, "case.pdf");
    jobfilter::pdfDocInfo_init(info_, path);
    ASSERT_EQ(Check(info_, c.options), 1);
    // Set after the check, which has already accepted the two-page document, so that PreProcess
    // itself runs into page 3.
    if (std::string(c.name) == "missing page") info_.lastPage = 3;
    testing::internal::CaptureStderr();
    // A non-empty start value shows that a failed edit clears the path and does not merely leave
    // it untouched.
    std::string out = "stale";
    EXPECT_EQ(jobfilter::PreProcess(info_, out), 0);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_TRUE(out.empty());
    jobfilter::pdfDocInfo_release(info_);
    // ScratchDir points TMPDIR at this directory, so a temporary file left there by the failed
    // edit would be counted. The second case overwrites case.pdf, which keeps the expected number
    // at two.
    EXPECT_EQ(dir_.Entries().size(), 2u);  // in.pdf and case.pdf only
  }
  (void)input;
}

}  // namespace
