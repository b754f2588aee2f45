/*
 * Builds a ProcessingRun together with the services it calls: office conversion, mail, composition
 * and the print and mail hooks. The run's hooks are lambdas that capture this, the state, the UI
 * or the table, so all of these must outlive the run. Options may supply the stationery refresh
 * and the printer; otherwise the CLI versions are used. The mail hook also records in mailed_
 * which paths reached the mail program.
 */
#include "processing/runwiring.h"

#include <exception>

#include "delivery/mailsetup.h"
#include "processing/composition_pdfengine.h"
#include "processing/processingrun_cli.h"

namespace papyrion {
namespace {

// Conversions use the state's temp folder and the search path given in the options.
LibreOfficeOptions OfficeOptions(const RunState& state, const RunWiringOptions& options) {
    LibreOfficeOptions office;
    office.temp_dir = state.TempDir();
    office.search_path = options.search_path;
    return office;
}

// The returned function refers to the table, so the table must outlive every function made here.
TranslateFn TranslatorOf(TranslationTable& table) {
    return [&table](std::string_view keyword) { return table.Translate(keyword); };
}

}  // namespace

RunAssembly::RunAssembly(RunState& state, TranslationTable& table, UserInterface& ui,
                         RunWiringOptions options)
    : office_(OfficeOptions(state, options)),
      conversion_(ConversionServices{office_, state.Settings(), state.Log(), table, ui}),
      composer_(MakeDesktopMailComposer(state)),
      mail_(MailServicesOf(state, table, ui, *composer_),
            MailPlaceholders::FromTranslations(TranslatorOf(table))),
      composition_(CompositionServices{state.Settings(), state.Log(), ui, TranslatorOf(table),
                                       MakePdfEngineFactory()}) {
    SettingsModel& settings = state.Settings();
    RunHandOffs hand_offs;
    hand_offs.refresh_stationery_tab = options.refresh_stationery_tab;
    if (!hand_offs.refresh_stationery_tab) {
        // Used only when the caller supplied no refresh of its own.
        hand_offs.refresh_stationery_tab = [&state, &settings, &ui, &table] {
            return CliStationeryPages(state, settings, ui, TranslatorOf(table));
        };
    }
    hand_offs.convert_document = [this](const std::string& in, const std::string& pdf) {
        return conversion_.ConvertDocument(in, pdf);
    };
    hand_offs.convert_spreadsheet = [this](const std::string& in, const std::string& pdf) {
        return conversion_.ConvertSpreadsheet(in, pdf);
    };
    // Called once by FinishRun, at the end of each run.
    hand_offs.quit_office = [this] { conversion_.QuitWord(); };
    hand_offs.print_pdf_file = options.print_pdf_file
                                   ? options.print_pdf_file
                                   : MakeCliPrinter(settings, ui, TranslatorOf(table));
    // Returns false when mailing is refused or throws. On success it records the mailed paths: one
    // path, or every entry of the mail collection when the kMailInOne marker is given.
    hand_offs.mail_output_file = [this, &state, &ui](const std::string& what) {
        try {
            if (!mail_.MailOutputFile(what)) return false;
        } catch (const std::exception& error) {
            // Kept, not discarded: the mail program never got it.
            ui.ShowError(error.what());
            return false;
        }
        // kMailInOne is a marker for the whole collection rather than a file, so its entries are
        // recorded one by one.
        if (what != kMailInOne) {
            mailed_.Add(what);
        } else {
            for (const std::string& path : state.MailCollection().Entries()) mailed_.Add(path);
        }
        return true;
    };

    // Copies of the hooks the run uses are kept in this object as well.
    print_pdf_file_ = hand_offs.print_pdf_file;
    mail_output_file_ = hand_offs.mail_output_file;
    // Fields are given by position, so their order must follow RunServices. The run's work folder
    // is RunTempDir, which ProcessEntry uses for converted files.
    RunServices services{settings,
                         state.Log(),
                         ui,
                         TranslatorOf(table),
                         state.TempFiles(),
                         state.MailCollection(),
                         composition_,
                         hand_offs,
                         options.display,
                         std::chrono::system_clock::now,
                         state.RunTempDir(),
                         options.input_password};
    run_ = std::make_unique<ProcessingRun>(std::move(services));
}

}  // namespace papyrion
