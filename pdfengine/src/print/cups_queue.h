#pragma once
// One CUPS destination, held open for one print: its paper and printable
// area, and the submission of a print-ready PDF under a job title. CUPS
// itself is reached through the print module (native/native_backend.h).

#include <optional>
#include <string>
#include <vector>

#include "print/cups_job_options.h"
#include "print/sheet_geometry.h"

namespace papyrion::pdf {

struct PrintBackend;
struct NativeQueue;

class CupsQueue {
  public:
    // Throws PrintError naming the printer when CUPS does not know it (or
    // the module that speaks to CUPS cannot be loaded).
    explicit CupsQueue(const std::string& printer_name);
    ~CupsQueue();
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    const std::string& Name() const { return name_; }

    // The named media when the printer has it, else its default media; the
    // US letter sheet without margins when CUPS tells nothing.
    SheetGeometry Sheet(const std::optional<std::string>& media_name) const;

    // Creates the job, sends the document and closes the job. Returns the
    // job id; throws PrintError with CUPS's reason when the job is refused
    // (a job that was created is cancelled first).
    int Submit(const std::string& pdf, const std::string& title,
               const std::vector<JobOption>& options);

  private:
    std::string name_;
    const PrintBackend* backend_ = nullptr;
    NativeQueue* queue_ = nullptr;
};

}  // namespace papyrion::pdf
