// Hostile preference folders: a lock planted as a link, a FIFO, a hard link or another user's
// file, and a relative XDG_CONFIG_HOME. The store refuses each with a message, creates nothing
// through a link and writes nothing under the working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "vq/prefs/prefs.h"
#include "vq/userdirs/userdirs.h"

namespace {

namespace fs = std::filesystem;

// A plain number, not a name lookup; chown accepts it even if no account has it.
constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kOtherGroup = 65534;

// A fresh folder for one test, deleted with its contents when the object goes out of scope, so
// each loop pass that declares one starts empty.
class Scratch {
 public:
  Scratch() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vq-hostile-prefs-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    // remove_all deletes links themselves, not what they point to.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each case plants a lock, sets one key and synchronizes. The refusal must name the reason, keep
// the pending change, and leave both the preference file unwritten and the planted target
// untouched.
TEST(HostilePreferenceLock, IsRefusedAndNothingIsCreatedThroughIt) {
  struct Case {
    const char* what;
    std::function<void(const Scratch&)> plant;  // puts the hostile lock in place
    std::string message;
    gid_t group = static_cast<gid_t>(-1);  // the shared folder's group
    bool needsRoot = false;
  };
  const Case cases[] = {
      {"dangling link",
       [](const Scratch& s) {
         // Only the target's folder is made, never the target. An open that followed the link with
         // O_CREAT would therefore succeed and leave created-by-us behind, which the check in the
         // loop looks for.
         fs::create_symlink(s / "elsewhere/created-by-us", s / "prefs.lock");
         fs::create_directory(s / "elsewhere");
       },
       "it is a symbolic link"},
      {"link to a file",
       [](const Scratch& s) {
         std::ofstream(s / "victim") << "keep";
         fs::create_symlink(s / "victim", s / "prefs.lock");
       },
       "it is a symbolic link"},
      {"hard link",
       [](const Scratch& s) {
         // The content lets the loop notice a store that truncates or writes the file through its
         // second name.
         std::ofstream(s / "victim") << "keep";
         fs::create_hard_link(s / "victim", s / "prefs.lock");
       },
       "more than one name"},
      {"FIFO", [](const Scratch& s) { ::mkfifo((s / "prefs.lock").c_str(), 0666); },
       "not a regular file"},
      {"another user's file",
       [](const Scratch& s) {
         std::ofstream(s / "prefs.lock") << "";
         // ASSERT needs a function returning void and leaves only this lambda, so after a failed
         // chown the loop body still runs.
         ASSERT_EQ(::chown((s / "prefs.lock").c_str(), kOtherUser, kOtherGroup), 0);
       },
       "belongs to another user", static_cast<gid_t>(-1), true},
  };
  // For the FIFO, an open for reading or for writing alone would wait for a peer, so a store doing
  // that would hang here instead of failing a check.
  for (const auto& c : cases) {
    if (c.needsRoot && ::getuid() != 0) continue;  // giving a file away needs root
    Scratch s;
    c.plant(s);
    vq::prefs::PreferenceFile file((s / "prefs").string(), 0600, c.group);
    file.Set("key", "value");
    // A read must also return despite the bad lock, and must not invent a value for a key nobody
    // set.
    EXPECT_EQ(file.Get("other"), std::nullopt) << c.what;
    std::string error;
    EXPECT_FALSE(file.Synchronize(error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(file.HasPendingChanges()) << c.what << ": the change is kept";
    EXPECT_FALSE(fs::exists(s / "elsewhere/created-by-us")) << c.what;
    // The refused lock stops the data file as well: nothing is saved without it.
    EXPECT_FALSE(fs::exists(s / "prefs")) << c.what;
    // Only the two cases that plant a victim reach this check.
    if (fs::exists(s / "victim")) {
      EXPECT_EQ(ReadAll(s / "victim"), "keep") << c.what;
    }
  }
}

// Another administrator's lock in the shared folder (its group is the folder's) is a lock.
TEST(HostilePreferenceLock, TheSharedFolderGroupsLockIsUsed) {
  if (::getuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  Scratch s;
  std::ofstream(s / "prefs.lock") << "";
  ASSERT_EQ(::chown((s / "prefs.lock").c_str(), kOtherUser, kOtherGroup), 0);
  // The lock has the same foreign owner as in the refused case above. Here the store is given
  // kOtherGroup, the lock's own group, and accepts it.
  vq::prefs::PreferenceFile file((s / "prefs").string(), 0664, kOtherGroup, 02775);
  file.Set("key", "value");
  std::string error;
  ASSERT_TRUE(file.Synchronize(error)) << error;
  EXPECT_EQ(file.Get("key"), "value");
}

// A link planted in place of the shared file: its target would be read by root's dialog and
// written back into the group's file.
TEST(HostilePreferenceFile, ALinkInTheSharedFolderIsRefused) {
  Scratch s;
  // Written as key=value so that a store which followed the link could show the content as the
  // value of root-only.
  std::ofstream(s / "secret") << "root-only=content\n";
  fs::create_symlink(s / "secret", s / "prefs");
  // The process's own group is used, so no file has to be given away and the test runs without
  // root.
  vq::prefs::PreferenceFile file((s / "prefs").string(), 0664, ::getgid(), 02775);
  EXPECT_EQ(file.Get("root-only"), std::nullopt);
  file.Set("key", "value");
  std::string error;
  EXPECT_FALSE(file.Synchronize(error));
  EXPECT_NE(error.find("it is a symbolic link"), std::string::npos) << error;
  // The link must still be there: saving by renaming a new file over it would have replaced it.
  EXPECT_TRUE(fs::is_symlink(s / "prefs"));
  EXPECT_EQ(ReadAll(s / "secret"), "root-only=content\n");
}

// Environment and working folder belong to the whole process, so the fixture saves both and puts
// them back for later tests. Working inside the scratch folder makes anything written to a
// relative path land where a test can see it.
class UserFolders : public testing::Test {
 protected:
  void SetUp() override {
    // Only variables that are set get saved. TearDown first unsets all three, so one that was
    // unset before ends up unset again.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
    old_ = fs::current_path();
    fs::current_path(scratch_.path());
  }
  void TearDown() override {
    fs::current_path(old_);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  // Destroyed after TearDown, when the working folder has already been moved out of it.
  Scratch scratch_;
  fs::path old_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Unset, empty and relative values all fall back to the folders under HOME; only an absolute value
// is taken as it stands.
TEST_F(UserFolders, ARelativeValueIsIgnored) {
  const std::string home = (scratch_ / "home").string();
  struct Case {
    const char* config;  // nullptr: unset
    const char* data;
    fs::path configHome, dataHome;
  } cases[] = {
      {nullptr, nullptr, home + "/.config", home + "/.local/share"},
      {"", "", home + "/.config", home + "/.local/share"},
      {"conf", "./data", home + "/.config", home + "/.local/share"},
      {"/etc/xdg-test", "/srv/data", "/etc/xdg-test", "/srv/data"},
  };
  ::setenv("HOME", home.c_str(), 1);
  for (const auto& c : cases) {
    c.config ? ::setenv("XDG_CONFIG_HOME", c.config, 1) : ::unsetenv("XDG_CONFIG_HOME");
    c.data ? ::setenv("XDG_DATA_HOME", c.data, 1) : ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(vq::userdirs::ConfigHome(), c.configHome) << (c.config ? c.config : "unset");
    EXPECT_EQ(vq::userdirs::DataHome(), c.dataHome) << (c.data ? c.data : "unset");
  }
  // A relative HOME is no home either: the password database names it.
  ::setenv("HOME", "relative-home", 1);
  // The answer depends on the machine's account entry, so the test accepts an absolute path or
  // none, but not the relative value.
  EXPECT_TRUE(vq::userdirs::Home().empty() || vq::userdirs::Home().is_absolute());
}

TEST_F(UserFolders, PreferencesAreNeverWrittenUnderTheWorkingFolder) {
  ::setenv("HOME", (scratch_ / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "conf", 1);
  // DefaultLocations is called after the variables are set, so it meets the relative value.
  vq::prefs::LegacyPreferences prefs(vq::prefs::DefaultLocations(), [] { return false; });
  prefs.SetValue("key", "value", vq::prefs::Domain::CurrentUser);
  ASSERT_TRUE(prefs.Synchronize(vq::prefs::Domain::CurrentUser));
  // The working folder is the scratch folder, so a relative conf would appear exactly here.
  EXPECT_FALSE(fs::exists(scratch_ / "conf"));
  // The test never creates home, so the store has to make the missing parent folders itself.
  EXPECT_TRUE(fs::exists(scratch_ / "home/.config/velmora/pdfdriver-preferences"));
}

}  // namespace
