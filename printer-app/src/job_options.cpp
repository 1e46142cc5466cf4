/*
 * Turns one job's requested attributes and secrets into the option string for the filter, or into
 * a message saying why the job is refused. MapJob runs a Mapper, whose steps check the request
 * against the printer's Capabilities and collect name and value pairs; Run joins them with
 * AppendOption once every step has passed. Finishings and vendor attributes can aim at the same
 * PPD option, so both go through one map that detects conflicts before anything is written out.
 * SupportedFinishings reads the same table as the mapping, so the finishings it reports are those
 * a job can ask for.
 */
#include "job_options.h"

#include <cups/ipp.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace printerapp {
namespace {

// Longest values the filter's fields take whole; longer ones would be cut in the stream.
constexpr std::size_t kMaxAccountId = 32;
constexpr std::size_t kMaxAccountingUserId = 252;
constexpr std::size_t kMaxPassword = vq::joboptions::kMaxStoredPasswordBytes;
// Upper bound only; the lower bound comes from the printer's capabilities in PrintType.
constexpr std::size_t kMaxPasscodeDigits = 12;

// One finishings value and the PPD settings it stands for. Rows that share an option exclude each
// other within a job unless their choices are equal, and holes adds a second setting that must
// also be available.
struct FinishingRow {
  int value;
  const char* option;  // PPD option
  const char* choice;  // PPD choice
  const char* holes;   // VQNumPunchHoles choice, for punch rows
};

// Standard finishings and the PPD choices that make them.
constexpr FinishingRow kFinishings[] = {
    {IPP_FINISHINGS_STAPLE, "VQStaple", "UpperLeftSinglePort", nullptr},
    {IPP_FINISHINGS_STAPLE_TOP_LEFT, "VQStaple", "UpperLeftSinglePort", nullptr},
    {IPP_FINISHINGS_STAPLE_BOTTOM_LEFT, "VQStaple", "BottomLeftSinglePort", nullptr},
    {IPP_FINISHINGS_STAPLE_TOP_RIGHT, "VQStaple", "UpperRightSinglePort", nullptr},
    {IPP_FINISHINGS_STAPLE_BOTTOM_RIGHT, "VQStaple", "BottomRightSinglePort", nullptr},
    {IPP_FINISHINGS_STAPLE_DUAL_LEFT, "VQStaple", "LeftDoublePort", nullptr},
    {IPP_FINISHINGS_STAPLE_DUAL_TOP, "VQStaple", "TopDoublePort", nullptr},
    {IPP_FINISHINGS_STAPLE_DUAL_RIGHT, "VQStaple", "RightDoublePort", nullptr},
    {IPP_FINISHINGS_STAPLE_DUAL_BOTTOM, "VQStaple", "BottomDoublePort", nullptr},
    {IPP_FINISHINGS_PUNCH, "VQPunch", "Left", nullptr},
    {IPP_FINISHINGS_PUNCH_DUAL_LEFT, "VQPunch", "Left", "2Holes"},
    {IPP_FINISHINGS_PUNCH_DUAL_TOP, "VQPunch", "Top", "2Holes"},
    {IPP_FINISHINGS_PUNCH_DUAL_RIGHT, "VQPunch", "Right", "2Holes"},
    {IPP_FINISHINGS_PUNCH_DUAL_BOTTOM, "VQPunch", "Bottom", "2Holes"},
    {IPP_FINISHINGS_PUNCH_TRIPLE_LEFT, "VQPunch", "Left", "3Holes"},
    {IPP_FINISHINGS_PUNCH_TRIPLE_TOP, "VQPunch", "Top", "3Holes"},
    {IPP_FINISHINGS_PUNCH_TRIPLE_RIGHT, "VQPunch", "Right", "3Holes"},
    {IPP_FINISHINGS_PUNCH_TRIPLE_BOTTOM, "VQPunch", "Bottom", "3Holes"},
    {IPP_FINISHINGS_PUNCH_QUAD_LEFT, "VQPunch", "Left", "4Holes"},
    {IPP_FINISHINGS_PUNCH_QUAD_TOP, "VQPunch", "Top", "4Holes"},
    {IPP_FINISHINGS_PUNCH_QUAD_RIGHT, "VQPunch", "Right", "4Holes"},
    {IPP_FINISHINGS_PUNCH_QUAD_BOTTOM, "VQPunch", "Bottom", "4Holes"},
    {IPP_FINISHINGS_BOOKLET_MAKER, "VQSignature", "LeftSigCenterStaple", nullptr},
    {IPP_FINISHINGS_JOG_OFFSET, "Jog", "EndOfSet", nullptr},
};

// Finds the printer's choices for a PPD option among its vendor options, or null when the printer
// has no such option. The pointer refers into caps, so it is valid only as long as caps is left
// unchanged.
const ChoiceList* ListFor(const Capabilities& caps, std::string_view ppdOption) {
  for (const auto& v : caps.vendor)
    if (v.list.ppdOption == ppdOption) return &v.list;
  return nullptr;
}

// Used for error texts, so a value without a keyword still shows up as its number.
std::string FinishingName(int value) {
  const char* name = ippEnumString("finishings", value);
  return name ? name : std::to_string(value);
}

// Local time as the Print Type panel writes it: 2015-03-09T07:05:00.
std::string DelayPrintText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  // The seconds are a literal 00, so a time within a minute is cut back to its start: 07:05:42 is
  // written as 07:05:00.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:00", &local);
  return text;
}

// Maps a single job: options_, explicit_ and error_ build up during Run and are not reset, so each
// job needs a new Mapper.
class Mapper {
 public:
  // Only references are kept, so all four arguments must outlive the Mapper.
  Mapper(const JobInput& input, const JobSecrets& secrets, const Capabilities& caps,
         const secblobenc::StorageSeeds& seeds)
      : in_(input), secrets_(secrets), caps_(caps), seeds_(seeds) {}
  // Wipes every collected value, not just the password entries, because a passcode or stored
  // password sits among them like any other option. This also covers a job that was refused
  // halfway.
  ~Mapper() {
    for (auto& [name, value] : options_) OPENSSL_cleanse(value.data(), value.size());
  }

  MappingResult Run() {
    // A refusal recorded while the secrets were taken from the request comes first: the passcode
    // is then empty, and going on would map the job as an ordinary one.
    if (!secrets_.refusal.empty()) return Fail(secrets_.refusal);
    if (in_.copies < 1 || in_.copies > 999)
      return Fail("copies " + std::to_string(in_.copies) + " is out of range 1-999");
    // The chain stops at the first step that fails, which has left its message in error_.
    // Finishings must come before Vendor, because Vendor fills in the defaults and then writes out
    // everything gathered in explicit_.
    if (!Media() || !Choices() || !Sides() || !Color() || !Quality() || !Finishings() ||
        !Vendor() || !Collate() || !PrintType() || !Accounting())
      return {std::nullopt, error_};
    FilterJob job;
    for (const auto& [name, value] : options_) AppendOption(job.options, name, value);
    job.title = in_.title;
    job.user = in_.user;
    job.copies = in_.copies;
    return {std::move(job), {}};
  }

 private:
  MappingResult Fail(std::string message) { return {std::nullopt, std::move(message)}; }
  // Returns false so that a step can record its message and fail in one statement.
  bool Error(std::string message) {
    error_ = std::move(message);
    return false;
  }
  bool Unsupported(std::string_view attribute, std::string_view value) {
    return Error(std::string(attribute) + " '" + std::string(value) +
                 "' is not supported by this printer");
  }

  bool Media() {
    // An empty field means the job did not ask, so no option is written; the other steps follow
    // the same rule.
    if (in_.media.empty()) return true;
    const MediaSize* m = caps_.FindMedia(in_.media);
    if (!m) return Unsupported("media", in_.media);
    options_.emplace_back("media", m->ppd);
    return true;
  }

  // Looks the value up by its IPP name and writes the PPD name of the same choice. A value the
  // list lacks refuses the job instead of being dropped.
  bool MapChoice(const ChoiceList& list, std::string_view attribute, const std::string& value) {
    if (value.empty()) return true;
    const Choice* c = list.FindIpp(value);
    if (!c) return Unsupported(attribute, value);
    options_.emplace_back(list.ppdOption, c->ppd);
    return true;
  }

  bool Choices() {
    return MapChoice(caps_.sources, "media-source", in_.source) &&
           MapChoice(caps_.types, "media-type", in_.type) &&
           MapChoice(caps_.outputBins, "output-bin", in_.outputBin);
  }

  bool Sides() {
    if (in_.sides.empty()) return true;
    const bool twoSided = in_.sides == "two-sided-long-edge" || in_.sides == "two-sided-short-edge";
    // One-sided is accepted even without a duplexer; the two-sided values need caps_.duplex, and
    // any other keyword is refused.
    if (in_.sides != "one-sided" && !(twoSided && caps_.duplex))
      return Unsupported("sides", in_.sides);
    options_.emplace_back("sides", in_.sides);
    return true;
  }

  bool Color() {
    // A printer without colour choices ignores the attribute altogether, so even an unknown mode
    // does not refuse the job there.
    if (in_.colorMode.empty() || in_.colorMode == "auto" || caps_.colorModes.empty()) return true;
    const bool mono = in_.colorMode == "monochrome" || in_.colorMode == "auto-monochrome" ||
                      in_.colorMode == "process-monochrome" || in_.colorMode == "bi-level";
    if (!mono && in_.colorMode != "color") return Unsupported("print-color-mode", in_.colorMode);
    // The four monochrome keywords collapse into one, so bi-level is looked up as "monochrome".
    return MapChoice(caps_.colorModes, "print-color-mode", mono ? "monochrome" : "color");
  }

  bool Quality() {
    // Zero means that no quality was requested.
    if (in_.quality == 0 || caps_.qualities.empty()) return true;
    const char* name = in_.quality == IPP_QUALITY_DRAFT    ? "draft"
                       : in_.quality == IPP_QUALITY_NORMAL ? "normal"
                       : in_.quality == IPP_QUALITY_HIGH   ? "high"
                                                           : nullptr;
    if (!name) return Unsupported("print-quality", std::to_string(in_.quality));
    return MapChoice(caps_.qualities, "print-quality", name);
  }

  // A PPD choice set by finishings or a vendor attribute; the first setter of an option wins over
  // the printer's default, and two different explicit requests for one option conflict.
  bool SetExplicit(const std::string& option, const std::string& choice, const std::string& what) {
    // emplace leaves an existing entry alone, so the first choice and its reason stay for the
    // message. Staple-top-left followed by staple-dual-left meets UpperLeftSinglePort with
    // LeftDoublePort under VQStaple and fails, while plain staple with staple-top-left passes
    // because both rows name the same choice.
    auto [it, inserted] = explicit_.emplace(option, std::make_pair(choice, what));
    if (!inserted && it->second.first != choice)
      return Error(what + " conflicts with " + it->second.second);
    return true;
  }

  bool Finishings() {
    if (!in_.unknownTemplates.empty())
      return Unsupported("finishings-col finishing-template", in_.unknownTemplates.front());
    for (int value : in_.finishings) {
      // None adds nothing and does not cancel other values: none together with staple still
      // staples.
      if (value == IPP_FINISHINGS_NONE) continue;
      const auto* row = std::find_if(std::begin(kFinishings), std::end(kFinishings),
                                     [&](const FinishingRow& r) { return r.value == value; });
      const ChoiceList* list = row != std::end(kFinishings) ? ListFor(caps_, row->option) : nullptr;
      // The list is null both for a value missing from the table and for an option the printer
      // lacks, so row is dereferenced only when it points at a real row.
      if (!list || !list->FindPpd(row->choice))
        return Unsupported("finishings", FinishingName(value));
      const std::string what = "finishings '" + FinishingName(value) + "'";
      if (!SetExplicit(row->option, row->choice, what)) return false;
      // Position and hole count are separate PPD options. Punch-dual-left and punch-triple-left
      // agree on Left but conflict here, 2Holes against 3Holes; plain punch sets no count and so
      // combines with either.
      if (row->holes) {
        const ChoiceList* holes = ListFor(caps_, "VQNumPunchHoles");
        if (!holes || !holes->FindPpd(row->holes))
          return Unsupported("finishings", FinishingName(value));
        if (!SetExplicit("VQNumPunchHoles", row->holes, what)) return false;
      }
    }
    return true;
  }

  bool Vendor() {
    for (const auto& [attribute, value] : in_.vendor) {
      const VendorOption* option = caps_.FindVendor(attribute);
      if (!option) return Error("attribute " + attribute + " is not supported by this printer");
      const Choice* c = option->list.FindIpp(value);
      if (!c) return Unsupported(attribute, value);
      if (!SetExplicit(option->list.ppdOption, c->ppd, attribute + " '" + value + "'"))
        return false;
    }
    // The printer's defaults (set in its web page) for what the job left open.
    for (const auto& [attribute, value] : in_.vendorDefaults) {
      // Unlike a job's own attribute, a default that the printer does not know is skipped without
      // refusing the job.
      const VendorOption* option = caps_.FindVendor(attribute);
      const Choice* c = option ? option->list.FindIpp(value) : nullptr;
      // emplace does not replace an entry, so a default gives way to whatever finishings or a
      // vendor attribute already set for that PPD option.
      if (c) explicit_.emplace(option->list.ppdOption, std::make_pair(c->ppd, attribute));
    }
    // Each PPD option is written once from the map, in the order of the option names.
    for (const auto& [option, choice] : explicit_) options_.emplace_back(option, choice.first);
    return true;
  }

  bool Collate() {
    const std::string& m = in_.multipleDocumentHandling;
    if (m.empty()) return true;
    // Only these two keywords have a Collate setting; any other value refuses the job.
    if (m == "separate-documents-collated-copies")
      options_.emplace_back("Collate", "true");
    else if (m == "separate-documents-uncollated-copies")
      options_.emplace_back("Collate", "false");
    else
      return Unsupported("multiple-document-handling", m);
    return true;
  }

  std::string Ticket(std::string_view key) { return vq::joboptions::FullKey(key); }

  // Adds a password in its encrypted storage form. An empty secret adds no option and counts as
  // success, and one that is too long is refused because a shortened password would be a different
  // one.
  bool StoredPassword(const SecretString& secret, std::string_view key, std::string_view what) {
    if (secret.empty()) return true;
    if (secret.value().size() > kMaxPassword)
      return Error(std::string(what) + " is longer than " + std::to_string(kMaxPassword) +
                   " bytes");
    std::optional<std::string> stored = secblobenc::StorageEncryptText(secret.value(), seeds_);
    if (!stored) return Error(std::string(what) + " could not be encrypted");
    options_.emplace_back(Ticket(key), std::move(*stored));
    return true;
  }

  // Chooses the print type: 1 for an ordinary job, 2 when there is a passcode, 4 when there is a
  // delay time. The type is written for every job, and the keys that belong to types 2 and 4
  // follow it.
  bool PrintType() {
    const SecretString& passcode = secrets_.passcode;
    if (!passcode.empty() && in_.delayPrintTime)
      return Error(
          "job-password (secure print) and job-hold-until-time (delayed print) cannot "
          "be combined");
    int type = 1;
    if (!passcode.empty()) {
      const std::string& digits = passcode.value();
      const bool allDigits = std::all_of(digits.begin(), digits.end(),
                                         [](unsigned char c) { return std::isdigit(c); });
      // At least one digit is required even if the printer states a minimum of 0. With a minimum
      // of 4, "123" is refused, "1234" passes, and 13 digits are refused.
      const std::size_t minDigits = static_cast<std::size_t>(std::max(1, caps_.minPasscodeDigits));
      if (!allDigits || digits.size() < minDigits || digits.size() > kMaxPasscodeDigits)
        return Error("job-password must be " + std::to_string(minDigits) + " to " +
                     std::to_string(kMaxPasscodeDigits) + " digits");
      type = 2;
    } else if (in_.delayPrintTime) {
      type = 4;
    }
    options_.emplace_back(Ticket("PrintTypeTicketKey"), std::to_string(type));
    // The job name the printer lists held jobs under: the document name from the job's title.
    options_.emplace_back(Ticket("DocumentNameTypeTicketKey"), "1");
    // A negative product type means there is none to report, so the key is left out.
    if (caps_.productType >= 0)
      options_.emplace_back(Ticket("PrintTypeProductTypeTicketKey"),
                            std::to_string(caps_.productType));
    if (type == 2) {
      options_.emplace_back(Ticket("PrintTypeUserNameTicketKey"), in_.user);
      // The Print Type panel stores the digits, encrypted only in OPS mode.
      if (caps_.opsMode)
        return StoredPassword(passcode, "PrintTypePasswordTicketKey", "job-password");
      options_.emplace_back(Ticket("PrintTypePasswordTicketKey"), passcode.value());
    } else if (type == 4) {
      options_.emplace_back(Ticket("DelayPrintTicketKey"), DelayPrintText(*in_.delayPrintTime));
    }
    return true;
  }

  bool Accounting() {
    // Without an ID or password, no accounting key is written at all. Any one of the three is
    // enough to write the two list keys below.
    if (in_.accountId.empty() && in_.accountingUserId.empty() &&
        secrets_.accountingPassword.empty())
      return true;
    // Lengths count bytes, not characters: an ID of 32 bytes passes and one of 33 is refused.
    if (in_.accountId.size() > kMaxAccountId)
      return Error("job-account-id is longer than " + std::to_string(kMaxAccountId) + " bytes");
    if (in_.accountingUserId.size() > kMaxAccountingUserId)
      return Error("job-accounting-user-id is longer than " + std::to_string(kMaxAccountingUserId) +
                   " bytes");
    // The user group with an entered user ID, as the account panel writes it.
    options_.emplace_back(Ticket("JBAManageTypeListTicketKey"), "2");
    options_.emplace_back(Ticket("JBAUserIDListCtrlTicket"), "2");
    if (!in_.accountingUserId.empty())
      options_.emplace_back(Ticket("JBAUserIDTextEditTicket"), in_.accountingUserId);
    if (!in_.accountId.empty())
      options_.emplace_back(Ticket("JBAAccountIDTextEditTicket"), in_.accountId);
    return StoredPassword(secrets_.accountingPassword, "JBAUserPasswordTextEditTicket",
                          kAccountingPasswordAttr);
  }

  const JobInput& in_;
  const JobSecrets& secrets_;
  const Capabilities& caps_;
  const secblobenc::StorageSeeds& seeds_;
  std::vector<std::pair<std::string, std::string>> options_;
  std::map<std::string, std::pair<std::string, std::string>> explicit_;  // option -> choice, why
  std::string error_;
};

}  // namespace

// The option string can hold the passcode or a stored password, so it is wiped before its memory
// is released.
FilterJob::~FilterJob() { OPENSSL_cleanse(options.data(), options.size()); }

// Applies the tests that Finishings applies to a job, in table order. A printer whose VQPunch has
// Left but whose VQNumPunchHoles lacks 4Holes gets punch-dual-left, if 2Holes is there, but not
// punch-quad-left. IPP_FINISHINGS_NONE has no row and is not in the result.
std::vector<int> SupportedFinishings(const Capabilities& caps) {
  std::vector<int> out;
  for (const auto& row : kFinishings) {
    const ChoiceList* list = ListFor(caps, row.option);
    const ChoiceList* holes = row.holes ? ListFor(caps, "VQNumPunchHoles") : nullptr;
    if (list && list->FindPpd(row.choice) && (!row.holes || (holes && holes->FindPpd(row.holes))))
      out.push_back(row.value);
  }
  return out;
}

// Returns the finishings value for a template name, or 0 when nothing matches. The standard
// keyword is tried first, as it needs no search.
int FinishingsFromTemplate(const std::string& keyword) {
  const int value = ippEnumValue("finishings", keyword.c_str());
  if (value > 0) return value;
  // CUPS 2.4's driverless queues send the PPD form of the name ("StapleTopLeft"): compare
  // without case and hyphens.
  auto squeeze = [](std::string_view text) {
    std::string out;
    for (char c : text)
      if (c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string wanted = squeeze(keyword);
  // Tries the enum values one by one: "StapleTopLeft" and "staple-top-left" both squeeze to
  // "stapletopleft", so the search ends at IPP_FINISHINGS_STAPLE_TOP_LEFT.
  for (int candidate = IPP_FINISHINGS_NONE; candidate <= IPP_FINISHINGS_BIND_LEFT + 100;
       ++candidate) {
    const char* name = ippEnumString("finishings", candidate);
    // ippEnumString gives a number as text for a value it has no keyword for; the letter test
    // skips those.
    if (name && std::isalpha(static_cast<unsigned char>(name[0])) && squeeze(name) == wanted)
      return candidate;
  }
  return 0;
}

// Appends name="value", with a space before every entry but the first. The quotes keep a value
// with spaces in one piece, and an empty value still gives name="". The name is copied as it
// stands, so it must not contain spaces or quotes.
void AppendOption(std::string& options, std::string_view name, std::string_view value) {
  if (!options.empty()) options += ' ';
  options += name;
  options += "=\"";
  for (char c : value) {
    // A quote or backslash inside the value gets a backslash, so that it does not end the quoted
    // text: a"b becomes a\"b.
    if (c == '"' || c == '\\') options += '\\';
    options += c;
  }
  options += '"';
}

MappingResult MapJob(const JobInput& input, const JobSecrets& secrets, const Capabilities& caps,
                     const secblobenc::StorageSeeds& seeds) {
  // The temporary Mapper lives until the result has been built, then its destructor wipes the
  // collected values.
  return Mapper(input, secrets, caps, seeds).Run();
}

}  // namespace printerapp
