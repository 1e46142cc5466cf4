// JobFilter under a real CUPS scheduler on loopback: the sample PPD, an AppSocket printer, the
// real pdftopdf converter through the packaged conversion table, and the job read back by the
// checker.
#include <gtest/gtest.h>

#include "filter_run.h"
#include "inspect.h"
#include "private_cupsd.h"
#include "received_job.h"
#include "secblobenc/secblobenc.h"

namespace filtertest {
namespace {

// Prints one PDF through a private scheduler and reads the job back at a listening socket standing
// in for the printer. The PPD options and the ticket options go in at the scheduler. The checker
// then takes the received bytes apart with the private key and compares trailer, ticket and
// attributes with what was asked for. Without a usable scheduler the test is skipped, not failed.
TEST(Scheduler, SecurePrintJobReachesTheDeviceAsAWellFormedStream) {
  if (auto why = vqsupport::PrivateCupsd::Unavailable()) GTEST_SKIP() << *why;
  // Declared before the scheduler so that it is destroyed after it, and the queue's device still
  // exists while the scheduler goes down.
  vqsupport::SocketListener printer;
  vqsupport::PrivateCupsd cups;
  vqsupport::CupsdOptions options;
  options.filters = {FilterPath()};
  options.driver = vqsupport::DriverConfig{VQ_SOURCE_DIR "/packaging/velmora.convs",
                                           kKeys + "/printer-test-public.pem"};
  std::string error;
  ASSERT_TRUE(cups.Start(options, error)) << error;
  ASSERT_TRUE(
      cups.AddQueue("vq", VQ_SOURCE_DIR "/samples/velmora-sample.ppd", printer.uri(), error))
      << error;

  const std::string password = "Passw0rd/Sched";
  // The option carries the password in its stored, encrypted form, while the last check expects
  // the plain text.
  const std::string stored =
      *secblobenc::StorageEncryptText(password, secblobenc::BuiltinStorageSeeds());
  std::string out;
  const int job = cups.Print("vq", VQ_SOURCE_DIR "/samples/sample.pdf",
                             {"-n", "2",
                              "-o", "Collate=True",
                              "-o", "sides=one-sided",
                              "-o", "InputSlot=2ndTray",
                              "-o", kTicket + "PrintTypeTicketKey=2",
                              "-o", kTicket + "PrintTypeUserNameTicketKey=alice",
                              "-o", kTicket + "PrintTypePasswordTicketKey=2468",
                              "-o", kTicket + "JBAManageTypeListTicketKey=2",
                              "-o", kTicket + "JBAUserIDListCtrlTicket=2",
                              "-o", kTicket + "JBAUserIDTextEditTicket=alice",
                              "-o", kTicket + "JBAUserPasswordTextEditTicket=" + stored},
                             out);
  ASSERT_GT(job, 0) << out;
  const auto received = vqsupport::Receive(cups, printer, job, "secure");
  // Must hold before the stream is dereferenced below.
  ASSERT_EQ(received.problem, "");
  const std::string& stream = *received.stream;
  EXPECT_TRUE(stream.ends_with("@PJL EOJ\n"));
  const auto result = jobstream::Inspect(stream, ReadFile(kKeys + "/printer-test-private.pem"));
  ASSERT_TRUE(result.ok) << result.defect << "\n" << cups.LogTail();
  const auto& r = result.report;
  // With two copies asked for, 6 pages would mean the copies had been multiplied before the
  // device.
  EXPECT_EQ(r.pdfPages, 3);  // the printer makes the copies
  EXPECT_EQ(r.Trailer("JOBCOPIES"), "2");
  EXPECT_EQ(r.Trailer("DUPLEXTYPE"), "SIMPLEX");
  EXPECT_EQ(r.Ticket("PwgPrintJobTicket/JobDescription/JobPassword"), "2468");
  EXPECT_EQ(r.Ticket("PwgPrintJobTicket/DocumentProcessing/MediaCol/MediaLocations/MediaLocation"),
            "Tray2");
  EXPECT_EQ(r.Attr("JOAU"), "alice");
  // Looking up the count first turns a missing entry into a plain mismatch, where at() would
  // throw.
  EXPECT_EQ(r.secrets.count("JOEP") ? r.secrets.at("JOEP") : "", password);
}

}  // namespace
}  // namespace filtertest
