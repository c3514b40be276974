#pragma once
// One open archive in the browser: its facts, the filter box, the tree of its folders and files,
// and the preview of the file selected.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/ArchiveTreeModel.h"

class QLabel;
class QLineEdit;
class QTreeView;

namespace vesk::app {

class TFilePreview;

class TArchiveView final : public QWidget {
  Q_OBJECT

 public:
  TArchiveView(std::shared_ptr<TBSArchive> archive, QWidget* parent = nullptr);

  TArchiveTreeModel& Model() { return *fModel; }
  const std::shared_ptr<TBSArchive>& Archive() const { return fModel->Tree().SharedArchive(); }
  // "Textures.ba2 (104,211 files)".
  QString Title() const;
  QString ShortName() const;
  // The files the selection stands for (a folder for every shown file below it).
  std::vector<std::uint32_t> SelectedFiles() const;
  bool HasSelection() const;
  void SetFilterText(const QString& text);

 signals:
  void SelectionChanged();

 private:
  void ApplyFilter();
  void ShowCurrent();
  QString Facts() const;

  TArchiveTreeModel* fModel = nullptr;
  QLabel* fFacts = nullptr;
  QLineEdit* fFilter = nullptr;
  QLabel* fShownCount = nullptr;
  QTreeView* fTree = nullptr;
  TFilePreview* fPreview = nullptr;
};

}  // namespace vesk::app
