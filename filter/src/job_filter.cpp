#include "job_filter.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "job_ticket.h"
#include "output.h"
#include "pdf_edit.h"
#include "pjl.h"
#include "print_options.h"
#include "process_data.h"
#include "vq/config.h"

namespace jobfilter {
namespace {

volatile std::sig_atomic_t CancelJobForPipe = 0;
volatile std::sig_atomic_t TermRequested = 0;

// The job is finished even when the scheduler asks to stop: a cut stream would jam the printer.
extern "C" void SignalHandler(int) { TermRequested = 1; }
extern "C" void SignalPipeHandler(int) { CancelJobForPipe = 1; }

void InstallHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

int RunJobFilter(int argc, char* argv[]) {
  // Documents can run to hundreds of megabytes: write the stream in large blocks, not 4 KiB ones.
  // The bytes are the same; nothing is written before this point. The C library ignores the size
  // unless it is given the buffer, which must outlive the final flush at exit.
  static char streamBuffer[kStreamBufferSize];
  std::setvbuf(stdout, streamBuffer, _IOFBF, sizeof streamBuffer);
  InstallHandler(SIGTERM, SignalHandler);
  InstallHandler(SIGPIPE, SignalPipeHandler);

  if (argc < 6 || argc > 7) {
    std::fputs("Usage: JobFilter job-id user title copies options [file]\n", stderr);
    return 1;
  }
  const vq::config::LoadResult loaded = vq::config::Load();
  if (!loaded) {
    std::fprintf(stderr, "ERROR: invalid driver configuration: %s\n", loaded.error.c_str());
    return 1;
  }
  const vq::config::DriverConfig& config = *loaded.config;

  std::string documentPath;
  gJobFilefp = nullptr;
  OpenJobCopy(config.jobCopyFlagPath, std::getenv("TMPDIR"));

  auto printoptions = std::make_unique<PrintOptions>();
  auto info = std::make_unique<PDFDocInfo>();

  if (GetPrintOptions(argc, argv, *printoptions, config) != 1) {
    Utlfputs("Get Print Options fail\n", stderr);
    return 1;
  }
  if (ProcessData(printoptions->job, config, documentPath, *info) != 1) {
    Utlfputs("Process Data fail\n", stderr);
    return 1;
  }
  if (OutputXPJLCommand(*printoptions) != 1) {
    Utlfputs("output XPJL Command fail\n", stderr);
    return 1;
  }
  if (OutputPrintTicketCommand(*printoptions) != 1) {
    Utlfputs("output Print Ticket Command fail\n", stderr);
    return 1;
  }
  if (!documentPath.empty()) WritePDFData(documentPath);
  OutputXPJLTrailer(*printoptions);
  std::fflush(stdout);

  FinishJobCopy();
  return CancelJobForPipe == 1 ? 1 : 0;
}

}  // namespace jobfilter
