// The secrets of a job (secure-print passcode, accounting password) and where they wait between
// the request that brought them and the moment the job stream is made. They are taken out of the
// IPP request before PAPPL stores the job, so they never become job attributes that Get-Job-
// Attributes, the web pages or the state file could show, and are wiped when used or dropped.
#pragma once

#include <cups/ipp.h>

#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace printerapp {

// Job attributes that carry secrets; the accounting password has no IPP attribute of its own.
inline constexpr const char* kJobPasswordAttr = "job-password";
inline constexpr const char* kJobPasswordEncryptionAttr = "job-password-encryption";
inline constexpr const char* kAccountingPasswordAttr = "velmora-accounting-password";
// Set by the application on a job whose request carried a secret, so that the job never prints
// without it (the secret itself lives only in the vault). Any copy a client sends is dropped.
inline constexpr const char* kSecretsExpectedAttr = "velmora-job-secrets";
// Why a job that came with secrets ends without printing when they are gone.
inline constexpr const char* kSecretsLostMessage =
    "The job's passcode or password is no longer held (the application restarted while the job "
    "waited); the job was not printed. Send it again.";
// The printer-side hold time, kept as a job attribute under our own name so that PAPPL does not
// hold the job itself: the printer holds it (delayed print).
inline constexpr const char* kDelayPrintTimeAttr = "velmora-delay-print-time";

// Secrets are wiped from memory when the object dies or is overwritten.
class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string value) : value_(std::move(value)) {}
  SecretString(SecretString&& other) noexcept;
  SecretString& operator=(SecretString&& other) noexcept;
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  ~SecretString();

  const std::string& value() const { return value_; }
  bool empty() const { return value_.empty(); }

 private:
  void Wipe();
  std::string value_;
};

struct JobSecrets {
  SecretString passcode;            // job-password, digits
  SecretString accountingPassword;  // velmora-accounting-password
  // A request that sent a password we cannot use (hashed, or of the wrong type): the job must
  // fail rather than print without it.
  std::string refusal;

  bool empty() const { return passcode.empty() && accountingPassword.empty() && refusal.empty(); }
};

// Moves every copy of the secret attributes out of a job creation request (any group), wiping
// the request's copies, marks the job as one that needs them, and renames job-hold-until-time to
// the delayed-print attribute. Returns what was taken.
JobSecrets TakeSecretsFromRequest(ipp_t* request);

// Removes every copy of the secret attributes (and of our marker) from any request, wiping the
// values. True when a secret was there.
bool StripSecrets(ipp_t* request);

// Secrets by printer and job, from job creation until the job is printed or ends.
class CredentialVault {
 public:
  void Put(int printerId, int jobId, JobSecrets secrets);
  // Removes and returns the job's secrets (empty when there are none).
  JobSecrets Take(int printerId, int jobId);
  void Drop(int printerId, int jobId) { Take(printerId, jobId); }
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<int, int>, JobSecrets> secrets_;
};

}  // namespace printerapp
