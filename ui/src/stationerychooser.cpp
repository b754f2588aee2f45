#include "ui/stationerychooser.h"

#include "ui/program.h"

namespace papyrion::ui {

StationeryChooser::StationeryChooser(Program& program) : program_(program) {
    setObjectName(QStringLiteral("TForm6"));
}

std::optional<std::string> StationeryChooser::Choose() {
    if (exec() != QDialog::Accepted) return std::nullopt;
    return std::nullopt;
}

}  // namespace papyrion::ui
