/*
 * Connects printer listing and CupsQueue to the print backend from PrintBackendOrNull. Listing
 * answers empty when no backend is loaded, while opening a queue throws PrintError. The queue
 * handle opened by the constructor is used by Sheet and Submit and closed by the destructor.
 */
#include "print/cups_queue.h"

#include "native/native_backend.h"
#include "pdfengine/printers.h"

namespace papyrion::pdf {

// Without the module there is no CUPS to ask: no printers, no default.
std::vector<PrinterEntry> ListPrinters() {
    std::string error;
    const PrintBackend* backend = PrintBackendOrNull(error);
    return backend != nullptr ? backend->list_printers() : std::vector<PrinterEntry>{};
}

std::string DefaultPrinterDevice() {
    std::string error;
    const PrintBackend* backend = PrintBackendOrNull(error);
    return backend != nullptr ? backend->default_printer_device() : std::string();
}

CupsQueue::CupsQueue(const std::string& printer_name) : name_(printer_name) {
    std::string error;
    backend_ = PrintBackendOrNull(error);
    if (backend_ == nullptr) {
        // error holds the backend's reason for the failed load.
        throw PrintError("The printer \"" + printer_name + "\" cannot be reached: " + error);
    }
    queue_ = backend_->open_queue(printer_name, error);
    // A throwing constructor runs no destructor; queue_ is null here anyway.
    if (queue_ == nullptr) throw PrintError(error);
}

CupsQueue::~CupsQueue() {
    if (queue_ != nullptr) backend_->close_queue(queue_);
}

SheetGeometry CupsQueue::Sheet(const std::optional<std::string>& media_name) const {
    // queue_ is never null here: the constructor throws otherwise.
    return backend_->sheet(*queue_, media_name);
}

int CupsQueue::Submit(const std::string& pdf, const std::string& title,
                      const std::vector<JobOption>& options) {
    std::string error;
    const int job = backend_->submit(*queue_, pdf, title, options, error);
    // Any job id of zero or below counts as refused.
    if (job <= 0) throw PrintError(error);
    return job;
}

}  // namespace papyrion::pdf
