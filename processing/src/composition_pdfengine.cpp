/*
 * Adapts pdf::PdfEngine to the CompositionEngine interface that the stationery composition draws
 * through, and cuts single pages out of a PDF on the same engine. FacadeEngine forwards each call
 * unchanged, turning the engine's status results into bool by treating 1 as success, while ids,
 * counts, measures and errors pass through as they are. MakePdfEngineFactory hands out a factory
 * that builds a fresh FacadeEngine on each call, so each composition works on its own engine with
 * its own open documents and page selection.
 */
#include "processing/composition_pdfengine.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "pdfengine/pdfengine.h"
#include "processing/composition.h"

namespace papyrion {
namespace {

// The composition tells the engine's errors apart by its own names for them.
static_assert(kEngineErrorUnreadable == pdf::kErrorFileNotReadable);
static_assert(kEngineErrorWrongPassword == pdf::kErrorWrongPassword);

class FacadeEngine : public CompositionEngine {
  public:
    bool OpenFile(const std::string& file_name, const std::string& password) override {
        return engine_.OpenFile(file_name, password) == 1;
    }
    EngineDocumentId CurrentDocument() override { return engine_.CurrentDocument(); }
    bool UseDocument(EngineDocumentId document) override {
        return engine_.UseDocument(document) == 1;
    }
    EngineDocumentId CreateDocument() override { return engine_.CreateDocument(); }
    int CountPages() override { return engine_.CountPages(); }
    bool UsePage(int page_number) override { return engine_.UsePage(page_number) == 1; }
    double GetPageWidth() override { return engine_.GetPageWidth(); }
    double GetPageHeight() override { return engine_.GetPageHeight(); }
    bool SetPageSize(double width, double height) override {
        return engine_.SetPageSize(width, height) == 1;
    }
    int GetPageRotation() override { return engine_.GetPageRotation(); }
    bool SetPageRotation(int degrees) override { return engine_.SetPageRotation(degrees) == 1; }
    int AppendPages(int count) override { return engine_.AppendPages(count); }
    bool AppendDocument(EngineDocumentId other) override {
        return engine_.AppendDocument(other) == 1;
    }
    bool GetPageVisibleBox(double& left, double& top, double& width, double& height) override {
        return engine_.GetPageVisibleBox(left, top, width, height) == 1;
    }
    // Captures by the page's visible box, the same box GetPageVisibleBox reports, so a stationery
    // page is taken as a viewer shows it; the composition treats a returned 0 as a failed capture.
    EngineCaptureId CapturePageAsForm(int page_number) override {
        return engine_.CapturePageAsForm(page_number, pdf::kCaptureVisibleBox);
    }
    bool PlaceCapturedPage(EngineCaptureId capture, double left, double top, double width,
                           double height) override {
        // The final argument is the only difference from PlaceCapturedPageUnder: 0 here, 1 there.
        return engine_.FitCapturedPage(capture, left, top, width, height, 0) == 1;
    }
    bool PlaceCapturedPageUnder(EngineCaptureId capture, double left, double top, double width,
                                double height) override {
        return engine_.FitCapturedPage(capture, left, top, width, height, 1) == 1;
    }
    bool SaveFile(const std::string& file_name) override {
        return engine_.SaveFile(file_name) == 1;
    }
    int LastError() override { return engine_.LastError(); }

  private:
    pdf::PdfEngine engine_;
};

}  // namespace

// Each call of the returned factory makes a new engine, so no documents or selection carry over
// from one composition to the next.
CompositionEngineFactory MakePdfEngineFactory() {
    return [] { return std::unique_ptr<CompositionEngine>(std::make_unique<FacadeEngine>()); };
}

// Opens the source without a password and keeps only the requested page, saving the result as
// target; false on any failed step.
bool ExtractSinglePage(const std::string& source, int page, const std::string& target) {
    pdf::PdfEngine engine;
    if (engine.OpenFile(source) != 1) return false;
    const int pages = engine.CountPages();
    // A page past the end takes the last page: asking for page 9 of a 3-page file extracts page 3.
    if (page > pages) page = pages;
    // A page below 1, or a document with no pages (clamped to 0), ends here with false; the engine
    // takes the page list as text, such as "3".
    if (page < 1 || engine.ExtractPageList(std::to_string(page)) != 1) return false;
    // The engine writes beside the target and renames the whole file over it.
    return engine.SaveFile(target) == 1;
}

}  // namespace papyrion
