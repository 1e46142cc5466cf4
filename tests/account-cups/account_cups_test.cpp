// Each print type through velmora-print with AccountPlugin loaded: the Print Type panel and its
// setup windows driven as a user does on Qt's offscreen platform, the job printed to a private
// cupsd on loopback whose queue has the sample account PPD, JobFilter run by the scheduler and an
// AppSocket listener in place of the printer. jobstream-inspect reads what the printer got. The
// JBA panel's credentials go the same way, their passwords opened with the test printer's key.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <climits>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "account_driver.h"
#include "harness_suite.h"
#include "inspect.h"
#include "plugin_folder.h"
#include "print_harness.h"
#include "received_job.h"
#include "secblobenc/secblobenc.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/job_options.h"
#include "vq/dialog/print_dialog.h"
#include "vq/identity.h"

namespace {

constexpr const char* kQueue = "vqaccount";
constexpr const char* kOpsQueue = "vqaccountops";  // the same printer as an OPS device
constexpr const char* kOwner = "alice";
constexpr const char* kTitle = "account-doc.pdf";
constexpr const char* kTicketPrefix = "com.velmora.rk.jt.printsettings.pdf.ww.";
const std::string kDescription = "PwgPrintJobTicket/JobDescription/";
const std::string kProcessing = "PwgPrintJobTicket/JobProcessing/";

using namespace vqsupport::dialog;  // the panels' tags and the steps that drive them
using vqsupport::ReadFile;

// The sample PPD as an OPS device: its passcodes leave the dialog encrypted.
std::string OpsPPD() {
  std::string ppd = ReadFile(VQ_ACCOUNT_PPD);
  for (auto [from, to] : {std::pair<std::string, std::string>{"\"Office\"", "\"Corvid\""},
                          {"\"Default00-Default\"", "\"Corvid00-OPS\""}})
    for (auto at = ppd.find(from); at != std::string::npos; at = ppd.find(from, at + to.size()))
      ppd.replace(at, from.size(), to);
  return ppd;
}

// "YYYY-MM-DDTHH:MM:00" for a start time chosen at `now`: today when the time of day has not
// passed yet, else the next calendar day.
std::string StartTime(QTime time, std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  if (time.hour() * 60 + time.minute() < tm.tm_hour * 60 + tm.tm_min) ++tm.tm_mday;
  tm.tm_hour = 12;  // midday: a clock change never moves the normalised date
  tm.tm_isdst = -1;
  std::mktime(&tm);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
  return std::string(date) + "T" + time.toString("HH:mm").toStdString() + ":00";
}

struct PrintTypeCase {
  const char* queue;
  const char* item;  // the list item the user picks
  int window;        // the setup window it opens (0: none)
  int documentList;  // document-name type list set to "Enter a name" first, or 0
  std::vector<Field> fields;
  std::optional<QTime> start;  // the delayed print's start time
  // Ticket elements with their text ("*": any), and elements that must be absent.
  std::map<std::string, std::string> ticket;
  std::vector<std::string> absent;
  // Job options the dialog sent, and their values ("*": present, not this text).
  std::map<std::string, std::string> options;
};

class AccountPrint : public vqsupport::dialog::HarnessSuite {
 protected:
  static void SetUpTestSuite() {
    // As the dialog's README tells administrators: the passcodes are the job owner's alone.
    HarnessOptions options;
    options.policyLines =
        "  JobPrivateAccess default\n  " + vq::dialog::JobPrivateValuesLine() + "\n";
    options.owner = kOwner;
    options.queues = {{kQueue, VQ_ACCOUNT_PPD}};
    StartHarness("account_cups_test", options);
    if (!started_) return;
    const std::string opsPPD = harness_->cupsd().root() + "/velmora-account-ops.ppd";
    started_ = vqsupport::WriteFile(opsPPD, OpsPPD()) &&
               harness_->cupsd().AddQueue(kOpsQueue, opsPPD, harness_->listener().uri(), why_);
  }

  void SetUp() override {
    if (!started_) GTEST_SKIP() << "no private cupsd: " << why_;
    plugins_.Add(VQ_ACCOUNT_PLUGIN, "AccountPlugin.so");
    pdf_ = harness_->MakePdf(kTitle, 1);
  }

  std::unique_ptr<vq::dialog::PrintDialog> OpenDialog(const char* queue) {
    return harness_->OpenDialog(queue, pdf_, messages_);
  }

  // The job's attributes as `user` may read them.
  static std::map<std::string, std::string> JobAttributes(int job, const char* user = kOwner) {
    return harness_->cupsd().JobAttributes(job, user);
  }

  // Waits for the job and checks its stream with the checker program; the stream, or nullopt.
  static std::optional<std::string> Received(int job, const std::string& name,
                                             const std::vector<std::string>& arguments = {}) {
    const auto received = vqsupport::Receive(harness_->cupsd(), harness_->listener(), job, name);
    EXPECT_EQ(received.problem, "");
    if (!received.stream) return std::nullopt;
    const auto verdict =
        vqsupport::RunInspect(JOBSTREAM_INSPECT_PATH, received.streamPath, arguments);
    EXPECT_EQ(verdict.status, 0) << verdict.output;
    return received.stream;
  }

  dialogtest::PluginFolder plugins_;
  std::string pdf_;
  DialogMessages messages_;
};

TEST_F(AccountPrint, EachPrintTypeReachesThePrinterAsTheFilterWritesIt) {
  const std::string secure = kDescription + "JobPassword";
  const std::string jobName = kDescription + "JobName";
  const std::string user = kDescription + "RequestingUserName";
  const std::string hold = kProcessing + "JobHoldUntilTime";
  const std::string proof = kProcessing + "ProofPrint/ProofPrintCopies";
  const std::string collate = "PwgPrintJobTicket/DocumentProcessing/SheetCollate";
  const std::string key = kTicketPrefix;
  const PrintTypeCase cases[] = {
      {kQueue,
       "Normal Print",
       0,
       0,
       {},
       std::nullopt,
       {},
       {jobName, user, secure, hold, proof},
       {{key + "PrintTypeTicketKey", "1"}}},
      // Without the OPS device model the passcode goes as typed, and the printer matches it.
      {kQueue,
       "Secure Print",
       2,
       0,
       {{kSecureUserTag, "dave"}, {kSecurePasscodeTag, "2468"}},
       std::nullopt,
       {{jobName, kTitle}, {user, "dave"}, {secure, "2468"}, {collate, "Collated"}},
       {hold, proof},
       {{key + "PrintTypeTicketKey", "2"}, {key + "PrintTypePasswordTicketKey", "2468"}}},
      // An OPS device gets the passcode encrypted as the panel stored it, for the printer to open.
      {kOpsQueue,
       "Secure Print",
       2,
       0,
       {{kSecureUserTag, "erin"}, {kSecurePasscodeTag, "135790"}},
       std::nullopt,
       {{user, "erin"}, {secure, "*"}},
       {hold, proof},
       {{key + "PrintTypeTicketKey", "2"}, {key + "PrintTypePasswordTicketKey", "*135790"}}},
      // A comma makes the panel write the name as numeric groups; the filter decodes them.
      {kQueue,
       "Sample Print",
       1,
       kSampleDocListTag,
       {{kSampleUserTag, "carol"}, {kSampleDocNameTag, "Q1, report"}},
       std::nullopt,
       {{jobName, "Q1, report"}, {user, "carol"}, {proof, "1"}, {collate, "Collated"}},
       {secure, hold},
       {{key + "PrintTypeTicketKey", "3"}, {key + "DocumentNameTypeTicketKey", "2"}}},
      // The user on whose behalf the job is held is the job's owner, not an entered name.
      {kQueue,
       "Delayed Print",
       3,
       0,
       {},
       QTime(21, 45),
       {{jobName, kTitle}, {user, kOwner}},
       {secure, proof},
       {{key + "PrintTypeTicketKey", "4"}}},
      // The mailbox passcode leaves the dialog encrypted; the filter reads neither it nor the
      // box number, so the stream carries the type and the names only.
      {kQueue,
       "Mailbox Print",
       4,
       0,
       {{kMailboxNumberTag, "007"}, {kMailboxPasscodeTag, "4321"}},
       std::nullopt,
       {{jobName, kTitle}, {user, ""}},
       {secure, hold, proof},
       {{key + "PrintTypeTicketKey", "5"},
        {key + "PrintTypeMBNTicketKey", "7"},
        {key + "PrintTypeMBNPasswordTicketKey", "*4321"}}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.queue) + ": " + c.item);
    messages_ = {};
    auto dialog = OpenDialog(c.queue);
    ASSERT_TRUE(dialog->session()) << messages_.Last();
    EXPECT_EQ(ChoosePrintType(dialog.get(), {c.item, c.window, c.documentList, c.fields, c.start}),
              "");

    const std::time_t before = std::time(nullptr);
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    const int job = dialog->lastJobId();
    ASSERT_GT(job, 0) << messages_.Last();
    const auto stream = Received(job, "account-job");
    ASSERT_TRUE(stream.has_value());
    const auto result = jobstream::Inspect(*stream);
    ASSERT_TRUE(result.ok) << result.defect;
    const auto& report = result.report;

    // The document name of the job attributes is the title whatever the print type.
    EXPECT_EQ(report.Attr("ACNA"), kTitle);
    EXPECT_EQ(report.UText("UACN"), kTitle);
    for (const auto& [path, text] : c.ticket) {
      EXPECT_TRUE(report.HasTicket(path)) << path;
      if (text != "*") {
        EXPECT_EQ(report.Ticket(path), text) << path;
      }
    }
    for (const auto& path : c.absent) EXPECT_FALSE(report.HasTicket(path)) << path;
    if (c.start) {
      const std::string held = report.Ticket(hold);
      EXPECT_TRUE(held == StartTime(*c.start, before) ||
                  held == StartTime(*c.start, std::time(nullptr)))
          << held;
    }
    // The mailbox passcode appears nowhere in the clear.
    for (const auto& [path, text] : report.ticket) {
      EXPECT_EQ(text.find("4321"), std::string::npos) << path;
    }
    for (const auto& a : report.attributes) EXPECT_EQ(a.value.find("4321"), std::string::npos);

    const auto attributes = JobAttributes(job);
    // The secure passcode reaches the ticket exactly as the dialog sent it.
    if (report.HasTicket(secure)) {
      auto sent = attributes.find(key + "PrintTypePasswordTicketKey");
      ASSERT_NE(sent, attributes.end());
      EXPECT_EQ(report.Ticket(secure), sent->second);
    }
    for (const auto& [name, value] : c.options) {
      auto it = attributes.find(name);
      ASSERT_NE(it, attributes.end()) << name;
      if (value.starts_with("*"))
        EXPECT_NE(it->second, value.substr(1)) << name;
      else
        EXPECT_EQ(it->second, value) << name;
    }
  }
}

// ---- Job authentication ---------------------------------------------------------------------

struct JBACase {
  const char* name;
  int infoList;             // the information list's item: 1 user ID, 2 billing ID, 3 either
  int printInfoList;        // the item chosen after the user window closed (0: unchanged)
  bool perJob;              // the user window asks for the details when the job is printed
  std::vector<Field> user;  // typed in the user window; each must be shown and enabled
  bool byBillingID;         // the input window's billing-ID choice
  std::vector<Field> input;
  bool cancel;  // the input window answered with Cancel: nothing may print
  // What the printer must get: owner, its password, account ID, billing ID (empty: no billing
  // lines) and billing password; passwords as the printer's key opens them.
  std::string owner, ownerPassword, account, billing, billingPassword;
};

// Every password the table types: none may appear in the clear, whichever row sent it.
std::vector<std::string> TypedPasswords(std::span<const JBACase> cases) {
  std::vector<std::string> passwords;
  for (const auto& c : cases) {
    for (const auto& f : c.user)
      if (f.tag == kUserPassword || f.tag == kUserBillingPassword)
        passwords.push_back(f.text.toStdString());
    for (const auto& f : c.input)
      if (f.tag == kInputPassword || f.tag == kInputBillingPassword)
        passwords.push_back(f.text.toStdString());
  }
  return passwords;
}

// The compact address the panel records: "I" and 8 upper-case hex digits for IPv4, "6" and 32
// lower-case ones for IPv6 (zone dropped); empty without an address.
std::string CompactAddress(const std::optional<std::string>& address) {
  if (!address) return "";
  std::array<unsigned char, 16> bytes{};
  const std::string text = address->substr(0, address->find('%'));
  const bool v4 = inet_pton(AF_INET, text.c_str(), bytes.data()) == 1;
  if (!v4 && inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return "";
  std::string out = v4 ? "I" : "6";
  const char* digits = v4 ? "0123456789ABCDEF" : "0123456789abcdef";
  for (std::size_t i = 0; i < (v4 ? 4u : 16u); ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

// A value that may be a stored password: Base64 of at least one cipher block.
bool LooksLikeBase64(const std::string& text) {
  return text.size() >= 24 && text.size() % 4 == 0 &&
         text.find_first_not_of(
             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
             std::string::npos;
}

bool PrintableAscii(const std::string& text, std::size_t limit) {
  return text.size() <= limit &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
}

std::string Value(const std::map<std::string, std::string>& attributes, const std::string& key) {
  auto it = attributes.find(kTicketPrefix + key);
  return it == attributes.end() ? "" : it->second;
}

TEST_F(AccountPrint, JBACredentialsReachThePrinterOnlyEncryptedForItsKey) {
  // The sample PPD prompts for "User ID and Account ID"; the information list picks the case:
  // item 3 lets every field through, item 1 leaves the billing side out, item 2 the user side.
  // Rows that switch the list after filling the window check that what was typed but left out
  // never reaches the printer.
  const JBACase cases[] = {
      {"user window, every field",
       3,
       0,
       false,
       {{kUserID, "u-alice7"},
        {kUserPassword, "Pw-4711x"},
        {kUserAccountID, "ACC-31"},
        {kUserBillingID, "B-42"},
        {kUserBillingPassword, "86420975"}},
       false,
       {},
       false,
       "u-alice7",
       "Pw-4711x",
       "ACC-31",
       "B-42",
       "86420975"},
      {"user window, then user ID fixed: the typed billing ID is left out",
       3,
       1,
       false,
       {{kUserID, "u-bob8"},
        {kUserPassword, "Pw-5822y"},
        {kUserAccountID, "ACC-32"},
        {kUserBillingID, "B-43"},
        {kUserBillingPassword, "75319864"}},
       false,
       {},
       false,
       "u-bob8",
       "Pw-5822y",
       "ACC-32",
       "",
       ""},
      {"user window, then billing ID fixed: the typed user and password are left out",
       3,
       2,
       false,
       {{kUserID, "u-dan4"},
        {kUserPassword, "Pw-6933w"},
        {kUserAccountID, "ACC-33"},
        {kUserBillingID, "B-77"},
        {kUserBillingPassword, "24680135"}},
       false,
       {},
       false,
       "UnknownUser",
       "",
       "",
       "B-77",
       "24680135"},
      {"input window by user, OK",
       3,
       0,
       true,
       {},
       false,
       {{kInputUserID, "u-carol9"}, {kInputPassword, "In-6933z"}, {kInputAccountID, "ACC-58"}},
       false,
       "u-carol9",
       "In-6933z",
       "ACC-58",
       "",
       ""},
      {"input window by billing ID, OK",
       3,
       0,
       true,
       {},
       true,
       {{kInputBillingID, "B-in5"}, {kInputBillingPassword, "97531086"}},
       false,
       "UnknownUser",
       "",
       "",
       "B-in5",
       "97531086"},
      {"input window, Cancel",
       3,
       0,
       true,
       {},
       false,
       {{kInputUserID, "u-never"}, {kInputPassword, "Nv-1357q"}},
       true,
       "",
       "",
       "",
       "",
       ""},
  };
  const auto passwords = TypedPasswords(cases);
  const std::string privateKey = ReadFile(VQ_PRINTER_PRIVATE_KEY);
  ASSERT_FALSE(privateKey.empty());
  const auto& seeds = secblobenc::BuiltinStorageSeeds();

  // The host identity the panel must record with every job.
  const std::string computer = vq::identity::ComputerName();
  std::array<char, HOST_NAME_MAX + 1> host{};
  ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
  const std::string address = CompactAddress(vq::identity::PrimaryAddress());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_ = {};
    auto dialog = OpenDialog(kQueue);
    ASSERT_TRUE(dialog->session()) << messages_.Last();
    std::vector<std::string> panelAlerts;
    dialog->toolkit().setAlertObserver([&](const vq::ui::Alert& a) {
      panelAlerts.push_back(a.message + " " + a.informativeText);
    });
    ASSERT_EQ(SetJBAInfoList(dialog.get(), c.infoList), "");
    ASSERT_EQ(FillJBAUserWindow(dialog.get(), c.perJob, c.user), "");
    if (c.printInfoList) {
      ASSERT_EQ(SetJBAInfoList(dialog.get(), c.printInfoList), "");
    }

    const int jobsBefore = harness_->cupsd().JobCount(kQueue);
    auto print = [&] { QTest::mouseClick(dialog->printButton(), Qt::LeftButton); };
    if (c.perJob) {
      EXPECT_EQ(WithModal(print,
                          [&](QWidget* window) {
                            return AnswerJBAInputWindow(window, {c.byBillingID, c.input, c.cancel});
                          }),
                "")
          << "the input window; " << (panelAlerts.empty() ? "" : panelAlerts.back());
    } else {
      print();
    }

    if (c.cancel) {
      // Refused: the dialog stays open, the scheduler has no new job, the printer gets nothing.
      EXPECT_EQ(dialog->lastJobId(), 0);
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(harness_->cupsd().JobCount(kQueue), jobsBefore);
      EXPECT_FALSE(harness_->listener().Next(2).has_value());
      continue;
    }
    const int job = dialog->lastJobId();
    ASSERT_GT(job, 0) << messages_.Last();
    const auto stream = Received(job, "jba-job", {"--key", VQ_PRINTER_PRIVATE_KEY});
    ASSERT_TRUE(stream.has_value());
    const auto result = jobstream::Inspect(*stream, privateKey);
    ASSERT_TRUE(result.ok) << result.defect;
    const auto& report = result.report;

    EXPECT_EQ(report.Attr("JOAU"), c.owner);
    EXPECT_EQ(report.UText("UJAU"), c.owner);
    EXPECT_EQ(report.Attr("DAID"), c.account);
    // Passwords are key-transport blobs that open to exactly what was typed.
    if (c.ownerPassword.empty()) {
      EXPECT_EQ(report.Attr("JOEP"), "");
    } else {
      ASSERT_TRUE(report.secrets.count("JOEP"));
      EXPECT_EQ(report.secrets.at("JOEP"), c.ownerPassword);
    }
    if (c.billing.empty()) {
      EXPECT_FALSE(report.Has("ACID"));
      EXPECT_FALSE(report.Has("UACI"));
      EXPECT_FALSE(report.Has("ACEP"));
    } else {
      EXPECT_EQ(report.Attr("ACID"), c.billing);
      EXPECT_EQ(report.UText("UACI"), c.billing);
      ASSERT_TRUE(report.secrets.count("ACEP"));
      EXPECT_EQ(report.secrets.at("ACEP"), c.billingPassword);
    }
    // No password in the clear anywhere in what the printer got.
    for (const auto& password : passwords)
      EXPECT_EQ(stream->find(password), std::string::npos) << password;

    // The owner's view: the dialog sent the passwords in their storage form (never the typed
    // text), which the filter re-encrypted rather than passing on.
    const auto attributes = JobAttributes(job);
    std::vector<std::string> sent;
    for (const auto& key : vq::dialog::CredentialKeys()) {
      auto it = attributes.find(key);
      if (it == attributes.end() || it->second.empty()) continue;
      EXPECT_EQ(stream->find(it->second), std::string::npos) << key;
      if (auto opened = secblobenc::StorageDecryptText(it->second, seeds)) sent.push_back(*opened);
    }
    for (const auto& typed : {c.ownerPassword, c.billingPassword})
      if (!typed.empty()) {
        EXPECT_NE(std::find(sent.begin(), sent.end(), typed), sent.end()) << typed;
      }
    for (const auto& [name, value] : attributes)
      for (const auto& password : passwords)
        EXPECT_EQ(value.find(password), std::string::npos) << name;

    // Another user reads neither the passwords nor anything that opens to one.
    for (const auto& [name, value] : JobAttributes(job, "mallory")) {
      for (const auto& password : passwords) {
        EXPECT_EQ(value.find(password), std::string::npos) << name;
        if (LooksLikeBase64(value)) {
          EXPECT_NE(secblobenc::StorageDecryptText(value, seeds).value_or(""), password) << name;
        }
      }
    }

    // The host identity: the computer name goes to the printer, host name and address stay in
    // the job's settings, the address written even when empty so no earlier value survives.
    const std::string computerKey = Value(attributes, "JBAMacHostNameStringTicket");
    EXPECT_FALSE(computerKey.empty());
    EXPECT_EQ(report.Attr("CNAM"), computerKey);
    EXPECT_EQ(report.UText("UCNA"), computerKey);
    if (PrintableAscii(computer, 32) && computer.find_first_not_of(' ') != std::string::npos) {
      EXPECT_EQ(computerKey, computer);
    }
    if (PrintableAscii(host.data(), 64)) {
      EXPECT_EQ(Value(attributes, "JBAHostNameStringTicket"), host.data());
    }
    EXPECT_EQ(Value(attributes, "JBAIPAddressStringTicket"), address);
  }
}

}  // namespace
