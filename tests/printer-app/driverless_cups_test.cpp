// A driverless CUPS queue (lpadmin -m everywhere) pointing at velmora-printer-app: a real cupsd on
// loopback prints a real PDF end to end, secure, accounted and finished, and the printer gets the
// job stream JobFilter would have made; a PWG raster, a JPEG and a PNG print through it too.
// (Delayed print is tried through ipptool: through a CUPS queue, job-hold-until holds the job in
// CUPS itself.)
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "inspect.h"
#include "printer_app_harness.h"
#include "private_cupsd.h"
#include "socket_listener.h"
#include "test_documents.h"

namespace printerapptest {
namespace {

const std::string kSamplePdf = kSource + "/samples/sample.pdf";

TEST(DriverlessCups, AnEverywhereQueuePrintsThroughTheApplication) {
  if (auto why = vqsupport::PrivateCupsd::Unavailable()) GTEST_SKIP() << *why;
  vqsupport::SocketListener printer;
  PrinterApp app;
  std::string error;
  ASSERT_TRUE(app.Start(error)) << error;
  ASSERT_TRUE(app.AddPrinter("office", "velmora-sample", printer.uri(), error)) << error;

  vqsupport::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.Start({}, error)) << error;
  std::string out;
  ASSERT_EQ(cupsd.Client({"lpadmin", "-p", "velmora", "-E", "-v", app.PrinterUri("office"), "-m",
                          "everywhere"},
                         &out),
            0)
      << out;

  // What the queue learnt from the application: its sizes, sides and colour. On a loaded machine
  // cupsd can answer before the queue's generated PPD is in place, so ask a few times. lpoptions
  // exits 0 even when it could not get the PPD, so the answer is judged by what it lists.
  int status = -1;
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    status = cupsd.Client({"lpoptions", "-p", "velmora", "-l"}, &out);
    if (status == 0 && out.find("PageSize") != std::string::npos) break;
  }
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Letter"), std::string::npos) << out;
  EXPECT_NE(out.find("DuplexTumble"), std::string::npos) << out;
  EXPECT_NE(out.find("StapleDualTop"), std::string::npos) << out;
  EXPECT_NE(out.find("PunchQuadLeft"), std::string::npos) << out;

  const std::string passcode = "55501234";
  const int job =
      cupsd.Print("velmora", kSamplePdf,
                  {"-t", "Driverless report", "-o", "media=A4", "-o", "sides=two-sided-long-edge",
                   "-o", "cupsFinishingTemplate=StapleTopLeft", "-o", "job-account-id=SALES-42",
                   "-o", "job-password=" + passcode},
                  out);
  ASSERT_GT(job, 0) << out;
  const vqsupport::JobEnd end = cupsd.WaitForJob(job, 120);
  ASSERT_TRUE(end.completed) << end.Describe() << "\n" << cupsd.LogTail() << app.Log();

  const auto stream = printer.Next(60);
  ASSERT_TRUE(stream) << app.Log();
  const jobstream::Result result = jobstream::Inspect(*stream, vqsupport::ReadFile(kPrivateKey));
  ASSERT_TRUE(result.ok) << result.defect;
  const jobstream::Report& r = result.report;
  EXPECT_EQ(r.Attr("ACNA"), "Driverless report");
  EXPECT_EQ(r.Attr("DAID"), "SALES-42");
  EXPECT_EQ(r.Ticket("PwgPrintJobTicket/DocumentProcessing/Sides"), "TwoSidedLongEdge");
  EXPECT_EQ(r.Ticket("PwgPrintJobTicket/DocumentProcessing/MediaCol/MediaSizeName"), "a4");
  EXPECT_EQ(r.TicketAll("PwgPrintJobTicket/DocumentProcessing/Finishings/Finishing"),
            (std::vector<std::string>{"StapleTopLeft"}));
  EXPECT_EQ(r.Ticket("PwgPrintJobTicket/JobDescription/JobPassword"), passcode);
  EXPECT_EQ(r.pdfPages, 3);
  EXPECT_EQ(app.Log().find(passcode), std::string::npos);

  // A raster and pictures, in whatever form CUPS chooses to send them, reach the printer as
  // streams of one page, red above blue.
  const std::string fixtures = kSource + "/tests/fixtures/printer-app/";
  const std::string files[] = {
      WriteRaster(app.root() + "/page.pwg", CUPS_RASTER_WRITE_PWG),
      fixtures + "red-over-blue.jpg",
      fixtures + "red-over-blue.png",
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    const int id = cupsd.Print("velmora", file, {"-o", "job-account-id=SALES-42"}, out);
    ASSERT_GT(id, 0) << out;
    const vqsupport::JobEnd done = cupsd.WaitForJob(id, 120);
    ASSERT_TRUE(done.completed) << done.Describe() << "\n" << cupsd.LogTail() << app.Log();
    const auto picture = printer.Next(60);
    ASSERT_TRUE(picture) << app.Log();
    const jobstream::Result read = jobstream::Inspect(*picture, vqsupport::ReadFile(kPrivateKey));
    ASSERT_TRUE(read.ok) << read.defect;
    EXPECT_EQ(read.report.Attr("DAID"), "SALES-42");
    EXPECT_EQ(read.report.pdfPages, 1);
    EXPECT_EQ(HalvesOf(*picture, read.report.pdfLength, app.root()),
              std::make_pair(std::string("red"), std::string("blue")));
  }
}

}  // namespace
}  // namespace printerapptest
