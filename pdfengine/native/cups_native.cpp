// CUPS: the destinations, and one print job on one destination.

#include <cups/cups.h>

#include <memory>

#include "native_module.h"

namespace papyrion::pdf {

// Owns one CUPS destination and its copied info; deleting the queue through CupsCloseQueue frees
// both through the deleters below. `name` keeps the text the caller gave, instance included, for
// error messages.
struct NativeQueue {
    struct DestFree {
        // cupsFreeDests with a count of 1 frees the single destination that cupsGetNamedDest
        // returns.
        void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
    };
    struct InfoFree {
        void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
    };
    std::string name;
    std::unique_ptr<cups_dest_t, DestFree> dest;
    // May hold null when cupsCopyDestInfo fails; CupsSheet then returns a default sheet, and
    // CupsSubmit passes the null on to CUPS.
    std::unique_ptr<cups_dinfo_t, InfoFree> info;
};

namespace {

// CUPS sizes are hundredths of a millimetre.
double Points(int hundredths_of_mm) { return hundredths_of_mm * 72.0 / 2540.0; }

// Holds the option array that cupsAddOption builds, so every return path of CupsSubmit frees it;
// `count` must always hold the latest count cupsAddOption returned.
struct OptionsFree {
    int count = 0;
    cups_option_t* options = nullptr;
    ~OptionsFree() { cupsFreeOptions(count, options); }
};

// A missing option gives "" instead of null, so the result can go straight into std::string fields
// and comma-joined text.
const char* OptionValue(const cups_dest_t& dest, const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// Builds the "name/instance" form that CupsOpenQueue splits again at its first slash.
std::string FullName(const cups_dest_t& dest) {
    std::string name = dest.name ? dest.name : "";
    if (dest.instance) name += std::string("/") + dest.instance;
    return name;
}

}  // namespace

std::vector<PrinterEntry> CupsListPrinters() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrinterEntry> printers;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        // Each field is copied into an owned string here because the entries point into `dests`,
        // which is freed at the end.
        printers.push_back({FullName(dest), dest.is_default != 0,
                            OptionValue(dest, "printer-make-and-model"),
                            OptionValue(dest, "device-uri")});
    }
    cupsFreeDests(count, dests);
    return printers;
}

// Gives "name,make-and-model,device-uri" for the default destination; a missing field leaves
// nothing between its commas, and no default destination gives "".
std::string CupsDefaultPrinterDevice() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) return {};
    std::string device = FullName(*dest) + "," + OptionValue(*dest, "printer-make-and-model") +
                         "," + OptionValue(*dest, "device-uri");
    cupsFreeDests(1, dest);
    return device;
}

// For "Office/duplex" the lookup uses name "Office" with instance "duplex". On success the caller
// owns the returned queue and must pass it to CupsCloseQueue; on failure it gets nullptr and
// `error` is set.
NativeQueue* CupsOpenQueue(const std::string& printer_name, std::string& error) {
    auto queue = std::make_unique<NativeQueue>();
    queue->name = printer_name;
    std::string name = printer_name;
    std::string instance;
    if (auto slash = name.find('/'); slash != std::string::npos) {
        instance = name.substr(slash + 1);
        name.resize(slash);
    }
    // An empty name would make CUPS pick its default destination; a print
    // meant for a named printer must never land somewhere else.
    if (!name.empty()) {
        queue->dest.reset(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(),
                                           instance.empty() ? nullptr : instance.c_str()));
    }
    if (!queue->dest) {
        error = "The printer \"" + printer_name + "\" is not known to CUPS";
        return nullptr;
    }
    queue->info.reset(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, queue->dest.get()));
    // release hands ownership to the caller; every earlier return frees the queue.
    return queue.release();
}

void CupsCloseQueue(NativeQueue* queue) { delete queue; }

// Takes the named media if CUPS knows it, else the destination's default media; with neither, or
// without destination info, the SheetGeometry comes back as default-constructed.
SheetGeometry CupsSheet(const NativeQueue& queue, const std::optional<std::string>& media_name) {
    cups_size_t size{};
    bool found = false;
    if (queue.info && media_name) {
        found = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, queue.dest.get(), queue.info.get(),
                                       media_name->c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
    }
    // Also reached when a media name was given but CUPS did not find it.
    if (queue.info && !found) {
        found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, queue.dest.get(), queue.info.get(),
                                        CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
    }
    SheetGeometry sheet;
    if (!found || size.width <= 0 || size.length <= 0) return sheet;
    sheet.width = Points(size.width);
    sheet.height = Points(size.length);
    sheet.left = Points(size.left);
    sheet.bottom = Points(size.bottom);
    sheet.right = Points(size.right);
    sheet.top = Points(size.top);
    // Margins that leave nothing to print on are a driver's mistake.
    if (sheet.PrintableWidth() <= 0 || sheet.PrintableHeight() <= 0) {
        // Only the margins are reset; the sheet keeps its size, so the whole sheet counts as
        // printable.
        sheet.left = sheet.bottom = sheet.right = sheet.top = 0;
    }
    return sheet;
}

// Creates the job, starts the one document, writes the PDF and finishes it, cancelling the job if
// any step after creation fails. Returns the job ID (above 0), or 0 with `error` set.
int CupsSubmit(NativeQueue& queue, const std::string& pdf, const std::string& title,
               const std::vector<JobOption>& options, std::string& error) {
    OptionsFree job_options;
    for (const auto& [name, value] : options) {
        // cupsAddOption may reallocate the array and returns the new count, so both must be stored
        // on each call.
        job_options.count =
            cupsAddOption(name.c_str(), value.c_str(), job_options.count, &job_options.options);
    }
    cups_dest_t* dest = queue.dest.get();
    cups_dinfo_t* info = queue.info.get();
    int job_id = 0;
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &job_id, title.c_str(), job_options.count,
                          job_options.options) != IPP_STATUS_OK ||
        job_id <= 0) {
        error = "The printer \"" + queue.name + "\" refused the job: " + cupsLastErrorString();
        return 0;
    }
    bool sent = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, job_id, title.c_str(),
                                      CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
    if (sent) {
        sent =
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
        // The document must be finished even after a failed write, or the
        // connection stays in the middle of a request.
        const bool finished =
            cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info) == IPP_STATUS_OK;
        sent = sent && finished;
    }
    if (!sent) {
        // The reason is read before cancelling, because cancelling makes a new request that can
        // replace the last error text.
        const std::string reason = cupsLastErrorString();
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job_id);
        error = "The printer \"" + queue.name + "\" refused the job: " + reason;
        return 0;
    }
    return job_id;
}

}  // namespace papyrion::pdf
