#pragma once
// The stationery chooser (TForm6): picks one of the PDF files of the
// application data folder from a strip of thumbnails.

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace papyrion {
class PageFiles;
}

namespace papyrion::ui {

class Program;

class StationeryChooser : public QDialog {
  public:
    explicit StationeryChooser(Program& program);
    ~StationeryChooser() override;

    // Shows the chooser modally. The picked file, or nothing when the user
    // cancelled: the caller applies it to the role that asked, once.
    std::optional<std::string> Choose();

    // The PDF files of the folder as listed in Memo1 (names, sorted).
    const std::vector<std::string>& Files() const { return files_; }
    // The file each of the four slots shows ("" for an empty slot).
    std::string SlotFile(int slot) const { return slots_.at(slot).file; }
    bool SlotMarked(int slot) const { return slots_.at(slot).marked; }

  private:
    struct Slot {
        QFrame* panel = nullptr;
        QLabel* image = nullptr;
        QLabel* name = nullptr;
        std::string file;  // full path, "" when the slot is empty
        bool marked = false;
    };

    void ListFiles();
    // Slots 1 to 4 show the files at the scroll bar's position P to P + 3;
    // slots past the last file are emptied.
    void ShowThumbnailStrip();
    void ClearThumbnailSelection();
    void Mark(int slot);
    void ClickThumbnail(int slot);
    void ClickLine(int row);
    void OpenSelected();
    void ShowSourceButtons();
    QPixmap Thumbnail(const std::string& path);

    Program& program_;
    std::unique_ptr<PageFiles> page_files_;
    QListWidget* sources_ = nullptr;
    QPushButton* login_ = nullptr;
    QListWidget* memo_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    std::array<Slot, 4> slots_;
    std::vector<std::string> files_;
    // Thumbnails made during one Choose: scrolling back shows them at once.
    QHash<QString, QPixmap> thumbnails_;
    std::optional<std::string> result_;
};

}  // namespace papyrion::ui
