/*
 * Exercises the preference store against real files and checks what ends up on disk. A test starts
 * from an empty scratch folder with one path for the user's file and one for the shared file,
 * records changes with SetValue or Set, and commits them with Synchronize, which merges them into
 * whatever the file already holds. Results are checked through store objects, through
 * PreferenceFile::ReadFile or as raw bytes, together with file modes. Read errors come from a
 * replaceable read function that ReadFault installs and removes, driven by a countdown shared by
 * the whole process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vq/prefs/prefs.h"
#include "vq/prefs/settings_store.h"

namespace {

namespace fs = std::filesystem;
using vq::prefs::Domain;
using vq::prefs::LegacyPreferences;
using vq::prefs::Locations;
using vq::prefs::PreferenceFile;

// Reads byte for byte, without going through the store's parser or its replaceable read function.
// A file that cannot be opened gives an empty string, just as an empty file does.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A disk that fails part way: the first reads get 16 bytes each, every later one EIO.
int readsBeforeFault = 0;
// The countdown is tested before it drops: from 2, two calls read up to 16 bytes each, the third
// finds 0 and fails. It then stays below zero, so later calls fail too until a new ReadFault
// resets it.
ssize_t FailingRead(int fd, void* buffer, size_t count) {
  if (readsBeforeFault-- > 0) return ::read(fd, buffer, std::min<size_t>(count, 16));
  errno = EIO;
  return -1;
}
// Keeps the failing read installed for one scope and puts the previous function back even when an
// assertion leaves the scope early. The countdown is global and is not restored, so two of these
// must not overlap.
class ReadFault {
 public:
  explicit ReadFault(int goodReads) {
    readsBeforeFault = goodReads;
    previous_ = vq::prefs::SetReadFunctionForTesting(FailingRead);
  }
  ~ReadFault() { vq::prefs::SetReadFunctionForTesting(previous_); }

 private:
  vq::prefs::ReadFunction previous_;
};

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the name has to be a writable array and not a pointer
    // to a literal.
    char name[] = "/tmp/vq-prefs-XXXXXX";
    ASSERT_TRUE(mkdtemp(name));
    dir_ = name;
    // The user's file comes first, the shared one second. Neither parent folder exists yet: the
    // store must create it on the first save, and a test that writes a file directly has to create
    // the folder itself.
    locations_ = {dir_ + "/user/prefs", dir_ + "/system/prefs"};
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
  Locations locations_;
};

TEST_F(PrefsTest, ValuesSurviveReopeningWithAnyText) {
  // Holds the characters that could break a line-based key=value format: the separator, the escape
  // character, both line endings and a trailing separator. The key used below contains a separator
  // as well.
  const std::string tricky = "a=b\\c\nline two\r=";
  {
    LegacyPreferences prefs(locations_, [] { return false; });
    prefs.SetValue("Queue1key=odd", tricky, Domain::CurrentUser);
    prefs.SetValue("plain", "x", Domain::CurrentUser);
    ASSERT_TRUE(prefs.Synchronize(Domain::CurrentUser)) << prefs.lastError();
  }
  // A second object has none of the first one's memory, so the value can only come from the file.
  LegacyPreferences again(locations_, [] { return false; });
  EXPECT_EQ(again.CopyValue("Queue1key=odd", Domain::CurrentUser), tricky);
  // Setting nullopt removes the key; the removal is a pending change like any other and needs a
  // Synchronize to reach the file.
  again.SetValue("plain", std::nullopt, Domain::CurrentUser);
  ASSERT_TRUE(again.Synchronize(Domain::CurrentUser));
  EXPECT_FALSE(again.CopyValue("plain", Domain::CurrentUser));

  struct stat st {};
  ASSERT_EQ(stat(locations_.userFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PrefsTest, AnyUserDomainNeedsAnAdministrator) {
  // The callback tells the store whether the caller is an administrator. Without that right
  // SetValue is still accepted, and it is Synchronize that refuses.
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
  // Group members may write the shared file. Under the common umask of 022 a plain create with
  // 0664 would give 0644, so the mode must be applied explicitly.
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_FALSE(user.CopyValue("k", Domain::CurrentUser));
}

TEST_F(PrefsTest, DamagedLinesLoseOnlyThemselves) {
  fs::create_directories(dir_ + "/user");
  // One line has no separator and one has an escape the format does not know; the readable lines
  // around them must still load. The temporary stream closes at the end of this statement, so the
  // text is on disk before the store reads it.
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
        // A new object each round has just one pending key, so every key written earlier, by
        // either process, survives only if Synchronize rereads the file and merges under a lock.
        PreferenceFile file(locations_.userFile, 0600);
        file.Set("w" + std::to_string(w) + "-" + std::to_string(i), std::to_string(i));
        std::string error;
        // Synchronize stands on the left so that it still runs after an earlier round has failed.
        ok = file.Synchronize(error) && ok;
      }
      // _exit leaves the child without running the fixture's cleanup or the test runner's exit
      // code, which belong to the parent.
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
  // Keys are unique by writer and round, so 2 writers times 60 rounds must leave 120 entries; a
  // smaller number means one save overwrote another.
  EXPECT_EQ(values->size(), static_cast<std::size_t>(kWriters * kRounds));
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_ + "/user")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);  // the file and its lock
}

TEST_F(PrefsTest, AReadFailingPartWayNeverShrinksTheFile) {
  PreferenceFile file(locations_.userFile, 0600);
  for (int i = 0; i < 20; ++i) file.Set("key" + std::to_string(i), "value " + std::to_string(i));
  std::string error;
  ASSERT_TRUE(file.Synchronize(error)) << error;
  const std::string before = Slurp(locations_.userFile);
  {
    // ReadFile uses up both good reads and fails on the third. The Synchronize below therefore
    // meets the error on its very first read.
    ReadFault fault(2);  // 32 bytes of the file, then an I/O error
    EXPECT_FALSE(PreferenceFile::ReadFile(locations_.userFile, error));
    EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
    file.Set("new", "n");
    error.clear();
    EXPECT_FALSE(file.Synchronize(error));
    EXPECT_NE(error.find(locations_.userFile), std::string::npos) << error;
    // The failed save must not drop the change, because the retry after this scope writes it
    // without another Set.
    EXPECT_TRUE(file.HasPendingChanges());
  }
  EXPECT_EQ(Slurp(locations_.userFile), before);
  // Once the file reads again, the kept change is written beside everything else.
  ASSERT_TRUE(file.Synchronize(error)) << error;
  auto values = PreferenceFile::ReadFile(locations_.userFile, error);
  ASSERT_TRUE(values) << error;
  // The 20 original keys plus the one kept from the failed save.
  EXPECT_EQ(values->size(), 21u);
  EXPECT_EQ(values->at("key19"), "value 19");
}

// Reading `path` is an error that names it, and a save keeps its change pending rather than
// writing a file made of what could be read.
void ExpectUnreadableKeepsChanges(const std::string& path) {
  std::string error;
  EXPECT_FALSE(PreferenceFile::ReadFile(path, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  // A fresh object, so the pending change seen at the end can only be the one set here.
  PreferenceFile file(path, 0600);
  file.Set("k", "v");
  EXPECT_FALSE(file.Synchronize(error));
  EXPECT_TRUE(file.HasPendingChanges());
}

TEST_F(PrefsTest, WhatIsNotARegularFileIsAnErrorNotAnEmptyFile) {
  fs::create_directories(locations_.userFile);  // a folder where the file should be
  ExpectUnreadableKeepsChanges(locations_.userFile);
  // The failed save must not have replaced the folder with a file.
  EXPECT_TRUE(fs::is_directory(locations_.userFile));

  // A FIFO is refused at once, not waited on; the alarm ends a child that would wait.
  fs::create_directories(dir_ + "/system");
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // The attempt runs in a child so that a hang cannot stop the whole test run.
  ASSERT_EQ(mkfifo(locations_.anyUserFile.c_str(), 0600), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // SIGALRM kills a child that is still waiting after 5 seconds; WIFEXITED is then false and the
    // parent reports a failure.
    alarm(5);
    std::string childError;
    // The result is turned round: a successful read exits with 1, the expected refusal with 0.
    _exit(PreferenceFile::ReadFile(locations_.anyUserFile, childError) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PrefsTest, OnlyAFileThatDoesNotExistCountsAsEmpty) {
  std::string error;
  // Missing parent folders count as a missing file too, not as an error.
  auto none = PreferenceFile::ReadFile(dir_ + "/no/such/prefs", error);
  ASSERT_TRUE(none) << error;
  EXPECT_TRUE(none->empty());

  // A file that exists but cannot be opened (root cannot open a link to itself either).
  fs::create_directories(dir_ + "/user");
  // The relative target is resolved inside the user folder, so the link points at itself and
  // opening it fails for a reason other than absence.
  fs::create_symlink("prefs", locations_.userFile);
  ExpectUnreadableKeepsChanges(locations_.userFile);
  EXPECT_TRUE(fs::is_symlink(locations_.userFile));
}

TEST_F(PrefsTest, CommentsAndDamagedLinesSurviveAWriteInTheirPlace) {
  fs::create_directories(dir_ + "/user");
  std::ofstream(locations_.userFile) << "# velmora pdfdriver preferences: key=value, escaped\n"
                                        "# a note\nbroken line\ngood=1\nbad\\q=2\n\n"
                                        "also=ok\n#old=comment\n";
  PreferenceFile file(locations_.userFile, 0600);
  // A changed key keeps its line, a removed one loses its line, and new keys go to the end in the
  // order they were saved.
  file.Set("good", "2");
  file.Set("also", std::nullopt);
  file.Set("new", "n");
  std::string error;
  ASSERT_TRUE(file.Synchronize(error)) << error;
  file.Set("later", "l");
  ASSERT_TRUE(file.Synchronize(error)) << error;  // the header stays single
  EXPECT_EQ(Slurp(locations_.userFile),
            "# velmora pdfdriver preferences: key=value, escaped\n"
            "# a note\nbroken line\ngood=2\nbad\\q=2\n\n#old=comment\nnew=n\nlater=l\n");
}

TEST_F(PrefsTest, KeysBeginningWithAHashSurviveARoundTrip) {
  fs::create_directories(dir_ + "/user");
  std::ofstream(locations_.userFile) << "#tag=an old comment\n";
  {
    LegacyPreferences prefs(locations_, [] { return false; });
    EXPECT_FALSE(prefs.CopyValue("#tag", Domain::CurrentUser));  // still a comment
    prefs.SetValue("#tag", "v", Domain::CurrentUser);
    prefs.SetValue("#", "=#", Domain::CurrentUser);
    ASSERT_TRUE(prefs.Synchronize(Domain::CurrentUser)) << prefs.lastError();
  }
  LegacyPreferences again(locations_, [] { return false; });
  EXPECT_EQ(again.CopyValue("#tag", Domain::CurrentUser), "v");
  EXPECT_EQ(again.CopyValue("#", Domain::CurrentUser), "=#");
  const std::string text = Slurp(locations_.userFile);
  // The leading newline in the search means the old comment, once the first line, now has the
  // store's header above it.
  EXPECT_NE(text.find("\n#tag=an old comment\n"), std::string::npos) << text;
  // A key starting with a hash is written with a backslash before it, which keeps it apart from
  // the comment of the same text.
  EXPECT_NE(text.find("\n\\#tag=v\n"), std::string::npos) << text;
}

TEST_F(PrefsTest, FoldersTheStoreCreatesGetDeliberateModes) {
  // A fixed mask makes the expected modes independent of the caller's. The checks before it is
  // restored are EXPECT, since an ASSERT would return with the mask still changed.
  const mode_t oldMask = umask(022);
  // Root may give any group, another user only one of their own.
  const gid_t adminGroup = geteuid() == 0 ? 4242 : getegid();
  LegacyPreferences prefs(
      locations_, [] { return true; }, adminGroup);
  prefs.SetValue("k", "v", Domain::AnyUser);
  prefs.SetValue("k", "v", Domain::CurrentUser);
  EXPECT_TRUE(prefs.Synchronize(Domain::AnyUser)) << prefs.lastError();
  EXPECT_TRUE(prefs.Synchronize(Domain::CurrentUser)) << prefs.lastError();
  umask(oldMask);
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/system").c_str(), &st), 0);
  // The leading 2 is the setgid bit, through which files created in the folder take its group. The
  // mask 07777 keeps that bit in the comparison, where 0777 would hide it.
  EXPECT_EQ(st.st_mode & 07777, 02775u);
  EXPECT_EQ(st.st_gid, adminGroup);
  ASSERT_EQ(stat((dir_ + "/user").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // A folder that exists is left as it is.
  fs::create_directories(dir_ + "/other");
  // chmod ignores the umask, and 0750 differs from both modes the store gives its own folders, so
  // any change would show.
  ASSERT_EQ(chmod((dir_ + "/other").c_str(), 0750), 0);
  PreferenceFile file(dir_ + "/other/prefs", 0600);
  file.Set("k", "v");
  std::string error;
  ASSERT_TRUE(file.Synchronize(error)) << error;
  ASSERT_EQ(stat((dir_ + "/other").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

}  // namespace

namespace {

TEST_F(PrefsTest, SettingsBackedStoreKeepsOnlyRememberedValues) {
  vq::prefs::SettingsBackedStore store(locations_.userFile);
  vq::host::PrintSettings dialog;
  // Only a name ending in Reference with something before it is stored, so one of these three
  // values reaches the file.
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
  // The last argument locks the value, so loading must leave it alone.
  next.SetValue("com.velmora.rk.jt.printsettings.pdf.ww.OtherReference", "locked", true);
  PreferenceFile other(locations_.userFile, 0600);
  other.Set("com.velmora.rk.jt.printsettings.pdf.ww.OtherReference", "stored");
  ASSERT_TRUE(other.Synchronize(error));
  // The file now holds two entries; the locked one is skipped and not counted, which leaves 1.
  EXPECT_EQ(store.LoadInto(next), 1);
  EXPECT_EQ(next.GetValue("com.velmora.rk.jt.printsettings.pdf.ww.UserNameReference"), "Ann");
  EXPECT_EQ(next.GetValue("com.velmora.rk.jt.printsettings.pdf.ww.OtherReference"), "locked");
}

}  // namespace
