#include "request_gate.h"

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace printerapp {
namespace {

// The server this process runs; set once before it starts taking requests.
pappl_system_t* gSystem = nullptr;
AppContext* gApp = nullptr;

thread_local JobSecrets tPending;
thread_local GateVerdict tRefusal;

// A private operation code: a refused request is renamed to it, so that PAPPL hands it to the
// operation callback, which answers with the refusal.
constexpr auto kRefusedOperation = static_cast<ipp_op_t>(0x4ffe);

bool IsJobCreation(ipp_op_t op) { return op == IPP_OP_PRINT_JOB || op == IPP_OP_CREATE_JOB; }

// What any local user may ask; everything else is administration.
bool IsOpenToEveryone(ipp_op_t op) {
  switch (op) {
    case IPP_OP_PRINT_JOB:
    case IPP_OP_VALIDATE_JOB:
    case IPP_OP_CREATE_JOB:
    case IPP_OP_SEND_DOCUMENT:
    case IPP_OP_CANCEL_JOB:
    case IPP_OP_GET_JOB_ATTRIBUTES:
    case IPP_OP_GET_JOBS:
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
    case IPP_OP_HOLD_JOB:
    case IPP_OP_RELEASE_JOB:
    case IPP_OP_CLOSE_JOB:
    case IPP_OP_CANCEL_MY_JOBS:
    case IPP_OP_IDENTIFY_PRINTER:
    case IPP_OP_GET_SYSTEM_ATTRIBUTES:
    case IPP_OP_GET_PRINTERS:
    case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
    case IPP_OP_CREATE_JOB_SUBSCRIPTIONS:
    case IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES:
    case IPP_OP_GET_SUBSCRIPTIONS:
    case IPP_OP_RENEW_SUBSCRIPTION:
    case IPP_OP_CANCEL_SUBSCRIPTION:
    case IPP_OP_GET_NOTIFICATIONS:
      return true;
    default:
      return false;
  }
}

// Operations on one job, which only its owner (or an administrator) may ask.
bool IsJobOperation(ipp_op_t op) {
  return op == IPP_OP_SEND_DOCUMENT || op == IPP_OP_CANCEL_JOB || op == IPP_OP_HOLD_JOB ||
         op == IPP_OP_RELEASE_JOB || op == IPP_OP_CLOSE_JOB;
}

GateVerdict Refuse(ipp_status_t status, std::string message) {
  return {status, std::move(message)};
}

// The printer and job a request names, as PAPPL will find them.
struct Target {
  pappl_printer_t* printer = nullptr;
  pappl_job_t* job = nullptr;
  int jobId = 0;
};

Target TargetOf(pappl_system_t* system, ipp_t* request) {
  Target target;
  ipp_attribute_t* uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI);
  if (!uri) uri = ippFindAttribute(request, "job-uri", IPP_TAG_URI);
  const char* text = uri ? ippGetString(uri, 0, nullptr) : nullptr;
  if (!text || !system) return target;
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, text, scheme, sizeof scheme, user, sizeof user, host,
                      sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
    return target;
  target.printer = papplSystemFindPrinter(system, resource, 0, nullptr);
  if (!target.printer) return target;
  if (std::strcmp(ippGetName(uri), "job-uri") == 0) {
    const char* slash = std::strrchr(resource, '/');
    target.jobId = slash ? std::atoi(slash + 1) : 0;
  } else {
    target.jobId = ippGetInteger(ippFindAttribute(request, "job-id", IPP_TAG_INTEGER), 0);
  }
  if (target.jobId > 0) target.job = papplPrinterFindJob(target.printer, target.jobId);
  return target;
}

// Sets requesting-user-name, which must stay in the operation group: PAPPL refuses a request
// whose groups are out of order.
void SetRequestingUser(ipp_t* request, const std::string& user) {
  ipp_attribute_t* attr = ippFindAttribute(request, "requesting-user-name", IPP_TAG_ZERO);
  if (attr && ippGetGroupTag(attr) == IPP_TAG_OPERATION) {
    ippSetValueTag(request, &attr, IPP_TAG_NAME);
    ippSetString(request, &attr, 0, user.c_str());
    return;
  }
  if (attr) ippDeleteAttribute(request, attr);
  // Rebuild the attribute list with the name at the end of the operation group.
  ipp_t* copy = ippNew();
  bool added = false;
  for (ipp_attribute_t* a = ippFirstAttribute(request); a; a = ippNextAttribute(request)) {
    if (!added && ippGetGroupTag(a) != IPP_TAG_OPERATION && ippGetGroupTag(a) != IPP_TAG_ZERO) {
      ippAddString(copy, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   user.c_str());
      added = true;
    }
    ippCopyAttribute(copy, a, 0);
  }
  if (!added)
    ippAddString(copy, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 user.c_str());
  while (ipp_attribute_t* a = ippFirstAttribute(request)) ippDeleteAttribute(request, a);
  for (ipp_attribute_t* a = ippFirstAttribute(copy); a; a = ippNextAttribute(copy))
    ippCopyAttribute(request, a, 0);
  ippDelete(copy);
}

Peer PeerOf(http_t* http, const std::string& adminGroup) {
  Peer peer;
  http_addr_t* address = httpGetAddress(http);
  if (!address || httpAddrFamily(address) != AF_LOCAL) return peer;
  peer.localSocket = true;
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(httpGetFd(http), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) {
    peer.user = "nobody";  // unknown peers are nobody in particular
    return peer;
  }
  peer.administrator = MayAdminister(cred.uid, cred.gid, adminGroup);
  passwd entry{}, *result = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(cred.uid, &entry, buffer.data(), buffer.size(), &result) == 0 && result)
    peer.user = result->pw_name;
  else
    peer.user = "uid-" + std::to_string(cred.uid);
  return peer;
}

// pappl_ipp_op_cb_t: answers a request the gate refused.
bool AnswerRefusal(pappl_client_t* client, void*) {
  if (tRefusal.ok()) return false;
  papplClientRespondIPP(client, tRefusal.status, "%s", tRefusal.message.c_str());
  tRefusal = GateVerdict();
  return true;
}

}  // namespace

bool HasDocument(pappl_job_t* job) { return papplJobGetFilename(job) != nullptr; }

int HeldJobWithoutDocument(pappl_printer_t* printer) {
  int found = 0;
  papplPrinterIterateActiveJobs(
      printer,
      [](pappl_job_t* job, void* data) {
        int& id = *static_cast<int*>(data);
        if (!id && papplJobGetState(job) == IPP_JSTATE_HELD && !HasDocument(job))
          id = papplJobGetID(job);
      },
      &found, 1, 0);
  return found;
}

bool MayAdminister(uid_t uid, gid_t gid, const std::string& adminGroup) {
  if (uid == 0 || uid == ::geteuid()) return true;
  std::vector<char> buffer(65536);
  group entry{}, *found = nullptr;
  if (adminGroup.empty() ||
      ::getgrnam_r(adminGroup.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return false;
  const gid_t admin = found->gr_gid;
  if (gid == admin) return true;
  passwd user{}, *who = nullptr;
  std::vector<char> userBuffer(16384);
  if (::getpwuid_r(uid, &user, userBuffer.data(), userBuffer.size(), &who) != 0 || !who)
    return false;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (::getgrouplist(who->pw_name, who->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    ::getgrouplist(who->pw_name, who->pw_gid, groups.data(), &count);
  }
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  for (gid_t g : groups)
    if (g == admin) return true;
  return false;
}

GateVerdict CheckRequest(pappl_system_t* system, const Peer& peer, ipp_t* request,
                         JobSecrets& pending) {
  pending = JobSecrets();
  const ipp_op_t op = ippGetOperation(request);

  // Secrets first, so that nothing below (nor PAPPL's log of a refused request) sees them.
  if (IsJobCreation(op)) {
    pending = TakeSecretsFromRequest(request);
  } else if (StripSecrets(request) && op != IPP_OP_VALIDATE_JOB) {
    return Refuse(IPP_STATUS_ERROR_BAD_REQUEST,
                  "Passwords are accepted only with Print-Job or Create-Job; the request was not "
                  "carried out.");
  }

  if (peer.localSocket && !peer.administrator) {
    if (!IsOpenToEveryone(op))
      return Refuse(IPP_STATUS_ERROR_NOT_AUTHORIZED,
                    "Administration over the local socket is for root and the administrators' "
                    "group; use the web interface with the administrator's password.");
    // The peer's own name, not the one it claims, owns its jobs.
    SetRequestingUser(request, peer.user);
  }

  const bool needsTarget = IsJobOperation(op) || op == IPP_OP_RELEASE_HELD_NEW_JOBS;
  if (!needsTarget) {
    if (op == IPP_OP_CREATE_JOB) {
      // PAPPL 1.3 releases a job held until a time at its next look at the queue, document or
      // not, and cannot process a job without one.
      ipp_attribute_t* hold = ippFindAttribute(request, "job-hold-until", IPP_TAG_ZERO);
      const char* until = hold ? ippGetString(hold, 0, nullptr) : nullptr;
      if (until && std::strcmp(until, "no-hold") != 0 && std::strcmp(until, "indefinite") != 0)
        return Refuse(IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES,
                      std::string("job-hold-until '") + until +
                          "' is not possible with Create-Job: hold the job 'indefinite' and "
                          "release it once its document is sent, or use Print-Job.");
    }
    return {};
  }
  const Target target = TargetOf(system, request);
  if (!target.printer) return {};  // PAPPL answers "not found" itself
  if (peer.localSocket && !peer.administrator && target.job) {
    const char* owner = papplJobGetUsername(target.job);
    if (!owner || peer.user != owner)
      return Refuse(IPP_STATUS_ERROR_NOT_AUTHORIZED,
                    "Job " + std::to_string(target.jobId) + " belongs to another user.");
  }
  if (op == IPP_OP_RELEASE_JOB && target.job && !HasDocument(target.job))
    return Refuse(IPP_STATUS_ERROR_NOT_POSSIBLE,
                  "Job " + std::to_string(target.jobId) +
                      " has no document yet; send it with Send-Document, then release the job.");
  if (op == IPP_OP_RELEASE_HELD_NEW_JOBS) {
    if (const int id = HeldJobWithoutDocument(target.printer))
      return Refuse(IPP_STATUS_ERROR_NOT_POSSIBLE,
                    "Job " + std::to_string(id) +
                        " has no document yet; send it or cancel the job, then release the "
                        "held jobs.");
  }
  return {};
}

JobSecrets TakePendingSecrets() {
  JobSecrets secrets = std::move(tPending);
  tPending = JobSecrets();
  return secrets;
}

void InstallRequestGate(pappl_system_t* system, AppContext* app) {
  gSystem = system;
  gApp = app;
  papplSystemSetOperationCallback(system, AnswerRefusal, nullptr);
}

}  // namespace printerapp

// libcups reads every IPP request PAPPL receives through this function; PAPPL 1.3 offers no
// hook before it handles a request, and none at all on its local socket. This definition takes
// precedence over libcups' own for the whole process, and passes the reading on to it.
extern "C" ipp_state_t ippRead(http_t* http, ipp_t* ipp) {
  using Read = ipp_state_t (*)(http_t*, ipp_t*);
  static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "ippRead"));
  const ipp_state_t state = real(http, ipp);
  using namespace printerapp;
  // Only the server's requests: the same program is also PAPPL's command-line client.
  if (state != IPP_STATE_DATA || !gSystem || !gApp || !http || !ipp) return state;
  tRefusal = GateVerdict();
  const Peer peer = PeerOf(http, gApp->adminGroup);
  tRefusal = CheckRequest(gSystem, peer, ipp, tPending);
  if (!tRefusal.ok()) {
    tPending = JobSecrets();
    ippSetOperation(ipp, kRefusedOperation);
  }
  return state;
}
