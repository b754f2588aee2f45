/*
 * Starts the program for the configuration tests with the fixture's recording doubles. Boxes get
 * answer_, a restart does nothing, and the folder chooser records its title and returns
 * chosen_folder_. SetUp writes kSettings before any test body runs, so a test can rewrite the
 * settings file before it calls Start.
 */
#include "configuration_fixture.h"

namespace papyrion::ui::testing {

void ConfigurationTest::SetUp() {
    EnsureApplication();
    folder_.WriteSettings(kSettings);
}

Program& ConfigurationTest::Start() {
    ProgramOptions options;
    options.hooks.sleep = [](std::chrono::milliseconds) {};
    options.box_handler = [this](BoxKind, const std::string& text) {
        boxes_.push_back(text);
        return answer_;
    };
    options.start_again = [] {};
    options.desktop.browser = browser_;
    options.desktop.login_start = login_;
    options.desktop.printers = printers_;
    if (updates_) options.desktop.updates = updates_;
    options.desktop.choose_folder = [this](QWidget*, const std::string&, const std::string& title) {
        folder_titles_.push_back(title);
        return chosen_folder_;
    };
    program_ = std::make_unique<Program>(std::move(options));
    return *program_;
}

void ConfigurationTest::Choose(QComboBox* box, int item) {
    box->setCurrentIndex(item);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted here after the selection.
    emit box->activated(item);
}

}  // namespace papyrion::ui::testing
