/*
 * Writes the job's settings to standard output as an XML print ticket, one element or tag to a
 * line. OutputPrintTicketCommand opens and closes the sections and calls the helpers in between,
 * so the order of its calls is the order of the elements. The helpers share no state: they read
 * PrintOptions, translate driver choices into ticket keywords and may write nothing. Values pass
 * through Element and TicketElementLine, which escape them and limit the line's length, while
 * markup passes through Line unchanged.
 */
#include "job_ticket.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "output.h"
#include "vq/text.h"

namespace jobfilter {
namespace {

constexpr std::string_view kT1 = "\t";
constexpr std::string_view kT2 = "\t\t";
constexpr std::string_view kT3 = "\t\t\t";
constexpr std::string_view kT4 = "\t\t\t\t";
constexpr std::string_view kT6 = "\t\t\t\t\t\t";
// Used in place of tabs for JobOffset and JobHoldUntilTime. An indent counts towards the line
// limit, so changing one can move the point where a long value is cut.
constexpr std::string_view kSpaces16 = "                ";

// Unicode's non-characters: U+FDD0 to U+FDEF and the last two code points of every plane. XML 1.0
// forbids U+FFFE and U+FFFF and discourages the others; none of them is text.
bool IsNonCharacter(std::string_view sequence) {
  // The mask undoes sign extension: where char is signed, byte 0xEF would otherwise widen to
  // 0xFFFFFFEF.
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(sequence[i]) & 0xFF; };
  char32_t cp;
  switch (sequence.size()) {
    case 3:
      // Bytes EF BF BE give 0xF000 | 0xFC0 | 0x3E = U+FFFE.
      cp = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
      break;
    case 4:
      cp = (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
      break;
    // One and two bytes reach no further than U+07FF, below the first non-character.
    default:
      return false;
  }
  // Masking with 0xFFFE ignores the plane and the lowest bit, so a single test finds both code
  // points in each plane: U+1FFFF and U+1FFFE both give 0xFFFE.
  return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// The value as XML text pieces: one entity or one whole character each, so that a cut between
// pieces never splits either.
std::vector<std::string> XmlPieces(std::string_view value) {
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < value.size()) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    switch (c) {
      case '"':
        pieces.emplace_back("&quot;");
        ++i;
        continue;
      case '&':
        pieces.emplace_back("&amp;");
        ++i;
        continue;
      case '\'':
        pieces.emplace_back("&apos;");
        ++i;
        continue;
      case '<':
        pieces.emplace_back("&lt;");
        ++i;
        continue;
      case '>':
        pieces.emplace_back("&gt;");
        ++i;
        continue;
      default:
        break;
    }
    if (c < 0x20 && c != '\t') {  // not XML text, and a line end would split the element
      ++i;
      continue;
    }
    const std::size_t n = vq::text::Utf8CharLength(value.substr(i));
    // A length of 0 drops a single byte and tries again at the next one, so a broken sequence
    // costs only its own bytes and the loop still moves forward.
    if (n == 0) {
      ++i;
      continue;
    }
    if (IsNonCharacter(value.substr(i, n))) {
      i += n;
      continue;
    }
    pieces.emplace_back(value.substr(i, n));
    i += n;
  }
  return pieces;
}

void Element(std::string_view indent, std::string_view tag, std::string_view value) {
  Utlfputs(TicketElementLine(indent, tag, value), stdout);
}

// Nothing is escaped or shortened here, so this is for markup; text that comes from the job
// belongs in Element.
void Line(std::string_view indent, std::string_view text) {
  std::string line(indent);
  line += text;
  line += '\n';
  Utlfputs(line, stdout);
}

// The choice "None" counts the same as no choice at all; the comparison is case-sensitive.
bool IsSet(const std::string& field) { return !field.empty() && field != "None"; }

// Non-empty pieces of `text` split at any of `separators`.
std::vector<std::string> Pieces(const std::string& text, std::string_view separators) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // `separators` is a set of single characters, not a word to search for. Neighbouring
    // separators give an empty stretch, which the test below leaves out.
    const std::size_t next = text.find_first_of(separators, pos);
    const std::size_t end = next == std::string::npos ? text.size() : next;
    if (end > pos) out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

void JTOutPutJobDescription(const PrintOptions& options) {
  const auto& p = options.printType;
  const int T = p.PrintTypeTicketKey;
  // Type 1 leaves the description without name, user or password. Of the others, type 4 takes the
  // user from the command line, the rest take the one set in the print-type options, and only type
  // 2 can carry a password.
  if (T == 1) return;
  if (p.DocumentNameTypeTicketKey == 2)
    Element(kT2, "JobName", p.DocumentNameTicketKey);
  else if (p.DocumentNameTypeTicketKey == 1)
    Element(kT2, "JobName", options.names.PTStdDocumentNameForUTF8);
  if (T == 4) {
    Element(kT2, "RequestingUserName", options.job.user);
    return;
  }
  Element(kT2, "RequestingUserName", p.PrintTypeUserNameTicketKey);
  if (T == 2 && !p.PrintTypePasswordTicketKey.empty())
    Element(kT2, "JobPassword", p.PrintTypePasswordTicketKey);
}

void JTOutPutJobProcessing(const PrintOptions& options) {
  const auto& f = options.features;
  const auto& p = options.printType;
  if (f.Jog == "EndOfSet")
    Element(kSpaces16, "JobOffset", "OffsetSet");
  else if (f.Jog == "DeviceDeactivation")
    Element(kSpaces16, "JobOffset", "OffsetJob");

  if (p.PrintTypeTicketKey == 4 && !p.DelayPrintTicketKey.empty()) {
    const std::string& v = p.DelayPrintTicketKey;
    const std::size_t count = Pieces(v, ":").size();
    // Completes a partial time by the number of its parts: "22:" becomes "22:00:00" and "22:30:"
    // becomes "22:30:00". The suffixes bring no leading colon, so a partial value has to end in
    // one.
    Element(kSpaces16, "JobHoldUntilTime", count == 1 ? v + "00:00" : count == 2 ? v + "00" : v);
  }
  if (p.PrintTypeTicketKey == 3) {
    Line(kT2, "<ProofPrint>");
    Element(kT3, "ProofPrintCopies", "1");
    Line(kT2, "</ProofPrint>");
  }
}

void JTOutPutColorMode(const PrintOptions& options) {
  Element(kT2, "ColorEffectsType",
          options.features.VQColorMode == "Black" ? "MonochromeGrayscale" : "Color");
}

void JTOutPutOutputMode(const PrintOptions& options) {
  const std::string& mode = options.features.VQOutputMode;
  // A mode other than these two, including an empty one, gives "Normal".
  const char* quality = mode == "HighSpeed" ? "Draft" : mode == "HighQuality" ? "High" : "Normal";
  Element(kT2, "PrintQuality", quality);
}

void JTOutPutCollate(const PrintOptions& options) {
  const auto& f = options.features;
  const int T = options.printType.PrintTypeTicketKey;
  // Types 2 and 3, stapling and booklets force collated output whatever the Collate option says.
  const bool collated =
      T == 2 || T == 3 || IsSet(f.VQStaple) || IsSet(f.VQSignature) || f.Collate == "true";
  Element(kT2, "SheetCollate", collated ? "Collated" : "Uncollated");
}

// The gutter from the booklet margin text: half its value, truncated, in hundredths. A margin that
// is no finite number, or whose gutter does not fit the ticket's 32-bit integer, counts as none.
std::string GutterCreep(const std::string& margin) {
  // The integer division gives 21474836, so the largest result is 2147483600, just inside 32 bits.
  constexpr double kHalfMax = std::numeric_limits<std::int32_t>::max() / 100;
  // A margin of "7.5" gives 3.75, truncated to 3, and the result "300". Text without a number
  // reads as 0 and gives "0".
  const double half = std::trunc(std::strtod(margin.c_str(), nullptr) / 2);
  // Has to precede the cast, because converting an infinite or far too large double to an integer
  // is undefined.
  if (!std::isfinite(half) || std::fabs(half) > kHalfMax) return "0";
  return std::to_string(static_cast<std::int64_t>(half) * 100);
}

void JTOutPutSides(const PrintOptions& options) {
  const auto& f = options.features;
  // A booklet fixes its own sides and pages per sheet, so this branch returns early and neither
  // the duplex setting nor the scaling block is used.
  if (IsSet(f.VQSignature)) {
    Element(kT2, "Sides", "TwoSidedShortEdge");
    Element(kT2, "NumberUp", "2");
    Element(kT2, "ImpositionTemplate", "BookletSignature");
    if (f.BookletMarginSwitchTicket == "1") {
      Element(kT2, "ImpositionGutterCreepX", GutterCreep(f.BookletMarginMMShiftTicket));
    }
    std::string sheets = "0";
    if (IsSet(f.VQSigVol)) {
      // The separators are the letters S, h, e and t, which strips the word around the number:
      // "5Sheets" splits into "5" and "s", and the first piece is kept. Without a piece the count
      // stays "0".
      const auto pieces = Pieces(f.VQSigVol, "Shet");
      if (!pieces.empty()) sheets = pieces.front();
    }
    Element(kT2, "SheetsPerSubset", sheets);
    return;
  }
  // Values of duplex other than 1 and 3 mean long-edge binding.
  const char* sides = f.duplex == 1   ? "OneSided"
                      : f.duplex == 3 ? "TwoSidedShortEdge"
                                      : "TwoSidedLongEdge";
  Element(kT2, "Sides", sides);
  Line(kT2, "<ScalingFactor>");
  Line(kT3, "<ScalingFactorX>100</ScalingFactorX>");
  Line(kT3, "<ScalingFactorY>100</ScalingFactorY>");
  Line(kT2, "</ScalingFactor>");
}

void JTOutPutCover(std::string_view tag, const std::string& tray) {
  Line(kT2, "<" + std::string(tag) + ">");
  Line(kT3, "<CoverCol>");
  Element(kT4, "CoverType", "PrintNone");
  Line(kT4, "<MediaCol>");
  Line(kT4, "<MediaLocations>");
  // An unknown tray writes no MediaLocation, but the surrounding elements still appear. The names
  // differ from those of InputSlot, where the manual tray is "BypassTray" rather than "MSI".
  const char* location = tray == "1stTray"   ? "Tray1"
                         : tray == "2ndTray" ? "Tray2"
                         : tray == "3rdTray" ? "Tray3"
                         : tray == "4thTray" ? "Tray4"
                         : tray == "MSI"     ? "ManualTray"
                         : tray == "Auto"    ? "AutoSelect"
                                             : nullptr;
  if (location) Element(kT6, "MediaLocation", location);
  Line(kT4, "</MediaLocations>");
  Line(kT4, "</MediaCol>");
  Line(kT3, "</CoverCol>");
  Line(kT2, "</" + std::string(tag) + ">");
}

void JTOutPutCoverFrontAndCoverBack(const PrintOptions& options) {
  const auto& f = options.features;
  if (IsSet(f.VQIntCoverSheet)) JTOutPutCover("CoverFront", f.VQIntCoverSheet);
  if (IsSet(f.VQIntBackCoverSheet)) JTOutPutCover("CoverBack", f.VQIntBackCoverSheet);
}

// Points to hundredths of a millimetre, with the single-precision steps of the printer's ticket.
std::string PointsToHundredthsMM(const std::string& points) {
  // 72 points make 25.4 mm and give "2540"; 595 points give "20990". Working in double throughout
  // could round a borderline size to a different last digit.
  const float mm = static_cast<float>(std::atof(points.c_str()) / 72.0 * 25.4);
  const float hundredths = mm * 100.0f;
  return std::to_string(std::lround(hundredths));
}

void JTMedia(const PrintOptions& options) {
  const auto& f = options.features;
  // The size is written only when the PPD value is exactly "True"; otherwise a custom size is left
  // out as well.
  if (options.ppd.pageSizeCommandDefault != "True" || f.media.empty()) return;
  constexpr std::string_view kCustom = "Custom.";
  if (f.media.rfind(kCustom, 0) == 0) {
    Line(kT3, "<MediaSize>");
    const std::string size = f.media.substr(kCustom.size());
    const std::size_t x = size.find('x');
    const std::string width = size.substr(0, x);
    // The height ends at a second 'x' if there is one. If not, find returns npos, the count
    // becomes huge and substr stops at the end of the text: "595x842" gives "842".
    const std::string height =
        x == std::string::npos ? "" : size.substr(x + 1, size.find('x', x + 1) - x - 1);
    // With either part missing, MediaSize is still written but stays empty.
    if (!width.empty() && !height.empty()) {
      Element(kT4, "XDimension", PointsToHundredthsMM(width));
      Element(kT4, "YDimension", PointsToHundredthsMM(height));
    }
    Line(kT3, "</MediaSize>");
    return;
  }
  const std::string& m = f.media;
  // The names must match exactly except for "Postcard", which may stand anywhere in the name. An
  // unknown size writes no MediaSizeName.
  const char* name = m == "A3"                                 ? "a3"
                     : m == "A4"                               ? "a4"
                     : m == "A5"                               ? "a5"
                     : m == "B4"                               ? "b4"
                     : m == "B5"                               ? "b5"
                     : m == "Tabloid"                          ? "ledger"
                     : m.find("Postcard") != std::string::npos ? "hagaki"
                     : m == "Letter"                           ? "letter"
                     : m == "Legal"                            ? "legal"
                                                               : nullptr;
  if (name) Element(kT3, "MediaSizeName", name);
}

void JTOutPutMediaLocation(const PrintOptions& options) {
  const std::string& slot = options.features.InputSlot;
  // No slot and "Auto" both leave the choice to the printer; an unknown slot writes nothing, which
  // leaves MediaLocations empty.
  const char* location = slot.empty()           ? "AutoSelect"
                         : slot == "1stTray"    ? "Tray1"
                         : slot == "2ndTray"    ? "Tray2"
                         : slot == "3rdTray"    ? "Tray3"
                         : slot == "4thTray"    ? "Tray4"
                         : slot == "BypassTray" ? "ManualTray"
                         : slot == "Auto"       ? "AutoSelect"
                                                : nullptr;
  if (location) Element(kT4, "MediaLocation", location);
}

void JTOutPutMediaType(const PrintOptions& options) {
  const std::string& type = options.features.MediaType;
  // Plain stationery is given as a MediaType, the other known papers as a MediaKey. Other types
  // write neither.
  if (type == "Stationary")
    Element(kT3, "MediaType", "stationery");
  else if (type == "StationaryBack")
    Element(kT3, "MediaKey", "Used");
  else if (type == "RecyclePaper")
    Element(kT3, "MediaKey", "Recycled");
  else if (type == "ThickPaper")
    Element(kT3, "MediaKey", "Thick1");
}

void JTOutPutFinishing(const PrintOptions& options) {
  const auto& f = options.features;
  // Keeps an empty Finishings element out of the ticket when none of the three is chosen.
  if (!IsSet(f.VQStaple) && !IsSet(f.VQPunch) && !IsSet(f.VQSignature)) return;
  Line(kT2, "<Finishings>");

  static constexpr std::pair<std::string_view, std::string_view> kStaples[] = {
      {"UpperLeftSinglePort", "StapleTopLeft"},       {"UpperRightSinglePort", "StapleTopRight"},
      {"BottomRightSinglePort", "StapleBottomRight"}, {"BottomLeftSinglePort", "StapleBottomLeft"},
      {"LeftDoublePort", "StapleDualLeft"},           {"TopDoublePort", "StapleDualTop"},
      {"RightDoublePort", "StapleDualRight"},         {"BottomDoublePort", "StapleDualBottom"},
  };
  for (const auto& [choice, finishing] : kStaples)
    if (f.VQStaple == choice) Element(kT3, "Finishing", finishing);

  if (f.VQPunch == "Left" || f.VQPunch == "Top" || f.VQPunch == "Right" || f.VQPunch == "Bottom") {
    // Any other hole count means two holes. "Left" with "3Holes" gives "Punch3HoleLeft".
    const char* holes = f.VQNumPunchHoles == "3Holes"   ? "3"
                        : f.VQNumPunchHoles == "4Holes" ? "4"
                                                        : "2";
    Element(kT3, "Finishing", std::string("Punch") + holes + "Hole" + f.VQPunch);
  }

  if (IsSet(f.VQSignature)) {
    // The second string is the finishing written ahead of the binding side; it is empty for a
    // booklet that is neither stapled nor folded.
    static constexpr std::pair<std::string_view, std::string_view> kBooklets[] = {
        {"LeftSig", ""},
        {"RightSig", ""},
        {"LeftSigCenterStaple", "BookletMaker"},
        {"RightSigCenterStaple", "BookletMaker"},
        {"LeftSigFold", "BookletFold"},
        {"RightSigFold", "BookletFold"},
    };
    for (const auto& [choice, first] : kBooklets) {
      if (f.VQSignature != choice) continue;
      if (!first.empty()) Element(kT3, "Finishing", first);
      // The choice names must keep their "Left" or "Right" prefix, because the binding side is
      // read from it.
      Element(kT3, "Finishing",
              choice.starts_with("Left") ? "BindLeftPortrait" : "BindRightPortrait");
    }
  }
  Line(kT2, "</Finishings>");
}

}  // namespace

std::string TicketElementLine(std::string_view indent, std::string_view tag,
                              std::string_view value) {
  std::string line(indent);
  line += '<';
  line += tag;
  line += '>';
  // The closing part is reserved in advance so that a cut value still gets its end tag: "Copies"
  // needs 6 + 4 = 10 bytes.
  const std::size_t closing = tag.size() + 4;  // "</" tag ">" "\n"
  for (const auto& piece : XmlPieces(value)) {
    // Stops at the first piece that does not fit instead of trying shorter ones, so the value
    // remains an unbroken beginning of the original. The limit counts bytes, including the indent,
    // both tags and the line end.
    if (line.size() + piece.size() + closing > kTicketLineMax) break;
    line += piece;
  }
  line += "</";
  line += tag;
  line += ">\n";
  return line;
}

// Returns 1 after the whole ticket is written; RunJobFilter takes any other value as a failed
// stage and ends the job before the document is sent.
int OutputPrintTicketCommand(const PrintOptions& options) {
  Line("", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  Line("", "<PwgPrintJobTicket>");
  Line(kT1, "<JobDescription>");
  Line(kT2, "<OrvantaMode>5</OrvantaMode>");
  JTOutPutJobDescription(options);
  Line(kT1, "</JobDescription>");
  Line(kT1, "<JobProcessing>");
  JTOutPutJobProcessing(options);
  Line(kT1, "</JobProcessing>");
  Line(kT1, "<DocumentProcessing>");
  JTOutPutColorMode(options);
  JTOutPutOutputMode(options);
  // The copy count is still the text from the command line, so it goes through Element to be
  // escaped.
  Element(kT2, "Copies", options.job.copies);
  JTOutPutCollate(options);
  JTOutPutSides(options);
  JTOutPutCoverFrontAndCoverBack(options);
  // MediaCol is filled by three helpers, and the tags around them are written here, so the element
  // stays balanced even when all three write nothing.
  Line(kT2, "<MediaCol>");
  JTMedia(options);
  Line(kT3, "<MediaLocations>");
  JTOutPutMediaLocation(options);
  Line(kT3, "</MediaLocations>");
  JTOutPutMediaType(options);
  Line(kT2, "</MediaCol>");
  JTOutPutFinishing(options);
  Line(kT1, "</DocumentProcessing>");
  Line("", "</PwgPrintJobTicket>");
  return 1;
}

}  // namespace jobfilter
