#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "vq/prefs/prefs.h"
#include "vq/prefs/settings_store.h"

namespace {

namespace fs = std::filesystem;
using vq::prefs::Domain;
using vq::prefs::LegacyPreferences;
using vq::prefs::Locations;
using vq::prefs::PreferenceFile;

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vq-prefs-XXXXXX";
    ASSERT_TRUE(mkdtemp(name));
    dir_ = name;
    locations_ = {dir_ + "/user/prefs", dir_ + "/system/prefs"};
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
  Locations locations_;
};

TEST_F(PrefsTest, ValuesSurviveReopeningWithAnyText) {
  const std::string tricky = "a=b\\c\nline two\r=";
  {
    LegacyPreferences prefs(locations_, [] { return false; });
    prefs.SetValue("Queue1key=odd", tricky, Domain::CurrentUser);
    prefs.SetValue("plain", "x", Domain::CurrentUser);
    ASSERT_TRUE(prefs.Synchronize(Domain::CurrentUser)) << prefs.lastError();
  }
  LegacyPreferences again(locations_, [] { return false; });
  EXPECT_EQ(again.CopyValue("Queue1key=odd", Domain::CurrentUser), tricky);
  again.SetValue("plain", std::nullopt, Domain::CurrentUser);
  ASSERT_TRUE(again.Synchronize(Domain::CurrentUser));
  EXPECT_FALSE(again.CopyValue("plain", Domain::CurrentUser));

  struct stat st {};
  ASSERT_EQ(stat(locations_.userFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PrefsTest, AnyUserDomainNeedsAnAdministrator) {
  LegacyPreferences user(locations_, [] { return false; });
  user.SetValue("k", "v", Domain::AnyUser);
  EXPECT_FALSE(user.Synchronize(Domain::AnyUser));
  EXPECT_FALSE(fs::exists(locations_.anyUserFile));

  LegacyPreferences admin(locations_, [] { return true; });
  admin.SetValue("k", "v", Domain::AnyUser);
  ASSERT_TRUE(admin.Synchronize(Domain::AnyUser)) << admin.lastError();
  EXPECT_EQ(user.CopyValue("k", Domain::AnyUser), "v");  // every user reads it
  struct stat st {};
  ASSERT_EQ(stat(locations_.anyUserFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_FALSE(user.CopyValue("k", Domain::CurrentUser));
}

TEST_F(PrefsTest, DamagedLinesLoseOnlyThemselves) {
  fs::create_directories(dir_ + "/user");
  std::ofstream(locations_.userFile) << "# header\nbroken line\ngood=1\nbad\\q=2\nalso=ok\n";
  LegacyPreferences prefs(locations_, [] { return false; });
  EXPECT_EQ(prefs.CopyValue("good", Domain::CurrentUser), "1");
  EXPECT_EQ(prefs.CopyValue("also", Domain::CurrentUser), "ok");
  prefs.SetValue("new", "n", Domain::CurrentUser);
  ASSERT_TRUE(prefs.Synchronize(Domain::CurrentUser));
  EXPECT_EQ(prefs.CopyValue("good", Domain::CurrentUser), "1");
}

TEST_F(PrefsTest, TwoWritersAtOnceLoseNothing) {
  constexpr int kWriters = 2;
  constexpr int kRounds = 60;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each writer has its own store object, as two dialogs in two processes would.
      bool ok = true;
      for (int i = 0; i < kRounds; ++i) {
        PreferenceFile file(locations_.userFile, 0600);
        file.Set("w" + std::to_string(w) + "-" + std::to_string(i), std::to_string(i));
        std::string error;
        ok = file.Synchronize(error) && ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string error;
  auto values = PreferenceFile::ReadFile(locations_.userFile, error);
  ASSERT_TRUE(values) << error;
  EXPECT_EQ(values->size(), static_cast<std::size_t>(kWriters * kRounds));
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_ + "/user")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);  // the file and its lock
}

}  // namespace

namespace {

TEST_F(PrefsTest, SettingsBackedStoreKeepsOnlyRememberedValues) {
  vq::prefs::SettingsBackedStore store(locations_.userFile);
  vq::host::PrintSettings dialog;
  dialog.SetValue("com.velmora.rk.jt.printsettings.pdf.ww.UserNameReference", "Ann", false);
  dialog.SetValue("com.velmora.rk.jt.printsettings.pdf.ww.UserNameTicket", "Ann", false);
  dialog.SetValue("Reference", "no name before the suffix", false);
  std::string error;
  ASSERT_TRUE(store.SaveFrom(dialog, error)) << error;
  auto saved = PreferenceFile::ReadFile(locations_.userFile, error);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 1u);  // tickets belong to the job, not to the user's file
  struct stat st {};
  ASSERT_EQ(stat(locations_.userFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  vq::host::PrintSettings next;
  next.SetValue("com.velmora.rk.jt.printsettings.pdf.ww.OtherReference", "locked", true);
  PreferenceFile other(locations_.userFile, 0600);
  other.Set("com.velmora.rk.jt.printsettings.pdf.ww.OtherReference", "stored");
  ASSERT_TRUE(other.Synchronize(error));
  EXPECT_EQ(store.LoadInto(next), 1);
  EXPECT_EQ(next.GetValue("com.velmora.rk.jt.printsettings.pdf.ww.UserNameReference"), "Ann");
  EXPECT_EQ(next.GetValue("com.velmora.rk.jt.printsettings.pdf.ww.OtherReference"), "locked");
}

}  // namespace
