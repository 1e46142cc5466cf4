// Each print type through velmora-print with AccountPlugin loaded: the Print Type panel and its
// setup windows driven as a user does on Qt's offscreen platform, the job printed to a private
// cupsd on loopback whose queue has the sample account PPD, JobFilter run by the scheduler and an
// AppSocket listener in place of the printer. jobstream-inspect reads what the printer got.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <cups/cups.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../pdf/pdf_fixtures.h"
#include "cups_server.h"
#include "inspect.h"
#include "plugin_folder.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/job_options.h"
#include "vq/dialog/print_dialog.h"

namespace {

constexpr const char* kQueue = "vqaccount";
constexpr const char* kOpsQueue = "vqaccountops";  // the same printer as an OPS device
constexpr const char* kOwner = "alice";
constexpr const char* kTitle = "account-doc.pdf";
constexpr const char* kTicketPrefix = "com.velmora.rk.jt.printsettings.pdf.ww.";
const std::string kDescription = "PwgPrintJobTicket/JobDescription/";
const std::string kProcessing = "PwgPrintJobTicket/JobProcessing/";

// The widgets' tags in the panel's and the setup windows' layouts.
constexpr int kPrintTypeListTag = 101;
constexpr int kSampleUserTag = 1012, kSampleDocListTag = 1014, kSampleDocNameTag = 1015;
constexpr int kSecureUserTag = 1022, kSecurePasscodeTag = 1026;
constexpr int kDelayClockTag = 1031;
constexpr int kMailboxNumberTag = 1041, kMailboxPasscodeTag = 1042;
constexpr int OKTag(int window) { return 3003 + 10 * window; }
constexpr int CancelTag(int window) { return 3004 + 10 * window; }

template <class T>
T* ByTag(QWidget* root, int tag) {
  for (auto* widget : root->findChildren<T*>())
    if (widget->property("vqTag").toInt() == tag) return widget;
  return nullptr;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample PPD as an OPS device: its passcodes leave the dialog encrypted.
std::string OpsPPD() {
  std::string ppd = ReadAll(VQ_ACCOUNT_PPD);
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

struct Field {
  int tag;
  QString text;
};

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

class AccountPrint : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "account_cups_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    listener_ = new e2e::SocketListener();
    server_ = new e2e::CupsServer();
    // As the dialog's README tells administrators: the passcodes are the job owner's alone.
    server_->SetPolicyLines("  JobPrivateAccess default\n  " + vq::dialog::JobPrivateValuesLine() +
                            "\n");
    started_ = listener_->port() > 0 && server_->Start(JOBFILTER_PATH, listener_->port(), why_);
    if (!started_) return;
    // HOME first: libcups reads it once. Remembered panel values land there too.
    const std::string home = server_->root() + "/home";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("CUPS_SERVER", server_->server().c_str(), 1);
    cupsSetServer(server_->server().c_str());
    cupsSetUser(kOwner);
    const std::string opsPPD = server_->root() + "/velmora-account-ops.ppd";
    std::ofstream(opsPPD) << OpsPPD();
    const std::string uri = "socket://127.0.0.1:" + std::to_string(listener_->port());
    for (auto [queue, ppd] :
         {std::pair<std::string, std::string>{kQueue, VQ_ACCOUNT_PPD}, {kOpsQueue, opsPPD}}) {
      std::string out;
      if (server_->Client({"lpadmin", "-p", queue, "-E", "-v", uri, "-P", ppd, "-o",
                           "printer-error-policy=abort-job"},
                          &out) != 0) {
        started_ = false;
        why_ = "lpadmin failed: " + out;
      }
    }
  }

  static void TearDownTestSuite() {
    delete server_;
    delete listener_;
  }

  void SetUp() override {
    if (!started_) GTEST_SKIP() << "no private cupsd: " << why_;
    plugins_.Add(VQ_ACCOUNT_PLUGIN, "AccountPlugin.so");
    pdf_ = server_->root() + "/" + kTitle;
    vqtest::WritePdf(pdf_, vqtest::Pages(1));
    ::chmod(pdf_.c_str(), 0644);
  }

  std::unique_ptr<vq::dialog::PrintDialog> OpenDialog(const char* queue) {
    vq::dialog::DialogSetup setup;
    setup.destinations = vq::dialog::ListDestinations();
    setup.initialDestination = queue;
    setup.documents = {pdf_};
    setup.title = kTitle;
    auto scan = vq::dialog::LoadPlugins({plugins_.path()});
    for (auto& m : scan.messages) log_.push_back(m);
    auto dialog = std::make_unique<vq::dialog::PrintDialog>(
        setup, std::move(scan.plugins), [this](const std::string& m) { log_.push_back(m); });
    dialog->setAlertPresenter([this](QMessageBox::Icon, const QString& text, const QString& more) {
      alerts_.push_back((text + " " + more).toStdString());
    });
    dialog->toolkit().setAutoDismissAlerts(true);
    dialog->show();
    return dialog;
  }

  // The Print Type tab, made current as the user clicks it.
  static QWidget* PrintTypeTab(vq::dialog::PrintDialog& dialog) {
    for (int i = 0; i < dialog.tabs()->count(); ++i)
      if (dialog.tabs()->tabText(i) == "Print Type") {
        dialog.tabs()->setCurrentIndex(i);
        return dialog.tabs()->widget(i);
      }
    return nullptr;
  }

  // Picks the case's print type and fills its setup window, which runs modally meanwhile.
  // A refused OK leaves the window open: it is cancelled then, so the case fails and goes on.
  static void Choose(QWidget* tab, const PrintTypeCase& c) {
    auto* list = ByTag<QComboBox>(tab, kPrintTypeListTag);
    ASSERT_TRUE(list);
    const int index = list->findText(c.item);
    ASSERT_GE(index, 0) << c.item;
    bool filled = c.window == 0;
    if (c.window)
      QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) return;
        bool found = true;  // a widget missing from the layout fails the case
        if (c.documentList) {
          auto* documentList = ByTag<QComboBox>(window, c.documentList);
          found = documentList != nullptr;
          if (documentList) {
            documentList->setCurrentIndex(1);
            emit documentList->activated(1);
          }
        }
        for (const auto& f : c.fields) {
          auto* edit = ByTag<QLineEdit>(window, f.tag);
          found = found && edit;
          if (edit) edit->setText(f.text);
        }
        if (c.start) {
          auto* clock = ByTag<QTimeEdit>(window, kDelayClockTag);
          found = found && clock;
          if (clock) clock->setTime(*c.start);
        }
        auto* ok = ByTag<QPushButton>(window, OKTag(c.window));
        if (ok) ok->click();
        filled = found && ok && !window->isVisible();
        if (!filled)
          if (auto* cancel = ByTag<QPushButton>(window, CancelTag(c.window))) cancel->click();
      });
    list->setCurrentIndex(index);
    emit list->activated(index);
    QCoreApplication::processEvents();  // the timer, had no window opened
    EXPECT_TRUE(filled) << "the setup window lacks a field or refused OK";
    EXPECT_EQ(list->currentText(), c.item);
  }

  static std::map<std::string, std::string> JobAttributes(int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, kOwner);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "all");
    std::map<std::string, std::string> attributes;
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
      char value[2048] = "";
      ippAttributeString(a, value, sizeof value);
      if (ippGetName(a)) attributes[ippGetName(a)] = value;
    }
    ippDelete(response);
    return attributes;
  }

  static bool WaitForJob(int job, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      const auto attributes = JobAttributes(job);
      if (auto state = attributes.find("job-state"); state != attributes.end()) {
        if (state->second == "completed") return true;
        if (state->second == "aborted" || state->second == "canceled" || state->second == "stopped")
          return false;
      }
      ::usleep(100000);
    }
    return false;
  }

  dialogtest::PluginFolder plugins_;
  std::string pdf_;
  std::vector<std::string> log_, alerts_;
  static inline e2e::SocketListener* listener_ = nullptr;
  static inline e2e::CupsServer* server_ = nullptr;
  static inline bool started_ = false;
  static inline std::string why_;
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
    alerts_.clear();
    auto dialog = OpenDialog(c.queue);
    ASSERT_TRUE(dialog->session()) << (log_.empty() ? "" : log_.back());
    QWidget* tab = PrintTypeTab(*dialog);
    ASSERT_TRUE(tab) << "no Print Type tab";
    Choose(tab, c);

    const std::time_t before = std::time(nullptr);
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    const int job = dialog->lastJobId();
    ASSERT_GT(job, 0) << (alerts_.empty() ? "" : alerts_.back());
    ASSERT_TRUE(WaitForJob(job, 60)) << server_->Log();
    const auto stream = listener_->Next(30);
    ASSERT_TRUE(stream.has_value()) << "nothing reached the printer";

    const std::string streamPath = server_->root() + "/account-job.bin";
    std::ofstream(streamPath, std::ios::binary) << *stream;
    std::string verdict;
    EXPECT_EQ(server_->Client({JOBSTREAM_INSPECT_PATH, streamPath}, &verdict), 0) << verdict;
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

}  // namespace
