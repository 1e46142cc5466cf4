#include "app.h"

#include <malloc.h>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "job_history.h"
#include "job_stream.h"
#include "pappl_hooks.h"
#include "printer_driver.h"
#include "request_gate.h"
#include "vq/userdirs/userdirs.h"
#include "web_settings.h"

namespace printerapp {
namespace {

std::string Option(int num, cups_option_t* options, const char* name, std::string fallback = {}) {
  const char* value = cupsGetOption(name, num, options);
  return value ? value : fallback;
}

pappl_loglevel_t LogLevel(const std::string& name, bool& clamped) {
  clamped = false;
  if (name == "fatal") return PAPPL_LOGLEVEL_FATAL;
  if (name == "error") return PAPPL_LOGLEVEL_ERROR;
  if (name == "info") return PAPPL_LOGLEVEL_INFO;
  if (name == "debug") {
    // PAPPL's debug level writes every request attribute to the log, passwords included.
    clamped = true;
    return PAPPL_LOGLEVEL_INFO;
  }
  return PAPPL_LOGLEVEL_WARN;
}

// PAPPL's own choice of folders: a snap's folder, the system folders for root, else the user's
// configuration folder.
std::string UserFolder() {
  std::string base = vq::userdirs::ConfigHome().string();
  if (base.empty()) base = papplGetTempDir();
  ::mkdir(base.c_str(), 0700);
  return base;
}

std::string DefaultSpoolFolder() {
  if (const char* snap = std::getenv("SNAP_COMMON"))
    return std::string(snap) + "/" + kAppName + ".d";
  if (::getuid() == 0) return std::string("/var/spool/") + kAppName;
  return UserFolder() + "/" + kAppName + ".d";
}

std::string DefaultStateFile() {
  if (const char* snap = std::getenv("SNAP_COMMON"))
    return std::string(snap) + "/" + kAppName + ".state";
  if (::getuid() == 0) return std::string("/var/lib/") + kAppName + ".state";
  return UserFolder() + "/" + kAppName + ".state";
}

// Whether `password` is the one PAPPL stored as "nonce~SHA-256(nonce:password)". PAPPL 1.3.1's
// own check cannot be used: given a stored hash as the salt it takes the whole hash as the nonce,
// so its answer starts with the stored hash whatever the password.
bool PasswordMatches(const char* stored, const char* password) {
  const char* tilde = std::strchr(stored, '~');
  if (!tilde) return false;
  const std::string nonce(stored, tilde);
  std::string text = nonce + ":" + password;
  unsigned char hash[32];
  const ssize_t length = cupsHashData("sha2-256", text.data(), text.size(), hash, sizeof hash);
  OPENSSL_cleanse(text.data(), text.size());
  if (length != sizeof hash) return false;
  char hex[65];
  cupsHashString(hash, sizeof hash, hex, sizeof hex);
  const std::size_t expected = std::strlen(tilde + 1);
  return expected == std::strlen(hex) && CRYPTO_memcmp(hex, tilde + 1, expected) == 0;
}

// The administrator's login, for the web pages and IPP administration from anywhere but the local
// socket: HTTP Basic with the password whose hash PAPPL keeps. Without a password the pages stay
// closed rather than open to anyone. On the local socket the peer's credentials decide.
http_status_t CheckAdministrator(pappl_client_t* client) {
  pappl_system_t* system = papplClientGetSystem(client);
  http_t* http = papplClientGetHTTP(client);
  if (http_addr_t* address = httpGetAddress(http); address && httpAddrFamily(address) == AF_LOCAL) {
    ucred peer{};
    socklen_t length = sizeof peer;
    char group[256] = "";
    papplSystemGetAdminGroup(system, group, sizeof group);
    const bool admin =
        ::getsockopt(httpGetFd(http), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
        MayAdminister(peer.uid, peer.gid, group);
    return admin ? HTTP_STATUS_CONTINUE : HTTP_STATUS_FORBIDDEN;
  }
  char stored[100] = "";
  papplSystemGetPassword(system, stored, sizeof stored);
  if (!stored[0]) return HTTP_STATUS_FORBIDDEN;
  const char* authorization = httpGetField(http, HTTP_FIELD_AUTHORIZATION);
  if (!authorization || std::strncmp(authorization, "Basic ", 6) != 0)
    return HTTP_STATUS_UNAUTHORIZED;
  char decoded[512];
  int length = sizeof decoded - 1;
  httpDecode64_2(decoded, &length, authorization + 6);
  decoded[std::max(0, std::min(length, static_cast<int>(sizeof decoded) - 1))] = '\0';
  const char* password = std::strchr(decoded, ':');
  const bool ok = password && PasswordMatches(stored, password + 1);
  if (ok) {
    *const_cast<char*>(password) = '\0';
    papplClientSetUsername(client, decoded[0] ? decoded : "admin");
  }
  OPENSSL_cleanse(decoded, sizeof decoded);
  return ok ? HTTP_STATUS_CONTINUE : HTTP_STATUS_UNAUTHORIZED;
}

http_status_t Authorize(pappl_client_t* client, const char* group, gid_t, void*) {
  char admin[256] = "";
  papplSystemGetAdminGroup(papplClientGetSystem(client), admin, sizeof admin);
  ipp_t* request = papplClientGetRequest(client);
  if (!request || (group && std::strcmp(group, admin) == 0)) return CheckAdministrator(client);
  // Printing needs no login. The requesting user then owns the jobs it makes and may act on
  // them; anyone else's job needs the administrator (PAPPL asks again with the admin group).
  if (!papplClientGetUsername(client) || !*papplClientGetUsername(client)) {
    ipp_attribute_t* user = ippFindAttribute(request, "requesting-user-name", IPP_TAG_NAME);
    const char* name = user ? ippGetString(user, 0, nullptr) : nullptr;
    papplClientSetUsername(client, name && *name ? name : "anonymous");
  }
  return HTTP_STATUS_CONTINUE;
}

void OnEvent(pappl_system_t*, pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event,
             void* data) {
  auto* app = static_cast<AppContext*>(data);
  if (!job || !printer) return;
  if (event == PAPPL_EVENT_JOB_CREATED) {
    // PAPPL makes the job in the thread that read its request.
    JobSecrets secrets = TakePendingSecrets();
    if (!secrets.empty())
      app->vault.Put(papplPrinterGetID(printer), papplJobGetID(job), std::move(secrets));
  } else if (event == PAPPL_EVENT_JOB_COMPLETED) {
    // A job canceled or aborted before it printed leaves nothing behind.
    app->vault.Drop(papplPrinterGetID(printer), papplJobGetID(job));
    RemoveFinishedDocument(job, app->spoolDir);
  }
}

// The administrator password from a file that only its owner may read.
bool SetAdminPassword(pappl_system_t* system, const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    std::fprintf(stderr, "%s: cannot read admin-password-file %s: %s\n", kAppName, path.c_str(),
                 std::strerror(errno));
    return false;
  }
  if (info.st_mode & (S_IRWXG | S_IRWXO)) {
    std::fprintf(stderr, "%s: %s must not be readable by others (chmod 600)\n", kAppName,
                 path.c_str());
    return false;
  }
  std::ifstream in(path);
  std::string password;
  std::getline(in, password);
  if (password.empty()) {
    std::fprintf(stderr, "%s: %s holds no password\n", kAppName, path.c_str());
    return false;
  }
  char hash[100];
  papplSystemHashPassword(system, nullptr, password.c_str(), hash, sizeof hash);
  OPENSSL_cleanse(password.data(), password.size());
  papplSystemSetPassword(system, hash);
  return true;
}

// The state holds the administrator's password hash: only its owner may read it.
bool SaveState(pappl_system_t* system, void* data) {
  auto* app = static_cast<AppContext*>(data);
  std::lock_guard attributes(app->jobAttributes);
  const bool saved = papplSystemSaveState(system, app->stateFile.c_str());
  ::chmod(app->stateFile.c_str(), 0600);
  return saved;
}

// A held job that came with secrets cannot print after a restart: they were kept only in memory.
// Such jobs end at start with the reason, rather than wait to print unprotected.
void CancelJobsThatLostTheirSecrets(pappl_system_t* system) {
  std::vector<pappl_printer_t*> printers;
  papplSystemIteratePrinters(
      system,
      [](pappl_printer_t* printer, void* data) {
        static_cast<std::vector<pappl_printer_t*>*>(data)->push_back(printer);
      },
      &printers);
  for (pappl_printer_t* printer : printers) {
    std::vector<int> ids;
    papplPrinterIterateActiveJobs(
        printer,
        [](pappl_job_t* job, void* data) {
          if (papplJobGetAttribute(job, kSecretsExpectedAttr))
            static_cast<std::vector<int>*>(data)->push_back(papplJobGetID(job));
        },
        &ids, 1, 0);
    for (int id : ids) {
      pappl_job_t* job = papplPrinterFindJob(printer, id);
      if (!job) continue;
      papplJobSetMessage(job, "%s", kSecretsLostMessage);
      papplJobSetReasons(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
      papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", kSecretsLostMessage);
      papplJobCancel(job);
    }
  }
}

// Every printer, new or restored from the state: its settings page, a bounded job history, and no
// DNS-SD announcement without an avahi-daemon (PAPPL's DNS-SD calls can then abort the server).
void PrinterCreated(pappl_printer_t* printer, void* data) {
  AddSettingsPage(printer, data);
  LimitJobHistory(printer);
  if (!DnsSdAvailable()) papplPrinterSetDNSSDName(printer, nullptr);
}

}  // namespace

pappl_system_t* CreateSystem(int num, cups_option_t* options, void* data) {
  auto* app = static_cast<AppContext*>(data);
  // Spool files, the state and settings are the server's own; nothing it writes is for others.
  ::umask(077);
  // PAPPL runs every client and every job in a thread of its own; glibc would give threads that
  // meet in malloc arenas of their own, each keeping its memory, so the server grew by megabytes
  // at a time under load. Two arenas are plenty for a handful of threads at once.
  ::mallopt(M_ARENA_MAX, 2);
  pappl_soptions_t soptions = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE |
                              PAPPL_SOPTIONS_WEB_SECURITY | PAPPL_SOPTIONS_WEB_LOG;
  const std::string serverOptions = Option(num, options, "server-options");
  if (serverOptions.find("no-tls") != std::string::npos) soptions |= PAPPL_SOPTIONS_NO_TLS;
  if (serverOptions.find("web-remote") != std::string::npos) soptions |= PAPPL_SOPTIONS_WEB_REMOTE;

  int port = 0;
  if (const std::string value = Option(num, options, "server-port"); !value.empty()) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    if (errno || *end || parsed < 0 || parsed > 65535) {
      std::fprintf(stderr, "%s: bad server-port value '%s'\n", kAppName, value.c_str());
      return nullptr;
    }
    port = static_cast<int>(parsed);
  }
  bool clamped = false;
  const pappl_loglevel_t level = LogLevel(Option(num, options, "log-level", "warn"), clamped);
  const std::string spool = Option(num, options, "spool-directory", DefaultSpoolFolder());
  app->spoolDir = spool;
  app->stateFile = Option(num, options, "state-file", DefaultStateFile());
  const std::string logFile = Option(num, options, "log-file");
  if (cupsGetOption("auth-service", num, options)) {
    // PAPPL's PAM login replaces the hook that takes job passwords out of requests; without it a
    // secure job's passcode would be lost and the job printed unprotected.
    std::fprintf(stderr,
                 "%s: auth-service is not supported; use admin-password-file for the login\n",
                 kAppName);
    return nullptr;
  }

  pappl_system_t* system =
      papplSystemCreate(soptions, kAppName, port, "_print,_universal", spool.c_str(),
                        logFile.empty() ? nullptr : logFile.c_str(), level, nullptr, false);
  if (!system) return nullptr;
  if (clamped)
    papplLog(system, PAPPL_LOGLEVEL_WARN,
             "log-level=debug would record job passwords; logging at the info level instead.");

  // An admin group is always named, so the login check can tell it from a printer's print group.
  app->adminGroup = Option(num, options, "admin-group", "lpadmin");
  papplSystemSetAdminGroup(system, app->adminGroup.c_str());
  if (const std::string host = Option(num, options, "server-hostname"); !host.empty())
    papplSystemSetHostName(system, host.c_str());
  if (!cupsGetOption("private-server", num, options)) {
    const std::string listen = Option(num, options, "listen-hostname");
    if (!papplSystemAddListeners(system, listen.empty() ? nullptr : listen.c_str())) {
      std::fprintf(stderr, "%s: cannot listen on port %d\n", kAppName, port);
      papplSystemDelete(system);
      return nullptr;
    }
  }
  const std::string passwordFile = Option(num, options, "admin-password-file");
  if (!passwordFile.empty()) {
    // Read now so that a bad file stops the start before anything else happens.
    if (!SetAdminPassword(system, passwordFile)) {
      papplSystemDelete(system);
      return nullptr;
    }
  }
  if (!DnsSdAvailable()) {
    papplLog(system, PAPPL_LOGLEVEL_WARN, "No avahi-daemon is running: DNS-SD is off.");
    papplSystemSetDNSSDName(system, nullptr);
  }
  InstallRequestGate(system, app);
  InstallPapplHooks(system, CheckAdministrator);
  papplSystemSetAuthCallback(system, "Basic", Authorize, app);
  papplSystemSetEventCallback(system, OnEvent, app);
  // The drivers are set here rather than by the main loop so that every printer, new or restored
  // from the state file, gets its settings page.
  papplSystemSetPrinterDrivers(system, static_cast<int>(app->drivers.size()), app->drivers.data(),
                               nullptr, PrinterCreated, DriverCallback, app);
  papplSystemSetFooterHTML(system, "Velmora PDF printer application");

  app->settingsDir = spool + "/printers";
  ::mkdir(spool.c_str(), 0700);
  ::mkdir(app->settingsDir.c_str(), 0700);

  papplSystemLoadState(system, app->stateFile.c_str());
  ::chmod(app->stateFile.c_str(), 0600);
  // The password file given at start is the truth, not a hash the state file remembers.
  if (!passwordFile.empty() && !SetAdminPassword(system, passwordFile)) {
    papplSystemDelete(system);
    return nullptr;
  }
  CancelJobsThatLostTheirSecrets(system);
  if (!app->streams.Start(app->helperPath, HelperEnvironment()))
    papplLog(system, PAPPL_LOGLEVEL_WARN,
             "The job stream helper could not be kept running; each job starts its own.");
  // PAPPL keeps the pointer: the context outlives the system.
  papplSystemSetSaveCallback(system, SaveState, app);
  return system;
}

void PrintUsage(void*) {
  std::printf(
      "Usage: %s SUB-COMMAND [OPTIONS] [FILES]\n"
      "\n"
      "The IPP Everywhere printer application of the Velmora PDF driver: jobs from any IPP\n"
      "client become the same job streams JobFilter writes and go to the printer over socket://.\n"
      "\n"
      "Sub-commands (PAPPL's standard set):\n"
      "  server           run the printer application\n"
      "  add PRINTER      add a printer (-d PRINTER -m DRIVER -v socket://HOST)\n"
      "  delete, modify, default, devices, drivers, jobs, options, printers, status,\n"
      "  submit FILE, cancel, pause, resume, shutdown, autoadd\n"
      "\n"
      "Server options (-o NAME=VALUE):\n"
      "  server-port=N            TCP port (default: chosen by PAPPL, 8000 and up)\n"
      "  listen-hostname=HOST     listen only on HOST (for example localhost)\n"
      "  spool-directory=DIR      job files and per-printer settings\n"
      "  state-file=FILE          printers and their settings across restarts\n"
      "  log-file=FILE            log to FILE ('-' for standard error, 'syslog')\n"
      "  log-level=LEVEL          fatal, error, warn, info (debug is limited to info: it would\n"
      "                           record passwords)\n"
      "  admin-password-file=FILE the administrator's password (file mode 0600), read at\n"
      "                           every start: web pages, network and localhost\n"
      "  admin-group=GROUP        who administers over the local socket, besides root and\n"
      "                           the server's user (default lpadmin)\n"
      "  server-options=LIST      no-tls, web-remote\n"
      "\n"
      "Environment:\n"
      "  VELMORA_PPD_PATH         folders of printer PPDs, ':'-separated (default %s)\n"
      "  VELMORA_PDFDRIVER_CONF   the driver configuration (default /etc/velmora/pdfdriver.conf)\n"
      "\n"
      "Other options: -d PRINTER, -m DRIVER, -v DEVICE-URI, -u URI, -o NAME=VALUE, --help,\n"
      "--version. See %s(1) and the README for the IPP attributes it understands.\n",
      kAppName, kDefaultPpdDir, kAppName);
}

}  // namespace printerapp
