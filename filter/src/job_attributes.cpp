/*
 * Writes the PJL attribute lines for the job's owner, computer, document and accounting data, then
 * the render mode. GetJobOwnerInfo first picks the credentials from the job's settings, and
 * PutJACommand fills in a standard owner name or the host name where none is given. Names go out
 * twice, in the printer's code set and as UTF-8, and the second line carries a digest of the first
 * one's text to tie them together.
 */
#include "job_attributes.h"

#include <openssl/sha.h>

#include <cstdio>

#include "output.h"
#include "pjl.h"
#include "utility_function_filter.h"

namespace jobfilter {
namespace {

// A value sent twice: converted for the printer, and as UTF-8 text with the digest of the
// converted bytes. Line-breaking bytes are removed first so that the digest matches the text.
void PutNamePair(std::string_view code, std::string_view ucode, std::string_view text,
                 std::size_t convertedSize) {
  const std::string safe = PJLSafeValue(text);
  // The converted form is cut to convertedSize - 1 bytes, 254 for a size of 255, while the UTF-8
  // line keeps the whole text. The digest covers the cut bytes.
  const std::string converted = ConvertUTF8ToEncoding(safe, convertedSize);
  MakePJLCommand("ATTR", code, converted);
  MakePJLCommand("ATTR", ucode, safe + "\t" + DigestHex(converted));
}

}  // namespace

std::string DigestHex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * sizeof digest);
  for (const unsigned char b : digest) {
    // High half first, so 0x3C becomes "3C"; the unsigned type keeps b >> 4 inside the table.
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

JobOwnerInfo GetJobOwnerInfo(const PrintOptions& options) {
  const JBABlock& j = options.jba;
  const int M = j.JBAManageTypeListTicketKey;
  const int L = j.JBAUserIDListCtrlTicket;
  const int U = j.JBAUserInputRadioBtnTicket;
  const int S = j.JBAInputStrgRadioBtnTicketKey;
  JobOwnerInfo info;

  // For other values of M all fields stay empty, and PutJACommand then names StdJBAUserName as the
  // owner.
  if (M != 1 && M != 2) return info;
  // Has to come before the plain U == 1 test, which would match these jobs too.
  if (U == 1 && S != 0) {  // storage ID and password entered at print time
    info.ownerID = "UnknownUser";
    info.storageID = j.JBAInputStorageIDTextEditTicket;
    if (!info.storageID.empty()) info.storagePassword = j.JBAInputStoragePasswordTextEditTicket;
    return info;
  }
  if (U == 1) {  // user ID and password entered at print time
    info.ownerID = j.JBAInputUserIDTextEditTicket;
    if (!info.ownerID.empty()) info.ownerPassword = j.JBAInputUserPasswordTextEditTicket;
    info.accountID = j.JBAInputAccountIDTextEditTicket;
    info.domain = j.JBAInputDomainNameTextEditTicket;
    // With M 2 the entered values are final. With M 1 they are only a start: L may replace the
    // owner ID, and the JBAAdmin fields below replace account, domain and storage ID.
    if (M == 2) return info;
  }
  if (L == 2)
    info.ownerID = j.JBAUserIDTextEditTicket;
  else if (L == 1)
    info.ownerID = j.JBALoginTextEditTicket;

  if (M == 1) {
    if (!info.ownerID.empty()) info.ownerPassword = j.JBAAdminUserPasswordTextEditTicket;
    info.accountID = j.JBAAdminAccountIDTextEditTicket;
    info.domain = j.JBAAdminDomainNameTextEditTicket;
    info.storageID = j.JBAAdminStorageIDTextEditTicket;
    if (!info.storageID.empty()) info.storagePassword = j.JBAAdminStoragePasswordTextEditTicket;
    return info;
  }
  info.ownerPassword = j.JBAUserPasswordTextEditTicket;
  info.accountID = j.JBAAccountIDTextEditTicket;
  info.domain = j.JBADomainNameTextEditTicket;
  info.storageID = j.JBAStorageIDTextEditTicket;
  if (!info.storageID.empty()) info.storagePassword = j.JBAStoragePasswordTextEditTicket;
  return info;
}

int PutJACommand(const PrintOptions& options) {
  const JobOwnerInfo owner = GetJobOwnerInfo(options);
  const std::string& o = owner.ownerID.empty() ? options.names.StdJBAUserName : owner.ownerID;
  std::string c = options.jba.JBAMacHostNameStringTicket;
  if (c.empty()) c = getHostName(options.Utf8Mode());

  PutNamePair("CNAM", "UCNA", c, 255);
  PutNamePair("JOAU", "UJAU", o, 378);
  if (!options.job.title.empty()) {
    // Both names come ready-made from options.names, so nothing is converted here. The digest is
    // taken after PJLSafeValue, from the same string that goes into ACNA.
    const std::string name = PJLSafeValue(options.names.PTStdDocumentName);
    MakePJLCommand("ATTR", "ACNA", name);
    MakePJLCommand("ATTR", "UACN",
                   PJLSafeValue(options.names.PTStdDocumentNameForUTF8) + "\t" + DigestHex(name));
  }
  // JOAD is left out when there is no domain, whereas JOEP and DAID are written even with an empty
  // value.
  if (!owner.domain.empty()) MakePJLCommand("ATTR", "JOAD", owner.domain);
  MakePJLCommand("ATTR", "JOEP", owner.ownerPassword);
  MakePJLCommand("ATTR", "DAID", owner.accountID);
  if (!owner.storageID.empty()) {
    PutNamePair("ACID", "UACI", owner.storageID, 255);
    MakePJLCommand("ATTR", "ACEP", owner.storagePassword);
  }
  const std::string& numberUp = options.features.numberUp;
  MakePJLCommand("ATTR", "NLPP", numberUp.empty() ? "1" : numberUp);
  Utlfputs(options.features.VQColorMode == "Black" ? "@PJL SET RENDERMODE=GRAYSCALE\n"
                                                   : "@PJL SET RENDERMODE=COLOR\n",
           stdout);
  return 1;
}

}  // namespace jobfilter
