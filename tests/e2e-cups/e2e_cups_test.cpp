// Printing through a real cupsd: lp, the system's converters, JobFilter, the socket backend and
// an AppSocket listener standing in for the printer, whose stream jobstream-inspect then checks.
#include <gtest/gtest.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../pdf/pdf_fixtures.h"
#include "../pdf/test_support.h"
#include "inspect.h"
#include "private_cupsd.h"
#include "received_job.h"
#include "secblobenc/secblobenc.h"

namespace {

const std::string kKeys = VQ_SOURCE_DIR "/tests/fixtures/keys";
constexpr const char* kQueue = "vqe2e";
const std::string kTicket = "com.velmora.rk.jt.printsettings.pdf.ww.";

// The prefix ends in a dot, so the name follows directly: Tk("PrintTypeTicketKey", "2") ends in
// ".PrintTypeTicketKey=2".
std::string Tk(const std::string& name, const std::string& value) {
  return kTicket + name + "=" + value;
}

// `ok` is set as the last step of PrintAndReceive, so an early return leaves it false. Tests
// assert it before they use the other fields.
struct Received {
  bool ok = false;
  jobstream::Report report;
  std::string pdf;  // path of the PDF the printer got
};

// Glyphs on each line (spaces included): the shape of a text page, independent of how the converter
// encoded its font.
std::vector<int> LineShape(const std::string& pdf) {
  // Reads the first page; a file that does not load gives an empty list, which matches no expected
  // shape.
  std::vector<int> lines;
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf));
  if (!doc) return lines;
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  double lastY = -1;
  for (auto& box : page->text_list()) {
    // A box more than 2 points below the previous one opens a new line; smaller differences count
    // as the same line.
    if (lines.empty() || box.bbox().y() > lastY + 2) lines.push_back(0);
    lastY = box.bbox().y();
    // Counts UTF-8 bytes, which equals the number of characters for plain ASCII text such as the
    // test's.
    lines.back() += static_cast<int>(box.text().to_utf8().size());
  }
  return lines;
}

std::vector<std::string> Labels(const std::vector<vqtest::PageFacts>& pages) {
  std::vector<std::string> labels;
  for (const auto& p : pages) {
    const auto at = p.text.find("Page ");
    // Six characters are "Page " and one digit, so labels are distinct up to page 9. A page
    // without the label gives "?", which keeps the list as long as the document.
    labels.push_back(at == std::string::npos ? "?" : p.text.substr(at, 6));
  }
  return labels;
}

// One scheduler, queue and listener serve the whole suite. googletest builds a new fixture object
// for each test, so the shared parts are static.
class RealCups : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The listener comes first because the queue's device URI contains its port.
    listener_ = new vqsupport::SocketListener();
    cupsd_ = new vqsupport::PrivateCupsd();
    vqsupport::CupsdOptions options;
    options.filters = {JOBFILTER_PATH};
    // The packaged conversion table, and the test printer key so that the test can open the
    // passwords the printer receives.
    options.driver = vqsupport::DriverConfig{VQ_SOURCE_DIR "/packaging/velmora.convs",
                                             kKeys + "/printer-test-public.pem"};
    // The chain stops at the first step that fails, so the queue is not added to a server that did
    // not start.
    started_ = listener_->port() > 0 && cupsd_->Start(options, why_) &&
               cupsd_->AddQueue(kQueue, VQ_SOURCE_DIR "/tests/e2e-cups/loopback-printer.ppd",
                                listener_->uri(), why_);
  }

  static void TearDownTestSuite() {
    // The scheduler goes first, so that its printer is still there while it shuts down.
    delete cupsd_;
    delete listener_;
    cupsd_ = nullptr;
    listener_ = nullptr;
  }

  void SetUp() override {
    // Skipping here keeps the test body from running without a server, and a machine that cannot
    // host a private cupsd does not report a failure.
    if (!started_) GTEST_SKIP() << "no private cupsd: " << why_;
  }

  // The file goes into the private server's folder, and its mode is set explicitly so that the
  // umask cannot hide it from other users.
  std::string MakePdf(const std::string& name, int pages) {
    const std::string path = cupsd_->root() + "/" + name;
    vqtest::WritePdf(path, vqtest::Pages(pages));
    ::chmod(path.c_str(), 0644);
    return path;
  }

  // Prints `file` and returns what reached the printer, checked by jobstream-inspect.
  Received PrintAndReceive(const std::string& file, const std::vector<std::string>& options) {
    // googletest's ASSERT macros need a void function, so this one uses EXPECT and returns `r`
    // early with ok still false.
    Received r;
    std::vector<std::string> lpArguments;
    // Each option becomes two arguments: "copies=2" is passed as -o copies=2.
    for (const auto& o : options) lpArguments.insert(lpArguments.end(), {"-o", o});
    std::string out;
    const int job = cupsd_->Print(kQueue, file, lpArguments, out);
    EXPECT_GT(job, 0) << out;
    if (job <= 0) return r;
    const auto received = vqsupport::Receive(*cupsd_, *listener_, job, "job" + std::to_string(job));
    EXPECT_EQ(received.problem, "");
    if (!received.stream) return r;
    const auto& stream = received.stream;

    // The stream is checked twice: by the command line tool on the saved file, for its exit
    // status, and below by the library on the bytes in memory, for the report the tests read.
    const auto verdict = vqsupport::RunInspect(JOBSTREAM_INSPECT_PATH, received.streamPath,
                                               {"--key", kKeys + "/printer-test-private.pem"});
    EXPECT_EQ(verdict.status, 0) << verdict.output;
    const auto result =
        jobstream::Inspect(*stream, vqtest::ReadFile(kKeys + "/printer-test-private.pem"));
    EXPECT_TRUE(result.ok) << result.defect;
    r.report = result.report;

    // The PDF is what lies between the job ticket and the trailer's UEL.
    const auto start = stream->find("%PDF-");
    EXPECT_NE(start, std::string::npos);
    if (start == std::string::npos) return r;
    r.pdf = cupsd_->root() + "/job" + std::to_string(job) + ".pdf";
    // The length comes from the report, so the bytes after the PDF are cut off. The temporary
    // stream closes at the end of the statement, and the file is complete when a test opens it.
    std::ofstream(r.pdf, std::ios::binary) << stream->substr(start, result.report.pdfLength);
    r.ok = verdict.status == 0 && result.ok;
    return r;
  }

  std::vector<vqtest::PageFacts> Pages(const Received& r) {
    bool opened = false;
    auto pages = vqtest::ReadPages(r.pdf, opened);
    EXPECT_TRUE(opened) << r.pdf;
    return pages;
  }

  static inline vqsupport::SocketListener* listener_ = nullptr;
  static inline vqsupport::PrivateCupsd* cupsd_ = nullptr;
  static inline bool started_ = false;
  static inline std::string why_;
};

TEST_F(RealCups, PdfWithCopiesArrivesAsItWasPrinted) {
  const auto input = MakePdf("plain.pdf", 2);
  const auto got = PrintAndReceive(input, {"copies=2"});
  ASSERT_TRUE(got.ok);
  // The count travels in the ticket while the PDF keeps its two pages; four pages would mean the
  // copies had been made twice over.
  EXPECT_EQ(got.report.Ticket("PwgPrintJobTicket/DocumentProcessing/Copies"), "2");
  EXPECT_EQ(got.report.pdfPages, 2);
  const auto pages = Pages(got);
  EXPECT_EQ(Labels(pages), (std::vector<std::string>{"Page 1", "Page 2"}));
  EXPECT_LT(vqtest::Mismatch(vqtest::RenderPage(input, 1, 20), vqtest::RenderPage(got.pdf, 1, 20)),
            0.01);
}

// A converter that drops an unterminated last line would leave two entries in the shape instead of
// three.
TEST_F(RealCups, TextWhoseLastLineHasNoLineEndArrivesComplete) {
  const std::string text = cupsd_->root() + "/notes.txt";
  std::ofstream(text, std::ios::binary) << "first line\nsecond line\nlast line without end";
  ::chmod(text.c_str(), 0644);
  const auto got = PrintAndReceive(text, {});
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.report.pdfPages, 1);
  // "first line", "second line", "last line without end"
  EXPECT_EQ(LineShape(got.pdf), (std::vector<int>{10, 11, 21}));
}

// Six pages that hold three copies make 6 / 3 = 2 pages per set. Uncollated, pages 1 to 3 are
// copies of the first and 4 to 6 of the second, so pages 1 and 4 remain. The labels differ here to
// show which ones were kept.
TEST_F(RealCups, CopiesAlreadyInTheDocumentAreReducedToOneSet) {
  const auto input = MakePdf("sixpages.pdf", 6);
  const auto got = PrintAndReceive(
      input, {"com.apple.print.PrintSettings.PMCopies..n.=3",
              "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=6", "Collate=false"});
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.report.pdfPages, 2);
  EXPECT_EQ(Labels(Pages(got)), (std::vector<std::string>{"Page 1", "Page 4"}));
}

TEST_F(RealCups, ManualFeedWithReversedEdgeTurnsEveryPage) {
  const auto input = MakePdf("turn.pdf", 2);
  const auto got =
      PrintAndReceive(input, {"VQInputSlot=BypassTray", "VQMSILeadingEdge=ShortEdgeR"});
  ASSERT_TRUE(got.ok);
  const auto pages = Pages(got);
  ASSERT_EQ(pages.size(), 2u);
  // RenderPage counts pages from 1 and the vector from 0, hence p - 1.
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(pages[p - 1].images, 0) << "page " << p << " must stay vector";
    EXPECT_LT(vqtest::TurnedMismatch(vqtest::RenderPage(input, p, 20),
                                     vqtest::RenderPage(got.pdf, p, 20)),
              0.01)
        << "page " << p;
  }
}

TEST_F(RealCups, RasterizedAndTurnedPagesArriveAsTurnedImages) {
  const auto input = MakePdf("raster.pdf", 2);
  const auto got = PrintAndReceive(input, {"VQPDFRasterizedMode=true", "VQTurnPage=true"});
  ASSERT_TRUE(got.ok);
  const auto pages = Pages(got);
  ASSERT_EQ(pages.size(), 2u);
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(pages[p - 1].images, 1);
    // Integer arithmetic: an A4 page is 595 points wide, and 595 * 300 / 72 gives 2479 pixels at
    // 300 dpi.
    EXPECT_EQ(pages[p - 1].imageWidth, 595 * 300 / 72);
    // The limit is wider than the 0.01 of the vector test, since the page has been through a
    // raster.
    EXPECT_LT(vqtest::TurnedMismatch(vqtest::RenderPage(input, p, 20),
                                     vqtest::RenderPage(got.pdf, p, 20)),
              0.03)
        << "page " << p;
  }
}

TEST_F(RealCups, SecurePrintCarriesPasscodeAndAPasswordOnlyThePrinterOpens) {
  const auto input = MakePdf("secure.pdf", 1);
  // The job option carries the password in its encrypted stored form, so the filter has to open it
  // before sealing it for the printer.
  const std::string stored =
      *secblobenc::StorageEncryptText("userpw", secblobenc::BuiltinStorageSeeds());
  const auto got = PrintAndReceive(
      input, {Tk("PrintTypeTicketKey", "2"), Tk("PrintTypeUserNameTicketKey", "alice"),
              Tk("PrintTypePasswordTicketKey", "4711"), Tk("JBAManageTypeListTicketKey", "2"),
              Tk("JBAUserIDListCtrlTicket", "2"), Tk("JBAUserIDTextEditTicket", "u123"),
              Tk("JBAUserPasswordTextEditTicket", stored)});
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.report.Attr("JOAU"), "u123");
  // Asserted first because at() throws for a missing key.
  ASSERT_TRUE(got.report.secrets.count("JOEP"));
  EXPECT_EQ(got.report.secrets.at("JOEP"), "userpw");
  // The opened value is in `secrets`; the attribute as it was sent must not show the plain text.
  EXPECT_EQ(got.report.Attr("JOEP").find("userpw"), std::string::npos);
  EXPECT_EQ(got.report.Ticket("PwgPrintJobTicket/JobDescription/JobPassword"), "4711");
}

}  // namespace
