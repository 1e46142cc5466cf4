// The Print Type panel and its windows on real Qt widgets under the offscreen platform: every
// setup window's OK and Cancel rules and messages, the passcode notice at print time, and a PNG of
// the panel and each window in <build>/tests/account/account-screens for a look.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <functional>

#include "ClockControl.h"
#include "CompanionWindows.h"
#include "JBAInfoWindow.h"
#include "JBAInputWindow.h"
#include "JBAPDENT.h"
#include "PrintTypeControls.h"
#include "PrintTypeFields.h"
#include "PrintTypeWindows.h"
#include "account_fixture.h"
#include "vq/ui/qt.h"

namespace accounttest {
namespace {

using namespace vqpde;

// PPD text for a printer with 100 mailboxes. The tests join such entries with +, so each one ends
// in a newline to stay on a line of its own.
const std::string kMailBox = "*VQXMailBoxSettings: \"100\"\n";
const std::string kPrintTypeAttr = "*VQXPrintTypeSettings: \"Default00-Default\"\n";

// The button-tag number of the setup window of a print type.
int WindowNumber(int printType) {
  // The window numbers do not follow the print type order: secure print (2) has window 2, while
  // sample print (3) has window 1. Delayed print (4) has 3, and mailbox print (5) takes the
  // default, 4.
  switch (printType) {
    case 2:
      return 2;
    case 3:
      return 1;
    case 4:
      return 3;
    default:
      return 4;
  }
}

// Finds a toolkit widget by tag and returns the Qt widget behind it. The result is null both when
// no widget has the tag and when the Qt widget is of another class, so T must match the class the
// toolkit really creates.
template <class T>
T* Native(vq::ui::Container& root, int tag) {
  vq::ui::Widget* widget = root.findByTag(tag);
  return widget ? qobject_cast<T*>(vq::ui::qt::NativeWidget(*widget)) : nullptr;
}

// Types `text` into a field one character at a time, as a keyboard or input method would.
void TypeChars(QWidget* field, const QString& text) {
  // sendEvent delivers at once, so the field has handled one character before the next arrives.
  // The character travels as the event's text, which is why the key code can stay unknown. The
  // loop steps through UTF-16 units, so a character outside the basic plane would arrive as two
  // events.
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(field, &release);
  }
}

class AccountQtTest : public ::testing::Test {
 protected:
  // QApplication keeps references to argc and argv for its whole life, so both are static. A
  // process may have only one application object, so the tests of the suite share it.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "account_windows_qt_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  // Destroys the application when the suite ends instead of leaving it to static destruction, when
  // other Qt globals may already be gone.
  static void TearDownTestSuite() { app_.reset(); }

  void SetUp() override {
    // Keeps a copy of each alert, so a test can still read the text after the alert has been
    // dismissed.
    toolkit_.setAlertObserver([this](const vq::ui::Alert& alert) { alerts_.push_back(alert); });
    toolkit_.setAutoDismissAlerts(true);
  }

  PrintTypePDENT& Open(const std::string& extra,
                       std::function<void(vq::host::PrintSettings&)> remembered = {}) {
    panel_.reset();
    host_ = std::make_unique<vq::host::TestHost>(toolkit_, env_.WritePPD(extra));
    if (remembered) remembered(*host_->printSettings());
    panel_ = MakePanel(factory_, *host_);
    EXPECT_TRUE(panel_);
    std::string error;
    EXPECT_TRUE(panel_->restoreValuesAndReturnError(error)) << error;
    vq::ui::qt::NativeWidget(View())->show();  // as the dialog shows its tab
    return *panel_;
  }
  // The JBA panel of a printer with `extra` in its PPD, opened as the dialog opens it; null (the
  // test failed) when the factory offers none.
  JBAPDENT* OpenJBA(const std::string& extra) {
    jbaPanels_.clear();
    host_ = std::make_unique<vq::host::TestHost>(toolkit_, env_.WritePPD(extra));
    jbaPanels_ = factory_.PDEPanelsForType(vq::host::kPrintDialogPDEType, *host_);
    auto* jba = jbaPanels_.empty() ? nullptr : dynamic_cast<JBAPDENT*>(jbaPanels_.front().get());
    EXPECT_NE(jba, nullptr);
    std::string error;
    if (jba && !jba->restoreValuesAndReturnError(error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    return jba;
  }
  vq::ui::Container& View() { return *panel_->GetPanelView(); }
  QComboBox* List() { return Native<QComboBox>(View(), 101); }
  vq::ui::Container& Window(int printType) {
    return *panel_->SetupWindowFor(printType)->GetPanelView();
  }
  // Picks a print type as the user does; `inWindow` runs inside the setup window it opens.
  void Choose(int index, std::function<void()> inWindow) {
    QTimer::singleShot(0, [inWindow] { inWindow(); });
    List()->setCurrentIndex(index);
    emit List()->activated(index);
  }
  void Press(vq::ui::Container& root, int tag) { Native<QPushButton>(root, tag)->click(); }
  void Set(vq::ui::Container& root, int tag, const QString& text) {
    Native<QLineEdit>(root, tag)->setText(text);
  }
  std::string LastAlert() const { return alerts_.empty() ? "" : alerts_.back().informativeText; }
  void Save(QWidget* widget, const std::string& name) {
    std::filesystem::create_directories(VQ_ACCOUNT_SCREENS);
    widget->grab().save(QString::fromStdString(std::string(VQ_ACCOUNT_SCREENS) + "/" + name));
  }

  static std::unique_ptr<QApplication> app_;
  AccountEnvironment env_;
  vq::ui::qt::QtToolkit toolkit_;
  PrintAccountPDENTPlugIn factory_;
  std::unique_ptr<vq::host::TestHost> host_;
  std::unique_ptr<PrintTypePDENT> panel_;
  std::vector<std::unique_ptr<vq::host::PrintPanel>> jbaPanels_;
  std::vector<vq::ui::Alert> alerts_;
};

std::unique_ptr<QApplication> AccountQtTest::app_;

TEST_F(AccountQtTest, CancelWithoutAUsableSettingReturnsToNormalPrint) {
  Open(kPrintTypeAttr + kMailBox);
  // Secure, sample and mailbox print. Delayed print, index 3, follows another rule and has its own
  // test.
  for (int index : {1, 2, 4}) {
    SCOPED_TRACE(index);
    Choose(index, [&] {
      const int tag =
          index == 4 ? MBNNumberTag : (index == 1 ? SecureUserNameTag : SampleUserNameTag);
      // The list index becomes a print type by adding one, and WindowNumber turns that into the
      // button number. Index 2, for example, gives print type 3 and the Cancel button of window 1.
      Set(Window(index + 1), tag, "typed");
      Press(Window(index + 1), SetupCancelTag(WindowNumber(index + 1)));
    });
    // Cancel puts the list back to normal print, which has nothing to set up, so the Setup button
    // is disabled too.
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_FALSE(Native<QPushButton>(View(), SetupButtonTag)->isEnabled());
  }
  // What was typed was dropped.
  EXPECT_EQ(panel_->getPrintTypeUserNameDataBlk(), "");
}

TEST_F(AccountQtTest, DelayedPrintKeepsItsTypeOnCancelOnlyAfterOneOK) {
  Open(kPrintTypeAttr);
  // No time has been confirmed yet, so this Cancel falls back to normal print. After the OK below,
  // leaving the window keeps delayed print selected.
  Choose(3, [&] { Press(Window(4), SetupCancelTag(3)); });
  EXPECT_EQ(List()->currentIndex(), 0);

  Choose(3, [&] {
    Native<QTimeEdit>(Window(4), DelayClockTag)->setTime(QTime(21, 45));
    Press(Window(4), SetupOKTag(3));
  });
  EXPECT_EQ(List()->currentIndex(), 3);
  EXPECT_EQ(panel_->getDelayedPrintWndPtr()->clock()->storedTime(), (TimeOfDay{21, 45}));

  // Queued before the click, because the Setup button opens the same modal window and the click
  // does not return until it closes.
  QTimer::singleShot(0, [&] {
    // Escape leaves the window the way Cancel does.
    QTest::keyClick(vq::ui::qt::NativeWidget(*panel_->getDelayedPrintWndPtr()->window()),
                    Qt::Key_Escape);
  });
  Native<QPushButton>(View(), SetupButtonTag)->click();
  EXPECT_EQ(List()->currentIndex(), 3);
  ASSERT_TRUE(panel_->shouldPrint());
  // The ticket starts with a ten-character date that depends on the day of the run, so only the
  // part from the "T" on is compared. The remembered setting holds just "21:45", while ticket and
  // summary add the seconds.
  const std::string ticket = Ticket(*host_->printSettings(), "DelayPrintTicketKey");
  EXPECT_EQ(ticket.substr(10), "T21:45:00");
  EXPECT_EQ(host_->printSettings()->GetValue(kDelayPrintReference), "21:45");
  EXPECT_EQ(panel_->summaryInfo().entries["Start Time"], "21:45:00");
}

TEST_F(AccountQtTest, MailboxNumberIsOneToTheMailboxCount) {
  Open(kPrintTypeAttr + kMailBox);
  // Zero in two spellings, one above the count of 100, an empty field, and digits split by a
  // space.
  for (const char* refused : {"0", "000", "101", "", "1 2"}) {
    SCOPED_TRACE(refused);
    alerts_.clear();
    Choose(4, [&] {
      Set(Window(5), MBNNumberTag, refused);
      Press(Window(5), SetupOKTag(4));
      // A refused OK leaves the window open, so the Cancel that follows is needed to end the modal
      // loop. With no accepted number, that Cancel returns the list to normal print.
      EXPECT_TRUE(panel_->getMailBoxPrintWndPtr()->window()->isRunningModal());
      Press(Window(5), SetupCancelTag(4));
    });
    EXPECT_EQ(LastAlert(), "Enter a mailbox number from 1 to 100 (digits only).");
    EXPECT_EQ(List()->currentIndex(), 0);
  }
  Choose(4, [&] {
    // Leading zeros are allowed as long as the value is in range: "007" is read as 7 and is shown
    // and stored as "7".
    Set(Window(5), MBNNumberTag, "007");
    Set(Window(5), MBNPasswordTag, "123456789012345678901");
    Press(Window(5), SetupOKTag(4));  // the passcode has 21 digits
    Set(Window(5), MBNPasswordTag, "4321");
    Press(Window(5), SetupOKTag(4));
  });
  // The second OK, with passcode "4321", shows no message, so the last alert is still the one for
  // the 21 digits.
  EXPECT_EQ(LastAlert(), "The mailbox passcode can have up to 20 digits. Enter digits only.");
  EXPECT_EQ(List()->currentIndex(), 4);
  EXPECT_EQ(panel_->getMailBoxPrintWndPtr()->mailboxNumber()->ControlText(), "7");
  EXPECT_TRUE(Native<QLineEdit>(Window(5), MBNPasswordTag)->echoMode() == QLineEdit::Password);
  auto summary = panel_->summaryInfo();
  EXPECT_EQ(summary.entries["Mailbox Number"], "7");
  // The same three bytes four times, one group for each digit of "4321": the summary gives away
  // the length of the passcode but not its digits.
  EXPECT_EQ(summary.entries["Mailbox Passcode"],
            "\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5");
}

TEST_F(AccountQtTest, SwitchingToTheAutomaticNameChecksTheEnteredName) {
  Open(kPrintTypeAttr);
  Choose(2, [&] {
    vq::ui::Container& w = Window(3);
    Set(w, SampleUserNameTag, "carol");
    // Index 0 of this list is the automatic name and index 1 an entered name. The name field can
    // be edited only with index 1, so the test switches there first.
    auto* type = Native<QComboBox>(w, SampleDocListTag);
    type->setCurrentIndex(1);
    emit type->activated(1);
    EXPECT_TRUE(Native<QLineEdit>(w, SampleDocNameTag)->isEnabled());
    // Set from code, past the typing formatter: a Western application takes ASCII only.
    Set(w, SampleDocNameTag, QString::fromUtf8("\xE6\x96\x87\xE6\x9B\xB8"));
    type->setCurrentIndex(0);
    emit type->activated(0);
    // Going back to the automatic name checks the entered one first. The name is not accepted, so
    // the list jumps back to index 1 and a message appears.
    EXPECT_EQ(type->currentIndex(), 1);
    // rfind with position 0 matches only at the start of the string, so this tests the beginning
    // of the message and leaves the rest open.
    EXPECT_EQ(LastAlert().rfind("The document name can have up to 64", 0), 0u);
    Set(w, SampleDocNameTag, "Q1 report");
    Press(w, SetupOKTag(1));
  });
  EXPECT_EQ(List()->currentIndex(), 2);
  EXPECT_EQ(panel_->getPrintTypeDocumentNameDataBlk(), "Q1 report");
  // The stored value is the list index plus one, so 2 stands for index 1, the entered name.
  EXPECT_EQ(panel_->getPrintTypeDocumentListDataBlk(), 2);
  // The secure window shows the same shared values.
  Choose(1, [&] {
    EXPECT_EQ(Native<QLineEdit>(Window(2), SecureUserNameTag)->text(), "carol");
    EXPECT_EQ(Native<QComboBox>(Window(2), SecureDocListTag)->currentIndex(), 1);
    Press(Window(2), SetupCancelTag(2));
  });
}

TEST_F(AccountQtTest, UserIdAndDocumentNameLimitsFollowTheProduct) {
  // The language must be set before the panels are opened, as a Western setting would refuse the
  // Japanese text in the cases below. The variable belongs to the whole process, so the end of the
  // test sets an English one for the tests that follow.
  setenv("LANG", "ja_JP.UTF-8", 1);
  // `typed` goes in character by character and `kept` is what the field should still hold. In the
  // last case 14 full-width characters would take 28 units, and the limit of 24 leaves the first
  // 12.
  struct Case {
    const char* product;
    int tag;
    int window;
    QString typed;
    QString kept;
  } cases[] = {
      // Default02: 8 and 12 units; halfwidth katakana count one each.
      {"Default02", SampleUserNameTag, 3, "abcdefghij", "abcdefgh"},
      {"Default02", SampleUserNameTag, 3, QString::fromUtf8("ｱｲｳｴｵｶｷｸｹ"),
       QString::fromUtf8("ｱｲｳｴｵｶｷｸ")},
      {"Default02", SampleDocNameTag, 3, "0123456789abcdef", "0123456789ab"},
      // Other products: 24 units for the user ID; a full-width character counts two.
      {"Default00", SampleUserNameTag, 3, QString::fromUtf8("あいうえおかきくけこさしすせ"),
       QString::fromUtf8("あいうえおかきくけこさし")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    Open(std::string("*VQXPrintTypeSettings: \"") + c.product + "-Default\"\n");
    Choose(2, [&] {
      vq::ui::Container& w = Window(3);
      auto* type = Native<QComboBox>(w, SampleDocListTag);
      type->setCurrentIndex(1);
      // Selects the entered name, without which the document name field takes no input. The user
      // ID cases go through the same step.
      emit type->activated(1);
      auto* field = Native<QLineEdit>(w, c.tag);
      field->setFocus();
      // The limit works on key events, so the text has to be typed. Text put in with Set would
      // bypass it.
      TypeChars(field, c.typed);
      EXPECT_EQ(field->text(), c.kept);
      Press(w, SetupCancelTag(1));
    });
  }
  setenv("LANG", "en_US.UTF-8", 1);
}

// The label, the message and the check name one minimum: a passcode shorter than the label
// says is refused with the message that says the same.
TEST_F(AccountQtTest, PasscodeLabelMessageAndCheckAgreeOnTheMinimum) {
  Open(kPrintTypeAttr + kMinDigitPasscode);
  vq::ui::Container& w = Window(2);
  EXPECT_EQ(Native<QLabel>(w, SecurePasscodeLabelTag)->text(), "Passcode (4 to 12 digits):");
  Choose(1, [&] {
    EXPECT_EQ(Native<QLineEdit>(w, SecurePasscodeTag)->echoMode(), QLineEdit::Password);
    Set(w, SecureUserNameTag, "dave");
    // One value for each way to fail: a letter, 13 digits where 12 are allowed, and 2 digits where
    // 4 are needed. The window stays open after each refusal, so the loop goes on in the same one.
    for (const char* refused : {"12a", "1234567890123", "12"}) {
      Set(w, SecurePasscodeTag, refused);
      Press(w, SetupOKTag(2));
      EXPECT_EQ(LastAlert(), "The passcode must have 4 to 12 digits. Enter digits only.")
          << refused;
    }
    Set(w, SecurePasscodeTag, "1234");
    Press(w, SetupOKTag(2));
  });
  EXPECT_EQ(List()->currentIndex(), 1);
  // One alert for each refused value and none for "1234", which has exactly the minimum length.
  EXPECT_EQ(alerts_.size(), 3u);

  // A "Corvid" printer takes its minimum from VQPTPasswdLimit, and its label says so.
  Open(
      "*VQDeviceModel: \"Corvid\"\n*VQXPrintTypeSettings: \"Corvid00-OPS\"\n"
      "*VQPTPasswdLimitDigits: \"6\"\n");
  // Opening a new panel keeps the recorded alerts, so they are dropped here to keep the three from
  // the first printer out of the checks below.
  alerts_.clear();
  Choose(1, [&] {
    vq::ui::Container& win = Window(2);
    EXPECT_EQ(Native<QLabel>(win, SecurePasscodeLabelTag)->text(), "Passcode (6 to 12 digits):");
    Set(win, SecureUserNameTag, "erin");
    // Five digits would satisfy the first printer's minimum of 4, so a refusal here shows that the
    // 6 from this PPD is in force.
    Set(win, SecurePasscodeTag, "12345");
    Press(win, SetupOKTag(2));
    EXPECT_EQ(LastAlert(), "The passcode must have 6 to 12 digits. Enter digits only.");
    Set(win, SecurePasscodeTag, "123456");
    Press(win, SetupOKTag(2));
  });
  EXPECT_EQ(List()->currentIndex(), 1);
}

TEST_F(AccountQtTest, ShortPasscodeAtPrintTimeAsksWhetherToPrintAsANormalJob) {
  // Remembered settings for a secure job (type 2, list index 1) with a user name but no passcode,
  // so the panel comes up ready to print except for the passcode.
  auto secureWithoutPasscode = [](vq::host::PrintSettings& s) {
    s.SetValue(kPrintTypeReference, "2", false);
    s.SetValue(kUserNameReference, "frank", false);
  };
  // OK: the job prints as a normal job and the list shows normal print.
  Open(kPrintTypeAttr + kMinDigitPasscode, secureWithoutPasscode);
  ASSERT_EQ(List()->currentIndex(), 1);
  auto* notice = panel_->getPassCodeAboutWndPtr()->window();
  // shouldPrint shows the notice modally and returns only after it is answered, so the answer is
  // queued first.
  QTimer::singleShot(0, [&] {
    vq::ui::Container& n = *panel_->getPassCodeAboutWndPtr()->GetPanelView();
    EXPECT_EQ(
        Native<QLabel>(n, PrintTypeAboutWndMessageTag)->text().toStdString(),
        "The passcode is too short for secure print.\nPrint the job as a normal job instead?");
    EXPECT_FALSE(Native<QLabel>(n, PrintTypeAboutWndIconTag)->pixmap().isNull());
    Save(vq::ui::qt::NativeWidget(*notice), "passcode-notice.png");
    Press(n, PrintTypeAboutWndOKBtnTag);
  });
  EXPECT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(List()->currentIndex(), 0);
  // The ticket agrees with the list: type 1 is normal print, although the remembered type was 2.
  EXPECT_EQ(Ticket(*host_->printSettings(), "PrintTypeTicketKey"), "1");

  // Cancel, and Escape: no print, the Setup button has the focus after Cancel.
  for (bool escape : {false, true}) {
    // Each round gets a fresh panel that starts with secure print selected and no passcode.
    Open(kPrintTypeAttr + kMinDigitPasscode, secureWithoutPasscode);
    QTimer::singleShot(0, [&] {
      vq::ui::Container& n = *panel_->getPassCodeAboutWndPtr()->GetPanelView();
      if (escape)
        QTest::keyClick(vq::ui::qt::NativeWidget(*panel_->getPassCodeAboutWndPtr()->window()),
                        Qt::Key_Escape);
      else
        Press(n, PrintTypeAboutWndCancelBtnTag);
    });
    EXPECT_FALSE(panel_->shouldPrint());
    // Refusing the notice stops the job but leaves secure print selected, so the user can add the
    // passcode and print again.
    EXPECT_EQ(List()->currentIndex(), 1);
    if (!escape) {
      EXPECT_TRUE(View().findByTag(SetupButtonTag)->hasFocus());
    }
  }

  // Without the passcode option there is no notice: the message is shown and nothing prints,
  // since the printer would hold a secure job that nobody can release.
  alerts_.clear();
  // This PPD lacks the passcode entry, so the minimum falls to one digit. The empty passcode still
  // fails, this time with a plain message instead of a question.
  Open(kPrintTypeAttr, secureWithoutPasscode);
  EXPECT_FALSE(panel_->shouldPrint());
  EXPECT_EQ(LastAlert(), "The passcode must have 1 to 12 digits. Enter digits only.");
}

TEST_F(AccountQtTest, PanelAndWindowsLookLikeADialog) {
  Open(kPrintTypeAttr + kMailBox + kMinDigitPasscode);
  Save(vq::ui::qt::NativeWidget(View()), "panel.png");
  EXPECT_EQ(List()->itemText(3), "Delayed Print");
  // Both widgets exist but are hidden. isHidden tells whether the widget itself was hidden,
  // whatever the state of its parents, so the check does not depend on the dialog being on screen.
  EXPECT_TRUE(Native<QPushButton>(View(), PrintTypeHelpButtonTag)->isHidden());
  EXPECT_TRUE(Native<QLabel>(View(), VersionStringTag)->isHidden());
  EXPECT_EQ(Native<QLabel>(View(), VersionStringTag)->text().toStdString(),
            "Ver." VQ_PROJECT_VERSION);
  // Indexed by print type. Types 0 and 1 have no setup window, so the first two entries stay empty
  // and the loop starts at 2.
  const char* names[] = {"", "", "secure.png", "sample.png", "delayed.png", "mailbox.png"};
  // Each window is titled with the print type it sets.
  const char* titles[] = {"", "", "Secure Print", "Sample Print", "Delayed Print", "Mailbox Print"};
  for (int type = 2; type <= 5; ++type) {
    Choose(type - 1, [&, type] {
      vq::ui::Window* win = panel_->SetupWindowFor(type)->window();
      EXPECT_EQ(win->title(), titles[type]);
      Save(vq::ui::qt::NativeWidget(*win), names[type]);
      // Closes the window so that Choose can return. As nothing was confirmed, the list goes back
      // to normal print before the next round.
      Press(Window(type), SetupCancelTag(WindowNumber(type)));
    });
  }
}

// The job authentication window at print time on real widgets: Escape refuses the print, OK
// sends what was typed in the masked field, the password only encrypted.
TEST_F(AccountQtTest, InputWindowAtPrintTime) {
  JBAPDENT* jba = OpenJBA("*VQXAccountingSettings: \"Default00-Default\"\n");
  ASSERT_NE(jba, nullptr);
  JBAInfoWindow* info = jba->getjbaInfoWnd();
  info->SetCurrentValueToUI();
  Native<QAbstractButton>(*info->window(), 3000 + kWndJobInputRadio)->click();
  info->SycValueFromUI();
  info->SetValueFromUIToControl();
  ASSERT_TRUE(jba->getbInputWndVisible());
  vq::ui::Container& input = *jba->getjbaInputWnd()->window();
  QWidget* dialog = vq::ui::qt::NativeWidget(input);

  QTimer::singleShot(0, [&] {
    Native<QLineEdit>(input, 4015)->setText("dave");
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(jba->shouldPrint());
  EXPECT_EQ(jba->getJobStatus(), 2002);

  QTimer::singleShot(0, [&] {
    EXPECT_EQ(Native<QLineEdit>(input, 4015)->text(), "");  // nothing kept from the cancel
    EXPECT_TRUE(Native<QLineEdit>(input, 4006)->isHidden());
    EXPECT_EQ(Native<QLineEdit>(input, 4015)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Native<QLineEdit>(input, 4008)->echoMode(), QLineEdit::Password);
    Native<QLineEdit>(input, 4015)->setText("dave");
    Native<QLineEdit>(input, 4008)->setText("pw1234");
    Native<QLineEdit>(input, 4018)->setText("ACC1");
    Save(dialog, "jba-input-window.png");
    Press(input, 4001);
  });
  ASSERT_TRUE(jba->shouldPrint());
  EXPECT_EQ(jba->getJobStatus(), 2001);
  vq::host::PrintSettings& settings = *host_->printSettings();
  EXPECT_EQ(Ticket(settings, "JBAInputUserIDTextEditTicket"), "dave");
  EXPECT_EQ(Ticket(settings, "JBAInputAccountIDTextEditTicket"), "ACC1");
  EXPECT_EQ(secblobenc::StorageDecryptText(Ticket(settings, "JBAInputUserPasswordTextEditTicket"),
                                           TestSeeds()),
            "pw1234");
}

// A user ID of 64 characters cannot be typed: the typing formatter refuses the 64th with a beep.
// Above 32 characters OK asks "Warning69": Cancel keeps the window open, OK closes it and keeps
// the whole user ID.
TEST_F(AccountQtTest, InformationWindowUserIdLimitAndLongUserIdConfirmation) {
  JBAPDENT* jba = OpenJBA("*VQXAccountingSettings: \"Default00-Default\"\n");
  ASSERT_NE(jba, nullptr);
  JBAInfoWindow* info = jba->getjbaInfoWnd();
  vq::ui::Container& w = *info->window();
  QWidget* dialog = vq::ui::qt::NativeWidget(w);
  const QString forty(40, QChar('u'));
  std::vector<int> answers = {1, 0};  // Cancel first, then OK
  toolkit_.setAlertAnswer([&](const vq::ui::Alert&) {
    const int answer = answers.empty() ? 0 : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  });

  QTimer::singleShot(0, [&] {
    auto* source = Native<QComboBox>(w, 3000 + kWndUserIDList);
    source->setCurrentIndex(1);  // a typed user ID
    emit source->activated(1);
    auto* field = Native<QLineEdit>(w, 3000 + kWndUserID);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    field->setFocus();
    const int beeps = toolkit_.beeps();
    TypeChars(field, QString(63, QChar('a')));
    EXPECT_EQ(toolkit_.beeps(), beeps);
    TypeChars(field, "b");
    EXPECT_EQ(field->text(), QString(63, QChar('a')));
    EXPECT_EQ(toolkit_.beeps(), beeps + 1);

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    TypeChars(field, forty);
    EXPECT_EQ(field->text(), forty);
    Press(w, 3000 + kWndOK);
    EXPECT_EQ(LastAlert(),
              "Some printers accept user IDs of up to 32 characters only. Use this "
              "user ID?");
    EXPECT_TRUE(dialog->isVisible());  // Cancel: still open
    Save(dialog, "jba-user-window.png");
    Press(w, 3000 + kWndOK);
  });
  EXPECT_EQ(info->ActivateWindow(), vq::ui::ModalResult::OK);
  EXPECT_TRUE(answers.empty());
  ASSERT_EQ(alerts_.size(), 2u);
  ASSERT_TRUE(jba->shouldPrint());
  EXPECT_EQ(Ticket(*host_->printSettings(), "JBAUserIDTextEditTicket"), forty.toStdString());
}

// The typing limits of the information window's fields per product: one character past the
// limit is refused with a beep.
TEST_F(AccountQtTest, InformationWindowLimitsFollowTheProduct) {
  struct Case {
    const char* name;
    std::string ppd;
    int field;
    int limit;
  } cases[] = {
      {"billing ID, Default00", "*VQXAccountingSettings: \"Default00-Default\"\n", kWndStorageID,
       24},
      {"billing ID, Default01", "*VQXAccountingSettings: \"Default01-Default\"\n", kWndStorageID,
       8},
      {"user ID, Default01", "*VQXAccountingSettings: \"Default01-Default\"\n", kWndUserID, 63},
      {"user ID, Corvid00 in OPS mode",
       "*VQDeviceModel: \"Corvid\"\n*VQXAccountingSettings: \"Corvid00-OPS\"\n", kWndUserID, 32},
      {"domain name", "*VQXAccountingSettings: \"Default00-Default\"\n", kWndDomain, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JBAPDENT* jba = OpenJBA(c.ppd);
    ASSERT_NE(jba, nullptr);
    JBAInfoWindow* info = jba->getjbaInfoWnd();
    vq::ui::Container& w = *info->window();
    QTimer::singleShot(0, [&] {
      auto* source = Native<QComboBox>(w, 3000 + kWndUserIDList);
      source->setCurrentIndex(1);
      emit source->activated(1);
      auto* field = Native<QLineEdit>(w, 3000 + c.field);
      ASSERT_NE(field, nullptr);
      EXPECT_TRUE(field->isVisible());
      EXPECT_TRUE(field->isEnabled());
      field->setFocus();
      const int beeps = toolkit_.beeps();
      TypeChars(field, QString(c.limit + 1, QChar('7')));
      EXPECT_EQ(field->text(), QString(c.limit, QChar('7')));
      EXPECT_EQ(toolkit_.beeps(), beeps + 1);
      Press(w, 3000 + kWndCancel);
    });
    info->ActivateWindow();
  }
}

}  // namespace
}  // namespace accounttest
