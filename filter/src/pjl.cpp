/*
 * Frames the PDF in printer job language on standard output. OutputXPJLCommand writes the opening
 * and ends by switching the printer to PDF; after the document, OutputXPJLTrailer leaves that
 * language and writes the job summary. Both write through Utlfputs, so an open job copy receives
 * the same bytes.
 */
#include "pjl.h"

#include <cstdio>

#include "job_attributes.h"
#include "output.h"

namespace jobfilter {
namespace {

constexpr const char* kCommentPrefix = "@PJL COMMENT ";
constexpr const char* kJobInfoBlock = "PRINTJOBINFO";

void PutPJLCommand(const PrintOptions& options) {
  Utlfputs(std::string(kUEL) + "@PJL SET STRINGCODESET=CP932\n@PJL JOB MODE=PRINTER\n", stdout);
  // MakeCommonComments
  PutPJLComment("begin");
  PutPJLComment("Version:4.00");
  PutJACommand(options);
  // PutEnterLanguage
  Utlfputs("@PJL ENTER LANGUAGE=PDF\n", stdout);
}

}  // namespace

std::string PJLSafeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value)
    if (c != '\r' && c != '\n' && c != '"' && c != '\0' && c != '\x1b') out += c;
  return out;
}

void PutPJLComment(std::string_view text) {
  std::string line = kCommentPrefix + PJLSafeValue(text);
  // One byte is kept for the line end: 253 bytes of text plus the newline make 254.
  if (line.size() > kCommentLineMax - 1) line.resize(kCommentLineMax - 1);
  line += '\n';
  Utlfputs(line, stdout);
}

void MakePJLJobInfoCommand(std::string_view block, std::string_view name, std::string_view value) {
  std::string text(block);
  text += ' ';
  text += name;
  text += '=';
  text += value;
  PutPJLComment(text);
}

// Only `value` is filtered, so `kind` and `name` must be plain fixed words. The cut at 2045 bytes
// comes before the closing quote, which is therefore never lost.
void MakePJLCommand(std::string_view kind, std::string_view name, std::string_view value) {
  std::string line = "@PJL SET JOB";
  line += kind;
  line += "=\"@";
  line += name;
  line += '=';
  line += PJLSafeValue(value);
  if (line.size() > kAttributeLineMax - 2) line.resize(kAttributeLineMax - 2);
  line += "\"\n";
  Utlfputs(line, stdout);
}

int OutputXPJLCommand(const PrintOptions& options) {
  PutPJLCommand(options);
  return 1;
}

// OutputXPJLCommandTrailer
void OutputXPJLTrailer(const PrintOptions& options) {
  const auto& f = options.features;
  const std::string prefix = std::string(kCommentPrefix) + kJobInfoBlock;
  // Ends the PDF data; without it the printer would take the lines below as part of the document.
  Utlfputs(kUEL, stdout);
  Utlfputs(prefix + " VERSION=1.3.0\n", stdout);
  Utlfputs(prefix + " BEGIN\n", stdout);
  Utlfputs(prefix + " PDLTYPE=PDL[PDF]:VERSION[0]\n", stdout);

  const std::string& copies = options.job.copies;
  // Three collated copies give PAGECOPIES=1 and JOBCOPIES=3; uncollated, the two values swap.
  const bool collated = f.Collate == "true";
  MakePJLJobInfoCommand(kJobInfoBlock, "PAGECOPIES", collated ? "1" : copies);
  MakePJLJobInfoCommand(kJobInfoBlock, "JOBCOPIES", collated ? copies : "1");

  const char* duplex = f.duplex == 1 ? "SIMPLEX" : f.duplex == 3 ? "TUMBLE" : "DUPLEX";
  MakePJLJobInfoCommand(kJobInfoBlock, "DUPLEXTYPE", duplex);
  MakePJLJobInfoCommand(kJobInfoBlock, "COLORMODE",
                        f.VQColorMode == "Black" ? "GRAYSCALE" : "COLOR");
  MakePJLJobInfoCommand(kJobInfoBlock, "NUP", f.numberUp.empty() ? "1" : f.numberUp);

  Utlfputs(prefix + " PASSTHROUGH=OFF\n", stdout);
  Utlfputs(prefix + " END\n", stdout);
  Utlfputs("@PJL EOJ\n", stdout);
}

}  // namespace jobfilter
