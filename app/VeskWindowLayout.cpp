// The window's controls: names, captions, hints, start states and layout.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "app/AppIcon.h"
#include "app/LogConsole.h"
#include "app/VeskWindow.h"

namespace vesk::app {
namespace {

// The fonts the window is designed for, where the system has them; the system's own sans and
// monospace faces otherwise.
QFont PixelFont(const QString& family, QFontDatabase::SystemFont fallback, int pixelSize) {
  // The family name must match an installed one exactly; otherwise the system font for the given
  // role is used.
  QFont font = QFontDatabase::families().contains(family) ? QFont(family)
                                                          : QFontDatabase::systemFont(fallback);
  // Set in pixels on either font, since the layout uses fixed pixel widths and heights.
  font.setPixelSize(pixelSize);
  return font;
}

QFont UiFont(int pixelSize) {
  return PixelFont(QStringLiteral("Tahoma"), QFontDatabase::GeneralFont, pixelSize);
}

QFont MonoFont(int pixelSize) {
  return PixelFont(QStringLiteral("Consolas"), QFontDatabase::FixedFont, pixelSize);
}

// Letters typed into the archive flag box become lower case; text put there by the program
// keeps its case.
class TLowerCaseEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  // Handles only key events, so setText() passes by it. An event whose text has no upper case goes
  // on unchanged, which covers digits and keys without text.
  void keyPressEvent(QKeyEvent* event) override {
    const QString lower = event->text().toLower();
    if (lower == event->text()) return QLineEdit::keyPressEvent(event);
    // The text of a key event can't be changed in place, so a copy with the same key and modifiers
    // carries the lower-case text. It can live on the stack because the base class handles it
    // before returning.
    QKeyEvent lowered(event->type(), event->key(), event->modifiers(), lower, event->isAutoRepeat(),
                      static_cast<ushort>(event->count()));
    QLineEdit::keyPressEvent(&lowered);
  }
};

// Returns the widget with its own type, so creation, naming and assignment fit in one expression.
// The object name matters beyond styling: PathButtonClick finds the game by it. ClickFocus keeps
// the Tab key from moving focus to these widgets.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setFocusPolicy(Qt::ClickFocus);
  return widget;
}

QGroupBox* Group(const char* name, const char* caption) {
  return Named(new QGroupBox(QString::fromUtf8(caption)), name);
}

// Sets the starting state of the option. Without a hint the box gets no tooltip.
QCheckBox* CheckBox(const char* name, const char* caption, bool checked,
                    const char* hint = nullptr) {
  auto* box = Named(new QCheckBox(QString::fromUtf8(caption)), name);
  box->setChecked(checked);
  if (hint) box->setToolTip(QString::fromUtf8(hint));
  return box;
}

QPushButton* Button(const char* name, const char* caption) {
  return Named(new QPushButton(QString::fromUtf8(caption)), name);
}

// The user can select and copy the text, but only the program changes it.
QLineEdit* ReadOnlyEdit(const char* name) {
  auto* edit = Named(new QLineEdit, name);
  edit->setReadOnly(true);
  edit->setFont(MonoFont(13));
  return edit;
}

// TBox must offer the QPlainTextEdit interface; the log page passes TLogConsole, the file list
// takes the default.
template <typename TBox = QPlainTextEdit>
TBox* TextBox(const char* name) {
  auto* box = Named(new TBox, name);
  box->setReadOnly(true);
  // Long lines stay on one line and are reached with the horizontal bar. Both bars are always
  // shown, so the text area keeps its size as lines come in.
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setFont(MonoFont(13));
  return box;
}

// The page has no parent yet; it gets one when CreateControls adds it as a tab.
QWidget* Page(const char* name) {
  return Named(new QWidget, name);
}

// The hints show "\n" as the two characters, as they were written.
constexpr const char* kArchiveFlagsHint =
    "Override archive flags with a hex value.\\nOblivion, Fallout 3/NV and Skyrim LE archives "
    "only.";
constexpr const char* kFileFlagsHint =
    "Override file flags with a hex value.\\nOblivion, Fallout 3/NV and Skyrim LE archives only.";

constexpr const char* kSplitLimitHint =
    "A further archive (and plugin) starts before one grows past this many MiB. Empty: the "
    "game's own limit, 2048 for Skyrim, none for Fallout.";

// One row of the Paths page. Group, Button and Edit are object names, the other two are the texts
// shown. Button must equal the SelectButton of a game in MasterList, or a press on it finds no
// game and does nothing.
struct TGamePathRow {
  const char* Group;
  const char* Caption;
  const char* Button;
  const char* ButtonCaption;
  const char* Edit;
};

// The order here is the order on the page from top to bottom, and also that of fGamePathGroups and
// fPathButtons. A new row needs the array size raised.
constexpr std::array<TGamePathRow, 6> kGamePathRows = {{
    {"FO76PathBox", " Fallout 76 Path ", "FO76PathSelectButton", "Select Fallout 76 Path",
     "SettingFO76Path"},
    {"FO4PathBox", " Fallout 4 Path ", "FO4PathSelectButton", "Select Fallout 4 Path",
     "SettingFO4Path"},
    {"SSEPathBox", " Skyrim Special Edition Path ", "SSEPathSelectButton", "Select Skyrim SE Path",
     "SettingSSEPath"},
    {"TES5PathBox", " Skyrim (Classic) Path ", "TES5PathSelectButton", "Select Skyrim Path",
     "SettingTES5Path"},
    {"FO4VRPathBox", " Fallout 4 VR Path ", "FO4VRPathSelectButton", "Select Fallout 4 VR Path",
     "SettingFO4VRPath"},
    {"SSEVRPathBox", " Skyrim VR Path ", "SSEVRPathSelectButton", "Select Skyrim VR Path",
     "SettingSSEVRPath"},
}};

constexpr int kGamePathGroupHeight = 60;
// Distance between the tops of two groups. With a height of 60 it leaves a gap of 5 pixels, and a
// step below the height would make the groups overlap.
constexpr int kGamePathGroupStep = 65;
// One width for every path button, so that the edits beside them line up.
constexpr int kPathButtonWidth = 170;

// The row has no parent when it is returned. The setLayout call of the caller gives it one and
// makes the button and the edit children of the group.
QHBoxLayout* ButtonWithEdit(QPushButton* button, QLineEdit* edit) {
  auto* row = new QHBoxLayout;
  button->setFixedWidth(kPathButtonWidth);
  row->addWidget(button);
  row->addWidget(edit, 1);
  return row;
}

}  // namespace

// Builds every page and then the status bar. The page functions also fill the member pointers that
// the handlers use, so this has to run before ConnectHandlers.
void TVeskWindow::CreateControls() {
  setObjectName(QStringLiteral("VeskWindow"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setWindowIcon(AppIcon());
  setFont(UiFont(11));
  resize(644, 341);
  // The starting size is also the smallest one; the fixed widths on the pages count on it.
  setMinimumSize(644, 341);

  MetaFrame = Named(new QTabWidget, "MetaFrame");
  MetaFrame->setTabPosition(QTabWidget::South);
  // The order of these calls is the order of the tabs. Other code compares the current page by
  // pointer, as OpenArchives and UpdateTitle do with SheetArchives, so it does not depend on the
  // position.
  MetaFrame->addTab(CreateToolPage(), QStringLiteral("Tool"));
  MetaFrame->addTab(CreateSettingsPage(), QStringLiteral("Settings"));
  MetaFrame->addTab(CreatePathsPage(), QStringLiteral("Paths"));
  MetaFrame->addTab(CreateLogPage(), QStringLiteral("Log"));
  MetaFrame->addTab(CreateArchivesPage(), QStringLiteral("Archives"));
  MetaFrame->setCurrentIndex(0);
  setCentralWidget(MetaFrame);
  CreateStatusBar();
}

// Path line on top, below it a column of fixed width with the controls, and the file list in the
// rest of the width.
QWidget* TVeskWindow::CreateToolPage() {
  QWidget* page = Page("SheetEditor");
  GamePath = ReadOnlyEdit("GamePath");

  auto* gameDataBox = Group("GameDataBox", " Main Controls ");
  gameDataBox->setFixedWidth(215);
  auto* gameModeBox = Group("GameModeBox", " Game Mode Select ");
  SettingDataManual = CheckBox("SettingDataManual", "Manual Data Selection", false);
  GameSelect = Named(new QComboBox, "GameSelect");
  GameSelect->setEditable(false);
  GameSelect->setMaxVisibleItems(15);
  auto* modeLayout = new QVBoxLayout(gameModeBox);
  modeLayout->addWidget(SettingDataManual);
  modeLayout->addWidget(GameSelect);

  auto* buttonBox = Group("ButtonBox", " Run ");
  RunButton = Button("RunButton", "Create Archive");
  RefreshButton = Button("RefreshButton", "Refresh Data Folder");
  SelectButton = Button("SelectButton", "Select Folder");
  auto* buttonLayout = new QVBoxLayout(buttonBox);
  // There is no game at the start, so all three are off, the same state SelectGame sets for index
  // 0.
  for (QPushButton* button : {RunButton, RefreshButton, SelectButton}) {
    button->setEnabled(false);
    buttonLayout->addWidget(button);
  }

  auto* columnLayout = new QVBoxLayout(gameDataBox);
  columnLayout->addWidget(gameModeBox);
  columnLayout->addWidget(buttonBox);
  columnLayout->addStretch(1);

  FileListBox = TextBox("FileListBox");

  auto* body = new QHBoxLayout;
  body->addWidget(gameDataBox);
  // The stretch gives the list all the width the fixed column of 215 pixels leaves over.
  body->addWidget(FileListBox, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(GamePath);
  layout->addLayout(body, 1);
  return page;
}

QWidget* TVeskWindow::CreateSettingsPage() {
  SheetSettings = Page("SheetSettings");
  auto* layout = new QHBoxLayout(SheetSettings);
  layout->addWidget(CreateArchiveSettingsBox());
  layout->addWidget(CreateProgramSettingsBox());
  // The other two boxes have fixed widths of 258 and 205 pixels, so the blacklist alone grows and
  // shrinks with the window.
  layout->addWidget(CreateBlacklistBox(), 1);
  // Comes last on purpose: a child created later lies above its siblings, so the notice covers the
  // three boxes.
  CreateSettingsBlock(SheetSettings);
  return SheetSettings;
}

QWidget* TVeskWindow::CreateArchiveSettingsBox() {
  auto* box = Group("ArchiveSettings", " Archive Settings ");
  // Wide enough for the split options' captions; the blacklist gives up the room.
  box->setFixedWidth(258);
  SettingCompress =
      CheckBox("SettingCompress", "Compress Archives", false,
               "Forces Archive Compression. Archives with sound files with still be uncompressed.");
  SettingShare = CheckBox("SettingShare", "Identical Files Share Data", false,
                          "Files with identical binary data will share space in the archive. "
                          "Slower to pack, but saves space if duplicate files exist.");
  SettingThreaded = CheckBox("SettingThreaded", "Multi-Threaded Archiving", false,
                             "Multi-Threads archiving. Might be unstable.");
  SettingSplitArchives =
      CheckBox("SettingSplitArchives", "Split Archives Past the Game's Limit", true,
               "Too big for one archive? I'll pack the rest into more, each with its own plugin. "
               "N-not that I care if your game crashes!");
  SettingSeparateTextures =
      CheckBox("SettingSeparateTextures", "Separate Texture Archive (Skyrim SE)", false,
               "Textures get an archive of their own, compressed even when sounds keep the main "
               "one uncompressed. They just like their space, okay?");
  // A plain frame one pixel high serves as the dividing line above the advanced settings.
  auto* spacer = Named(new QFrame, "Spacer");
  spacer->setFixedHeight(1);
  spacer->setStyleSheet(QStringLiteral("background-color: rgb(220, 220, 220);"));
  SettingAdvanced = CheckBox("SettingAdvanced", "Enable Advanced Settings", false,
                             "Enables archive flag overrides");

  AdvancedSettings = Group("AdvancedSettings", " Advanced Settings ");
  AdvancedSettings->setToolTip(QStringLiteral(
      "Override archive or file flags with a hex value. Oblivion, Fallout 3/NV and Skyrim LE "
      "archives only."));
  ArchiveFlags = Named(new QLabel(QStringLiteral("Override Archive Flags")), "ArchiveFlags");
  // Only this box lowers typed letters; the file flag box below is an ordinary edit.
  SettingArchiveFlags = Named(new TLowerCaseEdit, "SettingArchiveFlags");
  FileFlags = Named(new QLabel(QStringLiteral("Override File Flags")), "FileFlags");
  SettingFileFlags = Named(new QLineEdit, "SettingFileFlags");
  SettingFileFlags->setFont(MonoFont(11));
  SplitLimit = Named(new QLabel(QStringLiteral("Split Limit (MiB)")), "SplitLimit");
  SettingSplitLimit = Named(new QLineEdit, "SettingSplitLimit");
  for (QLineEdit* edit : {SettingArchiveFlags, SettingFileFlags, SettingSplitLimit})
    edit->setFixedWidth(64);
  // The label and its edit get the same hint, so it shows over either of them.
  const auto giveHint = [](QWidget* label, QWidget* edit, const char* hint) {
    for (QWidget* widget : {label, edit}) widget->setToolTip(QString::fromUtf8(hint));
  };
  giveHint(ArchiveFlags, SettingArchiveFlags, kArchiveFlagsHint);
  giveHint(FileFlags, SettingFileFlags, kFileFlagsHint);
  giveHint(SplitLimit, SettingSplitLimit, kSplitLimitHint);
  auto* flagLayout = new QGridLayout(AdvancedSettings);
  flagLayout->setContentsMargins(6, 2, 6, 2);
  flagLayout->setVerticalSpacing(2);
  flagLayout->addWidget(ArchiveFlags, 0, 0);
  flagLayout->addWidget(SettingArchiveFlags, 0, 1);
  flagLayout->addWidget(FileFlags, 1, 0);
  flagLayout->addWidget(SettingFileFlags, 1, 1);
  flagLayout->addWidget(SplitLimit, 2, 0);
  flagLayout->addWidget(SettingSplitLimit, 2, 1);
  // Called directly because a box created unchecked emits no toggled signal. The seven controls it
  // switches must all exist by this point.
  SettingAdvancedClick();  // off, as its box starts

  auto* layout = new QVBoxLayout(box);
  // The list gives the order from top to bottom. Adding the widgets to the layout also makes them
  // children of the box.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           SettingCompress, SettingShare, SettingThreaded, SettingSplitArchives,
           SettingSeparateTextures, spacer, SettingAdvanced, AdvancedSettings})
    layout->addWidget(widget);
  layout->setSpacing(3);  // six rows and the advanced group share the page's height
  layout->addStretch(1);
  return box;
}

QWidget* TVeskWindow::CreateProgramSettingsBox() {
  auto* box = Group("ProgramSettings", " Program Settings ");
  box->setFixedWidth(205);
  SettingAutoScroll = CheckBox("SettingAutoScroll", "Auto-Scroll Log", false);
  SettingAutoCopy = CheckBox("SettingAutoCopy", "Copy Files After Packing", false);
  SettingAutoRefresh = CheckBox("SettingAutoRefresh", "Filter Update Auto-Refreshes", false);
  SettingSaveLog = CheckBox("SettingSaveLog", "Save Log on Exit", true);
  SettingMaximized = CheckBox("SettingMaximized", "Start Maximized", false);
  SettingWarnMissing = CheckBox("SettingWarnMissing", "Undetected Game Warnings", true);
  SettingArchive2 = CheckBox("SettingArchive2", "Use Archive2 for Fallout 76", false);
  ResetButton = Button("ResetButton", "Reset to Defaults");
  auto* layout = new QVBoxLayout(box);
  for (QWidget* widget : std::initializer_list<QWidget*>{
           SettingAutoScroll, SettingAutoCopy, SettingAutoRefresh, SettingSaveLog, SettingMaximized,
           SettingWarnMissing, SettingArchive2})
    layout->addWidget(widget);
  // The stretch takes the spare height, which keeps the reset button at the bottom, apart from the
  // options.
  layout->addStretch(1);
  layout->addWidget(ResetButton);
  return box;
}

QWidget* TVeskWindow::CreateBlacklistBox() {
  auto* box = Group("BlacklistBox", " User Blacklist ");
  zzFilterBox = Named(new QListWidget, "zzFilterBox");
  // Entries keep the order in which they were added; FileFilter passes them on in that order, and
  // RemoveFilterButtonClick relies on the following entry moving up into the freed row.
  zzFilterBox->setSortingEnabled(false);
  zzFilterBox->setFont(MonoFont(13));
  AddFilterButton = Button("AddFilterButton", "+");
  RemoveFilterButton = Button("RemoveFilterButton", "-");
  for (QPushButton* button : {AddFilterButton, RemoveFilterButton}) button->setFixedSize(23, 23);
  zzFilterInput = Named(new QLineEdit, "zzFilterInput");
  zzFilterInput->setFont(MonoFont(13));
  auto* inputRow = new QHBoxLayout;
  inputRow->addWidget(AddFilterButton);
  inputRow->addWidget(RemoveFilterButton);
  inputRow->addWidget(zzFilterInput, 1);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(zzFilterBox, 1);
  layout->addLayout(inputRow);
  return box;
}

// The notice that covers the Settings page while work runs. It stays readable although the page
// under it is disabled then: a disabled label draws its text in the disabled colour of the text
// role, so both text roles keep their normal colours here.
void TVeskWindow::CreateSettingsBlock(QWidget* page) {
  // A child of the page but not part of its layout, so it can lie over the boxes instead of taking
  // a place beside them. Nothing in the layout sizes it.
  SettingsBlock = Named(new QFrame(page), "SettingsBlock");
  SettingsBlock->setFrameShape(QFrame::NoFrame);
  // Without a filled background the boxes underneath would show through the notice.
  SettingsBlock->setAutoFillBackground(true);
  // This is a copy, so the changed colours take effect only with the setPalette call below.
  QPalette palette = SettingsBlock->palette();
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
    palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
  SettingsBlock->setPalette(palette);
  BlockText01 =
      Named(new QLabel(QStringLiteral("You can't be in here when I'm working!!"), SettingsBlock),
            "BlockText01");
  BlockText02 = Named(
      new QLabel(QStringLiteral("N-not that I don't like having you around..."), SettingsBlock),
      "BlockText02");
  BlockText03 =
      Named(new QLabel(QStringLiteral("D-don't get the w-wrong idea though!"), SettingsBlock),
            "BlockText03");
  const std::array<std::pair<QLabel*, int>, 3> sizes = {
      {{BlockText01, 27}, {BlockText02, 16}, {BlockText03, 13}}};
  // The labels are in no layout, so each one is fitted to its text here. The font has to be set
  // first, because adjustSize measures with the current font.
  for (const auto& [label, pixelSize] : sizes) {
    label->setFont(UiFont(pixelSize));
    label->adjustSize();
  }
  // Hidden until needed; as a child of the page it would otherwise appear together with it.
  SettingsBlock->hide();
  // Lets the window see the page's events, such as a resize, which the notice can't follow by
  // itself as it is outside the layout.
  page->installEventFilter(this);
}

QWidget* TVeskWindow::CreatePathsPage() {
  SheetPaths = Page("SheetPaths");
  ArchivePathBox = Group("ArchivePathBox", " Archive2 Path ");
  ArchiveSelectButton = Button("ArchiveSelectButton", "Select Archive2 Path");
  SettingArchivePath = ReadOnlyEdit("SettingArchivePath");
  ArchivePathBox->setLayout(ButtonWithEdit(ArchiveSelectButton, SettingArchivePath));
  // The game path groups take their width from this group, so the window has to learn of its
  // resizes.
  ArchivePathBox->installEventFilter(this);

  auto* layout = new QVBoxLayout(SheetPaths);
  layout->addWidget(ArchivePathBox);
  layout->addWidget(CreateGamePathBox(), 1);
  return SheetPaths;
}

// Six groups at fixed places in a box that scrolls vertically only; their width follows the
// Archive2 group's (GamePathBoxResize).
QWidget* TVeskWindow::CreateGamePathBox() {
  GamePathBox = Named(new QScrollArea, "GamePathBox");
  GamePathBox->setFrameShape(QFrame::NoFrame);
  GamePathBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  GamePathBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  GamePathBox->verticalScrollBar()->setTracking(true);
  // The inner widget keeps the size given below; with true the scroll area would resize it to fit,
  // which would work against the fixed positions.
  GamePathBox->setWidgetResizable(false);
  // Starts without a parent; the scroll area takes ownership in setWidget.
  GamePathGroups = new QWidget;
  for (std::size_t i = 0; i < kGamePathRows.size(); ++i) {
    const TGamePathRow& row = kGamePathRows[i];
    QGroupBox* group = Group(row.Group, row.Caption);
    // No layout holds the groups, so each needs its parent set by hand.
    group->setParent(GamePathGroups);
    QPushButton* button = Button(row.Button, row.ButtonCaption);
    group->setLayout(ButtonWithEdit(button, ReadOnlyEdit(row.Edit)));
    // Group i starts at i * 65: the third one (i = 2) at 130, the sixth at 325. The width of 600
    // is only a start value.
    group->setGeometry(0, static_cast<int>(i) * kGamePathGroupStep, 600, kGamePathGroupHeight);
    // Both lists outlive the loop: the groups for later changes of width, the buttons for
    // ConnectHandlers.
    fGamePathGroups.push_back(group);
    fPathButtons.push_back(button);
  }
  // Five steps and one height, 5 * 65 + 60 = 385, so the area ends exactly at the bottom of the
  // last group with no gap after it.
  GamePathGroups->resize(
      600, static_cast<int>(kGamePathRows.size() - 1) * kGamePathGroupStep + kGamePathGroupHeight);
  GamePathBox->setWidget(GamePathGroups);
  GamePathBox->installEventFilter(this);
  GamePathViewport = GamePathBox->viewport();
  // The viewport and the scroll bar are widgets with events of their own; a filter on the scroll
  // area alone would not see them.
  GamePathViewport->installEventFilter(this);
  GamePathBox->verticalScrollBar()->installEventFilter(this);
  return GamePathBox;
}

QWidget* TVeskWindow::CreateLogPage() {
  QWidget* page = Page("SheetLog");
  // The same read-only set-up as the file list, with TLogConsole as the widget.
  Console = TextBox<TLogConsole>("Console");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Console);
  return page;
}

QWidget* TVeskWindow::CreateArchivesPage() {
  SheetArchives = new TArchivesPage(*this);
  // Set on the window, not on the page, because the drag and drop handlers are the window's. An
  // archive can thus be dropped while another page is in front; OpenArchives then brings this one
  // forward.
  setAcceptDrops(true);
  return SheetArchives;
}

// One panel for the status line; the progress bar keeps to the bar's right end.
void TVeskWindow::CreateStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  StatusBarPanel = new QLabel;
  // The stretch lets the panel fill the bar up to the progress bar.
  statusBar()->addWidget(StatusBarPanel, 1);
  ProgressBar = Named(new QProgressBar, "ProgressBar");
  // Progress is shown as a percentage, from 0 to 100, without a number on the bar.
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedSize(150, 20);
  // A permanent widget sits at the right end and is not covered by temporary status messages,
  // unlike one added with addWidget.
  statusBar()->addPermanentWidget(ProgressBar);
}

}  // namespace vesk::app
