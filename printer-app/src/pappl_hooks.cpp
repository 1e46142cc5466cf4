#include "pappl_hooks.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "request_gate.h"

namespace printerapp {
namespace {

pappl_system_t* gSystem = nullptr;
AdminCheck gCheckAdministrator = nullptr;

constexpr const char* kAvahiSocket = "/run/avahi-daemon/socket";

template <typename Function>
Function Original(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

bool DnsSdAvailable() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, kAvahiSocket, sizeof address.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

void InstallPapplHooks(pappl_system_t* system, AdminCheck checkAdministrator) {
  gSystem = system;
  gCheckAdministrator = checkAdministrator;
}

}  // namespace printerapp

extern "C" {

// PAPPL's debug level writes every request attribute and form field, whichever way it is chosen
// (command line, the /logs page): debug becomes info.
void papplSystemSetLogLevel(pappl_system_t* system, pappl_loglevel_t level) {
  using Set = void (*)(pappl_system_t*, pappl_loglevel_t);
  static const Set original = printerapp::Original<Set>("papplSystemSetLogLevel");
  const bool lowered = level == PAPPL_LOGLEVEL_DEBUG;
  original(system, lowered ? PAPPL_LOGLEVEL_INFO : level);
  if (lowered)
    papplLog(system, PAPPL_LOGLEVEL_WARN,
             "The debug log level would record job passwords; logging at the info level.");
}

// Without an avahi-daemon, PAPPL's DNS-SD search aborts the whole server: it is left out.
bool papplDeviceList(pappl_devtype_t types, pappl_device_cb_t cb, void* data,
                     pappl_deverror_cb_t err_cb, void* err_data) {
  using List = bool (*)(pappl_devtype_t, pappl_device_cb_t, void*, pappl_deverror_cb_t, void*);
  static const List original = printerapp::Original<List>("papplDeviceList");
  if ((types & PAPPL_DEVTYPE_DNS_SD) && !printerapp::DnsSdAvailable())
    types &= ~static_cast<pappl_devtype_t>(PAPPL_DEVTYPE_DNS_SD);
  return original(types, cb, data, err_cb, err_data);
}

// Every web action reads its form first: a POST without the administrator's login gets the login
// challenge and no form, so that nothing changes (PAPPL's printer page asks no login itself).
int papplClientGetForm(pappl_client_t* client, cups_option_t** form) {
  using Get = int (*)(pappl_client_t*, cups_option_t**);
  static const Get original = printerapp::Original<Get>("papplClientGetForm");
  if (printerapp::gCheckAdministrator && client &&
      papplClientGetMethod(client) == HTTP_STATE_POST &&
      papplClientGetSystem(client) == printerapp::gSystem) {
    const http_status_t status = printerapp::gCheckAdministrator(client);
    if (status != HTTP_STATUS_CONTINUE) {
      if (form) *form = nullptr;
      papplClientRespond(client, status, nullptr, nullptr, 0, 0);
      // What the page writes after this goes nowhere: the answer was the challenge.
      httpShutdown(papplClientGetHTTP(client));
      return 0;
    }
  }
  return original(client, form);
}

// Releasing a job without a document crashes PAPPL 1.3 as it starts the job; the web pages'
// release actions (the IPP ones are answered by the request gate) are refused here.
bool papplJobRelease(pappl_job_t* job, const char* username) {
  using Release = bool (*)(pappl_job_t*, const char*);
  static const Release original = printerapp::Original<Release>("papplJobRelease");
  if (job && !printerapp::HasDocument(job)) {
    papplLogJob(job, PAPPL_LOGLEVEL_WARN, "Not released: the job has no document yet.");
    return false;
  }
  return original(job, username);
}

bool papplPrinterReleaseHeldNewJobs(pappl_printer_t* printer, const char* username) {
  using Release = bool (*)(pappl_printer_t*, const char*);
  static const Release original = printerapp::Original<Release>("papplPrinterReleaseHeldNewJobs");
  if (const int id = printer ? printerapp::HeldJobWithoutDocument(printer) : 0) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_WARN,
                    "Held jobs not released: job %d has no document yet.", id);
    return false;
  }
  return original(printer, username);
}

}  // extern "C"
