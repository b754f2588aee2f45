// The configuration window's dependent controls: which of them show, and
// the manual tabs.

#include "ui/configurationwindow.h"

namespace papyrion::ui {

void ConfigurationWindow::RefreshControlStates() {}

void ConfigurationWindow::RefreshManualTabs() {}

}  // namespace papyrion::ui
