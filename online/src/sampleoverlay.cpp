/*
 * Draws the sample overlay page with the PDF engine, then writes it under its final name by way of
 * a side file. Each drawing call must report success, carried through the chain of `ok`, before
 * any file is created. A failed save or rename removes the side file.
 */
#include "online/sampleoverlay.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "pdfengine/pdfengine.h"
#include "platform/atomicfile.h"

namespace papyrion {

bool CreateSampleOverlay(const std::string& data_dir, const std::string& picture_file,
                         std::string_view site_address) {
    // The capitalised copy is printed on the page; the document's subject keeps the address as
    // given.
    std::string address(site_address);
    std::transform(address.begin(), address.end(), address.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });

    pdf::PdfEngine engine;
    bool ok = engine.CreateDocument() != 0;
    ok = ok && engine.PlaceText(85, 650, "Visit our site to create your own overlay") == 1;
    ok = ok && engine.PlaceText(117, 620, address) == 1;
    // When the picture does not load, `ok` keeps its value and the page is made without the
    // picture.
    if (ok && engine.LoadImageFile(picture_file, 0) != 0) {
        ok = engine.PlaceImage(110, 580, engine.GetImageWidth(), engine.GetImageHeight()) == 1;
    }
    ok = ok && engine.SetFillRGB(0.3, 0.4, 0.5) == 1 && engine.SetStrokeRGB(0.3, 0.4, 0.5) == 1;
    // Ten rings around (185, 505), each larger and redder than the last: i = 1 gives radius 79 and
    // red 0.36, and i = 10 gives radius 106 and red 0.9.
    for (int i = 1; ok && i <= 10; ++i) {
        ok = engine.SetStrokeRGB(0.3 + 0.06 * i, 0.4, 0.5) == 1 &&
             engine.PaintCircle(185, 505, 76 + 3 * i, 0) == 1;
    }
    ok = ok && engine.SetDocInfo(pdf::kInfoAuthor, "Papyrion drag-and-drop") == 1 &&
         engine.SetDocInfo(pdf::kInfoTitle, "Sample overlay") == 1 &&
         engine.SetDocInfo(pdf::kInfoSubject, std::string(site_address)) == 1;
    if (!ok) return false;

    // Another run may look at the data folder at the same time: it finds the
    // old state or the whole file.
    const std::filesystem::path target = data_dir + std::string(kSampleOverlayName);
    std::filesystem::path side;
    // Only the side file's name is needed, because the engine saves by path, so the descriptor is
    // closed at once.
    const int fd = CreateSideFile(target, side, 0644);
    if (fd < 0) return false;
    ::close(fd);
    if (engine.SaveFile(side.string()) != 1 || RenameDurably(side, target)) {
        std::error_code ignored;
        std::filesystem::remove(side, ignored);
        return false;
    }
    return true;
}

}  // namespace papyrion
