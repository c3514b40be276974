#pragma once
// The Qt face of TArchiveTree: rows are made on demand from the tree's folders and files (an
// index carries only its parent folder's number), so a view over 100,000 files holds no item
// object per file. Sorting keeps the selection and the open folders.
#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/ArchiveTree.h"

namespace vesk::app {

class TArchiveTreeModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TArchiveTreeModel(std::shared_ptr<TBSArchive> archive, QObject* parent = nullptr);

  const TArchiveTree& Tree() const { return fTree; }

  // What an index stands for: a folder or a file of the tree, by number.
  struct TItem {
    bool IsFolder = true;
    std::uint32_t Index = TArchiveTree::kRoot;
  };
  TItem ItemAt(const QModelIndex& index) const;
  QModelIndex IndexOfFolder(std::uint32_t folder, int column = 0) const;
  QModelIndex IndexOfFile(std::uint32_t file, int column = 0) const;
  TTreeColumn ColumnAt(int column) const;

  // Shows only the files whose stored names `takes` answers true for; none shows every file.
  std::size_t SetFilter(const std::function<bool(std::string_view)>& takes);
  // The shown files the indexes stand for, a folder for every shown file below it; each once.
  std::vector<std::uint32_t> FilesOf(const QModelIndexList& indexes) const;
  // Every shown file.
  std::vector<std::uint32_t> ShownFiles() const;
  // What Verify found, by stored name.
  void SetProblems(const std::unordered_map<std::string, std::string>& problems);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  QVariant Text(const TItem& item, TTreeColumn column) const;
  QModelIndex IndexOf(const TItem& item, int column) const;

  TArchiveTree fTree;
};

// "1,234,567": how counts read in the window's title and facts.
QString GroupedNumber(std::uint64_t value);
// "12.5 KiB": a size as a person reads it.
QString ShortSize(std::uint64_t bytes);

}  // namespace vesk::app
