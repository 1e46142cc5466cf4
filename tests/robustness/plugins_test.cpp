// Hostile plug-in folders: velmora-print's window on the offscreen platform, with FeaturesPlugin
// and AccountPlugin laid out in folders another user could change, cut short, or built for
// another machine. The dialog neither crashes nor runs their code: each such plug-in is skipped
// with a message naming why, and its tab is missing; trusted ones beside it still load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTabWidget>

#include <elf.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/print_dialog.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

class HostilePlugins : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "robustness_plugins_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
  }

  void SetUp() override {
    // /tmp is writable by all but sticky, which a folder above the plug-in's own may be.
    char pattern[] = "/tmp/vq-hostile-plugins-XXXXXX";
    root_ = ::mkdtemp(pattern);
    ::chmod(root_.c_str(), 0755);
    // The account sample PPD, which asks for the account panels, asking for the Features panel too.
    char ppdPattern[] = "/tmp/vq-hostile-ppd-XXXXXX";
    ppdDir_ = ::mkdtemp(ppdPattern);
    std::ifstream in(VQ_SOURCE_DIR "/samples/velmora-account.ppd", std::ios::binary);
    std::ofstream(ppdDir_ / "both.ppd", std::ios::binary)
        << in.rdbuf() << "*VQXFeaturesSettings: \"Default00\"\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::remove_all(ppdDir_, ec);
  }

  // A folder under the scratch root with `mode` (whatever the umask).
  fs::path Folder(const std::string& name, mode_t mode) const {
    fs::create_directories(root_ / name);
    ::chmod((root_ / name).c_str(), mode);
    return root_ / name;
  }

  static void Copy(const std::string& built, const fs::path& to) {
    fs::copy_file(built, to, fs::copy_options::overwrite_existing);
    ::chmod(to.c_str(), 0755);
  }

  // Both plug-ins in `folder`, as the packages install them.
  static void BothPlugins(const fs::path& folder) {
    Copy(VQ_FEATURES_PLUGIN, folder / "FeaturesPlugin.so");
    Copy(VQ_ACCOUNT_PLUGIN, folder / "AccountPlugin.so");
  }

  struct Shown {
    QStringList tabs;
    std::vector<std::string> messages;
  };

  // The dialog on the sample PPD with the plug-ins found in `folders`, as velmora-print opens it.
  Shown Open(const std::vector<fs::path>& folders) const {
    auto scan = vq::dialog::LoadPlugins(folders);
    Shown shown;
    shown.messages = scan.messages;
    vq::dialog::DialogSetup setup;
    setup.ppdFile = ppdDir_ / "both.ppd";
    vq::dialog::PrintDialog dialog(setup, std::move(scan.plugins),
                                   [&](const std::string& m) { shown.messages.push_back(m); });
    dialog.show();
    for (int i = 0; i < dialog.tabs()->count(); ++i) shown.tabs << dialog.tabs()->tabText(i);
    return shown;
  }

  fs::path root_;
  fs::path ppdDir_;
};

// A copy of `built` at `to` with its ELF header changed by `edit`.
void EditedCopy(const std::string& built, const fs::path& to,
                const std::function<void(std::string&)>& edit) {
  std::ifstream in(built, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  edit(bytes);
  std::ofstream(to, std::ios::binary) << bytes;
  ::chmod(to.c_str(), 0755);
}

TEST_F(HostilePlugins, UntrustedOrBrokenPluginsAreSkippedWithAMessage) {
  const Shown none = Open({});
  const fs::path baselineFolder = Folder("trusted", 0755);
  BothPlugins(baselineFolder);
  const Shown both = Open({baselineFolder});
  ASSERT_TRUE(both.messages.empty()) << both.messages.front();
  // Features has one tab, the account plug-in two (accounting and print type).
  ASSERT_EQ(both.tabs.size(), none.tabs.size() + 3) << both.tabs.join(", ").toStdString();
  fs::remove_all(baselineFolder);

  struct Case {
    const char* what;
    // Lays the case out under the scratch root; answers the folders to search.
    std::function<std::vector<fs::path>()> layout;
    int tabs;             // plug-in tabs shown
    std::string message;  // in the first message; "" for none
    bool needsRoot = false;
  };
  const Case cases[] = {
      {"folder writable by all",
       [&] {
         BothPlugins(Folder("open", 0777));
         return std::vector{root_ / "open"};
       },
       0, "its folder " + (root_ / "open").string() + " is writable by other users"},
      {"sticky folder writable by all",
       [&] {
         BothPlugins(Folder("sticky", 01777));
         return std::vector{root_ / "sticky"};
       },
       0, "is writable by other users"},
      {"folder writable by its group",
       [&] {
         BothPlugins(Folder("group", 0775));
         return std::vector{root_ / "group"};
       },
       0, "is writable by other users"},
      {"folder above writable by all, not sticky",
       [&] {
         Folder("shared", 0777);
         BothPlugins(Folder("shared/pde", 0755));
         return std::vector{root_ / "shared/pde"};
       },
       0, "its folder " + (root_ / "shared").string() + " is writable by other users"},
      {"search folder is a link to an open folder",
       [&] {
         BothPlugins(Folder("open", 0777));
         fs::create_directory_symlink(root_ / "open", root_ / "link");
         return std::vector{root_ / "link"};
       },
       0, "is writable by other users"},
      {"plug-in is a link into an open folder",
       [&] {
         const fs::path trusted = Folder("trusted", 0755);
         Copy(VQ_FEATURES_PLUGIN, Folder("open", 0777) / "FeaturesPlugin.so");
         fs::create_symlink(root_ / "open/FeaturesPlugin.so", trusted / "FeaturesPlugin.so");
         Copy(VQ_ACCOUNT_PLUGIN, trusted / "AccountPlugin.so");
         return std::vector{trusted};
       },
       2, "FeaturesPlugin.so skipped: its folder " + (root_ / "open").string()},
      {"folder of another user",
       [&] {
         const fs::path folder = Folder("theirs", 0755);
         BothPlugins(folder);
         EXPECT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
         return std::vector{folder};
       },
       0, "belongs to another user", true},
      {"plug-in of another user",
       [&] {
         const fs::path folder = Folder("trusted", 0755);
         BothPlugins(folder);
         EXPECT_EQ(::chown((folder / "AccountPlugin.so").c_str(), kOtherUser, kOtherUser), 0);
         return std::vector{folder};
       },
       1, "AccountPlugin.so skipped: belongs to another user", true},
      {"cut-short plug-in beside the good ones",
       [&] {
         const fs::path folder = Folder("trusted", 0755);
         BothPlugins(folder);
         EditedCopy(VQ_FEATURES_PLUGIN, folder / "Cut.so", [](std::string& b) { b.resize(70000); });
         return std::vector{folder};
       },
       3, "Cut.so skipped: is incomplete"},
      {"plug-in for another machine",
       [&] {
         const fs::path folder = Folder("trusted", 0755);
         BothPlugins(folder);
         EditedCopy(VQ_FEATURES_PLUGIN, folder / "Foreign.so", [](std::string& b) {
           const auto machine = offsetof(Elf64_Ehdr, e_machine);
           b[machine] = static_cast<char>(b[machine] ^ 0x40);
         });
         return std::vector{folder};
       },
       3, "Foreign.so skipped: is built for another machine"},
      {"text named like a plug-in",
       [&] {
         const fs::path folder = Folder("trusted", 0755);
         BothPlugins(folder);
         std::ofstream(folder / "Notes.so") << "not a library\n";
         return std::vector{folder};
       },
       3, "Notes.so skipped: is not an ELF shared object"},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && ::getuid() != 0) continue;  // giving a file away needs root
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
    const Shown shown = Open(c.layout());
    EXPECT_EQ(shown.tabs.size(), none.tabs.size() + c.tabs)
        << c.what << ": " << shown.tabs.join(", ").toStdString();
    if (c.message.empty()) continue;
    ASSERT_FALSE(shown.messages.empty()) << c.what;
    EXPECT_NE(shown.messages.front().find(c.message), std::string::npos)
        << c.what << ": " << shown.messages.front();
  }
}

}  // namespace
