#pragma once
// The stationery chooser (TForm6): picks one of the PDF files of the
// application data folder from a strip of thumbnails.

#include <QDialog>
#include <optional>
#include <string>

namespace papyrion::ui {

class Program;

class StationeryChooser : public QDialog {
  public:
    explicit StationeryChooser(Program& program);

    // Shows the chooser modally. The picked file, or nothing when the user
    // cancelled: the caller applies it to the role that asked, once.
    std::optional<std::string> Choose();

  private:
    Program& program_;
};

}  // namespace papyrion::ui
