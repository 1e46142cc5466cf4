/*
 * Decodes arbitrary bytes as ticket text, feeds the filter's text builders and aborts when a
 * ticket line or PJL value breaks its rule.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "job_ticket.h"
#include "pjl.h"
#include "print_options.h"
#include "utility_function_filter.h"
#include "vq/joboptions.h"

// The size also picks the modes and product type: 7 bytes give type 7 % 6 = 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  const std::string decoded = vq::joboptions::DecodeTicketText(value);
  const std::string sjis = jobfilter::ConvertUTF8ToEncoding(decoded, 255);
  (void)jobfilter::ConvertUTF8ToEncodingForUTF8(decoded, 255);
  const std::string line = jobfilter::TicketElementLine("\t\t", "JobName", decoded);
  if (line.size() > jobfilter::kTicketLineMax) std::abort();
  // CR, LF, a quote or ESC could end the PJL value or command early.
  if (jobfilter::PJLSafeValue(decoded).find_first_of("\r\n\"\x1b") != std::string::npos)
    std::abort();
  (void)jobfilter::MakeDocumentNames(decoded.c_str(), size % 2 == 0, static_cast<int>(size % 6));
  (void)jobfilter::MakeStdJBAUserName(decoded.c_str(), size % 2 == 1);
  return 0;
}
