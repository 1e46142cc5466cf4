// The report of jobstream-inspect as JSON or as readable text.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "inspect.h"

namespace jobstream {
namespace {

// `bytes` converted with iconv from `from` to `to`; nothing when they do not convert.
std::optional<std::string> Convert(std::string_view bytes, const char* to, const char* from,
                                   std::size_t room) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(bytes);
  std::string out(in.size() * 4 + room, '\0');
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const bool ok = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

bool IsUtf8(std::string_view s) { return Convert(s, "UTF-16LE", "UTF-8", 4).has_value(); }

// Printer-encoded names are shown as UTF-8 when they decode from Shift_JIS (JIS X 0213).
std::string Readable(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  if (auto text = Convert(bytes, "UTF-8", "SHIFT_JISX0213", 16)) return *text;
  std::string hex;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : bytes) {
    hex += "\\x";
    hex += kHex[c >> 4];
    hex += kHex[c & 0x0F];
  }
  return hex;
}

// Escapes after Readable has run, so the output is valid UTF-8 whatever bytes were sent. The
// backslashes of its hex form are doubled here in turn.
std::string Json(std::string_view raw) {
  const std::string text = Readable(raw);
  std::string out = "\"";
  for (const unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Looks at the first letter only, and must cope with an empty code: attributes enter the report
// before their codes are checked.
bool IsUCode(const std::string& code) { return !code.empty() && code[0] == 'U'; }

}  // namespace

std::string ToJson(const Result& result) {
  const Report& r = result.report;
  std::ostringstream out;
  out << "{\"ok\":" << (result.ok ? "true" : "false");
  if (!result.ok) out << ",\"defect\":" << Json(result.defect);
  out << ",\"attributes\":{";
  bool first = true;
  for (const auto& a : r.attributes) {
    out << (first ? "" : ",") << Json(a.code) << ":";
    first = false;
    if (IsUCode(a.code)) {
      const std::size_t tab = a.value.rfind('\t');
      // Without a tab, substr takes npos and gives the whole value as text, and the digest is
      // empty.
      out << "{\"text\":" << Json(a.value.substr(0, tab))
          << ",\"digest\":" << Json(tab == std::string::npos ? "" : a.value.substr(tab + 1)) << "}";
    } else {
      out << Json(a.value);
    }
  }
  out << "},\"render_mode\":" << Json(r.renderMode);
  // Present only when a key opened at least one value.
  if (!r.secrets.empty()) {
    out << ",\"secrets\":{";
    first = true;
    for (const auto& [code, secret] : r.secrets) {
      out << (first ? "" : ",") << Json(code) << ":" << Json(secret);
      first = false;
    }
    out << "}";
  }
  out << ",\"ticket\":{";
  first = true;
  std::vector<std::string> done;
  for (const auto& [path, value] : r.ticket) {
    // A repeated path is written once, at its first place, with the values gathered by TicketAll:
    // R/A holding 1 and then 2 becomes an array of both. A path found once stays a plain string.
    if (std::find(done.begin(), done.end(), path) != done.end()) continue;
    done.push_back(path);
    out << (first ? "" : ",") << Json(path) << ":";
    first = false;
    const auto all = r.TicketAll(path);
    if (all.size() == 1) {
      out << Json(all.front());
    } else {
      out << "[";
      for (std::size_t i = 0; i < all.size(); ++i) out << (i ? "," : "") << Json(all[i]);
      out << "]";
    }
  }
  out << "},\"pdf\":{\"length\":" << r.pdfLength << ",\"pages\":" << r.pdfPages << "}";
  out << ",\"trailer\":{";
  first = true;
  for (const auto& [name, value] : r.trailer) {
    out << (first ? "" : ",") << Json(name) << ":" << Json(value);
    first = false;
  }
  out << "}}\n";
  return out.str();
}

std::string ToText(const Result& result) {
  const Report& r = result.report;
  std::ostringstream out;
  out << (result.ok ? "Job stream is well-formed.\n"
                    : "Job stream defect: " + result.defect + "\n");
  out << "Job attributes:\n";
  for (const auto& a : r.attributes) {
    out << "  " << a.code << " = ";
    if (IsUCode(a.code)) {
      const std::size_t tab = a.value.rfind('\t');
      out << Readable(a.value.substr(0, tab)) << "  [SHA-256 "
          << (tab == std::string::npos ? "" : a.value.substr(tab + 1)) << "]\n";
    } else if (a.code == "JOEP" || a.code == "ACEP") {
      out << (a.value.empty() ? "(empty)"
                              : "(encrypted for the printer, " + std::to_string(a.value.size()) +
                                    " Base64 chars)");
      // Unlike ToJson, the text shows an opened secret only by its length.
      if (auto s = r.secrets.find(a.code); s != r.secrets.end())
        out << ", opens to " << s->second.size() << " bytes";
      out << "\n";
    } else {
      out << Readable(a.value) << "\n";
    }
  }
  if (!r.renderMode.empty()) out << "Render mode: " << r.renderMode << "\n";
  if (!r.ticket.empty()) {
    out << "Job ticket:\n";
    for (const auto& [path, value] : r.ticket) out << "  " << path << " = " << value << "\n";
  }
  // An empty PDF gets its line in a well-formed stream; after a defect the line appears only if
  // PDF bytes had been found.
  if (result.ok || r.pdfLength) {
    out << "PDF: " << r.pdfLength << " bytes, " << r.pdfPages << " page(s)\n";
  }
  if (!r.trailer.empty()) {
    out << "Trailer:\n";
    for (const auto& [name, value] : r.trailer) out << "  " << name << " = " << value << "\n";
  }
  return out.str();
}

}  // namespace jobstream
