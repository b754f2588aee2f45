/*
 * Imitates the Word.Application, Excel.Application and com.sun.star.ServiceManager automation
 * servers over a LibreOffice engine, supporting only export to PDF. Every object is a SimpleObject
 * that resolves members by name in Call, and the Word and Excel objects share one state struct
 * through shared_ptr, so a file opened through Documents or Workbooks is what ActiveDocument or
 * ActiveSheet later sees. A document or workbook must be opened before exporting. Exports build a
 * ConversionRequest for the engine's Convert, or ConvertActiveSheet for non-CSV workbooks. The
 * ServiceManager path follows UNO: CreateInstance gives a Desktop, LoadComponentFromURL records a
 * file, and StoreToURL converts it using PropertyValue sequences.
 */
#include "platform/officeautomation_libreoffice.h"

#include <map>

#include "office_command.h"
#include "office_engine.h"
#include "platform/officeurl.h"

namespace papyrion {

namespace fs = std::filesystem;
using Engine = LibreOfficeAutomation::Engine;
using Arguments = std::vector<AutomationValue>;
using NamedArguments = std::vector<NamedArgument>;

namespace {

constexpr int kWordFormatPdf = 17;                 // wdFormatPDF
constexpr int kExcelTypePdf = 0;                   // xlTypePDF
constexpr const char* kCsvDefaults = "59,34,0,1";  // ";" separated, '"' quoted

// Positional argument `index` or the named argument `name`, whichever is given.
const AutomationValue* Argument(const Arguments& arguments, const NamedArguments& named,
                                std::size_t index, std::string_view name) {
    // A named match wins even when the positional slot is filled; a positional value that IsEmpty
    // counts as not given.
    for (const NamedArgument& argument : named) {
        if (SameMemberName(argument.name, name)) return &argument.value;
    }
    if (index < arguments.size() && !arguments[index].IsEmpty()) return &arguments[index];
    return nullptr;
}

[[noreturn]] void NoMember(std::string_view object, std::string_view member) {
    throw AutomationError(std::string(object) + " has no member " + std::string(member));
}

// Resolves against the current directory and normalises, so "out/../a.pdf" run from /w gives
// /w/a.pdf; if absolute() fails the text is used as given.
fs::path AbsolutePath(const std::string& text) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(text), ec);
    return ec ? fs::path(text) : path.lexically_normal();
}

// Base for objects whose members are all calls; properties they accept are
// kept in a small table.
class SimpleObject : public AutomationObject {
  public:
    explicit SimpleObject(std::string name) : name_(std::move(name)) {}
    // A stored property wins; any other name is handed to Call, so reading Documents or
    // ActiveSheet as a property works like calling it.
    AutomationValue Get(std::string_view property) override {
        for (const auto& [key, value] : properties_) {
            if (SameMemberName(key, property)) return value;
        }
        return Call(property);
    }
    // Only names the subclass Accepts can be set; setting a name again replaces its value rather
    // than adding a second entry.
    void Put(std::string_view property, const AutomationValue& value) override {
        if (!Accepts(property)) NoMember(name_, property);
        for (auto& [key, stored] : properties_) {
            if (SameMemberName(key, property)) {
                stored = value;
                return;
            }
        }
        properties_.emplace_back(std::string(property), value);
    }
    std::string Describe() const override { return name_; }

  protected:
    // Refuses every property, so Put throws on any object that does not override this.
    virtual bool Accepts(std::string_view) const { return false; }
    const AutomationValue* Property(std::string_view property) const {
        for (const auto& [key, value] : properties_) {
            if (SameMemberName(key, property)) return &value;
        }
        return nullptr;
    }
    std::string name_;

  private:
    // Kept in first-set order; names are unique under SameMemberName.
    std::vector<std::pair<std::string, AutomationValue>> properties_;
};

// ---- Word.Application ---------------------------------------------------

struct WordState {
    // One WordState is shared by the application and every Documents and Document object it hands
    // out.
    std::shared_ptr<Engine> engine;
    std::shared_ptr<KeptInstance> instance;
    std::optional<fs::path> active;  // empty path: a blank document
    // Set by Quit. Every Word call checks it first, so objects from before Quit keep failing and
    // the released instance is never reached.
    bool quit = false;

    void CheckLive() const {
        if (quit) throw AutomationError("Word.Application has quit");
    }
};

// Its path is copied at creation, so a later Open or Add changes ActiveDocument but not this
// object.
class WordDocument : public SimpleObject {
  public:
    WordDocument(std::shared_ptr<WordState> state, fs::path path)
        : SimpleObject("Word.Document"), state_(std::move(state)), path_(std::move(path)) {}

    // SaveAs2 is handled exactly like SaveAs. Checks run in order: a FileName is given, the
    // document is not blank, and FileFormat is exactly 17. A .csv source is imported with the
    // default CSV options, and the kept instance is passed to the engine.
    AutomationValue Call(std::string_view member, const Arguments& arguments,
                         const NamedArguments& named) override {
        state_->CheckLive();
        if (!SameMemberName(member, "SaveAs") && !SameMemberName(member, "SaveAs2")) {
            NoMember(name_, member);
        }
        const AutomationValue* file_name = Argument(arguments, named, 0, "FileName");
        const AutomationValue* format = Argument(arguments, named, 1, "FileFormat");
        if (file_name == nullptr) throw AutomationError("SaveAs needs a FileName");
        if (path_.empty()) throw AutomationError("The new blank document has nothing to save");
        if (format == nullptr || format->AsInt() != kWordFormatPdf) {
            throw AutomationError("Only PDF (file format 17) can be saved from " + path_.string());
        }
        ConversionRequest request;
        request.input = path_;
        request.target = AbsolutePath(file_name->AsText());
        request.kind = office::KindForPath(path_);
        request.import_filter = office::ImportFilterFor(path_, kCsvDefaults);
        state_->engine->Convert(request, state_->instance.get());
        return {};
    }

  private:
    std::shared_ptr<WordState> state_;
    fs::path path_;
};

// Add and Open both make the new document active and return a fresh object for it; Open requires
// an existing regular file.
class WordDocuments : public SimpleObject {
  public:
    explicit WordDocuments(std::shared_ptr<WordState> state)
        : SimpleObject("Word.Documents"), state_(std::move(state)) {}

    AutomationValue Call(std::string_view member, const Arguments& arguments,
                         const NamedArguments& named) override {
        state_->CheckLive();
        if (SameMemberName(member, "Add")) {
            state_->active = fs::path();
            return AutomationObjectPtr(std::make_shared<WordDocument>(state_, fs::path()));
        }
        if (SameMemberName(member, "Open")) {
            const AutomationValue* file_name = Argument(arguments, named, 0, "FileName");
            if (file_name == nullptr) throw AutomationError("Open needs a FileName");
            const fs::path path = AbsolutePath(file_name->AsText());
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) {
                throw AutomationError("Cannot open " + path.string() + ": no such file");
            }
            state_->active = path;
            return AutomationObjectPtr(std::make_shared<WordDocument>(state_, path));
        }
        NoMember(name_, member);
    }

  private:
    std::shared_ptr<WordState> state_;
};

class WordApplication : public SimpleObject {
  public:
    WordApplication(std::shared_ptr<Engine> engine, std::shared_ptr<KeptInstance> instance)
        : SimpleObject("Word.Application"), state_(std::make_shared<WordState>()) {
        state_->engine = std::move(engine);
        state_->instance = std::move(instance);
    }

    // Documents and ActiveDocument build new objects over the shared state on each access.
    AutomationValue Call(std::string_view member, const Arguments&,
                         const NamedArguments&) override {
        state_->CheckLive();
        if (SameMemberName(member, "Documents")) {
            return AutomationObjectPtr(std::make_shared<WordDocuments>(state_));
        }
        if (SameMemberName(member, "ActiveDocument")) {
            if (!state_->active) throw AutomationError("Word.Application has no open document");
            return AutomationObjectPtr(std::make_shared<WordDocument>(state_, *state_->active));
        }
        if (SameMemberName(member, "Quit")) {
            // Releasing the instance ends it unless an Excel object still
            // holds it.
            state_->instance.reset();
            state_->quit = true;
            return {};
        }
        NoMember(name_, member);
    }

  protected:
    // Visible and DisplayAlerts can be set and read back; any other property throws.
    bool Accepts(std::string_view property) const override {
        return SameMemberName(property, "Visible") || SameMemberName(property, "DisplayAlerts");
    }

  private:
    std::shared_ptr<WordState> state_;
};

// ---- Excel.Application --------------------------------------------------

struct ExcelState {
    std::shared_ptr<Engine> engine;
    std::shared_ptr<KeptInstance> instance;
    // Used as a stack: Add and Open push, ExcelWindow.Close pops, and Workbooks.Close empties it.
    std::vector<fs::path> workbooks;  // empty path: a blank workbook; last is active
    // Set by Columns.AutoFit once a workbook is known to be open.
    bool autofit = false;

    // Callers also use this only as a check that a workbook is open, discarding the path.
    const fs::path& Active() const {
        if (workbooks.empty()) throw AutomationError("Excel.Application has no open workbook");
        return workbooks.back();
    }
};

class ExcelColumns : public SimpleObject {
  public:
    explicit ExcelColumns(std::shared_ptr<ExcelState> state)
        : SimpleObject("Excel.Columns"), state_(std::move(state)) {}
    AutomationValue Call(std::string_view member, const Arguments&,
                         const NamedArguments&) override {
        // LibreOffice's text import gives every column its optimal width,
        // which is what AutoFit asks for.
        if (!SameMemberName(member, "AutoFit")) NoMember(name_, member);
        // Throws if no workbook is open, so AutoFit needs an Open or Add first.
        state_->Active();
        state_->autofit = true;
        return {};
    }

  private:
    std::shared_ptr<ExcelState> state_;
};

// Holds no workbook of its own; each export uses whichever workbook is active when it is called.
class ExcelSheet : public SimpleObject {
  public:
    explicit ExcelSheet(std::shared_ptr<ExcelState> state)
        : SimpleObject("Excel.Worksheet"), state_(std::move(state)) {}

    AutomationValue Call(std::string_view member, const Arguments& arguments,
                         const NamedArguments& named) override {
        if (SameMemberName(member, "Columns")) {
            return AutomationObjectPtr(std::make_shared<ExcelColumns>(state_));
        }
        if (!SameMemberName(member, "ExportAsFixedFormat")) NoMember(name_, member);
        const fs::path workbook = state_->Active();
        // Type is argument 0 and Filename argument 1, as in ExportAsFixedFormat(0, "out.pdf").
        // Checks run in order: a Filename is given, the workbook is not blank, and Type is exactly
        // 0.
        const AutomationValue* type = Argument(arguments, named, 0, "Type");
        const AutomationValue* file_name = Argument(arguments, named, 1, "Filename");
        if (file_name == nullptr) throw AutomationError("ExportAsFixedFormat needs a Filename");
        if (workbook.empty()) throw AutomationError("The new blank workbook has nothing to export");
        if (type == nullptr || type->AsInt() != kExcelTypePdf) {
            throw AutomationError("Only PDF (type 0) can be exported from " + workbook.string());
        }
        ConversionRequest request;
        request.input = workbook;
        request.target = AbsolutePath(file_name->AsText());
        // Fixed to spreadsheet whatever the extension, unlike the Word path, which asks
        // KindForPath.
        request.kind = office::DocumentKind::kSpreadsheet;
        request.import_filter = office::ImportFilterFor(workbook, kCsvDefaults);
        // Text has one sheet only: the kept instance's quick way serves it.
        if (request.import_filter.starts_with("CSV:")) {
            state_->engine->Convert(request, state_->instance.get());
        } else {
            // Every other workbook goes this way, .xls included, since ImportFilterFor forces no
            // filter for it, and no kept instance is passed.
            state_->engine->ConvertActiveSheet(request);
        }
        return {};
    }

  private:
    std::shared_ptr<ExcelState> state_;
};

// Add and Open push onto the stack and so become the active workbook, but neither returns a
// workbook object; Close drops every open workbook.
class ExcelWorkbooks : public SimpleObject {
  public:
    explicit ExcelWorkbooks(std::shared_ptr<ExcelState> state)
        : SimpleObject("Excel.Workbooks"), state_(std::move(state)) {}

    AutomationValue Call(std::string_view member, const Arguments& arguments,
                         const NamedArguments& named) override {
        if (SameMemberName(member, "Add")) {
            state_->workbooks.emplace_back();
            return {};
        }
        if (SameMemberName(member, "Open")) {
            const AutomationValue* file_name = Argument(arguments, named, 0, "Filename");
            if (file_name == nullptr) throw AutomationError("Open needs a Filename");
            const fs::path path = AbsolutePath(file_name->AsText());
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) {
                throw AutomationError("Cannot open " + path.string() + ": no such file");
            }
            state_->workbooks.push_back(path);
            return {};
        }
        if (SameMemberName(member, "Close")) {
            state_->workbooks.clear();
            return {};
        }
        NoMember(name_, member);
    }

  private:
    std::shared_ptr<ExcelState> state_;
};

class ExcelWindow : public SimpleObject {
  public:
    explicit ExcelWindow(std::shared_ptr<ExcelState> state)
        : SimpleObject("Excel.Window"), state_(std::move(state)) {}
    AutomationValue Call(std::string_view member, const Arguments&,
                         const NamedArguments&) override {
        // Only the active workbook is removed, so the one opened before it becomes active again;
        // with none open this does nothing.
        if (!SameMemberName(member, "Close")) NoMember(name_, member);
        if (!state_->workbooks.empty()) state_->workbooks.pop_back();
        return {};
    }

  private:
    std::shared_ptr<ExcelState> state_;
};

class ExcelApplication : public SimpleObject {
  public:
    ExcelApplication(std::shared_ptr<Engine> engine, std::shared_ptr<KeptInstance> instance)
        : SimpleObject("Excel.Application"), state_(std::make_shared<ExcelState>()) {
        state_->engine = std::move(engine);
        state_->instance = std::move(instance);
    }

    // There is no Quit and no live check here; the kept instance stays held while this object or
    // any child sharing its state exists.
    AutomationValue Call(std::string_view member, const Arguments&,
                         const NamedArguments&) override {
        if (SameMemberName(member, "Workbooks")) {
            return AutomationObjectPtr(std::make_shared<ExcelWorkbooks>(state_));
        }
        // ActiveSheet and ActiveWindow throw at once when no workbook is open.
        if (SameMemberName(member, "ActiveSheet")) {
            state_->Active();
            return AutomationObjectPtr(std::make_shared<ExcelSheet>(state_));
        }
        if (SameMemberName(member, "ActiveWindow")) {
            state_->Active();
            return AutomationObjectPtr(std::make_shared<ExcelWindow>(state_));
        }
        NoMember(name_, member);
    }

  protected:
    bool Accepts(std::string_view property) const override {
        return SameMemberName(property, "Visible") || SameMemberName(property, "DisplayAlerts");
    }

  private:
    std::shared_ptr<ExcelState> state_;
};

// ---- com.sun.star.ServiceManager ----------------------------------------

// "com.sun.star.beans.PropertyValue": Name and Value.
class PropertyValueStruct : public SimpleObject {
  public:
    PropertyValueStruct() : SimpleObject("PropertyValue") {}
    AutomationValue Call(std::string_view member, const Arguments&,
                         const NamedArguments&) override {
        NoMember(name_, member);
    }
    // Name "Hidden" with Value true reads "Hidden"=true, and an unset part shows as "?".
    std::string Describe() const override {
        const AutomationValue* name = Property("Name");
        const AutomationValue* value = Property("Value");
        return (name ? DescribeValue(*name) : std::string("?")) + "=" +
               (value ? DescribeValue(*value) : std::string("?"));
    }
    // An unset Name gives an empty string; a Name that is not text throws through AsText.
    std::string Name() const {
        const AutomationValue* name = Property("Name");
        return name ? name->AsText() : std::string();
    }
    AutomationValue Value() const {
        const AutomationValue* value = Property("Value");
        return value ? *value : AutomationValue();
    }

  protected:
    bool Accepts(std::string_view property) const override {
        return SameMemberName(property, "Name") || SameMemberName(property, "Value");
    }
};

// The bridge's typed value: Set(type name, value).
class ValueObject : public SimpleObject {
  public:
    ValueObject() : SimpleObject("ValueObject") {}
    AutomationValue Call(std::string_view member, const Arguments& arguments,
                         const NamedArguments&) override {
        // Set takes exactly two positional arguments, a type name that must be text and the value,
        // replacing anything set before.
        if (!SameMemberName(member, "Set") || arguments.size() != 2) NoMember(name_, member);
        type_ = arguments[0].AsText();
        value_ = arguments[1];
        return {};
    }
    const AutomationValue& Value() const { return value_; }

  private:
    std::string type_;
    AutomationValue value_;
};

// Property values of a sequence, by exact name: UNO names are case-sensitive.
std::map<std::string, AutomationValue> Properties(const AutomationValue& sequence) {
    std::map<std::string, AutomationValue> properties;
    // A ValueObject is unwrapped to the value given to its Set, so a sequence passed directly or
    // wrapped through Bridge_GetValueObject both work; any other object throws.
    const AutomationValue* items = &sequence;
    if (const auto* object = std::get_if<AutomationObjectPtr>(&sequence.value)) {
        const auto* wrapped = dynamic_cast<const ValueObject*>(object->get());
        if (wrapped == nullptr) throw AutomationError("Expected a sequence of property values");
        items = &wrapped->Value();
    }
    // Every item must be a PropertyValue struct, and a repeated name keeps its last value since
    // the map entry is overwritten.
    for (const AutomationValue& item : items->AsArray()) {
        const auto* property = dynamic_cast<const PropertyValueStruct*>(item.AsObject().get());
        if (property == nullptr) throw AutomationError("Expected a property value");
        properties[property->Name()] = property->Value();
    }
    return properties;
}

// Unwraps a ValueObject like Properties but keeps sequence order; booleans and ints stay typed,
// and any other value must be text or AsText throws.
std::vector<office::ExportOption> ExportOptions(const AutomationValue& filter_data) {
    std::vector<office::ExportOption> options;
    const AutomationValue* items = &filter_data;
    if (const auto* object = std::get_if<AutomationObjectPtr>(&filter_data.value)) {
        const auto* wrapped = dynamic_cast<const ValueObject*>(object->get());
        if (wrapped == nullptr) throw AutomationError("FilterData must be a sequence");
        items = &wrapped->Value();
    }
    for (const AutomationValue& item : items->AsArray()) {
        const auto* property = dynamic_cast<const PropertyValueStruct*>(item.AsObject().get());
        if (property == nullptr) throw AutomationError("FilterData holds a non-property");
        const AutomationValue value = property->Value();
        if (const auto* b = std::get_if<bool>(&value.value)) {
            options.push_back({property->Name(), *b});
        } else if (const auto* i = std::get_if<int>(&value.value)) {
            options.push_back({property->Name(), *i});
        } else {
            options.push_back({property->Name(), value.AsText()});
        }
    }
    return options;
}

// Records a file and its load options only; nothing is converted until StoreToURL, and Close or
// Dispose only block later stores.
class LoadedComponent : public SimpleObject {
  public:
    LoadedComponent(std::shared_ptr<Engine> engine, fs::path path, std::string filter_options)
        : SimpleObject("Component"),
          engine_(std::move(engine)),
          path_(std::move(path)),
          filter_options_(std::move(filter_options)) {}

    AutomationValue Call(std::string_view member, const Arguments& arguments,
                         const NamedArguments&) override {
        if (SameMemberName(member, "Close") || SameMemberName(member, "Dispose")) {
            closed_ = true;
            return {};
        }
        if (!SameMemberName(member, "StoreToURL")) NoMember(name_, member);
        if (closed_) throw AutomationError(path_.string() + " is already closed");
        // Needs exactly a file URL and a property sequence. Any FilterName containing pdf_Export
        // is accepted, but the name itself is not put into the request.
        if (arguments.size() != 2) throw AutomationError("StoreToURL needs a URL and arguments");
        const std::optional<fs::path> target = PathFromFileUrl(arguments[0].AsText());
        if (!target) throw AutomationError("Not a file URL: " + arguments[0].AsText());
        const std::map<std::string, AutomationValue> store = Properties(arguments[1]);
        const auto filter = store.find("FilterName");
        if (filter == store.end() ||
            filter->second.AsText().find("pdf_Export") == std::string::npos) {
            throw AutomationError("Only PDF export is supported for " + path_.string());
        }
        ConversionRequest request;
        request.input = path_;
        request.target = *target;
        // The export filter follows the document; see PdfExportFilterFor.
        request.kind = office::KindForPath(path_);
        // The load options, or the CSV defaults, only affect a .csv source; ImportFilterFor
        // ignores them for other formats.
        request.import_filter = office::ImportFilterFor(path_, filter_options_);
        if (const auto data = store.find("FilterData"); data != store.end()) {
            request.export_options = ExportOptions(data->second);
        }
        // No kept instance is passed, unlike the Word and Excel paths.
        engine_->Convert(request, nullptr);
        return {};
    }

  private:
    std::shared_ptr<Engine> engine_;
    fs::path path_;
    std::string filter_options_;
    bool closed_ = false;
};

class Desktop : public SimpleObject {
  public:
    explicit Desktop(std::shared_ptr<Engine> engine)
        : SimpleObject("Desktop"), engine_(std::move(engine)) {}

    AutomationValue Call(std::string_view member, const Arguments& arguments,
                         const NamedArguments&) override {
        // Terminate only reports success and leaves the engine untouched.
        if (SameMemberName(member, "Terminate")) return true;
        if (!SameMemberName(member, "LoadComponentFromURL")) NoMember(name_, member);
        // Four arguments are required, but only the URL and the load properties are read. The file
        // must exist now, and without FilterOptions the CSV defaults apply.
        if (arguments.size() != 4) {
            throw AutomationError("LoadComponentFromURL needs four arguments");
        }
        const std::optional<fs::path> path = PathFromFileUrl(arguments[0].AsText());
        if (!path) throw AutomationError("Not a file URL: " + arguments[0].AsText());
        std::error_code ec;
        if (!fs::is_regular_file(*path, ec)) {
            throw AutomationError("Cannot open " + path->string() + ": no such file");
        }
        const std::map<std::string, AutomationValue> load = Properties(arguments[3]);
        std::string filter_options = kCsvDefaults;
        if (const auto options = load.find("FilterOptions"); options != load.end()) {
            filter_options = options->second.AsText();
        }
        return AutomationObjectPtr(
            std::make_shared<LoadedComponent>(engine_, *path, std::move(filter_options)));
    }

  private:
    std::shared_ptr<Engine> engine_;
};

class ServiceManager : public SimpleObject {
  public:
    explicit ServiceManager(std::shared_ptr<Engine> engine)
        : SimpleObject("ServiceManager"), engine_(std::move(engine)) {}

    AutomationValue Call(std::string_view member, const Arguments& arguments,
                         const NamedArguments&) override {
        // Only the Desktop service and the PropertyValue struct can be created; other names throw
        // with the requested value described.
        if (SameMemberName(member, "CreateInstance")) {
            if (arguments.size() == 1 && arguments[0].AsText() == "com.sun.star.frame.Desktop") {
                return AutomationObjectPtr(std::make_shared<Desktop>(engine_));
            }
            throw AutomationError("Unknown service " + DescribeValue(arguments.at(0)));
        }
        if (SameMemberName(member, "Bridge_GetStruct")) {
            if (arguments.size() == 1 &&
                arguments[0].AsText() == "com.sun.star.beans.PropertyValue") {
                return AutomationObjectPtr(std::make_shared<PropertyValueStruct>());
            }
            throw AutomationError("Unknown struct " + DescribeValue(arguments.at(0)));
        }
        if (SameMemberName(member, "Bridge_GetValueObject")) {
            return AutomationObjectPtr(std::make_shared<ValueObject>());
        }
        NoMember(name_, member);
    }

  private:
    std::shared_ptr<Engine> engine_;
};

}  // namespace

// Every automation object created here shares this one engine.
LibreOfficeAutomation::LibreOfficeAutomation(LibreOfficeOptions options)
    : engine_(std::make_shared<Engine>(std::move(options))) {}

LibreOfficeAutomation::~LibreOfficeAutomation() = default;

// Succeeds only when the engine reports an installation and hands back an active kept instance;
// the ServiceManager is not offered here.
AutomationObjectPtr LibreOfficeAutomation::GetActiveOleObject(std::string_view prog_id) {
    std::shared_ptr<KeptInstance> instance = engine_->ActiveInstance();
    if (engine_->Installed() && instance) {
        if (SameMemberName(prog_id, "Word.Application")) {
            return std::make_shared<WordApplication>(engine_, instance);
        }
        if (SameMemberName(prog_id, "Excel.Application")) {
            return std::make_shared<ExcelApplication>(engine_, instance);
        }
    }
    throw AutomationError("No running automation server for " + std::string(prog_id));
}

// Word and Excel receive the engine's SharedInstance, while the ServiceManager holds only the
// engine and converts without a kept instance.
AutomationObjectPtr LibreOfficeAutomation::CreateOleObject(std::string_view prog_id) {
    if (engine_->Installed()) {
        if (SameMemberName(prog_id, "Word.Application")) {
            return std::make_shared<WordApplication>(engine_, engine_->SharedInstance());
        }
        if (SameMemberName(prog_id, "Excel.Application")) {
            return std::make_shared<ExcelApplication>(engine_, engine_->SharedInstance());
        }
        if (SameMemberName(prog_id, "com.sun.star.ServiceManager")) {
            return std::make_shared<ServiceManager>(engine_);
        }
    }
    throw AutomationError("No automation server is registered for " + std::string(prog_id));
}

}  // namespace papyrion
