/*
 * Implements three papyrion-pdf subcommands: rendering one PDF page to a JPEG, printing a page
 * range, and listing printers as the settings window would. RunRenderPrintCommand dispatches on
 * the first word. Render and Print read options through Parse and numbers through Integer and
 * Number, and they open the document through Open, which reports its own failures. Exit codes are
 * 0 on success, 1 when the file, engine or printer fails, and 2 for unusable arguments or a
 * refused printer setting. Printers is the only one that reads the user's settings and
 * translations, with StderrInterface answering in place of a window.
 */
#include "papyrion_pdf_render_print.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>

#include "core/environment.h"
#include "core/restart.h"
#include "core/settings.h"
#include "core/text_keys.h"
#include "core/translation.h"
#include "delivery/printing_printers.h"
#include "pdfengine/pdfengine.h"
#include "pdfengine/printers.h"

namespace papyrion::app {

namespace {

// Prints the synopsis to stderr and returns 2, the usage exit code.
int Usage() {
    std::cerr
        << "usage: papyrion-pdf render FILE PAGE OUT.jpg [--dpi N] [--factor F] [--password P]\n"
           "       papyrion-pdf print FILE PRINTER [--scaling 0|1|2] [--rotate] [--title T]\n"
           "                    [--pages FIRST-LAST] [--copies N] [--orientation 1|2]\n"
           "                    [--password P]\n"
           "       papyrion-pdf printers\n";
    return 2;
}

// Result of Parse: the non-option words in order, the last value given for each option, and ok,
// which is cleared by any unknown or valueless option.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // "--rotate" maps to ""
    bool ok = true;
};

// Skips index 0, the command word. A word not starting with "--" is positional, so "-5" counts as
// a page number. A flag matches only without "=", so "--rotate=1" is refused. A valued option
// takes the text after "=", which may be empty, or else the next word, even if that word begins
// with "--". Example: render a.pdf --dpi 150 2 o.jpg gives the positionals a.pdf, 2 and o.jpg, and
// --dpi=150.
Arguments Parse(const std::vector<std::string>& arguments, const std::vector<std::string>& flags,
                const std::vector<std::string>& valued) {
    Arguments parsed;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg.rfind("--", 0) != 0) {
            parsed.positional.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (std::find(flags.begin(), flags.end(), name) != flags.end() &&
            equals == std::string::npos) {
            parsed.options[name] = "";
        } else if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
            if (equals != std::string::npos) {
                parsed.options[name] = arg.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                parsed.options[name] = arguments[++i];
            } else {
                parsed.ok = false;
            }
        } else {
            parsed.ok = false;
        }
    }
    return parsed;
}

// Accepts a whole decimal int only: from_chars refuses empty text, a leading '+' or blank, and
// overflow, and the end check refuses trailing text, so "12a" gives nothing.
std::optional<int> Integer(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The whole text must be used. stod throws on text with no number or a value out of range, and
// that becomes nullopt. Unlike Integer, it skips leading blanks.
std::optional<double> Number(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Opens FILE in the engine; on failure one line naming the file and why.
bool Open(pdf::PdfEngine& engine, const std::string& file, const std::string& password) {
    if (engine.OpenFile(file, password) == 1) return true;
    std::cerr << "papyrion-pdf: " << file << ": ";
    switch (engine.LastError()) {
        case pdf::kErrorWrongPassword:
            std::cerr << "the password opens this encrypted file neither as user nor as owner";
            break;
        case pdf::kErrorFileNotReadable:
            std::cerr << "not a readable PDF";
            break;
        default:
            std::cerr << "cannot read the file";
            break;
    }
    std::cerr << "\n";
    return false;
}

// Every number is checked before the file is opened, so bad values exit 2 without reading the
// file. The page is not range-checked here; an engine refusal lands in the default case with its
// PrintResultText.
int Render(const std::vector<std::string>& arguments) {
    const Arguments parsed = Parse(arguments, {}, {"--dpi", "--factor", "--password"});
    if (!parsed.ok || parsed.positional.size() != 3) return Usage();
    const auto page = Integer(parsed.positional[1]);
    const auto dpi = Integer(parsed.options.count("--dpi") ? parsed.options.at("--dpi") : "75");
    const auto factor =
        Number(parsed.options.count("--factor") ? parsed.options.at("--factor") : "1");
    // !(*factor > 0) also refuses NaN, since NaN compares false both ways.
    if (!page || !dpi || !factor || *dpi <= 0 || !(*factor > 0)) return Usage();
    pdf::PdfEngine engine;
    const std::string password =
        parsed.options.count("--password") ? parsed.options.at("--password") : "";
    if (!Open(engine, parsed.positional[0], password)) return 1;
    engine.SetRenderFactor(*factor);
    const std::string& out = parsed.positional[2];
    // 1 means the page was written and 2 means OUT could not be created.
    switch (engine.RenderPageFile(*dpi, *page, 1, out)) {
        case 1:
            return 0;
        case 2:
            std::cerr << "papyrion-pdf: " << out << ": cannot create the file\n";
            return 1;
        default:
            std::cerr << "papyrion-pdf: " << parsed.positional[0] << ": cannot render page "
                      << *page << ": " << engine.PrintResultText() << "\n";
            return 1;
    }
}

// The file is opened before --pages is read because the default range ends at CountPages, so a bad
// range is only reported for a file that opened.
int Print(const std::vector<std::string>& arguments) {
    const Arguments parsed =
        Parse(arguments, {"--rotate"},
              {"--scaling", "--title", "--pages", "--copies", "--orientation", "--password"});
    if (!parsed.ok || parsed.positional.size() != 2) return Usage();
    const std::string& file = parsed.positional[0];
    const std::string& printer = parsed.positional[1];
    const auto scaling =
        Integer(parsed.options.count("--scaling") ? parsed.options.at("--scaling") : "1");
    if (!scaling) return Usage();

    pdf::PdfEngine engine;
    const std::string password =
        parsed.options.count("--password") ? parsed.options.at("--password") : "";
    if (!Open(engine, file, password)) return 1;
    int first = 1;
    int last = engine.CountPages();
    // A single "3" sets both ends, because without a dash substr(0, npos) takes all the text; "-5"
    // leaves an empty first part and is refused.
    if (parsed.options.count("--pages")) {
        const std::string& range = parsed.options.at("--pages");
        const std::size_t dash = range.find('-');
        const auto a = Integer(range.substr(0, dash));
        const auto b = dash == std::string::npos ? a : Integer(range.substr(dash + 1));
        if (!a || !b) return Usage();
        first = *a;
        last = *b;
    }

    std::string target = printer;
    // Copies or orientation need a printer of the engine's own: RegisterCustomPrinter returns the
    // name printed to, and each given option is set on it by number. A value that is no integer,
    // or that the engine does not accept, exits 2 before anything is printed.
    if (parsed.options.count("--copies") || parsed.options.count("--orientation")) {
        target = engine.RegisterCustomPrinter(printer);
        for (auto [option, setting] : {std::pair{"--copies", 4}, std::pair{"--orientation", 11}}) {
            if (!parsed.options.count(option)) continue;
            const auto value = Integer(parsed.options.at(option));
            if (!value || engine.ConfigureCustomPrinter(target, setting, *value) != 1) {
                std::cerr << "papyrion-pdf: " << option << ": value not accepted\n";
                return 2;
            }
        }
    }
    // The default title is the file's last path element, so "/docs/a.pdf" gives "a.pdf".
    const std::string title = parsed.options.count("--title")
                                  ? parsed.options.at("--title")
                                  : std::filesystem::path(file).filename().string();
    const int options =
        engine.MakePrintOptions(*scaling, parsed.options.count("--rotate") ? 1 : 0, title);
    // Only pdf::PrintError is caught here, and it becomes exit 1.
    try {
        engine.PrintPages(target, first, last, options);
    } catch (const pdf::PrintError& error) {
        std::cerr << "papyrion-pdf: " << file << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}

// Status and activity are dropped, messages and errors go to stderr, and every yes/no question is
// answered no.
class StderrInterface : public UserInterface {
  public:
    void ShowStatus(int, const std::string&) override {}
    void ActivityTick() override {}
    void ShowMessage(const std::string& text) override { std::cerr << text << "\n"; }
    void ShowError(const std::string& text) override { std::cerr << text << "\n"; }
    bool AskYesNo(const std::string&) override { return false; }
    void ProcessPendingMessages() override {}
};

int Printers() {
    // The list as the configuration window fills it: the stored position and
    // the default-printer text of the user's settings and language.
    SettingsModel settings(EnvironmentValue("DIR") + "Papyrion.ini", nullptr, EnvironmentValue);
    settings.Load();
    StderrInterface ui;
    // A value that is no number reads as its default; say which.
    for (const SettingProblem& problem : settings.LoadProblems()) ui.ShowMessage(problem.Message());
    // The stored country, the system's when none is stored.
    TranslationTable table(ProgramFolder(), settings.LoadDropWindowCountry(), ui,
                           [](const std::string&) {});
    const std::string default_entry = table.Translate(text::kDefaultPrinter);
    auto printers = MakeCupsPrinterDirectory();
    const PrinterChoice choice =
        LoadPrinterChoice(*printers, default_entry, settings.ItemIndex(setting::kPrinter));
    for (std::size_t i = 0; i < choice.entries.size(); ++i) {
        std::cout << (static_cast<int>(i) == choice.selected ? "* " : "  ") << choice.entries[i]
                  << "\n";
    }
    return 0;
}

}  // namespace

// Returning nullopt for no arguments or an unknown command leaves the word to the caller; printers
// with extra words gives the usage.
std::optional<int> RunRenderPrintCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    const std::string& command = arguments[0];
    if (command == "render") return Render(arguments);
    if (command == "print") return Print(arguments);
    if (command == "printers") return arguments.size() == 1 ? Printers() : Usage();
    return std::nullopt;
}

}  // namespace papyrion::app
