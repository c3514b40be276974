/*
 * Answers a Qt view's questions from the archive tree without an object per row. An index carries
 * its row and its parent folder's number; ItemAt turns that pair into a folder or file number
 * through the shown lists, and IndexOf goes back through the rows the tree has written. Both hold
 * only for the current order, so sort moves the persistent indexes along and SetFilter resets the
 * model. Text and data then look up the facts by number when a view asks.
 */
#include "app/ArchiveTreeModel.h"

#include <QApplication>
#include <QBrush>
#include <QStyle>
#include <iterator>

namespace vesk::app {
namespace {

const char* Header(TTreeColumn column) {
  switch (column) {
    case TTreeColumn::tcName:
      return "Name";
    case TTreeColumn::tcSize:
      return "Size";
    case TTreeColumn::tcStored:
      return "Stored";
    case TTreeColumn::tcCompression:
      return "Compression";
    case TTreeColumn::tcWidth:
      return "Width";
    case TTreeColumn::tcHeight:
      return "Height";
    case TTreeColumn::tcMips:
      return "Mips";
    case TTreeColumn::tcFormat:
      return "Format";
    case TTreeColumn::tcVerify:
      return "Verify";
  }
  return "";
}

// These columns are aligned to the right so that digits line up. Format shows a name, so it is
// left out even though the tree sorts it by number.
bool IsNumeric(TTreeColumn column) {
  return column == TTreeColumn::tcSize || column == TTreeColumn::tcStored ||
         column == TTreeColumn::tcWidth || column == TTreeColumn::tcHeight ||
         column == TTreeColumn::tcMips;
}

// Null for other kinds of record, which Text shows as an empty cell.
const TBSFileFO4* TextureOf(const TTreeFile& file) {
  const auto* record = std::get_if<const TBSFileFO4*>(&file.Record);
  return record ? *record : nullptr;
}

}  // namespace

QString GroupedNumber(std::uint64_t value) {
  QString digits = QString::number(value);
  // Works from the right, so an inserted comma does not shift the places still to come. 1234567
  // has 7 digits: commas go in at 4 and then at 1, giving "1,234,567". With three digits or fewer
  // the loop does not run.
  for (auto at = static_cast<qsizetype>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(at, QLatin1Char(','));
  return digits;
}

QString ShortSize(std::uint64_t bytes) {
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // The first division is already done, so unit 0 is KiB: 12800 bytes give 12.5 KiB, and 1048576
  // give 1024, divided once more to 1.0 MiB. The second test stops at TiB, the last unit, however
  // large the value.
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

TArchiveTreeModel::TArchiveTreeModel(std::shared_ptr<TBSArchive> archive, QObject* parent)
    : QAbstractItemModel(parent), fTree(std::move(archive)) {}

// An invalid index is Qt's way to name the root, and a default TItem is just that. The row is not
// checked, so the index must belong to the current order and filter.
TArchiveTreeModel::TItem TArchiveTreeModel::ItemAt(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  const TTreeFolder& parent = fTree.Folder(static_cast<std::uint32_t>(index.internalId()));
  const auto row = static_cast<std::size_t>(index.row());
  if (row < parent.ShownFolders.size()) return {true, parent.ShownFolders[row]};
  // Files follow the folders: with two folders shown, row 3 is ShownFiles[1].
  return {false, parent.ShownFiles[row - parent.ShownFolders.size()]};
}

// The way back from a number to an index. It relies on the Row that NumberRows wrote, so the tree
// must be sorted before this is called.
QModelIndex TArchiveTreeModel::IndexOf(const TItem& item, int column) const {
  if (item.IsFolder) {
    // Qt expects the root to be the invalid index; a real one would appear as an extra level.
    if (item.Index == TArchiveTree::kRoot) return {};
    const TTreeFolder& folder = fTree.Folder(item.Index);
    return createIndex(static_cast<int>(folder.Row), column, quintptr{folder.Parent});
  }
  const TTreeFile& file = fTree.File(item.Index);
  // A hidden file has no row, and its Row is left from an earlier order.
  if (!file.Shown) return {};
  return createIndex(static_cast<int>(file.Row), column, quintptr{file.Folder});
}

QModelIndex TArchiveTreeModel::IndexOfFolder(std::uint32_t folder, int column) const {
  return IndexOf({true, folder}, column);
}

QModelIndex TArchiveTreeModel::IndexOfFile(std::uint32_t file, int column) const {
  return IndexOf({false, file}, column);
}

// The number must lie from 0 to columnCount() - 1; nothing here checks it.
TTreeColumn TArchiveTreeModel::ColumnAt(int column) const {
  return fTree.Columns()[static_cast<std::size_t>(column)];
}

QModelIndex TArchiveTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount()) return {};
  const TItem parentItem = ItemAt(parent);
  // Files have no children.
  if (!parentItem.IsFolder) return {};
  if (static_cast<std::size_t>(row) >= fTree.Folder(parentItem.Index).ShownCount()) return {};
  // The index carries the parent's number, not the item's own; ItemAt and parent() both read it
  // that way.
  return createIndex(row, column, quintptr{parentItem.Index});
}

QModelIndex TArchiveTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  // The stored number is already the parent, so no search is needed. For a top-level item it is
  // the root, which comes back as the invalid index.
  return IndexOfFolder(static_cast<std::uint32_t>(child.internalId()));
}

int TArchiveTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only the first column has children; otherwise each cell of a folder's row
  // would carry the same subtree.
  if (parent.isValid() && parent.column() != 0) return 0;
  const TItem item = ItemAt(parent);
  return item.IsFolder ? static_cast<int>(fTree.Folder(item.Index).ShownCount()) : 0;
}

int TArchiveTreeModel::columnCount(const QModelIndex&) const {
  return static_cast<int>(fTree.Columns().size());
}

bool TArchiveTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

QVariant TArchiveTreeModel::Text(const TItem& item, TTreeColumn column) const {
  // Folders have a name and nothing else to show.
  if (item.IsFolder)
    return column == TTreeColumn::tcName
               ? QVariant(QString::fromStdString(fTree.Folder(item.Index).Name))
               : QVariant();
  const TTreeFile& file = fTree.File(item.Index);
  const TBSFileFO4* texture = TextureOf(file);
  switch (column) {
    case TTreeColumn::tcName:
      return QString::fromUtf8(file.Leaf.data(), static_cast<qsizetype>(file.Leaf.size()));
    case TTreeColumn::tcSize:
      // For a compressed file in BSA versions 103-105 the first call reads the archive, so the
      // cost falls on rows as they are painted.
      return ShortSize(fTree.Size(item.Index));
    case TTreeColumn::tcStored:
      return ShortSize(file.Stored ? file.Stored : fTree.Size(item.Index));
    case TTreeColumn::tcCompression:
      return QString::fromLatin1(CompressionName(file.Compression));
    case TTreeColumn::tcWidth:
      return texture ? QVariant(texture->Width) : QVariant();
    case TTreeColumn::tcHeight:
      return texture ? QVariant(texture->Height) : QVariant();
    case TTreeColumn::tcMips:
      return texture ? QVariant(texture->NumMips) : QVariant();
    case TTreeColumn::tcFormat:
      return texture ? QVariant(QString::fromStdString(texture->DXGIFormatName())) : QVariant();
    case TTreeColumn::tcVerify:
      // Blank until a check has run, as "OK" would claim something not yet known.
      if (!fTree.Verified()) return {};
      if (const std::string* problem = fTree.Problem(item.Index))
        return QStringLiteral("damaged: ") + QString::fromStdString(*problem);
      return QStringLiteral("OK");
  }
  return {};
}

QVariant TArchiveTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TItem item = ItemAt(index);
  const TTreeColumn column = ColumnAt(index.column());
  // Looked up for each cell, so the whole row of a damaged file turns red, not just its name.
  const bool damaged = !item.IsFolder && fTree.Problem(item.Index) != nullptr;
  switch (role) {
    case Qt::DisplayRole:
      return Text(item, column);
    case Qt::DecorationRole:
      if (column != TTreeColumn::tcName) return {};
      return QApplication::style()->standardIcon(item.IsFolder ? QStyle::SP_DirIcon
                                                 : damaged     ? QStyle::SP_MessageBoxWarning
                                                               : QStyle::SP_FileIcon);
    case Qt::ToolTipRole:
      // The order matters: a problem hides the other tips in every column. After that come a
      // folder's path, the exact byte count behind the rounded size, and the full stored name.
      if (damaged) return QString::fromStdString(*fTree.Problem(item.Index));
      if (item.IsFolder) return QString::fromStdString(fTree.Folder(item.Index).Path);
      if (column == TTreeColumn::tcSize) return GroupedNumber(fTree.Size(item.Index)) + " bytes";
      return QString::fromStdString(fTree.StoredName(item.Index));
    case Qt::ForegroundRole:
      return damaged ? QVariant(QBrush(Qt::red)) : QVariant();
    case Qt::TextAlignmentRole:
      return IsNumeric(column) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
      return {};
  }
}

QVariant TArchiveTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString::fromLatin1(Header(ColumnAt(section)));
}

// The persistent indexes (selection, current row, open folders) follow their items.
void TArchiveTreeModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columnCount()) return;
  // Must come before the persistent indexes are read, since views may save their own state as such
  // indexes when they hear it.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  // Folder and file numbers survive a sort while rows do not. They have to be taken now, because
  // ItemAt reads the lists that Sort is about to reorder.
  std::vector<TItem> items;
  items.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before) items.push_back(ItemAt(index));
  fTree.Sort(ColumnAt(column), order == Qt::AscendingOrder);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    after.push_back(IndexOf(items[static_cast<std::size_t>(i)], before[i].column()));
  // The two lists match position by position, each new index keeping its old column.
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Filtering can remove rows at any depth, so the whole model is reset. Views then drop their
// selection, current row and open folders.
std::size_t TArchiveTreeModel::SetFilter(const std::function<bool(std::string_view)>& takes) {
  beginResetModel();
  const std::size_t shown = fTree.Filter(takes);
  endResetModel();
  return shown;
}

std::vector<std::uint32_t> TArchiveTreeModel::FilesOf(const QModelIndexList& indexes) const {
  std::vector<std::uint32_t> listed;
  for (const QModelIndex& index : indexes) {
    // A selected row may bring one index per column; the first stands for them all.
    if (index.column() != 0) continue;
    const TItem item = ItemAt(index);
    if (item.IsFolder)
      fTree.CollectShownFiles(item.Index, listed);
    else
      listed.push_back(item.Index);
  }
  // A folder and a file inside it may both be selected. If the folder holds files 4 and 5 and file
  // 5 is selected too, the list 4, 5, 5 becomes 4, 5.
  std::vector<bool> seen(fTree.FileCount(), false);
  std::vector<std::uint32_t> files;
  files.reserve(listed.size());
  for (std::uint32_t file : listed)
    if (!seen[file]) {
      seen[file] = true;
      files.push_back(file);
    }
  return files;
}

std::vector<std::uint32_t> TArchiveTreeModel::ShownFiles() const {
  std::vector<std::uint32_t> files;
  fTree.CollectShownFiles(TArchiveTree::kRoot, files);
  return files;
}

void TArchiveTreeModel::SetProblems(const std::unordered_map<std::string, std::string>& problems) {
  // The tree changes before the signal, because views answer it by reading the cells again.
  fTree.SetProblems(problems);
  // Rows below the top level are read afresh whenever the view paints them.
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

}  // namespace vesk::app
