/*
 * Renders one page of PDF bytes through the render backend, returning nullopt without rendering
 * when RenderBackendOrNull yields none; error goes to both calls.
 */
#include "render/poppler_renderer.h"

#include "native/native_backend.h"

namespace papyrion::pdf {

std::optional<RgbBitmap> RenderPdfPage(std::string_view pdf_bytes, const RenderRequest& request,
                                       std::string& error) {
    const RenderBackend* backend = RenderBackendOrNull(error);
    if (backend == nullptr) return std::nullopt;
    return backend->render_page(pdf_bytes, request, error);
}

}  // namespace papyrion::pdf
