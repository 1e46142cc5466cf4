// IPP job attributes into the option string JobFilter reads, and the secrets' way there.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "job_claims.h"
#include "job_credentials.h"
#include "job_options.h"
#include "printer_settings.h"
#include "vq/joboptions.h"

namespace printerapp {
namespace {

// VQ_SOURCE_DIR has to be defined by the build as a quoted string, because it is joined to the
// literal beside it at compile time.
const std::string kSamples = VQ_SOURCE_DIR "/samples/";
const std::string kKeys = VQ_SOURCE_DIR "/tests/fixtures/keys/";
// Held as a std::string so that the tests can write kTicket + "PrintTypeTicketKey" to get a full
// key.
const std::string kTicket = kTicketKeyPrefix;

// Reads the capabilities from a sample PPD. When reading fails, the test is marked as failed but
// goes on with an empty Capabilities, so the missing result is not dereferenced.
Capabilities Caps(const std::string& ppd) {
  std::string error;
  auto caps = ReadCapabilities(kSamples + ppd, error);
  EXPECT_TRUE(caps) << error;
  return caps ? *caps : Capabilities{};
}

// Splits the option string with CUPS's own parser, so the tests compare what a CUPS filter would
// see rather than the raw quoting. The names and values are copied into the map before
// cupsFreeOptions releases the array they live in. A name with no entry in the result was not in
// the string.
std::map<std::string, std::string> Parse(const std::string& options) {
  cups_option_t* parsed = nullptr;
  const int n = cupsParseOptions(options.c_str(), 0, &parsed);
  std::map<std::string, std::string> out;
  for (int i = 0; i < n; ++i) out[parsed[i].name] = parsed[i].value;
  cupsFreeOptions(n, parsed);
  return out;
}

// The outcome of one mapping in a form that is easy to compare. A refused job has an empty options
// map and the reason in error.
struct Mapped {
  std::map<std::string, std::string> options;
  std::string error;
};

// Every mapping also shows that the printer application writes only keys the job-option table
// lists as its own.
Mapped Map(const JobInput& in, const Capabilities& caps, const JobSecrets& secrets = {}) {
  // The seeds are the built-in ones, so tests that expect a stored password can open it again with
  // the same BuiltinStorageSeeds call.
  MappingResult r = MapJob(in, secrets, caps, secblobenc::BuiltinStorageSeeds());
  Mapped mapped{r.job ? Parse(r.job->options) : std::map<std::string, std::string>{}, r.error};
  for (const auto& [key, value] : mapped.options) {
    // The table check covers the ticket keys. Plain PPD options such as "media" or "VQStaple" do
    // not start with the prefix and are passed over.
    if (!key.starts_with(kTicket)) continue;
    // Find may come back null for an unlisted key, so the pointer is tested before its writers
    // mask is read. An unlisted key therefore fails the expectation instead of crashing the test.
    const vq::joboptions::KeyInfo* info = vq::joboptions::Find(key);
    EXPECT_TRUE(info && (info->writers & vq::joboptions::kPrinterApp))
        << key << " is not listed as written by the printer application";
  }
  return mapped;
}

// The smallest job that the mapping accepts, with no finishing, secret or delay. Tests start from
// it and set just the fields they are about; "alice" comes back later as the owner's name in the
// secure print test.
JobInput Basic() {
  JobInput in;
  in.title = "Report";
  in.user = "alice";
  return in;
}

TEST(JobOptions, StandardAttributesBecomeThePpdChoicesTheFilterReads) {
  JobInput in = Basic();
  in.media = "na_letter_8.5x11in";
  in.source = "tray-2";
  in.type = "stationery-recycled";
  in.sides = "two-sided-short-edge";
  in.colorMode = "monochrome";
  in.quality = IPP_QUALITY_HIGH;
  in.multipleDocumentHandling = "separate-documents-uncollated-copies";
  const Mapped m = Map(in, Caps("velmora-sample.ppd"));
  // This must be an ASSERT: a refused job has an empty map, and the at() calls below would then
  // throw instead of showing the error text.
  ASSERT_EQ(m.error, "");
  EXPECT_EQ(m.options.at("media"), "Letter");
  EXPECT_EQ(m.options.at("InputSlot"), "2ndTray");
  EXPECT_EQ(m.options.at("MediaType"), "RecyclePaper");
  EXPECT_EQ(m.options.at("sides"), "two-sided-short-edge");
  EXPECT_EQ(m.options.at("VQColorMode"), "Black");
  EXPECT_EQ(m.options.at("VQOutputMode"), "HighQuality");
  EXPECT_EQ(m.options.at("Collate"), "false");
  // A job with neither passcode nor start time has print type "1". The tests further down expect
  // "2" with a passcode and "4" with a delay.
  EXPECT_EQ(m.options.at(kTicket + "PrintTypeTicketKey"), "1");
  // Without accounting data the key is left out altogether, so it is counted here rather than read
  // with at().
  EXPECT_EQ(m.options.count(kTicket + "JBAManageTypeListTicketKey"), 0u);
}

TEST(JobOptions, FinishingsAndVendorAttributesChooseTheFinisher) {
  // The expected map is a subset: options that the mapping writes beyond those listed do not fail
  // a case.
  struct Case {
    std::vector<int> finishings;
    std::vector<std::pair<std::string, std::string>> vendor;
    std::map<std::string, std::string> expected;
  };
  // One finishing can set more than one option: the triple punch on the right gives both the edge
  // ("Right") and the hole count ("3Holes"). Vendor values are lower case with hyphens and come
  // out as the PPD spelling, for example "10-sheets" as "10Sheets".
  const Case cases[] = {
      {{IPP_FINISHINGS_STAPLE_TOP_LEFT}, {}, {{"VQStaple", "UpperLeftSinglePort"}}},
      {{IPP_FINISHINGS_STAPLE_DUAL_TOP}, {}, {{"VQStaple", "TopDoublePort"}}},
      {{IPP_FINISHINGS_PUNCH_TRIPLE_RIGHT},
       {},
       {{"VQPunch", "Right"}, {"VQNumPunchHoles", "3Holes"}}},
      {{IPP_FINISHINGS_BOOKLET_MAKER, IPP_FINISHINGS_JOG_OFFSET},
       {},
       {{"VQSignature", "LeftSigCenterStaple"}, {"Jog", "EndOfSet"}}},
      {{IPP_FINISHINGS_NONE},
       {{"velmora-booklet", "right-sig-fold"}, {"velmora-booklet-sheets", "10-sheets"}},
       {{"VQSignature", "RightSigFold"}, {"VQSigVol", "10Sheets"}}},
      {{}, {{"velmora-front-cover", "1st-tray"}}, {{"VQIntCoverSheet", "1stTray"}}},
      // The same choice asked for twice is no conflict.
      {{IPP_FINISHINGS_STAPLE_TOP_LEFT},
       {{"velmora-staple", "upper-left-single-port"}},
       {{"VQStaple", "UpperLeftSinglePort"}}},
  };
  const Capabilities caps = Caps("velmora-sample.ppd");
  for (const auto& c : cases) {
    JobInput in = Basic();
    in.finishings = c.finishings;
    in.vendor = c.vendor;
    const Mapped m = Map(in, caps);
    ASSERT_EQ(m.error, "");
    for (const auto& [option, choice] : c.expected) {
      // Checked before at(), so that a missing option is reported by name and ends the test
      // without an exception.
      ASSERT_TRUE(m.options.count(option)) << option;
      EXPECT_EQ(m.options.at(option), choice) << option;
    }
  }
}

// The job asks for a dual staple on the left, so the default "upper-right-single-port" is dropped
// without a conflict error. Nothing in the job speaks of punching, so the default "top" becomes
// VQPunch "Top". A differing value in vendor, as opposed to vendorDefaults, would refuse the job.
TEST(JobOptions, PrinterDefaultsFillOnlyWhatTheJobLeftOpen) {
  JobInput in = Basic();
  in.finishings = {IPP_FINISHINGS_STAPLE_DUAL_LEFT};
  in.vendorDefaults = {{"velmora-staple", "upper-right-single-port"}, {"velmora-punch", "top"}};
  const Mapped m = Map(in, Caps("velmora-sample.ppd"));
  ASSERT_EQ(m.error, "");
  EXPECT_EQ(m.options.at("VQStaple"), "LeftDoublePort");
  EXPECT_EQ(m.options.at("VQPunch"), "Top");
}

TEST(JobOptions, ValuesThePrinterCannotCarryAreRefusedByName) {
  struct Case {
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*set)(JobInput&);
    // A part of the expected error text. It names the attribute, mostly with the offending value,
    // so a refusal for some other reason does not pass.
    const char* words;
  };
  const Case cases[] = {
      {[](JobInput& in) { in.media = "iso_a0_841x1189mm"; }, "media 'iso_a0_841x1189mm'"},
      {[](JobInput& in) { in.source = "roll-1"; }, "media-source 'roll-1'"},
      {[](JobInput& in) { in.outputBin = "top"; }, "output-bin 'top'"},
      {[](JobInput& in) { in.finishings = {IPP_FINISHINGS_FOLD_HALF}; }, "finishings 'fold-half'"},
      {[](JobInput& in) { in.finishings = {IPP_FINISHINGS_TRIM}; }, "finishings 'trim'"},
      {[](JobInput& in) {
         in.vendor = {{"velmora-staple", "<b>bogus</b>"}};
       },
       "velmora-staple '<b>bogus</b>'"},
      {[](JobInput& in) {
         in.vendor = {{"velmora-fold", "half-fold"}};
       },
       "velmora-fold"},
      {[](JobInput& in) {
         // Both attributes ask for a staple but at different corners. Neither source wins: the job
         // is refused, whereas the same corner named twice is accepted in the finisher test.
         in.finishings = {IPP_FINISHINGS_STAPLE_TOP_LEFT};
         in.vendor = {{"velmora-staple", "bottom-left-single-port"}};
       },
       "conflicts with finishings 'staple-top-left'"},
      {[](JobInput& in) { in.unknownTemplates = {"staple-somewhere"}; },
       "finishing-template 'staple-somewhere'"},
      {[](JobInput& in) { in.copies = 0; }, "copies 0"},
      {[](JobInput& in) { in.accountId = std::string(33, 'A'); }, "job-account-id is longer"},
      {[](JobInput& in) { in.multipleDocumentHandling = "single-document"; },
       "multiple-document-handling"},
  };
  const Capabilities caps = Caps("velmora-sample.ppd");
  for (const auto& c : cases) {
    // A fresh job per case keeps one bad value from hiding behind the error of an earlier one.
    JobInput in = Basic();
    c.set(in);
    const Mapped m = Map(in, caps);
    // Refusal is all or nothing: one bad value means no options at all, not an option string with
    // that value left out.
    EXPECT_TRUE(m.options.empty()) << c.words;
    EXPECT_NE(m.error.find(c.words), std::string::npos) << m.error;
  }
}

TEST(JobOptions, SecurePrintCarriesTheDigitsAsThePanelStoresThem) {
  JobSecrets secrets;
  secrets.passcode = SecretString("4711");
  const Mapped plain = Map(Basic(), Caps("velmora-sample.ppd"), secrets);
  ASSERT_EQ(plain.error, "");
  EXPECT_EQ(plain.options.at(kTicket + "PrintTypeTicketKey"), "2");
  EXPECT_EQ(plain.options.at(kTicket + "PrintTypeUserNameTicketKey"), "alice");
  EXPECT_EQ(plain.options.at(kTicket + "PrintTypePasswordTicketKey"), "4711");

  // In OPS mode the panel stores the storage ciphertext, which opens to the digits.
  Capabilities ops = Caps("velmora-sample.ppd");
  // The sample PPD is reused with the mode switched on by hand, so the mode is the one difference
  // between this mapping and the plain one above.
  ops.opsMode = true;
  const Mapped encrypted = Map(Basic(), ops, secrets);
  const std::string stored = encrypted.options.at(kTicket + "PrintTypePasswordTicketKey");
  // The ciphertext itself is not compared with a fixed string; the test asks that it differs from
  // the digits and decrypts back to them.
  EXPECT_NE(stored, "4711");
  EXPECT_EQ(secblobenc::StorageDecryptText(stored, secblobenc::BuiltinStorageSeeds()), "4711");
}

TEST(JobOptions, PasscodesOutsideThePrintersRulesAreRefused) {
  const Capabilities caps = Caps("velmora-account.ppd");  // at least 4 digits
  // In turn: three digits are too few, a letter is not a digit, thirteen digits are one over the
  // limit of twelve, and a space is not skipped.
  for (const char* bad : {"123", "12a4", "1234567890123", "12 34"}) {
    JobSecrets secrets;
    secrets.passcode = SecretString(bad);
    const Mapped m = Map(Basic(), caps, secrets);
    EXPECT_NE(m.error.find("job-password must be 4 to 12 digits"), std::string::npos) << bad;
  }
  // A refusal noted while the secrets were taken from the request ends the mapping too, and its
  // text comes out unchanged as the error. Without that, the job would go on as if no password had
  // been sent.
  JobSecrets refused;
  refused.refusal = "job-password-encryption 'sha2-256' is not supported";
  EXPECT_EQ(Map(Basic(), caps, refused).error, refused.refusal);
}

// The ticket holds local time without a zone, so the time zone is fixed to UTC first. tzset makes
// the C library pick up the new value; otherwise the expected hour 07 would depend on the machine.
TEST(JobOptions, DelayedPrintNamesTheLocalStartTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  JobInput in = Basic();
  in.delayPrintTime = 1425884700;  // 2015-03-09 07:05 UTC
  const Mapped m = Map(in, Caps("velmora-sample.ppd"));
  ASSERT_EQ(m.error, "");
  EXPECT_EQ(m.options.at(kTicket + "PrintTypeTicketKey"), "4");
  EXPECT_EQ(m.options.at(kTicket + "DelayPrintTicketKey"), "2015-03-09T07:05:00");

  // A passcode and a start time both need the print type key, as "2" and "4", and it holds one
  // value. The job is refused rather than losing one of the two.
  JobSecrets secrets;
  secrets.passcode = SecretString("4711");
  EXPECT_NE(Map(in, Caps("velmora-sample.ppd"), secrets).error.find("cannot be combined"),
            std::string::npos);
}

// The account ID, user and password come from three separate places in the input and end up in
// tickets of their own. Unlike the secure print digits, which go out as they are with this same
// PPD, the accounting password is written encrypted.
TEST(JobOptions, AccountingUsesTheUserGroupWithAStoredPassword) {
  JobInput in = Basic();
  in.accountId = "SALES-42";
  in.accountingUserId = "alice";
  JobSecrets secrets;
  secrets.accountingPassword = SecretString("Sample-Pass-2024");
  const Mapped m = Map(in, Caps("velmora-sample.ppd"), secrets);
  ASSERT_EQ(m.error, "");
  EXPECT_EQ(m.options.at(kTicket + "JBAManageTypeListTicketKey"), "2");
  EXPECT_EQ(m.options.at(kTicket + "JBAUserIDListCtrlTicket"), "2");
  EXPECT_EQ(m.options.at(kTicket + "JBAUserIDTextEditTicket"), "alice");
  EXPECT_EQ(m.options.at(kTicket + "JBAAccountIDTextEditTicket"), "SALES-42");
  const std::string stored = m.options.at(kTicket + "JBAUserPasswordTextEditTicket");
  // Looks for a fragment of the password, so a value that merely wraps the clear text would fail
  // as well.
  EXPECT_EQ(stored.find("Sample"), std::string::npos);
  EXPECT_EQ(secblobenc::StorageDecryptText(stored, secblobenc::BuiltinStorageSeeds()),
            "Sample-Pass-2024");
}

TEST(JobOptions, FinishingTemplatesAreReadInIppAndPpdForm) {
  EXPECT_EQ(FinishingsFromTemplate("staple-top-left"), IPP_FINISHINGS_STAPLE_TOP_LEFT);
  EXPECT_EQ(FinishingsFromTemplate("StapleTopLeft"), IPP_FINISHINGS_STAPLE_TOP_LEFT);
  EXPECT_EQ(FinishingsFromTemplate("PunchQuadBottom"), IPP_FINISHINGS_PUNCH_QUAD_BOTTOM);
  // Zero stands for an unknown template. It cannot be mistaken for a real finishing, since the IPP
  // enum starts at 3 with "none".
  EXPECT_EQ(FinishingsFromTemplate("staple-nowhere"), 0);
}

TEST(JobOptions, QuotedValuesSurviveTheOptionString) {
  std::string options;
  // Holds the characters that mean something to the option parser: both kinds of quote, a
  // backslash, spaces and an equals sign. If one were left unescaped, the value would be cut short
  // or split into further options.
  const std::string tricky = "a \"quoted\" \\ value with spaces='x'";
  AppendOption(options, "one", tricky);
  // An empty value must still produce an entry. A bare name would be read by CUPS as a boolean
  // option with the value "true".
  AppendOption(options, "two", "");
  const auto parsed = Parse(options);
  EXPECT_EQ(parsed.at("one"), tricky);
  EXPECT_EQ(parsed.at("two"), "");
}

TEST(JobCredentials, SecretsLeaveTheRequestBeforeThePrinterStoresTheJob) {
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddOctetString(request, IPP_TAG_OPERATION, "job-password", "4711", 4);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "job-password-encryption", nullptr,
               "none");
  ippAddOctetString(request, IPP_TAG_OPERATION, kAccountingPasswordAttr, "s3cret", 6);
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, "job-account-id", nullptr, "SALES-42");
  ippAddDate(request, IPP_TAG_JOB, "job-hold-until-time", ippTimeToDate(1425884700));

  // Taking the secrets changes the request itself: the values move into the returned object and
  // their attributes are deleted, which the lookups below rely on.
  const JobSecrets secrets = TakeSecretsFromRequest(request);
  EXPECT_EQ(secrets.passcode.value(), "4711");
  EXPECT_EQ(secrets.accountingPassword.value(), "s3cret");
  EXPECT_EQ(secrets.refusal, "");
  for (const char* gone :
       {"job-password", "job-password-encryption", kAccountingPasswordAttr, "job-hold-until-time"})
    EXPECT_EQ(ippFindAttribute(request, gone, IPP_TAG_ZERO), nullptr) << gone;
  // The start time is not lost with job-hold-until-time. It is carried over to an attribute of the
  // application's own in the job group, where the mapping's delayPrintTime can be compared with
  // the same 1425884700.
  ipp_attribute_t* delay = ippFindAttribute(request, kDelayPrintTimeAttr, IPP_TAG_DATE);
  ASSERT_NE(delay, nullptr);
  EXPECT_EQ(ippGetGroupTag(delay), IPP_TAG_JOB);
  EXPECT_EQ(ippDateToTime(ippGetDate(delay, 0)), 1425884700);
  // The account ID is no secret, so it has to stay in the request.
  EXPECT_NE(ippFindAttribute(request, "job-account-id", IPP_TAG_ZERO), nullptr);
  // The request owns its attributes, so delay must not be used after this call.
  ippDelete(request);
}

TEST(JobCredentials, HashedPasswordsAreRefusedNotDropped) {
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddOctetString(request, IPP_TAG_OPERATION, "job-password", "0123456789abcdef", 16);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "job-password-encryption", nullptr,
               "sha2-256");
  const JobSecrets secrets = TakeSecretsFromRequest(request);
  // The hash cannot be turned back into digits, so no passcode is returned. The refusal names the
  // method, and the attribute is removed from the request all the same.
  EXPECT_TRUE(secrets.passcode.empty());
  EXPECT_NE(secrets.refusal.find("sha2-256"), std::string::npos);
  EXPECT_EQ(ippFindAttribute(request, "job-password", IPP_TAG_ZERO), nullptr);
  ippDelete(request);
}

// Copies in several groups all leave the request; copies that disagree, or an empty passcode,
// refuse the job instead of printing it unprotected; a job that sent any secret is marked.
TEST(JobCredentials, EveryCopyLeavesAndDoubtfulOnesRefuseTheJob) {
  struct Case {
    const char* name;
    std::vector<std::pair<ipp_tag_t, std::string>> passcodes;
    const char* refusal;  // "" when the passcode is taken
  };
  const Case cases[] = {
      {"same value twice", {{IPP_TAG_OPERATION, "4711"}, {IPP_TAG_JOB, "4711"}}, ""},
      {"different values", {{IPP_TAG_OPERATION, "4711"}, {IPP_TAG_JOB, "9999"}}, "more than once"},
      {"empty", {{IPP_TAG_JOB, ""}}, "job-password is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    for (const auto& [group, value] : c.passcodes)
      ippAddOctetString(request, group, "job-password", value.data(),
                        static_cast<int>(value.size()));
    // The accounting password is sent in two groups with one value in each case, so the passcode
    // alone decides whether the case is refused.
    ippAddOctetString(request, IPP_TAG_JOB, kAccountingPasswordAttr, "s3cret", 6);
    ippAddOctetString(request, IPP_TAG_OPERATION, kAccountingPasswordAttr, "s3cret", 6);
    const JobSecrets secrets = TakeSecretsFromRequest(request);
    EXPECT_EQ(ippFindAttribute(request, "job-password", IPP_TAG_ZERO), nullptr);
    EXPECT_EQ(ippFindAttribute(request, kAccountingPasswordAttr, IPP_TAG_ZERO), nullptr);
    // The marker is set for refused jobs too, so it tells that secrets were sent, not that they
    // were usable.
    EXPECT_NE(ippFindAttribute(request, kSecretsExpectedAttr, IPP_TAG_BOOLEAN), nullptr);
    // Tests the first character: an empty string means that the passcode should have been
    // accepted.
    if (*c.refusal) {
      EXPECT_NE(secrets.refusal.find(c.refusal), std::string::npos) << secrets.refusal;
      EXPECT_TRUE(secrets.passcode.empty());
    } else {
      EXPECT_EQ(secrets.refusal, "");
      EXPECT_EQ(secrets.passcode.value(), "4711");
      EXPECT_EQ(secrets.accountingPassword.value(), "s3cret");
    }
    ippDelete(request);
  }
  // A client's own marker is not kept on a job that sent no secret.
  ipp_t* plain = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddBoolean(plain, IPP_TAG_JOB, kSecretsExpectedAttr, 1);
  EXPECT_TRUE(TakeSecretsFromRequest(plain).empty());
  EXPECT_EQ(ippFindAttribute(plain, kSecretsExpectedAttr, IPP_TAG_ZERO), nullptr);
  ippDelete(plain);
}

TEST(JobCredentials, TheVaultHandsEachJobsSecretsOutOnce) {
  CredentialVault vault;
  JobSecrets secrets;
  secrets.passcode = SecretString("4711");
  vault.Put(1, 7, std::move(secrets));
  // Asking for a job that has no entry returns empty secrets and leaves the entry for (1, 7) in
  // place, as the next line shows.
  EXPECT_TRUE(vault.Take(1, 8).empty());
  EXPECT_EQ(vault.Take(1, 7).passcode.value(), "4711");
  // The first Take removed the entry, so a repeated call gets nothing. A caller that needs the
  // secrets twice must keep them itself.
  EXPECT_TRUE(vault.Take(1, 7).empty());
  EXPECT_EQ(vault.size(), 0u);
}

// Gives a test its own temporary directory and deletes it with its contents afterwards, so stored
// keys do not carry over from one test to the next.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/vqsetXXXXXX";
    dir_ = ::mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // A file that cannot be opened reads as an empty string, not as an error.
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string dir_;
};

// The PEM body of a key file, without its armour lines.
std::string Base64Body(const std::string& pem) {
  std::string body;
  std::istringstream in(pem);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("-----", 0) != 0) body += line + "\n";
  return body;
}

TEST_F(Settings, OnlyOneRsaPublicKeyIsStoredAndOnlyInItsOwnForm) {
  const std::string pub = Read(kKeys + "printer-test-public.pem");
  const std::string priv = Read(kKeys + "printer-test-private.pem");
  // The same key as PKCS#1 "RSA PUBLIC KEY".
  std::string pkcs1;
  {
    // The BIO reads straight from pub without copying it, so pub must stay alive and unchanged
    // until the BIO is freed.
    BIO* in = BIO_new_mem_buf(pub.data(), static_cast<int>(pub.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(in, nullptr, nullptr, nullptr);
    BIO* out = BIO_new(BIO_s_mem());
    // get0 lends the RSA key without passing on ownership, so freeing key below releases it and it
    // gets no free call of its own.
    ASSERT_TRUE(key && PEM_write_bio_RSAPublicKey(out, EVP_PKEY_get0_RSA(key)));
    char* data = nullptr;
    // data points into the memory of out, so the text has to be copied before BIO_free(out).
    const long n = BIO_get_mem_data(out, &data);
    pkcs1.assign(data, static_cast<std::size_t>(n));
    BIO_free(out);
    EVP_PKEY_free(key);
    BIO_free(in);
  }
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // "" when stored
  };
  // The armour label alone does not decide. A private key's Base64 without its armour carries no
  // "private key" label, so it is caught by the rule that nothing may surround the one key block.
  const Case cases[] = {
      {"public key", pub, ""},
      {"PKCS#1 public key", pkcs1, ""},
      {"private key", priv, "private key"},
      {"public key, then a private key's Base64", pub + Base64Body(priv), "exactly one"},
      {"two public keys", pub + pub, "exactly one"},
      {"text before the key", "key:\n" + pub, "exactly one"},
      {"armour around junk", "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n",
       "not an RSA public key"},
      {"Base64 alone", Base64Body(pub), "exactly one"},
      {"empty", "", "empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PrinterSettings settings = PrinterSettings::ForPrinter(dir_, 3);
    // Clears what the previous case stored; otherwise HasKey could be true from an earlier key
    // after a refusal.
    std::filesystem::remove_all(settings.folder());
    std::string error;
    const bool stored = settings.StoreKey(c.text, error);
    if (*c.error) {
      EXPECT_FALSE(stored);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_FALSE(settings.HasKey());
    } else {
      ASSERT_TRUE(stored) << error;
      // Stored re-encoded: the standard form of the one key, whatever form it came in.
      EXPECT_EQ(Read(settings.keyPath()), pub);
    }
  }
}

TEST_F(Settings, TheJobsConfigurationNamesThePrintersKey) {
  const std::string base = dir_ + "/base.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // settings read it.
  std::ofstream(base) << "converter_dir = /usr/lib/cups/filter/\n"
                         "printer_public_key_file = /elsewhere.pem\n";
  ::setenv("VELMORA_PDFDRIVER_CONF", base.c_str(), 1);
  const PrinterSettings settings = PrinterSettings::ForPrinter(dir_, 1);
  std::string error;
  EXPECT_EQ(settings.WriteFilterConfig(dir_, error), "");  // no key: the base applies
  ASSERT_TRUE(settings.StoreKey(Read(kKeys + "printer-test-public.pem"), error)) << error;
  const std::string conf = settings.WriteFilterConfig(dir_, error);
  ASSERT_NE(conf, "") << error;
  const std::string text = Read(conf);
  EXPECT_NE(text.find("converter_dir = /usr/lib/cups/filter/"), std::string::npos);
  // The key line of the base is replaced, not followed by a second one, while the converter_dir
  // line is carried over.
  EXPECT_EQ(text.find("/elsewhere.pem"), std::string::npos);
  EXPECT_NE(text.find("printer_public_key_file = " + settings.keyPath()), std::string::npos);
  ::unsetenv("VELMORA_PDFDRIVER_CONF");
}

}  // namespace
}  // namespace printerapp

namespace printerapp {
namespace {

TEST(JobClaims, ASecondStartWaitsForTheFirstAndDoesNotPrint) {
  JobClaims claims;
  EXPECT_TRUE(claims.Claim(1, 5));
  // Holds -1 while the second Claim has not returned, then 1 if it was granted and 0 if it was
  // turned down. It is atomic because two threads use it.
  std::atomic<int> second{-1};
  std::thread duplicate([&] { second = claims.Claim(1, 5) ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(second, -1) << "the second start must wait while the first prints";
  // Done is what wakes the waiting Claim, so it has to come before join, which would otherwise
  // never return.
  claims.Done(1, 5);
  duplicate.join();
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(claims.Claim(2, 5));  // another printer's job of the same number
  claims.Done(2, 5);
}

// Old claims are forgotten to keep memory flat; the latest ones, raster starts (negative ids)
// included, must still be recognised or a late second start would print the job again.
TEST(JobClaims, RecentClaimsOutliveManyLaterJobs) {
  JobClaims claims;
  // Makes 4000 claims, two per id. Done follows straight after Claim, because a claim left open
  // would make a later Claim for the same key wait instead of answering.
  for (int id = 1; id <= 2000; ++id)
    for (int key : {-id, id}) {
      ASSERT_TRUE(claims.Claim(1, key));
      claims.Done(1, key);
    }
  for (int key : {2000, -2000, 1990, -1990}) EXPECT_FALSE(claims.Claim(1, key)) << key;
}

}  // namespace
}  // namespace printerapp
