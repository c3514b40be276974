/*
 * Builds the browser page for one archive: a line of facts, a filter box, the sorted tree and a
 * preview beside it. Typing in the box runs ApplyFilter, which filters the model, updates the
 * count, may open the folders and clears the preview. Moving the current row goes to ShowCurrent,
 * which previews a file or clears the pane. Changes of selection are passed on as this widget's
 * own signal, and SelectedFiles then tells which files they cover.
 */
#include "app/ArchiveView.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/FilePreview.h"
#include "app/NameFilter.h"

namespace vesk::app {
namespace {

// Opening every folder of a large result would lay out every row at once; beyond this many
// files shown the folders stay closed.
constexpr std::size_t kExpandLimit = 2000;

// Eight digits filled with zeros, so 3 reads "0x00000003".
QString Hex(std::uint32_t value) {
  return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

}  // namespace

TArchiveView::TArchiveView(std::shared_ptr<TBSArchive> archive, QWidget* parent)
    : QWidget(parent) {
  // The model comes first because Facts, called on the next line, reads the tree through it.
  fModel = new TArchiveTreeModel(std::move(archive), this);
  // The widgets start without a parent; the layouts and the splitter below give them one, so Qt
  // deletes them with this view.
  fFacts = new QLabel(Facts());
  fFacts->setObjectName(QStringLiteral("ArchiveFacts"));
  fFacts->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fFilter = new QLineEdit;
  fFilter->setObjectName(QStringLiteral("ArchiveFilter"));
  fFilter->setClearButtonEnabled(true);
  fFilter->setPlaceholderText(
      QStringLiteral("Filter: iron, *.nif, textures/**/*.dds (* one folder level, ** any, ? one "
                     "character)"));
  fShownCount = new QLabel;
  fShownCount->setObjectName(QStringLiteral("ArchiveShownCount"));
  fTree = new QTreeView;
  fTree->setObjectName(QStringLiteral("ArchiveTree"));
  fTree->setUniformRowHeights(true);  // rows are laid out by count, not one by one
  fTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fTree->setModel(fModel);
  // Turning sorting on sorts at once by whatever the header marks; the next call settles it on
  // names, ascending.
  fTree->setSortingEnabled(true);
  fTree->sortByColumn(0, Qt::AscendingOrder);
  fTree->header()->setSectionResizeMode(QHeaderView::Interactive);
  fTree->header()->resizeSection(0, 260);
  fPreview = new TFilePreview;
  fPreview->setObjectName(QStringLiteral("ArchivePreview"));

  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(fFilter, 1);
  filterRow->addWidget(fShownCount);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(fTree);
  splitter->addWidget(fPreview);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(fFacts);
  layout->addLayout(filterRow);
  layout->addWidget(splitter, 1);

  connect(fFilter, &QLineEdit::textChanged, this, &TArchiveView::ApplyFilter);
  // Setting a model gives the view a new selection model, so these connections must come after
  // setModel or they would listen to the old one.
  connect(fTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TArchiveView::SelectionChanged);
  connect(fTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TArchiveView::ShowCurrent);
  // Brings the count, the preview and the rows into line with the empty box; it uses all the
  // widgets, so it runs last.
  ApplyFilter();
}

QString TArchiveView::ShortName() const {
  return QFileInfo(QString::fromStdString(Archive()->FileName())).fileName();
}

QString TArchiveView::Title() const {
  const std::uint32_t count = Archive()->FileCount();
  // All three values go into one arg call, so a file name that happens to contain "%2" is not
  // filled in by a later one.
  return QStringLiteral("%1 (%2 %3)")
      .arg(ShortName(), GroupedNumber(count),
           count == 1 ? QStringLiteral("file") : QStringLiteral("files"));
}

// The archive's kind, version and flags, as `vesk-archive info` gives them.
QString TArchiveView::Facts() const {
  const TBSArchive& archive = *Archive();
  const TArchiveTree& tree = fModel->Tree();
  QString facts = QString::fromStdString(archive.FormatName());
  const TBSArchiveType type = archive.ArchiveType();
  if (type != baTES3) facts += QStringLiteral(", version %1").arg(archive.Version());
  if (IsSkyrimFamily(type))
    facts += QStringLiteral(", archive flags %1, file flags %2")
                 .arg(Hex(archive.ArchiveFlags()), Hex(archive.FileFlags()));
  if (type == baFO4) facts += QStringLiteral(", general (GNRL)");
  if (type == baFO4dds) facts += QStringLiteral(", textures (DX10)");
  // The tree counts its root as a folder, but the archive does not store one, hence the minus one.
  return facts + QStringLiteral(" · %1 files in %2 folders")
                     .arg(GroupedNumber(tree.FileCount()), GroupedNumber(tree.FolderCount() - 1));
}

void TArchiveView::SetFilterText(const QString& text) {
  fFilter->setText(text);
}

void TArchiveView::ApplyFilter() {
  const QString text = fFilter->text().trimmed();
  const std::size_t shown = fModel->SetFilter(NameFilter(text.toStdString()));
  fShownCount->setText(text.isEmpty() ? QString()
                                      : QStringLiteral("%1 of %2 files")
                                            .arg(GroupedNumber(shown),
                                                 GroupedNumber(fModel->Tree().FileCount())));
  // Without a filter the folders stay closed, whatever the number of files.
  if (!text.isEmpty() && shown <= kExpandLimit) fTree->expandAll();
  fPreview->Clear();
  // The model reset clears the selection without a signal from Qt, so listeners have to be told
  // here.
  emit SelectionChanged();
}

std::vector<std::uint32_t> TArchiveView::SelectedFiles() const {
  // A selected folder stands for the shown files below it, so files hidden by the filter are left
  // out.
  return fModel->FilesOf(fTree->selectionModel()->selectedRows(0));
}

bool TArchiveView::HasSelection() const {
  // Asks only whether something is selected, which spares the walk through folders that
  // SelectedFiles makes.
  return fTree->selectionModel()->hasSelection();
}

void TArchiveView::ShowCurrent() {
  // With no current row the index is invalid and ItemAt answers with the root, a folder, so the
  // preview is cleared.
  const TArchiveTreeModel::TItem item = fModel->ItemAt(fTree->currentIndex());
  if (item.IsFolder)
    fPreview->Clear();
  else
    fPreview->ShowFile(fModel->Tree(), item.Index);
}

}  // namespace vesk::app
