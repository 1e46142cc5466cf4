// velmora-print: opens the print dialog for documents and prints them through CUPS.
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "vq/dialog/bundle_translator.h"
#include "vq/dialog/command_line.h"
#include "vq/dialog/cups_handles.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/font_warm_up.h"
#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/ppd_model.h"
#include "vq/dialog/print_dialog.h"
#include "vq/dialog/remembered.h"
#include "vq/prefs/prefs.h"

namespace {

// Takes the message as data: syslog gets it through "%s", so a percent sign in a plug-in's file
// name or a CUPS error is not read as a format.
void Log(const std::string& message) {
  std::cerr << "velmora-print: " << message << '\n';
  ::syslog(LOG_WARNING, "%s", message.c_str());
}

// Returns the exit status of a start that ends before the dialog opens, so that main can write
// "return Fail(...)"; a dialog closed without a job gives 2 instead.
int Fail(const std::string& message) {
  std::cerr << "velmora-print: " << message << '\n';
  return 1;
}

// Standard input, kept in a temporary file so that it can be sent and sent again.
bool SpoolStandardInput(vq::dialog::TempFile& spool, std::string& error) {
  char path[1024];
  const int fd = cupsTempFd(path, sizeof path);
  if (fd < 0) {
    error = std::string("no temporary file for standard input: ") + std::strerror(errno);
    return false;
  }
  // Handed to the caller before the first read, so that the spool object holds the path on the
  // failing returns below as well.
  spool = vq::dialog::TempFile(path);
  char buffer[65536];
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The text is made before close(), which may change errno.
      error = std::string("cannot read standard input: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // A write may take fewer bytes than asked: of 65536 read, a first write of 4096 leaves done at
    // 4096 and the next one goes on from there.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      // Zero counts as a failure too, since repeating a write that makes no progress could loop
      // for good.
      if (w <= 0) {
        error = std::string("cannot keep standard input: ") + std::strerror(errno);
        ::close(fd);
        return false;
      }
      done += w;
    }
    total += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write at close(), so its result counts as well. With no
  // bytes read, the message names the empty input whatever close() returned.
  if (::close(fd) != 0 || total == 0) {
    error = total == 0 ? "standard input is empty: nothing to print" : std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::openlog("velmora-print", LOG_PID, LOG_USER);
  std::string error;
  const auto line = vq::dialog::ParseCommandLine({argv + 1, argv + argc}, error);
  if (!line) return Fail(error);
  if (line->help) {
    std::cout << vq::dialog::UsageText();
    return 0;
  }

  vq::dialog::DialogSetup setup;
  setup.options = line->options;
  setup.rememberedValuesFile = vq::prefs::DefaultLocations().userFile;
  // Declared before the dialog and so destroyed after it: the documents list holds this file's
  // path while exec() runs.
  vq::dialog::TempFile spool;
  if (line->documents.empty()) {
    if (::isatty(0)) return Fail("no document given and standard input is a terminal");
    if (!SpoolStandardInput(spool, error)) return Fail(error);
    setup.documents.push_back(spool.path());
    setup.title = "Standard input";
  } else {
    for (const auto& doc : line->documents) {
      if (::access(doc.c_str(), R_OK) != 0)
        return Fail("cannot read \"" + doc + "\": " + std::strerror(errno));
      // access() succeeds for a readable folder, so folders need a test of their own.
      if (std::filesystem::is_directory(doc)) return Fail("\"" + doc + "\" is a folder");
      setup.documents.push_back(doc);
    }
    setup.title = std::filesystem::path(line->documents.front()).filename().string();
  }

  if (!line->ppdFile.empty()) {
    // Opened here just to fail early with a message; the model is dropped and the dialog opens the
    // file again by its path.
    if (!vq::dialog::PpdModel::Open(line->ppdFile, error)) return Fail(error);
    setup.ppdFile = line->ppdFile;
  } else {
    setup.destinations = vq::dialog::ListDestinations();
    const vq::dialog::Remembered remembered =
        vq::dialog::LoadRemembered(vq::dialog::RememberedPath());
    setup.remembered = remembered.standard;
    if (!line->destination.empty()) {
      if (!vq::dialog::FindDestination(setup.destinations, line->destination))
        return Fail("no printer or instance named \"" + line->destination + "\"");
      setup.initialDestination = line->destination;
    } else if (setup.destinations.empty()) {
      return Fail("no printers are set up (" + std::string(cupsLastErrorString()) + ")");
    } else if (vq::dialog::FindDestination(setup.destinations, remembered.destination)) {
      // A remembered printer that is gone is no error, unlike one named on the command line: the
      // name stays unset and InitialDestinationIndex falls back to the first destination.
      setup.initialDestination = remembered.destination;
    }
    // Runs once the job has been submitted, so a failure to save is logged and changes nothing
    // else.
    setup.onPrinted = [](const std::string& destination,
                         const vq::dialog::StandardSettings& standard) {
      std::string why;
      if (!vq::dialog::SaveRemembered(vq::dialog::RememberedPath(), destination, standard, why))
        Log("the settings were not remembered: " + why);
    };
  }

  QApplication app(argc, argv);
  // Begun once the application object has set the locale: libcups reads it on that thread, and
  // setlocale must not run beside it. It goes on while the fonts and plug-ins load.
  vq::dialog::StartOpeningInitialPpd(setup);
  const vq::dialog::FontWarmUp fonts;
  QApplication::setApplicationName("velmora-print");
  // Qt keeps a pointer to the translator, so it must outlive the dialog; it is installed first
  // because texts are looked up as the widgets are made.
  vq::dialog::BundleTranslator translator;
  QApplication::installTranslator(&translator);
  auto scan = vq::dialog::LoadPlugins(vq::dialog::PluginFolders());
  for (const auto& message : scan.messages) Log(message);
  vq::dialog::PrintDialog dialog(std::move(setup), std::move(scan.plugins), Log);
  const int result = dialog.exec();
  if (result == QDialog::Accepted && dialog.lastJobId() > 0) {
    std::cout << "request id is " << dialog.session()->queue() << "-" << dialog.lastJobId() << '\n';
    return 0;
  }
  return 2;
}
