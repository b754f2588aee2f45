// The native modules' entry points: the tables the engine calls through.
// Each module is built from this file with PAPYRION_RENDER_MODULE,
// PAPYRION_PRINT_MODULE or PAPYRION_CRYPTO_MODULE and its own sources.

#include "native_module.h"

#if defined(PAPYRION_RENDER_MODULE)
// Exported with C linkage and default visibility so the symbol can be found by name in the built
// module. The table is a function-local static, so the pointer stays valid for the life of the
// program, and kNativeBackendVersion comes first.
extern "C" __attribute__((visibility("default"))) const papyrion::pdf::RenderBackend*
papyrion_pdf_render_backend() {
    static const papyrion::pdf::RenderBackend backend{papyrion::pdf::kNativeBackendVersion,
                                                      papyrion::pdf::PopplerRenderPage};
    return &backend;
}
#endif

#if defined(PAPYRION_PRINT_MODULE)
extern "C" __attribute__((visibility("default"))) const papyrion::pdf::PrintBackend*
papyrion_pdf_print_backend() {
    using namespace papyrion::pdf;
    // Aggregate initialisation fills the members in declaration order, so this list must follow
    // PrintBackend's member order.
    static const PrintBackend backend{kNativeBackendVersion,
                                      CupsListPrinters,
                                      CupsDefaultPrinterDevice,
                                      CupsOpenQueue,
                                      CupsCloseQueue,
                                      CupsSheet,
                                      CupsSubmit};
    return &backend;
}
#endif

#if defined(PAPYRION_CRYPTO_MODULE)
extern "C" __attribute__((visibility("default"))) const papyrion::pdf::CryptoBackend*
papyrion_pdf_crypto_backend() {
    using namespace papyrion::pdf;
    // Same rule as above: the order must match CryptoBackend's members.
    static const CryptoBackend backend{kNativeBackendVersion, OpenSslSha2, OpenSslAesCbcEncrypt,
                                       OpenSslAesCbcDecrypt, OpenSslAesEcbDecryptBlock};
    return &backend;
}
#endif
