#pragma once
// The functions of the native modules (poppler, CUPS, OpenSSL), put into the
// engine's tables by native_backend.cpp.

#include "native/native_backend.h"

namespace papyrion::pdf {

// Draws the page's crop box on white with anti-aliased shapes and text, the
// way poppler's own command-line tools do by default.
std::optional<RgbBitmap> PopplerRenderPage(std::string_view pdf_bytes, const RenderRequest& request,
                                           std::string& error);

std::vector<PrinterEntry> CupsListPrinters();
std::string CupsDefaultPrinterDevice();
NativeQueue* CupsOpenQueue(const std::string& printer_name, std::string& error);
void CupsCloseQueue(NativeQueue* queue);
SheetGeometry CupsSheet(const NativeQueue& queue, const std::optional<std::string>& media_name);
int CupsSubmit(NativeQueue& queue, const std::string& pdf, const std::string& title,
               const std::vector<JobOption>& options, std::string& error);

std::string OpenSslSha2(int bits, std::string_view data);
std::string OpenSslAesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view data,
                                 bool pkcs7_padding);
std::string OpenSslAesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view data);
std::string OpenSslAesEcbDecryptBlock(std::string_view key, std::string_view block);

}  // namespace papyrion::pdf
