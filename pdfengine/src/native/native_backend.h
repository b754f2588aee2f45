#pragma once
// The engine's work that needs poppler (drawing pages), CUPS (printers and
// print jobs) or OpenSSL's libcrypto (SHA-2 and AES for encrypted files)
// lives in three modules of their own, each loaded on first use. A program
// that only reads, stamps and writes plain PDF files never maps those
// libraries and the dozens they pull in, and a thumbnail maps poppler's but
// not CUPS's or OpenSSL's: it starts faster and stays smaller.
//
// The modules are built with the engine by the same compiler, so the tables
// speak C++; only the entry point has C linkage. Nothing here throws
// across the boundary: failures come back as texts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdfengine/printers.h"
#include "print/cups_job_options.h"
#include "print/sheet_geometry.h"
#include "render/poppler_renderer.h"

namespace papyrion::pdf {

// One open CUPS destination, owned by the print module.
struct NativeQueue;

// The render module: poppler.
struct RenderBackend {
    // kNativeBackendVersion of the module; a module of another build is refused.
    int version = 0;
    std::optional<RgbBitmap> (*render_page)(std::string_view pdf_bytes,
                                            const RenderRequest& request, std::string& error);
};

// The print module: CUPS.
struct PrintBackend {
    int version = 0;
    std::vector<PrinterEntry> (*list_printers)();
    std::string (*default_printer_device)();
    // nullptr and `error` when CUPS does not know the printer.
    NativeQueue* (*open_queue)(const std::string& printer_name, std::string& error);
    void (*close_queue)(NativeQueue* queue);
    SheetGeometry (*sheet)(const NativeQueue& queue, const std::optional<std::string>& media_name);
    // The job id, or 0 and `error` with CUPS's reason.
    int (*submit)(NativeQueue& queue, const std::string& pdf, const std::string& title,
                  const std::vector<JobOption>& options, std::string& error);
};

// The crypto module: OpenSSL's libcrypto. Only files encrypted with AES need
// it (MD5 and RC4 are the engine's own). The functions behave as those of
// crypto/primitives.h of the same names; none throws.
struct CryptoBackend {
    int version = 0;
    // The SHA-256, SHA-384 or SHA-512 digest (`bits` 256, 384 or 512).
    std::string (*sha2)(int bits, std::string_view data);
    std::string (*aes_cbc_encrypt)(std::string_view key, std::string_view iv, std::string_view data,
                                   bool pkcs7_padding);
    std::string (*aes_cbc_decrypt)(std::string_view key, std::string_view iv,
                                   std::string_view data);
    std::string (*aes_ecb_decrypt_block)(std::string_view key, std::string_view block);
};

// Changed whenever a table above changes.
inline constexpr int kNativeBackendVersion = 3;
// The file names of the modules and their one entry point each.
inline constexpr const char* kRenderModuleName = "libpapyrion-pdf-render.so";
inline constexpr const char* kRenderEntryName = "papyrion_pdf_render_backend";
inline constexpr const char* kPrintModuleName = "libpapyrion-pdf-print.so";
inline constexpr const char* kPrintEntryName = "papyrion_pdf_print_backend";
inline constexpr const char* kCryptoModuleName = "libpapyrion-pdf-crypto.so";
inline constexpr const char* kCryptoEntryName = "papyrion_pdf_crypto_backend";

// Each module's table, loaded once (beside the running program, else by the
// system's library search); nullptr with `error` saying why when it cannot
// be loaded. Thread-safe.
const RenderBackend* RenderBackendOrNull(std::string& error);
const PrintBackend* PrintBackendOrNull(std::string& error);
const CryptoBackend* CryptoBackendOrNull(std::string& error);

}  // namespace papyrion::pdf
