// The native module's one entry point: the table the engine calls through.

#include "native_module.h"

namespace papyrion::pdf {
namespace {

const NativeBackend kBackend{
    kNativeBackendVersion, PopplerRenderPage, CupsListPrinters, CupsDefaultPrinterDevice,
    CupsOpenQueue,         CupsCloseQueue,    CupsSheet,        CupsSubmit,
};

}  // namespace
}  // namespace papyrion::pdf

extern "C" __attribute__((visibility("default"))) const papyrion::pdf::NativeBackend*
papyrion_pdf_native_backend() {
    return &papyrion::pdf::kBackend;
}
