// The whole chain on the installed layout: the project installed as `cmake --install` installs
// it into a scratch folder; the driver configured there as an administrator does (the test
// printer's public key); a private cupsd whose filter folder is the installed one, so that the
// installed JobFilter runs with the system's converters; the installed velmora-print run
// offscreen with its installed plug-ins and bundles while a preloaded driver plays the user;
// an AppSocket printer keeping the stream; the installed jobstream-inspect reading it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "../pdf/pdf_fixtures.h"
#include "chain_scenarios.h"
#include "installed_tree.h"
#include "private_cupsd.h"
#include "received_job.h"
#include "vq/dialog/job_options.h"

namespace {
namespace fs = std::filesystem;

const std::string kKeys = VQ_SOURCE_DIR "/tests/fixtures/keys";

// The installed files the chain runs.
struct Installed {
  std::string filter, dialog, inspect, config, features, account, plugins, bundles;
};

// A value of jobstream-inspect's JSON as text: a list joined with ",", a "U" value's text.
std::string Text(const QJsonValue& value) {
  if (value.isArray()) {
    std::string joined;
    for (const auto& item : value.toArray())
      joined += (joined.empty() ? "" : ",") + item.toString().toStdString();
    return joined;
  }
  if (value.isObject()) return value.toObject().value("text").toString().toStdString();
  return value.toString().toStdString();
}

class Chain : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (auto why = vqsupport::PrivateCupsd::Unavailable()) {
      skip_ = *why;
      return;
    }
    char pattern[] = "/tmp/vqchain-XXXXXX";
    scratch_ = ::mkdtemp(pattern);
    ::chmod(scratch_.c_str(), 0755);  // the scheduler's lp user runs the installed filter
    error_ = SetUpChain();
  }

  static std::string SetUpChain() {
    std::string error;
    if (!tree_.Install(VQ_CMAKE_COMMAND, VQ_BINARY_DIR, scratch_ + "/root", error)) return error;
    for (auto [field, name] : {std::pair{&Installed::filter, "JobFilter"},
                               {&Installed::dialog, "velmora-print"},
                               {&Installed::inspect, "jobstream-inspect"},
                               {&Installed::config, "pdfdriver.conf"},
                               {&Installed::features, "velmora-features.ppd"},
                               {&Installed::account, "velmora-account.ppd"},
                               {&Installed::plugins, "FeaturesPlugin.so"},
                               {&Installed::bundles, "Features.bundle"}}) {
      installed_.*field = tree_.Find(name, error);
      if ((installed_.*field).empty()) return error;
    }
    installed_.plugins = fs::path(installed_.plugins).parent_path();
    installed_.bundles = fs::path(installed_.bundles).parent_path();

    // The administrator's part: the printer's public key, and the configuration's other files
    // where this installation has them.
    const fs::path etc = fs::path(installed_.config).parent_path();
    fs::copy_file(kKeys + "/printer-test-public.pem", etc / "printer-public.pem");
    ::chmod((etc / "printer-public.pem").c_str(), 0644);
    for (auto [key, value] : {std::pair{"printer_public_key_file", etc / "printer-public.pem"},
                              {"conversion_tables", etc / "velmora.convs"},
                              {"job_copy_flag_path", etc / "vqjobcopy"}})
      if (!vqsupport::SetConfigValue(installed_.config, key, value))
        return "cannot edit " + installed_.config;

    vqsupport::CupsdOptions options;
    options.serverBin = fs::path(installed_.filter).parent_path().parent_path();
    options.driverConfig = installed_.config;
    options.policyLines =
        "  JobPrivateAccess default\n  " + vq::dialog::JobPrivateValuesLine() + "\n";
    listener_ = new vqsupport::SocketListener();
    cupsd_ = new vqsupport::PrivateCupsd();
    if (!cupsd_->Start(options, error) ||
        !cupsd_->AddQueue(chain::kFeaturesQueue, installed_.features, listener_->uri(), error) ||
        !cupsd_->AddQueue(chain::kAccountQueue, installed_.account, listener_->uri(), error))
      return error;
    pdf_ = scratch_ + "/chain.pdf";
    vqtest::WritePdf(pdf_, vqtest::Pages(2));
    ::chmod(pdf_.c_str(), 0644);
    return "";
  }

  static void TearDownTestSuite() {
    delete cupsd_;
    delete listener_;
    if (!scratch_.empty() && !std::getenv("VQ_E2E_KEEP")) {
      std::error_code ec;
      fs::remove_all(scratch_, ec);
    }
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_EQ(error_, "");
  }

  // Runs the installed velmora-print on the scenario's queue with the driver preloaded; the job
  // id it printed, or 0 with what the driver and the program said.
  static int PrintThroughTheDialog(const chain::Scenario& s, std::string& said) {
    const std::string home = scratch_ + "/home-" + s.name;
    fs::create_directories(home);
    const std::string report = scratch_ + "/" + s.name + ".report";
    vqsupport::RunOptions options;
    options.standardOutput = scratch_ + "/" + s.name + ".out";
    options.seconds = 60;
    options.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                           {"LD_PRELOAD", VQ_CHAIN_DRIVER},
                           {"VQ_CHAIN_SCENARIO", s.name},
                           {"VQ_CHAIN_REPORT", report},
                           {"HOME", home},
                           {"LANG", "en_US.UTF-8"},
                           {"CUPS_SERVER", cupsd_->server()},
                           // The installed folders, named because this installation is not under /.
                           {"VELMORA_PDE_PATH", installed_.plugins},
                           {"VELMORA_PDFDRIVER_BUNDLES", installed_.bundles},
                           {"VELMORA_PDFDRIVER_CONF", installed_.config},
                           {"VELMORA_PDFDRIVER_PREFS_DIR", scratch_ + "/root/var/lib/velmora"}};
    const auto run = vqsupport::Run({installed_.dialog, "-P", s.queue, pdf_}, options);
    const std::string out = vqsupport::ReadFile(options.standardOutput);
    said = "status " + std::to_string(run.status) + (run.timedOut ? " (timed out)" : "") +
           "\ndriver:\n" + vqsupport::ReadFile(report) + "velmora-print:\n" + out + run.output;
    std::smatch m;
    if (run.status != 0 ||
        !std::regex_search(out, m, std::regex("request id is " + s.queue + "-([0-9]+)")))
      return 0;
    return std::stoi(m[1].str());
  }

  static inline chain::InstalledTree tree_;
  static inline Installed installed_;
  static inline vqsupport::SocketListener* listener_ = nullptr;
  static inline vqsupport::PrivateCupsd* cupsd_ = nullptr;
  static inline std::string scratch_, pdf_, skip_, error_;
};

TEST_F(Chain, TheProjectInstallsWhereAnInstalledSystemHasIt) {
  const std::string root = tree_.destdir().string();
  EXPECT_TRUE(installed_.filter.ends_with("/lib/cups/filter/JobFilter")) << installed_.filter;
  EXPECT_TRUE(installed_.features.ends_with("/share/ppd/velmora/velmora-features.ppd"));
  EXPECT_TRUE(installed_.account.ends_with("/share/ppd/velmora/velmora-account.ppd"));
  EXPECT_EQ(installed_.config, root + "/etc/velmora/pdfdriver.conf");
  // Where velmora-print looks for plug-ins and bundles when installed.
  EXPECT_EQ(installed_.plugins, root + VQ_PDE_INSTALL_DIR);
  EXPECT_EQ(installed_.bundles, root + VQ_BUNDLE_INSTALL_DIR);
  std::string error;
  EXPECT_NE(tree_.Find("AccountPlugin.so", error), "") << error;
  EXPECT_NE(tree_.Find("Account.bundle", error), "") << error;
  struct stat st {};
  ASSERT_EQ(::stat(installed_.filter.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "cupsd runs only filters nobody else may write";
}

TEST_F(Chain, EveryChoiceInTheDialogReachesThePrinter) {
  for (const auto& s : chain::Scenarios()) {
    SCOPED_TRACE(s.name);
    std::string said;
    const int job = PrintThroughTheDialog(s, said);
    ASSERT_GT(job, 0) << said;
    const auto received = vqsupport::Receive(*cupsd_, *listener_, job, s.name);
    ASSERT_EQ(received.problem, "") << said;

    const auto inspected =
        vqsupport::RunInspect(installed_.inspect, received.streamPath,
                              {"--json", "--key", kKeys + "/printer-test-private.pem"});
    ASSERT_EQ(inspected.status, 0) << inspected.output;
    const auto json = QJsonDocument::fromJson(
        QByteArray::fromStdString(inspected.output.substr(0, inspected.output.find('\n'))));
    ASSERT_TRUE(json.isObject()) << inspected.output;
    const QJsonObject report = json.object();
    EXPECT_TRUE(report.value("ok").toBool());
    const auto ticket = report.value("ticket").toObject();
    for (const auto& [path, want] : s.ticket) {
      const QString key = QString::fromStdString(path);
      if (want.empty()) {
        EXPECT_FALSE(ticket.contains(key)) << path;
      } else {
        EXPECT_EQ(Text(ticket.value(key)), want) << path;
      }
    }
    const auto attributes = report.value("attributes").toObject();
    for (const auto& [code, want] : s.attributes)
      EXPECT_EQ(Text(attributes.value(QString::fromStdString(code))), want) << code;
    const auto trailer = report.value("trailer").toObject();
    for (const auto& [name, want] : s.trailer)
      EXPECT_EQ(Text(trailer.value(QString::fromStdString(name))), want) << name;
    const auto secrets = report.value("secrets").toObject();
    EXPECT_EQ(secrets.size(), static_cast<qsizetype>(s.secrets.size()));
    for (const auto& [code, want] : s.secrets)
      EXPECT_EQ(Text(secrets.value(QString::fromStdString(code))), want) << code;
    // No password in the clear outside the document (whose bytes may hold any digits).
    std::string outsideDocument = *received.stream;
    if (const auto pdf = outsideDocument.find("%PDF-"); pdf != std::string::npos)
      outsideDocument.erase(pdf, report.value("pdf").toObject().value("length").toInteger());
    for (const auto& password : s.passwords)
      EXPECT_EQ(outsideDocument.find(password), std::string::npos) << password;

    // The passwords open with the printer's key alone: not with the built-in one.
    if (!s.secrets.empty()) {
      const auto other =
          vqsupport::RunInspect(installed_.inspect, received.streamPath,
                                {"--json", "--key", kKeys + "/builtin-printer-private.pem"});
      EXPECT_EQ(other.status, 1) << other.output;
      EXPECT_NE(other.output.find("does not open"), std::string::npos) << other.output;
      for (const auto& password : s.passwords)
        EXPECT_EQ(other.output.find(password), std::string::npos) << password;
    }

    // What the stream does not carry is in the job's options as the dialog sent them.
    const auto options = cupsd_->JobAttributes(job, "root");
    for (const auto& [name, want] : s.options) {
      const auto it = options.find(name);
      EXPECT_EQ(it == options.end() ? "<missing>" : it->second, want) << name;
    }
  }
}

}  // namespace
