/*
 * Builds the printer choice offered to the user: the names from the PDF engine's printer list,
 * then one extra default entry, with a preselected index. The index comes from a stored position
 * or from matching entries against the default device string. ResolvePrinterName later turns an
 * index back into a printer name, mapping the default entry to the device's printer.
 * LoadPrinterChoice reads the device string only after the list is built.
 */
#include "delivery/printing_printers.h"

#include <algorithm>

#include "pdfengine/printers.h"
#include "platform/text.h"

namespace papyrion {

namespace {

class CupsPrinterDirectory : public PrinterDirectory {
  public:
    std::vector<std::string> PrinterNames() override {
        std::vector<std::string> names;
        for (const auto& printer : pdf::ListPrinters()) names.push_back(printer.name);
        return names;
    }
    std::string DefaultDeviceString() override { return pdf::DefaultPrinterDevice(); }
};

}  // namespace

std::unique_ptr<PrinterDirectory> MakeCupsPrinterDirectory() {
    return std::make_unique<CupsPrinterDirectory>();
}

std::string ReadDefaultPrinterDevice(PrinterDirectory& printers) {
    // The profile value was read into a buffer of 255 characters.
    std::string device = printers.DefaultDeviceString();
    // Keeps at most 254 characters; shorter strings pass unchanged.
    if (device.size() > 254) device.resize(254);
    return device;
}

std::string DefaultPrinterName(std::string_view device) {
    // Keeps the text before the first comma, or the whole string when it has none:
    // "HP,winspool,Ne01:" gives "HP".
    return std::string(device.substr(0, device.find(',')));
}

std::vector<std::string> MakePrinterList(const std::vector<std::string>& names,
                                         const std::string& default_entry) {
    std::vector<std::string> list = names;
    list.push_back(default_entry);
    return list;
}

int PreselectPrinter(const std::vector<std::string>& list, int stored_position,
                     std::string_view device) {
    if (stored_position >= 0 && stored_position < static_cast<int>(list.size())) {
        return stored_position;
    }
    int selected = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The prefix test has no break, so the last matching entry wins: for {"HP", "HP LaserJet"}
        // and device "HP LaserJet,x" both match and 1 is returned. With no match, -1 is returned.
        if (device.starts_with(list[i])) selected = static_cast<int>(i);
    }
    return selected;
}

std::string ResolvePrinterName(const std::vector<std::string>& list, int selected,
                               std::string_view default_entry, std::string_view device) {
    if (selected < 0 || selected >= static_cast<int>(list.size())) return {};
    std::string name = list[static_cast<std::size_t>(selected)];
    // Only the default entry is replaced, and only by the list entry equal to the device's printer
    // name. When no entry equals it, the default entry's own text is returned.
    if (EqualsNoCase(name, default_entry)) {
        const std::string wanted = DefaultPrinterName(device);
        for (const std::string& entry : list) {
            if (entry == wanted) name = entry;
        }
    }
    return name;
}

PrinterChoice LoadPrinterChoice(PrinterDirectory& printers, const std::string& default_entry,
                                int stored_position) {
    PrinterChoice choice;
    choice.default_entry = default_entry;
    choice.entries = MakePrinterList(printers.PrinterNames(), default_entry);
    choice.selected =
        PreselectPrinter(choice.entries, stored_position, ReadDefaultPrinterDevice(printers));
    return choice;
}

}  // namespace papyrion
