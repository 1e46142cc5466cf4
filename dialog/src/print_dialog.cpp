/*
 * Runs the print dialog's window around one session, which stands for the chosen queue or PPD file
 * and is replaced when another destination is chosen. PPD choices live as marks in the session: a
 * combo box the user changes marks its option through the session's host, and the mark observer
 * has refreshMarks bring the boxes and conflict notes back in line. Standard settings live in the
 * widgets, and readStandardFromWidgets copies them into the session before a preview, summary,
 * save or print. Slow work, such as the rows of "Other options" and reading the document, waits
 * until the dialog has been painted.
 */
#include "vq/dialog/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <limits>
#include <set>

#include <QApplication>
#include <QFileDialog>
#include <QProcess>

#include <unistd.h>

#include <cstdlib>

#include "ui_PrintDialog.h"
#include "ui_SavePresetDialog.h"
#include "vq/dialog/job_file.h"
#include "vq/dialog/presets.h"

namespace vq::dialog {
namespace {

// Rows of one form on "Other options" (see buildOtherRows).
constexpr std::size_t kOtherRowsPerForm = 32;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QPixmap WarningPixmap(const QWidget* widget) {
  return widget->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16);
}

}  // namespace

// Gives -1 when there is no queue to open: a PPD file is shown or no destination exists. An
// unknown or empty name falls back to the first entry: with "lab" and "office" listed, "office"
// gives 1 and "attic" gives 0.
int InitialDestinationIndex(const DialogSetup& setup) {
  if (!setup.ppdFile.empty() || setup.destinations.empty()) return -1;
  for (std::size_t i = 0; i < setup.destinations.size(); ++i)
    if (setup.destinations[i].Name() == setup.initialDestination) return static_cast<int>(i);
  return 0;
}

// May be called before the dialog exists; the constructor calls it only if no opening is under
// way. It picks the queue with the same function as the constructor, so the PPD being opened is
// that of the destination chosen first.
void StartOpeningInitialPpd(DialogSetup& setup) {
  const int initial = InitialDestinationIndex(setup);
  if (initial >= 0)
    setup.initialPpd = std::make_shared<std::future<OpenedPpd>>(
        OpenQueuePpdAsync(setup.destinations[initial].queue));
}

// The parameters are moved from, so the body works on the members alone. It ends in one of two
// ways: a PPD file gets a session without a choice of destination, or the destinations are listed
// and the initial one is chosen.
PrintDialog::PrintDialog(DialogSetup setup, std::vector<std::unique_ptr<Plugin>> plugins,
                         DialogHost::Log log, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::PrintDialog>()),
      setup_(std::move(setup)),
      log_(std::move(log)),
      plugins_(std::move(plugins)) {
  // Fetching and parsing the PPD is a good part of opening the dialog and needs no window: it
  // runs at least while the widgets are made.
  if (!setup_.initialPpd) StartOpeningInitialPpd(setup_);
  ui_->setupUi(this);
  // Print and Cancel alone in the button box, which orders them as the desktop does.
  printButton_ = ui_->buttonBox->addButton(tr("&Print"), QDialogButtonBox::AcceptRole);
  printButton_->setDefault(true);
  connect(ui_->previewButton, &QPushButton::clicked, this, [this] { previewDocument(); });
  // The two ways of keeping the settings share one button, so that the row fits a small screen.
  auto* saveMenu = new QMenu(ui_->saveButton);
  // Both actions are kept as members because showSession enables them separately: one needs a PPD,
  // the other a queue.
  saveFileAction_ = saveMenu->addAction(tr("Save Job File..."), this, &PrintDialog::saveJobFile);
  presetAction_ = saveMenu->addAction(tr("Save as Preset..."), this, &PrintDialog::savePreset);
  ui_->saveButton->setMenu(saveMenu);
  // The viewer runs detached and is not ended with the dialog. A true result says that xdg-open
  // was started, not that it found an application for the file.
  opener_ = [](const QString& path) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
  };
  // Accepting the button box starts print() and does not close the dialog; print() calls accept()
  // itself once a job has been submitted.
  connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &PrintDialog::print);
  connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The preview follows what changes the first sheet.
  for (QComboBox* combo : {ui_->orientationCombo, ui_->numberUpCombo, ui_->pageSetCombo})
    connect(combo, &QComboBox::currentIndexChanged, this, &PrintDialog::refreshPreview);
  connect(ui_->pageRangeEdit, &QLineEdit::textChanged, this, &PrintDialog::refreshPreview);
  // The number travels as item data, so lookups do not depend on the translated text. Adding the
  // first item already emits currentIndexChanged, which refreshPreview ignores while preview_ is
  // unset.
  for (const int up : kNumberUpChoices)
    ui_->numberUpCombo->addItem(up == 1 ? tr("1 page per sheet") : tr("%1 pages per sheet").arg(up),
                                up);
  // The label's resize events reach eventFilter, which has the sheet drawn again for the new size.
  ui_->documentPreview->installEventFilter(this);
  // An explicit minimum takes the place of the label's own hint, which follows its pixmap; without
  // it the dialog could not be made smaller than the last sheet drawn.
  ui_->documentPreview->setMinimumSize(fontMetrics().height() * 3, fontMetrics().height() * 3);
  connect(ui_->tabs, &QTabWidget::currentChanged, this, &PrintDialog::tabChanged);
  // activated comes from the user's choice and not from setCurrentIndex, so refreshMarks can set
  // this box without marking the option again. The item data holds the PPD keyword that the mark
  // needs.
  connect(ui_->paperSizeCombo, &QComboBox::activated, this, [this](int index) {
    if (session_ && index >= 0)
      session_->host().MarkFromHost("PageSize",
                                    ui_->paperSizeCombo->itemData(index).toString().toStdString());
  });
  // Works as for the paper size. BuildJobOptions derives the "sides" option from this mark as
  // well: "DuplexNoTumble" becomes "two-sided-long-edge".
  connect(ui_->duplexCombo, &QComboBox::activated, this, [this](int index) {
    if (session_ && index >= 0)
      session_->host().MarkFromHost("Duplex",
                                    ui_->duplexCombo->itemData(index).toString().toStdString());
  });
  // A member function object, so that the way messages are shown can be replaced. This one is
  // modal: the caller goes on after the user has closed the box.
  alert_ = [this](QMessageBox::Icon icon, const QString& text, const QString& detail) {
    QMessageBox box(icon, windowTitle(), text, QMessageBox::Ok, this);
    box.setInformativeText(detail);
    box.exec();
  };

  if (!setup_.ppdFile.empty()) {
    // The file's name: a whole path cut at the list's edge says less; the tooltip has the path.
    ui_->destinationCombo->addItem(tr("PPD file %1").arg(QFileInfo(Q(setup_.ppdFile)).fileName()));
    ui_->destinationCombo->setToolTip(Q(setup_.ppdFile));
    ui_->destinationCombo->setEnabled(false);
    std::string error;
    session_ = DialogSession::ForPpdFile(setup_.ppdFile, setup_.options, toolkit_, plugins_, log_,
                                         error, setup_.rememberedValuesFile);
    // The dialog opens even then: showSession copes with a null session and leaves the actions
    // that need one disabled.
    if (!session_) log_(error);
    showSession();
    return;
  }
  // Entries are added in the order of setup_.destinations, because chooseDestination takes the row
  // of the list as the index into that vector.
  for (const auto& d : setup_.destinations)
    ui_->destinationCombo->addItem(d.isDefault ? tr("%1 (default)").arg(Q(d.Name())) : Q(d.Name()));
  const int initial = std::max(0, InitialDestinationIndex(setup_));
  ui_->destinationCombo->setCurrentIndex(initial);
  // Setting the current index from code does not emit activated, so the initial destination is
  // chosen by a direct call below.
  connect(ui_->destinationCombo, &QComboBox::activated, this, &PrintDialog::chooseDestination);
  if (!setup_.destinations.empty())
    chooseDestination(initial);
  else
    showSession();
}

// The session goes while the other members still exist: clearSession uses ui_, and the panels'
// code lies in plug-ins that are unloaded when plugins_ is destroyed.
PrintDialog::~PrintDialog() { clearSession(); }

QTabWidget* PrintDialog::tabs() const { return ui_->tabs; }

// Returns whether a session was opened. An index out of range changes nothing; otherwise the old
// session is gone even when the new one fails, and the dialog then shows a printer without
// options.
bool PrintDialog::chooseDestination(int index) {
  if (index < 0 || index >= static_cast<int>(setup_.destinations.size())) return false;
  clearSession();
  current_ = index;
  std::string error;
  // A copy, so that the remembered settings stay out of the stored destination and do not pile up
  // when it is chosen again.
  Destination dest = setup_.destinations[index];
  // They go in front because a reader that takes the list in order, as ReadStandardSettings does,
  // lets the later entry win: remembered "copies=2" followed by the destination's own "copies=3"
  // gives 3.
  dest.options.insert(dest.options.begin(), setup_.remembered.begin(), setup_.remembered.end());
  OpenedPpd opened;
  // get() waits for the opening to finish and can be called once; after it valid() is false, so
  // later choices open their PPD below.
  if (setup_.initialPpd && setup_.initialPpd->valid()) opened = setup_.initialPpd->get();
  // Compared by queue and not by name, since instances share their queue's PPD: one opened for
  // "office" also serves "office/draft".
  if (opened.queue != dest.queue) opened = OpenQueuePpd(dest.queue);
  session_ = DialogSession::ForDestination(dest, std::move(opened), setup_.options, toolkit_,
                                           plugins_, log_, error, setup_.rememberedValuesFile);
  if (!session_) {
    log_(error);
    report(QMessageBox::Warning, tr("The printer's options cannot be read."), Q(error));
  }
  showSession();
  return session_ != nullptr;
}

// Must run before showSession fills the tabs for another session, which appends to panelPages_. It
// can be called with no session, as happens for the first destination.
void PrintDialog::clearSession() {
  // The panels delete their own views, so they go before the tab pages that hold them.
  session_.reset();
  for (QWidget* page : panelPages_) {
    const int at = ui_->tabs->indexOf(page);
    // removeTab takes the page out of the tabs without deleting it, hence the delete after it. A
    // change of tab this causes is ignored by tabChanged, as session_ is already null.
    if (at >= 0) ui_->tabs->removeTab(at);
    delete page;
  }
  panelPages_.clear();
  // The rows stay on the page, inert without a session, until showSession replaces them.
  otherRows_.clear();
  // With no groups left, a slice of rows still waiting on its timer finds nothing to build.
  otherGroups_.clear();
  // Drops the pointers to the group box and form in progress, which are deleted with the old rows.
  otherNext_ = {};
}

// Brings the whole window in line with session_, which may be null, have no PPD or have no queue.
// The General tab comes before the group list is moved away, and refreshMarks comes after the old
// rows are gone.
void PrintDialog::showSession() {
  // A session with an empty queue name has nowhere to send a job; print() tests the same
  // condition.
  const bool printable = session_ && !session_->queue().empty();
  printButton_->setEnabled(printable);
  // A job file and a preview need the PPD the filter reads; a preset needs a queue.
  const bool withPpd = session_ && session_->ppd();
  saveFileAction_->setEnabled(withPpd);
  presetAction_->setEnabled(printable);
  ui_->saveButton->setEnabled(withPpd || printable);
  ui_->previewButton->setEnabled(withPpd);
  showDestinationState();
  if (!setup_.ppdFile.empty())
    ui_->statusLabel->setText(tr("Showing a PPD file: nothing is printed."));
  // Read from the PPD once and used twice: the General tab looks up its choices here, then
  // resetOtherOptionsTab takes the list over.
  std::vector<PpdGroupInfo> groups;
  if (withPpd) groups = session_->ppd()->Groups();
  buildGeneralTab(groups);
  if (session_) {
    // Panel tabs sit after General, in the order the plug-ins gave them.
    int at = 1;
    for (const auto& hosted : session_->host().panels()) {
      auto* page = new QScrollArea;
      page->setFrameShape(QFrame::NoFrame);
      // A panel scrolls in the room the General tab asks for; it does not size the dialog.
      page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
      page->setWidgetResizable(true);  // the panel grows with its tab, scrolls below its minimum
      page->setWidget(ui::qt::NativeWidget(*hosted.panel->panelView()));
      ui_->tabs->insertTab(at++, page, Q(hosted.name));
      // Kept in the order of the host's panels, so that a page's position here is the panel's
      // index; tabChanged relies on it.
      panelPages_.push_back(page);
    }
    // The observer is set for each session because it belongs to that session's host. updating_
    // keeps refreshMarks from being entered again while it is at work.
    session_->host().SetMarkObserver([this](const std::string&, const std::string&) {
      if (!updating_) refreshMarks();
    });
  }
  resetOtherOptionsTab(std::move(groups));
  refreshMarks();
  refreshPreview();
  // The tab shown before may have been a panel page that is now deleted, so each destination
  // starts on General.
  ui_->tabs->setCurrentIndex(0);
  // A destination chosen in a shown dialog: its rows follow once this frame is painted.
  if (isVisible()) update();
}

// Paint events come often, so both jobs guard themselves: scheduleOtherRows keeps one timer
// pending, and the preview is made once.
bool PrintDialog::event(QEvent* event) {
  // Rows of "Other options" are built only after a frame is on the screen, so that opening the
  // dialog does not wait for them.
  if (event->type() == QEvent::Paint) {
    scheduleOtherRows();
    // The document is read for its preview once the dialog is on the screen, likewise.
    if (!preview_)
      QTimer::singleShot(0, this, [this] {
        // Several paints may each have queued this call before the first one ran; the later ones
        // find the preview made and stop.
        if (preview_) return;
        // The preview reads the first document alone, however many are printed.
        preview_ = std::make_unique<DocumentPreview>(
            setup_.documents.empty() ? std::string() : setup_.documents.front());
        refreshPreview();
      });
  }
  return QDialog::event(event);
}

void PrintDialog::showEvent(QShowEvent* event) {
  // The first time: the size the layout asks for (the height for that width, as notices wrap),
  // within the screen less a title bar; the panels' tabs scroll when that is smaller.
  if (!sized_ && screen()) {
    // Set once, so that a size the user has chosen is kept when the dialog is hidden and shown
    // again.
    sized_ = true;
    QSize room = screen()->availableSize();
    room.rheight() -= style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QSize size = sizeHint().boundedTo(room);
    // For example, a hint of 600 by 500 whose notices need 640 at width 600 gets 640, and a screen
    // with room for 620 then cuts it to 620.
    if (hasHeightForWidth()) size.setHeight(std::max(heightForWidth(size.width()), size.height()));
    // The minimum is applied last and so wins over the screen: on a very small one the dialog may
    // reach past the edge rather than squeeze its widgets.
    resize(size.boundedTo(room).expandedTo(minimumSizeHint()));
  }
  QDialog::showEvent(event);
}

// The event is only observed: passing it on to the base class lets the label handle its resize as
// usual.
bool PrintDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->documentPreview && event->type() == QEvent::Resize) refreshPreview();
  return QDialog::eventFilter(watched, event);
}

// Builds one line of facts and a list of notices, each from whatever is known: without a
// destination, as for a PPD file, the state is left out, and the notice box is hidden when nothing
// was collected.
void PrintDialog::showDestinationState() {
  QStringList info;
  // A negative current_ means that no destination has been chosen.
  const Destination* dest = current_ >= 0 ? &setup_.destinations[current_] : nullptr;
  if (!session_)
    info << tr("No printer options.");
  else if (const PpdModel* ppd = session_->ppd(); ppd && ppd->ppd()->nickname)
    info << Q(ppd->ppd()->nickname);
  else if (!ppd)
    info << tr("This printer has no PPD: standard settings only.");
  QStringList notices;
  if (dest) {
    switch (dest->state) {
      case Destination::State::kIdle:
        info << tr("Ready");
        break;
      case Destination::State::kPrinting:
        info << tr("Printing");
        break;
      case Destination::State::kPaused:
        info << tr("Paused");
        notices << tr("This printer is paused: jobs wait in its queue until it is resumed.");
        break;
    }
    // Extends the state text that the switch has just appended, giving for example "Paused: Out of
    // paper". A new state must append its text too, or the message would join the entry before it.
    if (!dest->stateMessage.empty()) info.back() += ": " + Q(dest->stateMessage);
    if (!dest->location.empty()) info << tr("Location: %1").arg(Q(dest->location));
    if (!dest->accepting)
      notices << tr("This printer does not accept jobs now: a print would be refused.");
  }
  // Without a session nothing can be said about the panel, so no notice is given.
  switch (session_ ? session_->AccountPanelMissing() : AccountPanelAbsence::kNone) {
    case AccountPanelAbsence::kNone:
      break;
    case AccountPanelAbsence::kNotInstalled:
      notices << tr(
          "The print type and accounting settings of this printer are not shown: "
          "their panel (AccountPlugin) is not installed.");
      break;
    case AccountPanelAbsence::kTurnedOff:
      notices << tr(
          "The print type and accounting settings of this printer are not shown: "
          "its PPD turns them off.");
      break;
    case AccountPanelAbsence::kNotStarted:
      notices << tr(
          "The print type and accounting settings of this printer are not shown: "
          "their panel did not start (the system log says why).");
      break;
  }
  ui_->destinationInfo->setText(info.join(QStringLiteral(" · ")));
  ui_->destinationInfo->setToolTip(ui_->destinationInfo->text());
  ui_->noticeText->setText(notices.join('\n'));
  if (!notices.isEmpty()) ui_->noticeIcon->setPixmap(WarningPixmap(this));
  ui_->noticeBox->setVisible(!notices.isEmpty());
}

// Called from many signals, also before the document has been read; it then returns at once, and
// event() calls it again when preview_ exists.
void PrintDialog::refreshPreview() {
  QLabel* view = ui_->documentPreview;
  if (!preview_) return;
  switch (preview_->status()) {
    case DocumentPreview::Status::kReady:
      break;
    case DocumentPreview::Status::kNoDocument:
      view->setText(tr("No document to preview."));
      return;
    case DocumentPreview::Status::kNotPdf:
      view->setText(tr("No preview: the document is not a PDF file. It prints all the same."));
      return;
  }
  readStandardFromWidgets();
  StandardSettings settings = session_ ? session_->standard() : StandardSettings{};
  // With no session to hold the settings, those that shape the sheet are read straight from the
  // widgets and the rest keep their defaults.
  if (!session_) {
    settings.orientation = static_cast<Orientation>(ui_->orientationCombo->currentIndex());
    settings.numberUp = std::max(1, ui_->numberUpCombo->currentData().toInt());
    settings.pageSet = static_cast<PageSet>(ui_->pageSetCombo->currentIndex());
  }
  // Both stay 0 when there is no PPD or its size is unknown. A null name makes ppdPageSize return
  // the marked size.
  double paperWidth = 0, paperHeight = 0;
  if (PpdModel* ppd = session_ ? session_->ppd() : nullptr)
    if (const ppd_size_t* size = ppdPageSize(ppd->ppd(), nullptr)) {
      paperWidth = size->width;
      paperHeight = size->length;
    }
  // The sheet is drawn for the label's present size and the screen's pixel ratio, so that it stays
  // sharp on a scaled display.
  const QImage sheet = preview_->Sheet(settings, paperWidth, paperHeight,
                                       view->contentsRect().size(), devicePixelRatioF());
  if (sheet.isNull())
    view->setText(tr("No page is printed with these settings."));
  else
    view->setPixmap(QPixmap::fromImage(sheet));
}

// Shows each choice's text and keeps its keyword as item data. An option the PPD lacks leaves the
// box empty, which buildGeneralTab takes as the sign to hide it.
void PrintDialog::fillChoices(QComboBox* combo, const std::vector<PpdGroupInfo>& groups,
                              const std::string& option) {
  combo->clear();
  for (const auto& group : groups)
    for (const auto& opt : group.options)
      if (opt.keyword == option)
        for (const auto& c : opt.choices) combo->addItem(Q(c.text), Q(c.keyword));
}

void PrintDialog::buildGeneralTab(const std::vector<PpdGroupInfo>& groups) {
  fillChoices(ui_->paperSizeCombo, groups, "PageSize");
  fillChoices(ui_->duplexCombo, groups, "Duplex");
  const bool hasSize = ui_->paperSizeCombo->count() > 0;
  const bool hasDuplex = ui_->duplexCombo->count() > 0;
  ui_->paperSizeCombo->setVisible(hasSize);
  ui_->paperSizeLabel->setVisible(hasSize);
  ui_->duplexCombo->setVisible(hasDuplex);
  ui_->duplexLabel->setVisible(hasDuplex);
  // A layout option the PPD has is on "Other options" with the PPD's own choices instead.
  const PpdModel* ppd = session_ ? session_->ppd() : nullptr;
  // A null PPD claims nothing, so a printer without one shows all four layout settings.
  const std::pair<LayoutOption, std::vector<QWidget*>> layoutRows[] = {
      {LayoutOption::kNumberUp, {ui_->numberUpCombo}},
      {LayoutOption::kOutputOrder, {ui_->reverseOrderCheck}},
      {LayoutOption::kPageSet, {ui_->pageSetCombo}},
      {LayoutOption::kFitToPage, {ui_->fitToPageCheck}},
  };
  for (const auto& [option, widgets] : layoutRows)
    for (QWidget* widget : widgets) widget->setVisible(!PpdClaims(ppd, option));
  if (!session_) return;
  const StandardSettings& s = session_->standard();
  ui_->copiesSpin->setValue(s.copies);
  ui_->collateCheck->setChecked(s.collate);
  ui_->pageRangeEdit->setText(Q(s.pageRanges));
  ui_->orientationCombo->setCurrentIndex(static_cast<int>(s.orientation));
  ui_->numberUpCombo->setCurrentIndex(std::max(0, ui_->numberUpCombo->findData(s.numberUp)));
  ui_->reverseOrderCheck->setChecked(s.reverseOrder);
  ui_->pageSetCombo->setCurrentIndex(static_cast<int>(s.pageSet));
  ui_->fitToPageCheck->setChecked(s.fitToPage);
}

// Empties the page and decides which options belong on it, but makes no rows: buildOtherRows does
// that later from otherGroups_. The groups come by value because they are filtered and moved from.
void PrintDialog::resetOtherOptionsTab(std::vector<PpdGroupInfo> groups) {
  auto* layout = static_cast<QVBoxLayout*>(ui_->otherContents->layout());
  // takeAt hands over the item, and deleting a layout item does not delete its widget, so both are
  // deleted. The stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The rows point to combo boxes deleted just above, so they must go before anything calls
  // refreshMarks.
  otherRows_.clear();
  otherGroups_.clear();
  otherNext_ = {};
  if (!session_ || !session_->ppd()) {
    layout->addWidget(new QLabel(tr("This printer has no further options.")));
    return;
  }
  // Collects the options shown on the General tab or by a panel. An option in this set gets no
  // second box here.
  std::set<std::string> shown;
  for (const auto& key : session_->StandardOptionKeys()) shown.insert(key);
  for (const auto& key : session_->host().PanelOptionKeys()) shown.insert(key);
  for (auto& group : groups) {
    std::erase_if(group.options, [&](const PpdOptionInfo& o) { return shown.count(o.keyword); });
    // Groups left empty are dropped, and this matters beyond looks: buildOtherRows reads a group's
    // first option without testing that there is one.
    if (!group.options.empty()) otherGroups_.push_back(std::move(group));
  }
  if (otherGroups_.empty())
    layout->addWidget(new QLabel(tr("Every option of this printer is on another tab.")));
  // Groups are built in front of the stretch, so that they stay at the top of the page.
  layout->addStretch(1);
}

// Builds at most limit further rows, going on from where otherNext_ stands. The timer asks for
// small slices; opening the tab asks for the rest in one go.
void PrintDialog::buildOtherRows(std::size_t limit) {
  if (otherOptionsBuilt()) return;
  // Showing a widget on a visible page lays out every row above it at once, so rows added one
  // by one to the shown page cost the square of their count: the page is hidden while they are
  // added and shown once with all of them.
  QWidget* page = ui_->otherContents;
  const bool shown = page->isVisible();
  if (shown) page->hide();
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  // The limit counts rows, not groups. With groups of 30 and 10 options and a limit of 24, the
  // first call makes 24 rows, and the second makes the last 6 of the first group and all 10 of the
  // next.
  for (; limit > 0 && otherNext_.group < otherGroups_.size(); --limit) {
    const PpdGroupInfo& group = otherGroups_[otherNext_.group];
    if (!otherNext_.box) {
      auto* box = new QGroupBox(Q(group.text));
      otherNext_.box = new QVBoxLayout(box);
      // The last item is the stretch, so inserting at count() - 1 puts the box after the earlier
      // groups and in front of the stretch.
      layout->insertWidget(layout->count() - 1, box);
      const QFontMetrics metrics(box->font());
      // Measured over the whole group when its box is made, so that rows added by a later slice
      // get the same title width.
      otherNext_.labelWidth = 0;
      for (const auto& o : group.options)
        otherNext_.labelWidth =
            std::max(otherNext_.labelWidth, metrics.horizontalAdvance(Q(o.text + ":")));
    }
    // Qt clips each widget it shows or moves against all of its siblings, so a form of hundreds
    // of rows costs the square of its rows: a group's rows go into forms of a few dozen, their
    // title columns as wide as the group's widest title.
    if (otherNext_.option % kOtherRowsPerForm == 0) {
      // A group of 70 options starts a form at options 0, 32 and 64, giving forms of 32, 32 and 6
      // rows. The test uses the position in the group, so it also holds when a slice ends inside a
      // form.
      auto* part = new QWidget;
      otherNext_.form = new QFormLayout(part);
      otherNext_.form->setContentsMargins(0, 0, 0, 0);
      otherNext_.box->addWidget(part);
      // The forms follow one another with the spacing of the rows inside them.
      if (otherNext_.option == 0) otherNext_.box->setSpacing(otherNext_.form->verticalSpacing());
    }
    const PpdOptionInfo& opt = group.options[otherNext_.option];
    // Two widgets a row: showing or hiding the tab costs a step per widget, and a large PPD
    // has thousands of rows. The conflict icon is made when the option first conflicts.
    auto* combo = new QComboBox;
    combo->setObjectName(Q("option-" + opt.keyword));
    for (const auto& c : opt.choices) combo->addItem(Q(c.text), Q(c.keyword));
    auto* label = new QLabel(Q(opt.text + ":"));
    label->setMinimumWidth(otherNext_.labelWidth);
    label->setBuddy(combo);
    auto* rowLayout = new QHBoxLayout;
    rowLayout->addWidget(combo, 1);
    otherNext_.form->addRow(label, rowLayout);
    // Copied for the lambda, which outlives opt: that is a reference into otherGroups_, and
    // clearSession empties it.
    const std::string keyword = opt.keyword;
    connect(combo, &QComboBox::activated, this, [this, combo, keyword](int index) {
      // The row may still be on the page after clearSession, so the session is tested.
      if (session_ && index >= 0)
        session_->host().MarkFromHost(keyword, combo->itemData(index).toString().toStdString());
    });
    OptionRow& made = otherRows_[keyword] = {combo, rowLayout};
    // A row made late picks up the present mark, and any conflict found by the last refreshMarks,
    // from conflictTips_.
    refreshRow(keyword, made);
    if (++otherNext_.option == group.options.size()) {
      ++otherNext_.group;
      otherNext_.option = 0;
      // A null box makes the next pass start the following group with a box of its own.
      otherNext_.box = nullptr;
      otherNext_.form = nullptr;
    }
  }
  if (shown) page->show();
}

// Builds the remaining rows slice by slice, each slice asking for the next until none is left. The
// flag keeps repeated paint events from starting a second chain beside the first.
void PrintDialog::scheduleOtherRows() {
  if (otherScheduled_ || otherOptionsBuilt()) return;
  otherScheduled_ = true;
  // A slice small enough that a click in between is answered at once.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the slice is built, or the call after it would return without asking for
    // another.
    otherScheduled_ = false;
    buildOtherRows(24);
    scheduleOtherRows();
  });
}

// Needs a session with a PPD. Both callers have one: rows are built from PPD groups alone, and
// refreshMarks returns early without a PPD.
void PrintDialog::refreshRow(const std::string& keyword, OptionRow& row) {
  const int at = row.combo->findData(Q(session_->ppd()->Marked(keyword)));
  // A mark that is not among the choices gives -1 and leaves the box as it was, rather than blank.
  if (at >= 0) row.combo->setCurrentIndex(at);
  const auto tip = conflictTips_.find(keyword);
  if (tip == conflictTips_.end()) {
    if (row.warning) {
      // Hidden and not deleted, so that the next conflict of this option can use the same label.
      row.warning->hide();
      row.warning->setToolTip({});
    }
    return;
  }
  if (!row.warning) {
    // Made at the first conflict and shared by the rows, so the style is not asked for it again.
    if (warningPixmap_.isNull()) warningPixmap_ = WarningPixmap(this);
    row.warning = new QLabel;
    row.warning->setObjectName(Q("conflict-" + keyword));
    row.warning->setPixmap(warningPixmap_);
    row.layout->addWidget(row.warning);
  }
  row.warning->setToolTip(tip->second);
  row.warning->show();
}

// Conflict tips are rebuilt before the rows are refreshed, because refreshRow reads them. Without
// a PPD there are no marks, and just the conflict notes are cleared.
void PrintDialog::refreshMarks() {
  conflictTips_.clear();
  PpdModel* ppd = session_ ? session_->ppd() : nullptr;
  if (!ppd) {
    ui_->conflictIcon->clear();
    ui_->conflictText->clear();
    return;
  }
  // Makes the mark observer ignore marks made while the boxes are being set.
  updating_ = true;
  auto select = [&](QComboBox* combo, const std::string& option) {
    const int at = combo->findData(Q(ppd->Marked(option)));
    if (at >= 0) combo->setCurrentIndex(at);
  };
  select(ui_->paperSizeCombo, "PageSize");
  select(ui_->duplexCombo, "Duplex");
  // One pass over the constraints for the whole dialog: a large PPD has thousands.
  QStringList lines;
  for (const auto& c : ppd->Conflicts()) {
    const QString line = Q(ppd->Describe(c));
    lines << line;
    // A conflict is noted under both of its options, so each row shows it. An option in two
    // conflicts gets a tip of two lines.
    for (const std::string* option : {&c.option1, &c.option2}) {
      QString& tip = conflictTips_[*option];
      if (!tip.isEmpty()) tip += '\n';
      tip += line;
    }
  }
  // Covers the rows made so far; a row made later is brought up to date by buildOtherRows.
  for (auto& [keyword, row] : otherRows_) refreshRow(keyword, row);
  if (lines.isEmpty()) {
    ui_->conflictIcon->clear();
    ui_->conflictText->clear();
  } else {
    ui_->conflictIcon->setPixmap(WarningPixmap(this));
    ui_->conflictText->setText(tr("Conflicting settings: %1").arg(lines.join("; ")));
  }
  updating_ = false;
}

// Overwrites the session's standard settings from the widgets, hidden ones included. For a layout
// option the PPD claims, BuildJobOptions ignores the value stored here.
void PrintDialog::readStandardFromWidgets() {
  if (!session_) return;
  StandardSettings& s = session_->standard();
  s.copies = ui_->copiesSpin->value();
  s.collate = ui_->collateCheck->isChecked();
  // Spaces are taken out because IsValidPageRanges accepts none: "1-3, 5" becomes "1-3,5". The
  // text is not checked here.
  s.pageRanges = ui_->pageRangeEdit->text().remove(' ').toStdString();
  // The position in the box is the enum's value, so the entries in the form must keep the order of
  // Orientation; the same goes for PageSet below.
  s.orientation = static_cast<Orientation>(ui_->orientationCombo->currentIndex());
  // A box with no current entry gives 0, which is raised to one page per sheet.
  s.numberUp = std::max(1, ui_->numberUpCombo->currentData().toInt());
  s.reverseOrder = ui_->reverseOrderCheck->isChecked();
  s.pageSet = static_cast<PageSet>(ui_->pageSetCombo->currentIndex());
  s.fitToPage = ui_->fitToPageCheck->isChecked();
}

// Rebuilt from nothing whenever its tab is opened, so it shows the settings as they stand then.
void PrintDialog::refreshSummary() {
  ui_->summaryTree->clear();
  if (!session_) return;
  readStandardFromWidgets();
  auto* general = new QTreeWidgetItem(ui_->summaryTree, {tr("General")});
  auto add = [](QTreeWidgetItem* parent, const QString& title, const QString& value) {
    new QTreeWidgetItem(parent, {title, value});
  };
  const StandardSettings& s = session_->standard();
  add(general, tr("Copies"), QString::number(s.copies));
  add(general, tr("Collate"), s.collate ? tr("On") : tr("Off"));
  add(general, tr("Pages"), s.pageRanges.empty() ? tr("All") : Q(s.pageRanges));
  if (ui_->paperSizeCombo->count())
    add(general, tr("Paper size"), ui_->paperSizeCombo->currentText());
  if (ui_->duplexCombo->count()) add(general, tr("Two-sided"), ui_->duplexCombo->currentText());
  add(general, tr("Orientation"), ui_->orientationCombo->currentText());
  // isHidden and not isVisible: while the summary tab is in front the General page is not visible,
  // so isVisible would be false for its widgets even when they are in use.
  if (!ui_->numberUpCombo->isHidden())
    add(general, tr("Pages per sheet"), QString::number(s.numberUp));
  if (!ui_->reverseOrderCheck->isHidden())
    add(general, tr("Last page first"), s.reverseOrder ? tr("On") : tr("Off"));
  if (!ui_->pageSetCombo->isHidden())
    add(general, tr("Only print"), ui_->pageSetCombo->currentText());
  if (!ui_->fitToPageCheck->isHidden())
    add(general, tr("Fit to the paper"), s.fitToPage ? tr("On") : tr("Off"));
  QTreeWidgetItem* panelItem = nullptr;
  std::string current;
  for (const auto& line : session_->host().Summary()) {
    // A new heading starts when the panel's name changes, so a panel's lines must follow one
    // another: A, A, B gives two headings, A, B, A gives three.
    if (!panelItem || line.panel != current) {
      panelItem = new QTreeWidgetItem(ui_->summaryTree, {Q(line.panel)});
      current = line.panel;
    }
    add(panelItem, Q(line.title), Q(line.value));
  }
  ui_->summaryTree->expandAll();
  ui_->summaryTree->resizeColumnToContents(0);
}

// Tells the host which panel is in front, with -1 for none, and fills a tab that is built on
// demand. Pages are compared by pointer, since the number of panels shifts the positions of the
// tabs after them.
void PrintDialog::tabChanged(int index) {
  if (!session_) return;
  QWidget* page = ui_->tabs->widget(index);
  const auto it = std::find(panelPages_.begin(), panelPages_.end(), page);
  if (it != panelPages_.end()) {
    const int panel = static_cast<int>(it - panelPages_.begin());
    session_->host().SetVisiblePanel(panel);
    session_->host().WillShow(panel);
    return;
  }
  session_->host().SetVisiblePanel(-1);
  // The user is now waiting for this page, so the rows still missing are built at once, without a
  // limit.
  if (page == ui_->otherTab) buildOtherRows(std::numeric_limits<std::size_t>::max());
  if (page == ui_->summaryTab) refreshSummary();
}

void PrintDialog::report(QMessageBox::Icon icon, const QString& text, const QString& detail) {
  if (alert_) alert_(icon, text, detail);
}

// Returns true just for kSubmitted, which here stands for a file or preset that was made. A
// refusal names the panel in the status line, invalid settings bring a warning, and a failure is
// also logged.
bool PrintDialog::reportOutcome(const PrintOutcome& outcome, const QString& failure) {
  switch (outcome.status) {
    case PrintStatus::kSubmitted:
      return true;
    case PrintStatus::kRefused:
      ui_->statusLabel->setText(
          tr("Not done: check the settings of \"%1\".").arg(Q(outcome.message)));
      return false;
    case PrintStatus::kInvalid:
      report(QMessageBox::Warning, failure, Q(outcome.message));
      return false;
    case PrintStatus::kFailed:
      log_(failure.toStdString() + " " + outcome.message);
      report(QMessageBox::Critical, failure, Q(outcome.message));
      return false;
  }
  // Reached only if the status holds none of the four values above.
  return false;
}

void PrintDialog::saveJobFile() {
  if (!session_) return;
  // Drops the last suffix alone: "report.v2.pdf" suggests "report.v2.prn".
  const QString suggested = QFileInfo(Q(setup_.title)).completeBaseName() + QStringLiteral(".prn");
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Save Job File"), suggested, tr("Printer job streams (*.prn);;All files (*)"));
  // The path is empty when the user cancels the file dialog.
  if (!path.isEmpty()) saveJobFileTo(path);
}

bool PrintDialog::saveJobFileTo(const QString& path) {
  if (!session_) return false;
  readStandardFromWidgets();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const PrintOutcome outcome =
      session_->SaveJobFile(DefaultJobFilter(), setup_.documents, setup_.title, path.toStdString());
  // Restored before the outcome is reported, so that a message box does not appear under the wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (!reportOutcome(outcome, tr("The job file was not saved."))) return false;
  ui_->statusLabel->setText(tr("Saved the job file %1.").arg(path));
  return true;
}

bool PrintDialog::previewDocument() {
  if (!session_) return false;
  readStandardFromWidgets();
  // The folder is made at the first preview and used again for later ones. After a failure the
  // name stays empty, so the next attempt tries anew.
  if (previewFolder_.empty()) {
    // The viewer opens the file after we return, so it outlives this dialog; the user's runtime
    // folder is private and emptied at logout.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(runtime && *runtime ? runtime
                                      : tmp && *tmp       ? tmp
                                                          : "/tmp") +
                          "/velmora-preview-XXXXXX";
    // mkdtemp writes the final name into the string in place and creates the folder with access
    // for its owner alone.
    if (::mkdtemp(pattern.data())) previewFolder_ = pattern;
  }
  if (previewFolder_.empty()) {
    report(QMessageBox::Critical, tr("The preview could not be shown."),
           tr("There is no private folder for its file."));
    return false;
  }
  // A new number for each preview leaves a file that a viewer still has open untouched:
  // preview-1.pdf, then preview-2.pdf.
  const std::string pdf = previewFolder_ + "/preview-" + std::to_string(++previews_) + ".pdf";
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const PrintOutcome outcome =
      session_->WritePreview(DefaultJobFilter(), setup_.documents, setup_.title, pdf);
  QApplication::restoreOverrideCursor();
  if (!reportOutcome(outcome, tr("The preview could not be shown."))) return false;
  if (!opener_ || !opener_(Q(pdf))) {
    report(QMessageBox::Warning, tr("The preview could not be shown."),
           tr("No application to show PDF files is set up on this computer."));
    return false;
  }
  return true;
}

void PrintDialog::savePreset() {
  if (!session_) return;
  QDialog window(this);
  Ui::SavePresetDialog form;
  form.setupUi(&window);
  if (window.exec() != QDialog::Accepted) return;
  savePresetAs(form.nameEdit->text(), form.keepCredentialsCheck->isChecked());
}

// Saves the present settings under the session's queue and the given name, and returns whether
// that worked. The preset does not become the current destination.
bool PrintDialog::savePresetAs(const QString& name, bool keepCredentials) {
  if (!session_) return false;
  readStandardFromWidgets();
  const PrintOutcome outcome =
      session_->SavePreset(UserLpoptionsPath(), name.toStdString(), keepCredentials);
  if (!reportOutcome(outcome, tr("The preset was not saved."))) return false;
  const QString instance = Q(session_->queue()) + "/" + name;
  ui_->statusLabel->setText(tr("Saved the preset %1.").arg(instance));
  if (ui_->destinationCombo->findText(instance) < 0) {
    // Offered at once; choosing it reads the settings back from lpoptions.
    Destination dest;
    dest.queue = session_->queue();
    dest.instance = name.toStdString();
    // The list is read again to get the new entry with its state and options; if it is not found
    // there, the bare queue and instance are used.
    for (auto& d : ListDestinations())
      if (d.Name() == dest.Name()) dest = std::move(d);
    // The vector and the box both grow at the end, which keeps row and index equal and leaves
    // current_ valid.
    setup_.destinations.push_back(std::move(dest));
    ui_->destinationCombo->addItem(instance);
  }
  return true;
}

// Runs when Print is pressed. Unless the job is submitted it returns with the dialog open, so that
// the settings can be corrected and sent again.
void PrintDialog::print() {
  if (!session_ || session_->queue().empty()) return;
  readStandardFromWidgets();
  const PrintOutcome outcome = session_->Print(setup_.documents, setup_.title);
  switch (outcome.status) {
    case PrintStatus::kRefused:
      // The panel has told the user why; the dialog stays open with nothing sent.
      log_("panel \"" + outcome.message + "\" did not allow the print");
      ui_->statusLabel->setText(
          tr("Not printed: check the settings of \"%1\".").arg(Q(outcome.message)));
      return;
    case PrintStatus::kInvalid:
      report(QMessageBox::Warning, tr("The job was not printed."), Q(outcome.message));
      return;
    case PrintStatus::kFailed:
      log_("the job was not printed: " + outcome.message);
      report(QMessageBox::Critical, tr("The job was not printed."), Q(outcome.message));
      return;
    case PrintStatus::kSubmitted:
      break;
  }
  // Set before accept(), because main reads it once exec() has returned, to print the request id
  // and pick the exit status.
  lastJobId_ = outcome.jobId;
  // Called after a submitted job alone, so settings that were refused or failed are not
  // remembered. The name includes the instance, which lets the same preset be chosen next time.
  if (setup_.onPrinted && current_ >= 0)
    setup_.onPrinted(setup_.destinations[current_].Name(), session_->standard());
  // No box to acknowledge: the job's name is in the status line, and the dialog closes as
  // every desktop's print dialog does.
  const QString id = Q(session_->queue()) + "-" + QString::number(outcome.jobId);
  ui_->statusLabel->setText(tr("Sent as job %1.").arg(id));
  accept();
}

}  // namespace vq::dialog
