#include "app.h"

#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "printer_driver.h"
#include "web_settings.h"

namespace printerapp {
namespace {

// A job's secrets, taken from its creation request in the client's thread, wait here until PAPPL
// has made the job (in the same thread) and the job-created event hands them to the vault.
thread_local JobSecrets tPendingSecrets;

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
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
    base = xdg;
  else if (const char* home = std::getenv("HOME"))
    base = std::string(home) + "/.config";
  else
    base = papplGetTempDir();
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

bool IsPrintRequest(ipp_op_t op) {
  return op == IPP_OP_PRINT_JOB || op == IPP_OP_CREATE_JOB || op == IPP_OP_VALIDATE_JOB;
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

// The administrator's login: HTTP Basic with the password whose hash PAPPL keeps, for the web
// pages and remote IPP administration. Without a password the web pages stay closed rather than
// open to anyone.
http_status_t CheckAdministrator(pappl_client_t* client) {
  pappl_system_t* system = papplClientGetSystem(client);
  char stored[100] = "";
  papplSystemGetPassword(system, stored, sizeof stored);
  // IPP from this machine is administration as PAPPL allows it (the local tools, and a local
  // CUPS polling the jobs it sent).
  const bool local = httpAddrLocalhost(httpGetAddress(papplClientGetHTTP(client)));
  if (local && papplClientGetRequest(client)) return HTTP_STATUS_CONTINUE;
  if (!stored[0]) return HTTP_STATUS_FORBIDDEN;
  const char* authorization = httpGetField(papplClientGetHTTP(client), HTTP_FIELD_AUTHORIZATION);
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

http_status_t Authorize(pappl_client_t* client, const char* group, gid_t, void* data) {
  (void)data;
  ipp_t* request = papplClientGetRequest(client);
  if (request && IsPrintRequest(ippGetOperation(request))) {
    // Every job creation passes here before PAPPL copies its attributes into the job.
    tPendingSecrets = TakeSecretsFromRequest(request);
    if (ippGetOperation(request) == IPP_OP_VALIDATE_JOB) tPendingSecrets = JobSecrets();
    return HTTP_STATUS_CONTINUE;
  }
  char admin[256] = "";
  papplSystemGetAdminGroup(papplClientGetSystem(client), admin, sizeof admin);
  const bool adminCheck = !request || (group && std::strcmp(group, admin) == 0);
  return adminCheck ? CheckAdministrator(client) : HTTP_STATUS_CONTINUE;
}

void OnEvent(pappl_system_t*, pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event,
             void* data) {
  auto* app = static_cast<AppContext*>(data);
  if (!job || !printer) return;
  if (event == PAPPL_EVENT_JOB_CREATED) {
    JobSecrets secrets = std::move(tPendingSecrets);
    tPendingSecrets = JobSecrets();
    if (!secrets.empty())
      app->vault.Put(papplPrinterGetID(printer), papplJobGetID(job), std::move(secrets));
  } else if (event == PAPPL_EVENT_JOB_COMPLETED) {
    // A job canceled or aborted before it printed leaves nothing behind.
    app->vault.Drop(papplPrinterGetID(printer), papplJobGetID(job));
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

bool SaveState(pappl_system_t* system, void* data) {
  return papplSystemSaveState(system, static_cast<const char*>(data));
}

}  // namespace

pappl_system_t* CreateSystem(int num, cups_option_t* options, void* data) {
  auto* app = static_cast<AppContext*>(data);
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
  papplSystemSetAdminGroup(system, Option(num, options, "admin-group", "lpadmin").c_str());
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
  if (const std::string file = Option(num, options, "admin-password-file"); !file.empty()) {
    if (!SetAdminPassword(system, file)) {
      papplSystemDelete(system);
      return nullptr;
    }
  }
  papplSystemSetAuthCallback(system, "Basic", Authorize, app);
  papplSystemSetEventCallback(system, OnEvent, app);
  // The drivers are set here rather than by the main loop so that every printer, new or restored
  // from the state file, gets its settings page.
  papplSystemSetPrinterDrivers(system, static_cast<int>(app->drivers.size()), app->drivers.data(),
                               nullptr, AddSettingsPage, DriverCallback, app);
  papplSystemSetFooterHTML(system, "Velmora PDF printer application");

  app->settingsDir = spool + "/printers";
  ::mkdir(spool.c_str(), 0700);
  ::mkdir(app->settingsDir.c_str(), 0700);

  papplSystemLoadState(system, app->stateFile.c_str());
  // PAPPL keeps the pointer: the context outlives the system.
  papplSystemSetSaveCallback(system, SaveState, app->stateFile.data());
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
      "  admin-password-file=FILE the web pages' administrator password (file mode 0600)\n"
      "  admin-group=GROUP        PAPPL's administrator group (default lpadmin)\n"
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
