/*
 * Walks a printer job stream from front to back, throwing Defect at the first rule it breaks, and
 * collects what it read in a Report. Inspect drives a Reader over the PJL opening, attributes and
 * render mode, then cuts the rest into ticket, PDF and trailer by searching for their markers.
 * Attribute order and pairing are checked before the digests, because the digest check relies on
 * the partner attribute being there. A defect ends the walk but keeps the parts already collected,
 * so a report can be partly filled. Views point into the caller's stream; the report holds copies.
 */
#include "inspect.h"

#include <iconv.h>
#include <openssl/sha.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

#include "pdf_pages.h"
#include "secblobenc/receiver.h"

namespace jobstream {
namespace {

constexpr std::string_view kUEL = "\x1b%-12345X";
constexpr std::string_view kHeader = "@PJL SET STRINGCODESET=CP932\n@PJL JOB MODE=PRINTER\n";
constexpr std::string_view kAttrPrefix = "@PJL SET JOBATTR=\"@";
constexpr std::string_view kTrailerStart = "@PJL COMMENT PRINTJOBINFO VERSION=1.3.0\n";
constexpr std::string_view kTicketEnd = "</PwgPrintJobTicket>\n";
// The three line limits count the line feed, so a comment line holds at most 253 bytes before it.
constexpr std::size_t kCommentLineMax = 254;
constexpr std::size_t kAttrLineMax = 2047;
constexpr std::size_t kTicketLineMax = 254;
// Deepest element nesting below the ticket's root that is read.
constexpr std::size_t kTicketDepthMax = 64;

// The attribute codes in the order the printer expects them; optional ones may be missing.
struct CodeRule {
  std::string_view code;
  bool required;
};
// A required entry is a barrier: ParseAttributes may step over optional entries to find a code,
// but not over a required one.
constexpr CodeRule kCodeOrder[] = {
    {"CNAM", true},  {"UCNA", true},  {"JOAU", true}, {"UJAU", true}, {"ACNA", false},
    {"UACN", false}, {"JOAD", false}, {"JOEP", true}, {"DAID", true}, {"ACID", false},
    {"UACI", false}, {"ACEP", false}, {"NLPP", true},
};

struct Defect : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Gives 64 upper-case digits, high half first: the byte 0xAF becomes "AF". Case matters, as
// CheckDigests compares the strings exactly.
std::string DigestHex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

// UTF-8 text to the printer's Shift_JIS (JIS X 0213) as the printer reads names: character by
// character, '\' and '~' as single bytes, characters without a code dropped, cut after `limit`.
std::optional<std::string> ToShiftJis(std::string_view utf8, std::size_t limit) {
  iconv_t cd = ::iconv_open("SHIFT_JISX0213", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::size_t i = 0;
  bool valid = true;
  while (i < utf8.size() && out.size() < limit) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone gives the length: 0x41 means 1, 0xC3 means 2, 0xE3 means 3. A sequence
    // iconv then refuses leaves `piece` empty and adds nothing.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + n > utf8.size()) {
      valid = false;
      break;
    }
    const std::string ch(utf8.substr(i, n));
    i += n;
    std::string piece;
    if (n == 4) continue;  // names carry only the Basic Multilingual Plane
    // In this encoding 0x5C and 0x7E are the yen sign and the overline, so these two characters
    // bypass iconv to keep their single bytes.
    if (ch == "\\" || ch == "~") {
      piece = ch;
    } else {
      char buf[16];
      char* src = const_cast<char*>(ch.data());
      std::size_t srcLeft = ch.size();
      char* dst = buf;
      std::size_t dstLeft = sizeof buf;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // The converter can hold a character back in case a combining mark follows; the second call,
      // without input, makes it write that character out.
      if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) &&
          ::iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1))
        piece.assign(buf, sizeof buf - dstLeft);
    }
    // The cut is by bytes and may split a character: with limit 254 and 253 bytes written, only
    // the first byte of a two-byte code is added.
    out.append(piece.substr(0, limit - out.size()));
  }
  ::iconv_close(cd);
  if (!valid) return std::string();  // text that is not UTF-8 converts to nothing
  return out;
}

// Cursor over the stream. `pos_` must stay at or below the size, since substr throws
// std::out_of_range beyond it, which Inspect does not catch.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool Consume(std::string_view expected) {
    if (data_.substr(pos_, expected.size()) != expected) return false;
    pos_ += expected.size();
    return true;
  }
  bool StartsWith(std::string_view prefix) const {
    return data_.substr(pos_, prefix.size()) == prefix;
  }
  // The next line including its line feed; empty at the end.
  std::string_view Line() {
    const std::size_t end = data_.find('\n', pos_);
    // A last line without a line feed also gives empty and is not consumed, so a caller that loops
    // must stop on an empty line or it would never advance.
    if (end == std::string_view::npos) return {};
    const std::string_view line = data_.substr(pos_, end + 1 - pos_);
    pos_ = end + 1;
    return line;
  }
  std::size_t pos() const { return pos_; }
  void seek(std::size_t pos) { pos_ = pos; }
  std::string_view rest() const { return data_.substr(pos_); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

void ExpectLine(Reader& in, std::string_view expected, const char* what) {
  if (!in.Consume(expected)) throw Defect(std::string("expected ") + what);
}

void ParseAttributes(Reader& in, Report& report) {
  while (in.StartsWith(kAttrPrefix)) {
    const std::string_view line = in.Line();
    if (line.size() > kAttrLineMax) throw Defect("job attribute line longer than 2047 bytes");
    // The prefix is 19 bytes, so 22 is the least: one byte of body, the quote and the line feed.
    // An unterminated line arrives here as empty and fails too.
    if (line.size() < kAttrPrefix.size() + 3 || line.substr(line.size() - 2) != "\"\n")
      throw Defect("job attribute line without closing quote: " + std::string(line.substr(0, 40)));
    const std::string_view body =
        line.substr(kAttrPrefix.size(), line.size() - kAttrPrefix.size() - 2);
    // The first '=' splits, so a value may hold more of them: `NLPP=a=b` gives code NLPP and value
    // `a=b`.
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) throw Defect("job attribute without '='");
    Attribute attr{std::string(body.substr(0, eq)), std::string(body.substr(eq + 1))};
    if (attr.value.find('"') != std::string::npos)
      throw Defect("double quote inside job attribute " + attr.code);
    if (attr.value.find('\x1b') != std::string::npos)
      throw Defect("escape character inside job attribute " + attr.code);
    report.attributes.push_back(std::move(attr));
  }
  // Codes must be known, each at most once, in the printer's order.
  std::size_t next = 0;
  // Each code is looked for from `next` on. After UJAU `next` is 4; JOEP steps over three optional
  // entries, matches at 7 and sets `next` to 8. A second JOEP then meets the required DAID and is
  // reported as DAID missing.
  for (const auto& attr : report.attributes) {
    std::size_t k = next;
    while (k < std::size(kCodeOrder) && kCodeOrder[k].code != attr.code) {
      if (kCodeOrder[k].required)
        throw Defect("missing job attribute " + std::string(kCodeOrder[k].code));
      ++k;
    }
    // Reached only by a line after NLPP: that last entry is required, so an earlier search stops
    // there at the latest.
    if (k == std::size(kCodeOrder)) throw Defect("unexpected job attribute " + attr.code);
    next = k + 1;
  }
  for (std::size_t k = next; k < std::size(kCodeOrder); ++k)
    if (kCodeOrder[k].required)
      throw Defect("missing job attribute " + std::string(kCodeOrder[k].code));
  const auto pair = [&](std::string_view a, std::string_view b) {
    if (report.Has(a) != report.Has(b))
      throw Defect(std::string(a) + " and " + std::string(b) + " must come together");
  };
  pair("ACNA", "UACN");
  pair("ACID", "UACI");
  pair("ACID", "ACEP");
}

// A "U" value is the UTF-8 text, a tab and the digest of the converted bytes sent under `plain`.
void CheckDigests(const Report& report) {
  struct Pair {
    std::string_view u, plain;
    std::size_t convertedLimit;  // 0: the converted text is not recomputed
  };
  constexpr Pair kPairs[] = {
      {"UCNA", "CNAM", 254}, {"UJAU", "JOAU", 377}, {"UACN", "ACNA", 0}, {"UACI", "ACID", 254}};
  for (const auto& p : kPairs) {
    if (!report.Has(p.u)) continue;
    const std::string value = report.Attr(p.u);
    // The last tab splits, so the text may hold tabs. `Ana`, a tab and 64 digits make 68 bytes
    // with the tab at 3: 68 - 3 - 1 = 64.
    const std::size_t tab = value.rfind('\t');
    if (tab == std::string::npos || value.size() - tab - 1 != 64)
      throw Defect(std::string(p.u) + " is not text, tab and 64-digit digest");
    const std::string digest = value.substr(tab + 1);
    if (digest != DigestHex(report.Attr(p.plain)))
      throw Defect(std::string(p.u) + " digest does not match " + std::string(p.plain));
    if (p.convertedLimit != 0) {
      const auto converted = ToShiftJis(value.substr(0, tab), p.convertedLimit);
      // Without a converter on this system the result is nullopt and only the digest counts.
      if (converted && *converted != report.Attr(p.plain))
        throw Defect(std::string(p.u) + " text does not convert to " + std::string(p.plain));
    }
  }
}

// Element paths and the text of every leaf element, in document order. A walk over the tree, not
// a recursion, so that a deeply nested ticket cannot exhaust the stack; no ticket the filter
// writes comes near the depth limit.
void CollectTicket(const pugi::xml_node& root, Report& report) {
  std::string path = root.name();
  std::vector<std::size_t> parentLength;  // length of `path` above each open element
  const auto firstElement = [](pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
  };
  // For a root R with leaves A and B, the path grows from R to R/A and the old length 1 is pushed.
  // A is recorded, the path is cut back to 1 byte and B gives R/B. After B the walk climbs to R
  // with nothing open and ends.
  pugi::xml_node node = root;
  for (;;) {
    if (const pugi::xml_node child = firstElement(node.first_child())) {
      if (parentLength.size() >= kTicketDepthMax)
        throw Defect("job ticket nested deeper than " + std::to_string(kTicketDepthMax) +
                     " elements");
      parentLength.push_back(path.size());
      path.append("/").append(child.name());
      node = child;
      continue;
    }
    // Only an element without child elements gets here, the root included; child_value gives its
    // first text, or an empty string.
    report.ticket.emplace_back(path, node.child_value());
    // Up to the nearest element with a next sibling element, then over to it.
    for (;;) {
      if (parentLength.empty()) return;
      path.resize(parentLength.back());
      parentLength.pop_back();
      if (const pugi::xml_node sibling = firstElement(node.next_sibling())) {
        parentLength.push_back(path.size());
        path.append("/").append(sibling.name());
        node = sibling;
        break;
      }
      node = node.parent();
    }
  }
}

void ParseTicket(std::string_view ticket, Report& report) {
  std::size_t start = 0;
  while (start < ticket.size()) {
    const std::size_t end = ticket.find('\n', start);
    // The slice ends with the line feed of kTicketEnd, so `end` is always found. Both ends count:
    // from 0 to 253 is a line of 254.
    if (end - start + 1 > kTicketLineMax) throw Defect("job ticket line longer than 254 bytes");
    start = end + 1;
  }
  pugi::xml_document doc;
  const auto parsed =
      doc.load_buffer(ticket.data(), ticket.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed)
    throw Defect(std::string("job ticket is not well-formed XML: ") + parsed.description() +
                 " at offset " + std::to_string(parsed.offset));
  const auto root = doc.document_element();
  if (std::string_view(root.name()) != "PwgPrintJobTicket")
    throw Defect("job ticket root is not PwgPrintJobTicket");
  CollectTicket(root, report);
}

void ParsePdf(std::string_view pdf, Report& report) {
  // Set before qpdf runs, so the length is in the report even when the PDF does not open. An empty
  // PDF is accepted with 0 pages.
  report.pdfLength = pdf.size();
  if (pdf.empty()) return;
  std::string error;
  report.pdfPages = CountPdfPages(pdf.data(), pdf.size(), error);
  if (report.pdfPages < 0) {
    report.pdfPages = 0;
    throw Defect("PDF does not open: " + error);
  }
}

void ParseTrailer(Reader& in, Report& report) {
  constexpr std::string_view kPrefix = "@PJL COMMENT PRINTJOBINFO ";
  constexpr std::string_view kFixedBefore[] = {"BEGIN", "PDLTYPE=PDL[PDF]:VERSION[0]"};
  constexpr std::string_view kValued[] = {"PAGECOPIES", "JOBCOPIES", "DUPLEXTYPE", "COLORMODE",
                                          "NUP"};
  constexpr std::string_view kFixedAfter[] = {"PASSTHROUGH=OFF", "END"};
  // Returns the text between the prefix and the line feed. A missing line feed yields an empty
  // line, which fails the prefix test.
  const auto next = [&]() {
    const std::string_view line = in.Line();
    if (line.size() > kCommentLineMax) throw Defect("trailer line longer than 254 bytes");
    if (line.substr(0, kPrefix.size()) != kPrefix) throw Defect("expected a PRINTJOBINFO line");
    return line.substr(kPrefix.size(), line.size() - kPrefix.size() - 1);
  };
  for (const auto fixed : kFixedBefore)
    if (next() != fixed) throw Defect("expected PRINTJOBINFO " + std::string(fixed));
  for (const auto name : kValued) {
    const std::string_view text = next();
    if (text.substr(0, name.size()) != name || text.size() <= name.size() ||
        text[name.size()] != '=')
      throw Defect("expected PRINTJOBINFO " + std::string(name));
    report.trailer.emplace_back(std::string(name), std::string(text.substr(name.size() + 1)));
  }
  for (const auto fixed : kFixedAfter)
    if (next() != fixed) throw Defect("expected PRINTJOBINFO " + std::string(fixed));
  const std::string duplex = report.Trailer("DUPLEXTYPE");
  if (duplex != "SIMPLEX" && duplex != "DUPLEX" && duplex != "TUMBLE")
    throw Defect("unknown DUPLEXTYPE " + duplex);
  const std::string color = report.Trailer("COLORMODE");
  if (color != "COLOR" && color != "GRAYSCALE") throw Defect("unknown COLORMODE " + color);
  // Compares everything left, so a single byte after the EOJ line is a defect.
  if (in.rest() != "@PJL EOJ\n") throw Defect("the stream does not end with @PJL EOJ");
}

// Runs last, so a key that does not fit still leaves the other parts in the report. Absent and
// empty values are both skipped.
void OpenSecrets(const std::string& keyPem, Report& report) {
  for (const char* code : {"JOEP", "ACEP"}) {
    const std::string value = report.Attr(code);
    if (value.empty()) continue;
    const auto opened = secblobenc::KeyTransportDecryptBase64(value, keyPem);
    if (!opened.ok) throw Defect(std::string(code) + " does not open: " + opened.error);
    report.secrets[code] = std::string(opened.secret.begin(), opened.secret.end());
  }
}

}  // namespace

bool Report::Has(std::string_view code) const {
  return std::any_of(attributes.begin(), attributes.end(),
                     [&](const Attribute& a) { return a.code == code; });
}
std::string Report::Attr(std::string_view code) const {
  for (const auto& a : attributes)
    if (a.code == code) return a.value;
  return {};
}
// Splits at the last tab as CheckDigests does; a value without a tab comes back whole.
std::string Report::UText(std::string_view code) const {
  const std::string value = Attr(code);
  const std::size_t tab = value.rfind('\t');
  return tab == std::string::npos ? value : value.substr(0, tab);
}
bool Report::HasTicket(std::string_view path) const {
  return std::any_of(ticket.begin(), ticket.end(), [&](const auto& e) { return e.first == path; });
}
std::string Report::Ticket(std::string_view path) const {
  for (const auto& [p, v] : ticket)
    if (p == path) return v;
  return {};
}
std::vector<std::string> Report::TicketAll(std::string_view path) const {
  std::vector<std::string> values;
  for (const auto& [p, v] : ticket)
    if (p == path) values.push_back(v);
  return values;
}
std::string Report::Trailer(std::string_view name) const {
  for (const auto& [n, v] : trailer)
    if (n == name) return v;
  return {};
}

Result Inspect(std::string_view stream, std::optional<std::string> privateKeyPem) {
  Result result;
  Report& report = result.report;
  try {
    Reader in(stream);
    if (!in.Consume(kUEL)) throw Defect("the stream does not begin with the UEL");
    ExpectLine(in, kHeader, "the PJL header (STRINGCODESET, JOB MODE)");
    ExpectLine(in, "@PJL COMMENT begin\n", "@PJL COMMENT begin");
    ExpectLine(in, "@PJL COMMENT Version:4.00\n", "@PJL COMMENT Version:4.00");
    ParseAttributes(in, report);
    if (in.Consume("@PJL SET RENDERMODE=COLOR\n"))
      report.renderMode = "COLOR";
    else if (in.Consume("@PJL SET RENDERMODE=GRAYSCALE\n"))
      report.renderMode = "GRAYSCALE";
    else
      throw Defect("expected @PJL SET RENDERMODE");
    ExpectLine(in, "@PJL ENTER LANGUAGE=PDF\n", "@PJL ENTER LANGUAGE=PDF");
    CheckDigests(report);

    const std::string_view rest = in.rest();
    const std::size_t ticketEnd = rest.find(kTicketEnd);
    if (!rest.starts_with("<?xml") || ticketEnd == std::string_view::npos)
      throw Defect("expected the XML job ticket after the language switch");
    const std::size_t afterTicket = ticketEnd + kTicketEnd.size();
    ParseTicket(rest.substr(0, afterTicket), report);

    const std::string trailerHead = std::string(kUEL) + std::string(kTrailerStart);
    // Offsets here are relative to `rest`, that is to in.pos(), which stays put until the seek.
    // The last match is taken, so the same bytes inside the PDF do not cut it short.
    const std::size_t trailer = rest.rfind(trailerHead);
    // Needed before the subtraction below, which would wrap around if the trailer began inside the
    // ticket.
    if (trailer == std::string_view::npos || trailer < afterTicket)
      throw Defect("expected the PJL trailer after the document");
    ParsePdf(rest.substr(afterTicket, trailer - afterTicket), report);

    // If the reader stands at 1000 and the 49-byte head at 5000 in `rest`, reading goes on at 1000
    // + 5000 + 49 = 6049.
    in.seek(in.pos() + trailer + trailerHead.size());
    ParseTrailer(in, report);
    if (privateKeyPem) OpenSecrets(*privateKeyPem, report);
    result.ok = true;
  } catch (const Defect& d) {
    result.defect = d.what();
  }
  return result;
}

}  // namespace jobstream
