/*
 * Builds the command lines, filter names and macro text for a headless LibreOffice process, and
 * picks a reason out of its output. KindForPath, ImportFilterFor and ExportOptionsJson turn a path
 * and option list into the pieces that ConvertToArgument and ConvertArguments put together for a
 * --convert-to run. InstanceArguments instead starts a process that listens on a named pipe, whose
 * name and socket file come from SingleInstancePipeName and PipeSocketPath. ActiveSheetModule
 * supplies a Basic module that exports only the active sheet, and ActiveSheetMacroUrl builds the
 * macro: URL that calls it.
 */
#include "office_command.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "office_md5.h"
#include "platform/officeurl.h"
#include "platform/text.h"

namespace papyrion::office {

namespace {

// Keeps the dot and lowercases it, so "Report.XLSX" gives ".xlsx"; a path with no extension gives
// an empty string, which matches none of the lists below.
std::string LowerExtension(const std::filesystem::path& path) {
    return LowerCaseAscii(path.extension().string());
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0x0F];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Splits on every comma with no quoting and keeps empty fields: "a,,b" gives three fields, and an
// empty input gives one empty field, so the result is never empty.
std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

}  // namespace

// Only these five extensions count as spreadsheets; any other or missing extension falls through
// to kText.
DocumentKind KindForPath(const std::filesystem::path& path) {
    const std::string ext = LowerExtension(path);
    for (const char* sheet : {".csv", ".xls", ".xlsx", ".xlsb", ".ods"}) {
        if (ext == sheet) return DocumentKind::kSpreadsheet;
    }
    return DocumentKind::kText;
}

std::string PdfExportFilterFor(DocumentKind kind) {
    return kind == DocumentKind::kSpreadsheet ? "calc_pdf_Export" : "writer_pdf_Export";
}

// CSV keeps the caller's options except that an empty or "0" third field becomes 76: the defaults
// "59,34,0,1" give "CSV:59,34,76,1", while options with fewer than three fields pass unchanged. An
// empty return means no filter is forced, and ConvertArguments then leaves out --infilter.
std::string ImportFilterFor(const std::filesystem::path& path, std::string_view csv_options) {
    const std::string ext = LowerExtension(path);
    if (ext == ".csv") {
        std::vector<std::string> fields = SplitFields(csv_options);
        if (fields.size() >= 3 && (fields[2].empty() || fields[2] == "0")) fields[2] = "76";
        std::string joined;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) joined += ',';
            joined += fields[i];
        }
        return "CSV:" + joined;
    }
    // Zip containers: detection would fall back to plain text for a damaged
    // file and print its bytes; forcing the filter makes it a load failure.
    if (ext == ".docx") return "MS Word 2007 XML";
    if (ext == ".odt") return "writer8";
    if (ext == ".xlsx") return "Calc MS Excel 2007 XML";
    if (ext == ".ods") return "calc8";
    return {};
}

// Each option becomes name:{type,value}, e.g. int 5 named "Quality" gives
// "Quality":{"type":"long","value":"5"}. The value is always written as a JSON string, even for
// booleans and numbers; order is kept, and an empty list gives "{}".
std::string ExportOptionsJson(const std::vector<ExportOption>& options) {
    std::string json = "{";
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i > 0) json += ',';
        const ExportOption& option = options[i];
        std::string type;
        std::string value;
        if (const auto* b = std::get_if<bool>(&option.value)) {
            type = "boolean";
            value = *b ? "true" : "false";
        } else if (const auto* n = std::get_if<int>(&option.value)) {
            type = "long";
            value = std::to_string(*n);
        } else {
            type = "string";
            value = std::get<std::string>(option.value);
        }
        json += JsonString(option.name) + ":{\"type\":" + JsonString(type) +
                ",\"value\":" + JsonString(value) + "}";
    }
    return json + "}";
}

// Yields "pdf:writer_pdf_Export" or "pdf:calc_pdf_Export", with ":" and the options JSON appended
// only when options exist.
std::string ConvertToArgument(const ConversionJob& job) {
    std::string argument = "pdf:" + PdfExportFilterFor(job.kind);
    if (!job.export_options.empty()) argument += ":" + ExportOptionsJson(job.export_options);
    return argument;
}

// The profile directory goes in as a file URL for the user installation; the other switches keep
// the process headless and skip the logo, restore, first-start wizard and lock check.
std::vector<std::string> CommonArguments(const std::filesystem::path& profile_dir) {
    return {"-env:UserInstallation=" + FileUrlFromPath(profile_dir),
            "--headless",
            "--invisible",
            "--nologo",
            "--norestore",
            "--nofirststartwizard",
            "--nolockcheck"};
}

// Order matters: --outdir must directly precede its directory and the source path comes last.
std::vector<std::string> ConvertArguments(const std::filesystem::path& profile_dir,
                                          const ConversionJob& job) {
    std::vector<std::string> args = CommonArguments(profile_dir);
    args.emplace_back("--nodefault");
    if (!job.import_filter.empty()) args.push_back("--infilter=" + job.import_filter);
    args.emplace_back("--convert-to");
    args.push_back(ConvertToArgument(job));
    args.emplace_back("--outdir");
    args.push_back(job.out_dir.string());
    args.push_back(job.source.string());
    return args;
}

// Pipe name "p" gives "--accept=pipe,name=p;urp;"; keep_document is passed last as a document to
// open.
std::vector<std::string> InstanceArguments(const std::filesystem::path& profile_dir,
                                           std::string_view pipe_name,
                                           const std::filesystem::path& keep_document) {
    std::vector<std::string> args = CommonArguments(profile_dir);
    args.push_back("--accept=pipe,name=" + std::string(pipe_name) + ";urp;");
    args.push_back(keep_document.string());
    return args;
}

namespace {

// Loads source hidden and read-only, with a forced filter for the csv, xlsx and ods kinds and
// detection otherwise, rejects anything that is not a spreadsheet, and stores only the active
// sheet as PDF through the Selection filter data. CSV options arrive with '/' for ',' and are
// joined back with commas. On failure it writes a one-line reason to the file behind the failure
// URL and closes any loaded document.
constexpr std::string_view kActiveSheetBasic = R"BASIC(
Sub ExportActiveSheet(source As String, target As String, kind As String, options As String, failure As String)
  Dim document As Object
  Dim filterName As String
  On Error GoTo Failed
  Select Case kind
    Case "csv" : filterName = "Text - txt - csv (StarCalc)"
    Case "xlsx" : filterName = "Calc MS Excel 2007 XML"
    Case "ods" : filterName = "calc8"
    Case Else : filterName = ""
  End Select
  If filterName = "" Then
    Dim detect(1) As New com.sun.star.beans.PropertyValue
    detect(0).Name = "Hidden" : detect(0).Value = True
    detect(1).Name = "ReadOnly" : detect(1).Value = True
    document = StarDesktop.loadComponentFromURL(source, "_blank", 0, detect())
  Else
    Dim given(3) As New com.sun.star.beans.PropertyValue
    given(0).Name = "Hidden" : given(0).Value = True
    given(1).Name = "ReadOnly" : given(1).Value = True
    given(2).Name = "FilterName" : given(2).Value = filterName
    given(3).Name = "FilterOptions" : given(3).Value = Join(Split(options, "/"), ",")
    document = StarDesktop.loadComponentFromURL(source, "_blank", 0, given())
  End If
  If IsNull(document) Then
    WriteFailure(failure, "the file could not be loaded")
    Exit Sub
  End If
  If Not document.supportsService("com.sun.star.sheet.SpreadsheetDocument") Then
    WriteFailure(failure, "the file is not a spreadsheet")
    document.close(True)
    Exit Sub
  End If
  Dim data(0) As New com.sun.star.beans.PropertyValue
  data(0).Name = "Selection" : data(0).Value = document.getCurrentController().getActiveSheet()
  Dim store(1) As New com.sun.star.beans.PropertyValue
  store(0).Name = "FilterName" : store(0).Value = "calc_pdf_Export"
  store(1).Name = "FilterData" : store(1).Value = data()
  document.storeToURL(target, store())
  document.close(True)
  Exit Sub
Failed:
  WriteFailure(failure, "error " & Err & ": " & Error$)
  On Error Resume Next
  If Not IsNull(document) Then document.close(True)
End Sub

Sub WriteFailure(failure As String, text As String)
  Dim n As Integer
  n = FreeFile
  Open ConvertFromURL(failure) For Output As #n
  Print #n, text
  Close #n
End Sub
)BASIC";

// The macro text holds quotes and '&', so it has to pass through here before it is embedded in the
// XML.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

// The module is named Module1, and ActiveSheetMacroUrl calls Standard.Module1.ExportActiveSheet,
// so the two names must stay in step.
std::string ActiveSheetModule() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
           "\"module.dtd\">\n"
           "<script:module xmlns:script=\"http://openoffice.org/2000/script\" "
           "script:name=\"Module1\" script:language=\"StarBasic\">" +
           XmlEscaped(kActiveSheetBasic) + "</script:module>\n";
}

// Commas separate the URL's arguments, so CSV options travel with slashes: "CSV:59,34,76,1" gives
// kind "csv" and options "59/34/76/1", which the macro turns back into "59,34,76,1". A forced
// .xlsx or .ods filter gives that kind; an empty filter, or one for another extension, leaves kind
// empty so the macro detects the format.
std::string ActiveSheetMacroUrl(std::string_view source_url, std::string_view target_url,
                                const std::filesystem::path& source, std::string_view import_filter,
                                std::string_view failure_url) {
    std::string kind;
    std::string options;
    if (import_filter.starts_with("CSV:")) {
        kind = "csv";
        options = std::string(import_filter.substr(4));
        std::replace(options.begin(), options.end(), ',', '/');
    } else if (!import_filter.empty()) {
        const std::string ext = LowerExtension(source);
        if (ext == ".xlsx" || ext == ".ods") kind = ext.substr(1);
    }
    auto quoted = [](std::string_view text) { return "\"" + std::string(text) + "\""; };
    return "macro:///Standard.Module1.ExportActiveSheet(" + quoted(source_url) + "," +
           quoted(target_url) + "," + quoted(kind) + "," + quoted(options) + "," +
           quoted(failure_url) + ")";
}

std::vector<std::string> MacroArguments(const std::filesystem::path& profile_dir,
                                        std::string_view macro_url) {
    std::vector<std::string> args = CommonArguments(profile_dir);
    args.emplace_back(macro_url);
    return args;
}

// Each ASCII character of the profile URL is followed by a zero byte, which is its UTF-16LE form;
// those bytes are hashed with Md5 and written in lowercase hex after "SingleOfficeIPC_". Bytes
// below 16 add one digit with no leading zero: 0x0a adds "a", 0xab adds "ab".
std::string SingleInstancePipeName(const std::filesystem::path& profile_dir) {
    std::string utf16;
    for (char c : FileUrlFromPath(profile_dir)) {  // percent-encoded: ASCII only
        utf16 += c;
        utf16 += '\0';
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "SingleOfficeIPC_";
    for (std::uint8_t byte : Md5(utf16)) {
        if (byte >= 16) name += kHex[byte >> 4];
        name += kHex[byte & 0x0F];
    }
    return name;
}

// uid 1000 and pipe "X" give /tmp/OSL_PIPE_1000_X, or /var/tmp/OSL_PIPE_1000_X when /tmp is not
// writable.
std::filesystem::path PipeSocketPath(std::string_view pipe_name, unsigned uid, bool tmp_writable) {
    return std::filesystem::path(tmp_writable ? "/tmp" : "/var/tmp") /
           ("OSL_PIPE_" + std::to_string(uid) + "_" + std::string(pipe_name));
}

std::filesystem::path PipeSocketPath(std::string_view pipe_name, unsigned uid) {
    return PipeSocketPath(pipe_name, uid, access("/tmp", W_OK) == 0);
}

// Trailing carriage returns and spaces are trimmed; empty lines, the javaldx warning and "convert
// ..." lines are skipped. The first remaining line containing "Error" wins, otherwise the first
// remaining line, and an empty string if none is left.
std::string FailureReason(std::string_view soffice_output) {
    std::istringstream lines{std::string(soffice_output)};
    std::string line;
    std::string fallback;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line.starts_with("Warning: failed to launch javaldx")) continue;
        if (line.starts_with("convert ")) continue;
        if (line.find("Error") != std::string::npos) return line;
        if (fallback.empty()) fallback = line;
    }
    return fallback;
}

}  // namespace papyrion::office
